#pragma once

#include <QPointer>
#include <memory>

class AppController;
class MainTabs;
class QAction;
class SchedulesDataSource;
class SchedulesWindow;

// The Schedules page in the running program: makes the schedules with the
// rig, the lookups, the reference data and the folders they need, sets them
// in the controller set, places their page on the main window's Schedules
// tab and adds the "Schedules" switch to the Log menu.
class AppSchedules
{
public:
    explicit AppSchedules(AppController &app);
    ~AppSchedules();

    SchedulesDataSource &controller() const { return *m_dataSource; }
    void addToMainTabs(MainTabs &tabs);
    SchedulesWindow *window() const { return m_window; }
    QAction *schedulesToggleMenuItem() const { return m_toggleItem; }

private:
    void addMenuItem();

    AppController &m_app;
    std::unique_ptr<SchedulesDataSource> m_dataSource;
    QPointer<SchedulesWindow> m_window;
    QPointer<QAction> m_toggleItem;
};
