#pragma once

#include "log/store/LogOpenHost.h"
#include "log/store/LogStatusHost.h"
#include "log/store/LogStoreHost.h"
#include "reference/LogSnapshotSource.h"

#include <QStringList>
#include <mutex>

class AppController;

// The delegate's side of the log controller: station values, folders and
// notices come from the delegate. The log window is not part of the program
// yet, so its calls keep what they are told (the sort keys, the last status
// texts) and otherwise do nothing; the log window replaces them when it comes.
class AppLogHost : public LogStoreHost, public LogOpenHost, public LogStatusHost, public LogSnapshotSource
{
public:
    explicit AppLogHost(AppController &app);

    // LogStoreHost
    void showNotificationWithTitle(const QString &title, const QString &text) override;
    void databaseChanged(const QString &reason) override;
    QString notePath() const override;
    QString stationGridSquare() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    QList<QSOSortDescriptor> logTableSortDescriptors() const override;
    void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors) override;
    void reloadLogTable() override {}
    void setLogStatusText(const QString &text) override;
    void setUniqueCallsText(const QString &text) override;

    // LogOpenHost
    QString logPath() const override;
    bool shuttingDown() const override;
    void showModalAlert(const QString &message, const QString &text, const QString &button) override;
    void beep() override;
    void showLogBusyIndicator(bool) override {}
    void cancelAnySearch() override {}
    void noteRecentDocument(const QString &) override {}
    void setFuzzyModeSwitch(bool) override {}
    bool setLogTableFont(const QString &name, double size) override;
    Font setDefaultLogTableFont() override;
    void applyLogTableColumnPreferences() override {}
    void createDateRangeWindow() override {}
    void closeDateRangeWindow() override {}
    QString chooseLogFileToOpen() override { return QString(); }

    // LogStatusHost
    QString mappedModeForString(const QString &mode) const override { return mode; }
    quint32 fastContinentStatus(const SpotWorkedStatus &spot) const override;
    bool alternateKeyHeld() const override { return false; }
    qsizetype selectUnconfirmedCallInTable(const QString &) override { return -1; }
    void addRowToLogTableSelection(qsizetype) override {}
    void setSearchCallCategory(int) override {}
    void setExactCallSearch(bool) override {}
    void setCallSearchText(const QString &) override {}
    void setCallSearchPlaceholder(const QString &) override {}
    void findCallInLog() override {}

    // LogSnapshotSource: the reference data's summit counts walk the log.
    bool dataBaseOpen() const override;
    bool dataBaseBusy() const override;
    Snapshot getFullLogSnapShot() override;

    QString logStatusText() const;

private:
    AppController &m_app;
    mutable std::mutex m_mutex;
    QList<QSOSortDescriptor> m_sortDescriptors;
    QString m_logStatusText;
    QString m_uniqueCallsText;
};
