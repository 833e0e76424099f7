#pragma once

#include "awards/report/ReportHost.h"
#include "platform/Preferences.h"

#include <memory>

class AppController;
class QAction;
class QMenu;
class ReportDataSource;

// The report window in the running program: the Log menu's "Report of
// Selected QSOs" shows the log window's selection (or all it lists) there;
// the start-up step applies its column choice. Answers what the report asks
// of the program. Main thread.
class AppReport : public ReportHost
{
public:
    explicit AppReport(AppController &app);
    ~AppReport() override;

    ReportDataSource &dataSource() const { return *m_dataSource; }
    void addMenuItem(QMenu *logMenu);
    QAction *menuItem() const { return m_menuItem; }

    QSOList selectedLogQSOs() const override;
    QSOList shownLogQSOs() const override;
    bool kmDistance() const override;
    QColor confirmedColor() const override;
    QColor unConfirmedColor() const override;
    QColor defaultTableTextColor() const override;
    QFont standardFont(int pointSize) const override;
    void playDingWhenSoundsOn() override;

private:
    AppController &m_app;
    Preferences m_preferences;
    std::unique_ptr<ReportDataSource> m_dataSource;
    QAction *m_menuItem = nullptr;
};
