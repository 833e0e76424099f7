#pragma once

#include <QAction>
#include <QPointer>
#include <memory>

class AppController;
class MyRadioController;

// The delegate's side of the rig controller: makes it with its rig window
// and mode mapping, sets both in the controller set, and adds the Window
// menu's item that shows the rig window.
class AppRig
{
public:
    explicit AppRig(AppController &app);
    ~AppRig();

    MyRadioController &controller() const { return *m_controller; }

private:
    AppController &m_app;
    std::unique_ptr<MyRadioController> m_controller;
    QPointer<QAction> m_windowMenuItem; // in the main window's menu, which may go first
};
