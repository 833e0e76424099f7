#pragma once

#include "log/window/NullLogWindowHost.h"
#include "log/store/LogStoreHost.h"
#include "log/store/NullLogStatusHost.h"
#include "reference/LogSnapshotSource.h"

#include <QStringList>
#include <memory>
#include <mutex>

class AppController;
class LogWindowDriver;
class QSODataSource;

// The delegate's side of the log controller: station values, folders and
// notices come from the delegate, and the log's changes go to it. Until the
// log window comes, this stands in for it: the Logbook tab's table is reloaded,
// status texts go to the tab's status line, the open panel is the log
// commands' panel, the font, the column boxes and the selection are the
// tab's, and so are the search fields and the date-range window; the sort
// keys are kept as they are told. What no window answers yet (the mode
// mapping) comes from the null hosts.
class AppLogHost : public LogStoreHost, public NullLogStatusHost, public NullLogWindowHost, public LogSnapshotSource
{
public:
    explicit AppLogHost(AppController &app);
    ~AppLogHost() override;

    // Listens to the log from now on; once, before its first open.
    void attach(QSODataSource &log);
    // Opens the log at start (after attach).
    void startQSODataSource(bool openSynchronously);
    LogWindowDriver *logWindow() const { return m_logWindow.get(); }

    // LogStoreHost
    void showNotificationWithTitle(const QString &title, const QString &text) override;
    QString notePath() const override;
    QString stationGridSquare() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;

    // LogWindowHost
    QList<QSOSortDescriptor> logTableSortDescriptors() const override;
    void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors) override;
    void reloadLogTable() override;
    void setLogStatusText(const QString &text) override;
    void setUniqueCallsText(const QString &text) override;
    void showLogBusyIndicator(bool on) override;
    void noteRecentDocument(const QString &path) override;
    bool setLogTableFont(const QString &name, double size) override;
    Font setDefaultLogTableFont() override;
    void applyLogTableColumnPreferences() override;
    qsizetype selectUnconfirmedCallInTable(const QString &call) override;
    void addRowToLogTableSelection(qsizetype row) override;
    QString chooseLogFileToOpen() override;
    void cancelAnySearch() override;
    void setFuzzyModeSwitch(bool on) override;
    void createDateRangeWindow() override;
    void closeDateRangeWindow() override;
    void setSearchCallCategory(int category) override;
    void setExactCallSearch(bool exact) override;
    void setCallSearchText(const QString &text) override;
    void setCallSearchPlaceholder(const QString &text) override;
    void findCallInLog() override;

    // LogStatusHost (and the window's beep)
    bool shuttingDown() const override;
    quint32 fastContinentStatus(const SpotWorkedStatus &spot) const override;
    // The Option (Alt) key as the window system reports it now; any thread.
    bool alternateKeyHeld() const override;
    void beep() override;

    // LogSnapshotSource: the reference data's summit counts walk the log.
    bool dataBaseOpen() const override;
    bool dataBaseBusy() const override;
    Snapshot getFullLogSnapShot() override;

    QString logStatusText() const;
    // The folder of the default log.
    QString logPath() const;

private:
    AppController &m_app;
    std::unique_ptr<LogWindowDriver> m_logWindow;
    mutable std::mutex m_mutex;
    QList<QSOSortDescriptor> m_sortDescriptors;
    QString m_logStatusText;
    QString m_uniqueCallsText;
};
