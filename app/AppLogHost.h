#pragma once

#include "log/store/LogStoreHost.h"
#include "log/store/NullLogStatusHost.h"
#include "reference/LogSnapshotSource.h"

#include <QObject>

class AppController;
class QSODataSource;

// The delegate's side of the log controller: station values, folders and
// notices come from the delegate, and the log's changes go to it. The log
// window (the Logbook tab's LogWindow, with its driver) is the log commands';
// what no window answers yet (the mode mapping) comes from the null host.
class AppLogHost : public LogStoreHost, public NullLogStatusHost, public LogSnapshotSource
{
public:
    explicit AppLogHost(AppController &app);
    ~AppLogHost() override;

    // Listens to the log from now on; once, before its first open.
    void attach(QSODataSource &log);
    // Opens the log at start, through the log window's driver.
    void startQSODataSource(bool openSynchronously);

    // LogStoreHost
    void showNotificationWithTitle(const QString &title, const QString &text) override;
    QString notePath() const override;
    QString stationGridSquare() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;

    // LogStatusHost
    bool shuttingDown() const override;
    quint32 fastContinentStatus(const SpotWorkedStatus &spot) const override;
    // The Option (Alt) key as the window system reports it now; any thread.
    bool alternateKeyHeld() const override;
    void beep() override;

    // LogSnapshotSource: the reference data's summit counts walk the log.
    bool dataBaseOpen() const override;
    bool dataBaseBusy() const override;
    Snapshot getFullLogSnapShot() override;

    // The folder of the default log.
    QString logPath() const;

private:
    AppController &m_app;
    // The log's changes reach the delegate while this host lives.
    QObject m_listening;
};
