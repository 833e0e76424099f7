#pragma once

#include "awards/AwardsHost.h"
#include "platform/NamedLock.h"

#include <QMap>

// The program around the award tables: a log in memory, a data folder, and
// a record of notifications, selections and summaries.
class FakeAwardsHost : public AwardsHost
{
public:
    QSOList log;
    QString dataFolder;
    QList<std::pair<QString, QString>> notifications;
    bool busy = false;
    // Turns busy once asked this many more times (a log busy mid-pass).
    mutable int busyAfterAsks = -1;
    QList<QSet<QString>> selectedCalls;
    int deselections = 0;
    int mainTab = -1;
    double latitude = 0;
    double longitude = 0;
    QMap<int, QString> summaries;
    // The delegate's VUCC lock, as a test holds it from another thread.
    NamedLock *vuccTableLock = nullptr;
    int mapRedraws = 0;
    // What the tables said of lists they fall back on.
    QStringList listProblems;

    bool dataBaseBusy() const override
    {
        if (busyAfterAsks >= 0 && busyAfterAsks-- == 0)
            return true;
        return busy;
    }
    bool dataBaseOpen() const override { return true; }
    bool shuttingDown() const override { return false; }
    std::optional<QSOList> getFullLogSnapShot() const override
    {
        return log.isEmpty() ? std::nullopt : std::optional<QSOList>(log);
    }
    bool checkAwardGains() const override { return true; }
    bool useFuzzyModes() const override { return false; }
    QString dataPath() const override { return dataFolder; }
    QString shippedDataFilesPath() const override { return dataFolder + QStringLiteral("/none"); }
    // Absent unless a test writes it: the machine's own package stays out.
    QString installedIotaTablePath() const override { return dataFolder + QStringLiteral("/cqrlog/iota.tbl"); }
    void listProblem(const QString &text) override { listProblems.append(text); }
    QString getDXCCPrefixList(int) const override { return QStringLiteral("K"); }
    double stationLatitude() const override { return latitude; }
    double stationLongitude() const override { return longitude; }
    NamedLock *vuccLock() const override { return vuccTableLock; }
    void redrawMap() override { ++mapRedraws; }
    void showNotificationWithTitle(const QString &title, const QString &text) override
    {
        notifications.append({title, text});
    }
    QColor confirmedColor() const override { return Qt::green; }
    QColor unConfirmedColor() const override { return Qt::red; }
    QColor defaultTableTextColor() const override { return Qt::black; }
    QImage flagImage(const QString &, const QString &) override { return {}; }
    void deselectAllQSOs() override { ++deselections; }
    void selectConfirmedCallsInLog(const QSet<QString> &calls) override { selectedCalls.append(calls); }
    void setMainTab(int index) override { mainTab = index; }
    void loadDXCCPopupFromArray(const QStringList &) override {}
    void setAwardSummary(int award, const QString &text) override { summaries[award] = text; }
};
