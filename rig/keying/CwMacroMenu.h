#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QComboBox;
class QMenu;

// The macros offered twice: the keyer window's pop-up (its first item
// "Macros" does nothing, so line i of the file is item i + 1) and the
// submenu of the application's CW macro menu item, whose item i is line i.
// An empty line is a separator in both, so the numbering never shifts.
class CwMacroMenu : public QObject
{
    Q_OBJECT

public:
    explicit CwMacroMenu(QComboBox *popup, QObject *parent = nullptr);
    ~CwMacroMenu() override;

    // The menu item that carries the submenu; app/ puts it in a menu.
    QAction *topMenuItem() const;
    QMenu *submenu() const;

    // Refills both from the file's lines and selects the macro titled
    // lastUsed (none: "Macros").
    void load(const QStringList &lines, const QString &lastUsed);
    // Checks the submenu item of the pop-up's selection, and no other.
    void setCWMacroSubmenuSelection();
    // The submenu item of line tag was chosen: the pop-up follows. False
    // when tag is no macro line.
    bool selectLine(int tag);

signals:
    // The operator chose the submenu item of line tag.
    void lineChosen(int tag);

private:
    QComboBox *m_popup = nullptr;
    QPointer<QMenu> m_submenu;
    QPointer<QAction> m_topItem;
};
