#pragma once

#include <QPointer>

class AppController;
class MyRadioController;
class QAction;
class QMenu;

// Puts the rig window's tuning commands (volume, squelch, MOX, the stepper's
// focus) into the main window's Log menu; they leave it with this object.
class AppRigTuning
{
public:
    AppRigTuning(AppController &app, MyRadioController &controller);
    ~AppRigTuning();
    AppRigTuning(const AppRigTuning &) = delete;
    AppRigTuning &operator=(const AppRigTuning &) = delete;

private:
    // Either menu may go first.
    QPointer<QMenu> m_logMenu;
    QPointer<QAction> m_menuItem;
};
