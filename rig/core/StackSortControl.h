#pragma once

#include <QString>

// What the delegate asks of the call-stack editor (StackSortController), a
// window of the rig subsystem. The delegate creates it on the first "Edit"
// of the stack pop-up and keeps it; when the editor closes with OK it hands
// its entries back through the delegate's loadPopupFromStackObjectArray and
// stores them itself.
class StackSortControl
{
public:
    virtual ~StackSortControl() = default;

    // The window takes the delegate's appearance (dark or light).
    virtual void setWindowAppearance(bool dark) = 0;
    // The delete button shows the named delete image of that appearance.
    virtual void setDeleteButtonImage(const QString &imageName) = 0;
    // Opens the editor on the pop-up's entries.
    virtual void startEditing() = 0;
    // An entry text pushed onto the stack while the editor is open.
    virtual void addStringToObjectStack(const QString &entry) = 0;
    virtual bool windowVisible() const = 0;
};
