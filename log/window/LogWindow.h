#pragma once

#include "log/window/LogWindowControl.h"
#include "log/window/LogWindowHost.h"

#include <QFont>
#include <functional>
#include <mutex>

class LogTablePanel;

// The Logbook tab as the log's driver and the delegate see it: the driver
// sets the table, its status line, search field and date-range window up
// through it, and the delegate reads and changes the table's selection
// through it. The table panel belongs to the tab page; this object speaks
// for it and must not outlive it.
//
// What lies beyond the table (the Log menu's busy indicator, the recent
// documents, the open panel, the upgrade warning, the QSL stamping of the
// row actions) is reached through the services; one not given does nothing
// and answers as a log with no window would.
//
// Main thread only, except the sort keys and the selection, which any
// thread may read.
class LogWindow : public LogWindowHost, public LogWindowControl
{
public:
    struct Services
    {
        std::function<void(bool on)> showLogBusyIndicator;
        std::function<void(const QString &path)> noteRecentDocument;
        // Lets the user pick one log file; empty when cancelled.
        std::function<QString()> chooseLogFileToOpen;
        std::function<void()> beep;
        // The font the table falls back on when the saved one is missing.
        std::function<QFont()> defaultTableFont;
        // Asks about an old log before the start opens it.
        std::function<void()> upgradeWarning;
        // Whether the log stands in a window of its own.
        std::function<bool()> detachedLogActive;
        std::function<void(int kind, const QString &stamp)> tagQSLSentReceived;
        // The report window's start-up step, which the delegate asks of the log.
        std::function<void()> startReportDataSource;
    };

    LogWindow(LogTablePanel &table, Services services);

    LogTablePanel &table() const { return m_table; }

    // LogWindowHost
    QList<QSOSortDescriptor> logTableSortDescriptors() const override;
    void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors) override;
    void reloadLogTable() override;
    void setLogStatusText(const QString &text) override;
    void setUniqueCallsText(const QString &text) override;
    void showLogBusyIndicator(bool on) override;
    void cancelAnySearch() override;
    void noteRecentDocument(const QString &path) override;
    void beep() override;
    void setFuzzyModeSwitch(bool on) override;
    bool setLogTableFont(const QString &name, double size) override;
    Font setDefaultLogTableFont() override;
    void applyLogTableColumnPreferences() override;
    void createDateRangeWindow() override;
    void closeDateRangeWindow() override;
    QString chooseLogFileToOpen() override;
    qsizetype selectUnconfirmedCallInTable(const QString &call) override;
    void addRowToLogTableSelection(qsizetype row) override;
    void setSearchCallCategory(int category) override;
    void setExactCallSearch(bool exact) override;
    void setCallSearchText(const QString &text) override;
    void setCallSearchPlaceholder(const QString &text) override;
    void findCallInLog() override;

    // LogWindowControl
    void upgradeWarning() override;
    void handleDetachedLog(bool detached) override;
    void startReportDataSource() override;
    bool logPanelActive() const override;
    void logSelectedPanel() override;
    bool detachedLogActive() const override;
    QSOList selectedQSOs() const override;
    void deSelectQSOinTable(const QSORecord &qso) override;
    void deselectAllQSOs() override;
    void tagQSLSentReceived(int kind, const QString &stamp) override;

private:
    LogTablePanel &m_table;
    Services m_services;
    mutable std::mutex m_mutex;
    QList<QSOSortDescriptor> m_sortDescriptors;
};
