#pragma once

#include "rig/extras/ScanListDataSource.h"

#include <QPointer>
#include <memory>

class AppController;
class MemoriesPanel;
class QAction;
class RigExtrasController;
class ScanListWindow;

// The radio's memories and scan list in the running program: makes them with
// the folders and the queued tune they need, sets them in the controller set
// (the start-up rows start them), places the memory list on the main
// window's Memories page and adds the Window menu's "Scan List" item.
class AppRigExtras
{
public:
    explicit AppRigExtras(AppController &app);
    ~AppRigExtras();

    RigExtrasController &controller() const { return *m_controller; }
    MemoriesPanel *memoriesPanel() const;
    ScanListWindow *scanListWindow() const { return m_scanWindow.get(); }
    QAction *scanListMenuItem() const { return m_scanListItem; }

    // The scan's timer. The program never sets it; a test that scans through
    // the whole program sets it before it makes the AppController (and clears
    // it after), so it steps the scan itself instead of sitting out the real
    // scan delay. Empty: the main queue's timer.
    static void setScanTimerForTests(ScanListDataSource::StartTimer startTimer);

private:
    void addMemoriesPage();
    void addMenuItem();

    AppController &m_app;
    std::unique_ptr<RigExtrasController> m_controller;
    QPointer<MemoriesPanel> m_panel;
    std::unique_ptr<ScanListWindow> m_scanWindow;
    QPointer<QAction> m_scanListItem;
};
