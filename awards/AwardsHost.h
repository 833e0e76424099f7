#pragma once

#include "records/QSOList.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class NamedLock;

// What the award tables need of the rest of the program, which the delegate
// answers: the log and its state, notifications, the colours and flags of
// the tables, the log table's selection, the data folders and the entity
// prefixes of the reference data.
class AwardsHost
{
public:
    virtual ~AwardsHost() = default;

    // Any thread.
    virtual bool dataBaseBusy() const = 0;
    virtual bool dataBaseOpen() const = 0;
    virtual bool shuttingDown() const = 0;
    // A copy of the in-memory log; none when it is empty or stays busy.
    virtual std::optional<QSOList> getFullLogSnapShot() const = 0;
    // Whether gains may be reported now (not shutting down, the log not
    // showing a search result, the controllers started).
    virtual bool checkAwardGains() const = 0;
    virtual bool useFuzzyModes() const = 0;
    virtual QString dataPath() const = 0;
    virtual QString shippedDataFilesPath() const = 0;
    virtual QString getDXCCPrefixList(int dxcc) const = 0;
    // The station's own position in degrees (north and east positive).
    virtual double stationLatitude() const = 0;
    virtual double stationLongitude() const = 0;
    // The delegate's lock over the VUCC rows, which the map, the spot table
    // and the entry panel hold while they read them; none before it wakes.
    virtual NamedLock *vuccLock() const { return nullptr; }
    // The data folder's copy of an award list was refused (empty, cut off,
    // not the list's shape) and the shipped copy is read instead.
    virtual void shippedListInUse(const QString &fileName, const QString &reason)
    {
        (void)fileName;
        (void)reason;
    }
    // The IOTA list of Debian's cqrlog-data package, read when neither the
    // data folder nor data_files holds fulllist.json.
    virtual QString installedIotaTablePath() const { return installedIotaTablePathDefault(); }
    static QString installedIotaTablePathDefault() { return QStringLiteral("/usr/share/cqrlog/ctyfiles/iota.tbl"); }
    // A list a table falls back on is missing or damaged; the text says which
    // and what the table does without it. Called on the loading thread.
    virtual void listProblem(const QString &text) { (void)text; }

    // Main thread.
    virtual void showNotificationWithTitle(const QString &title, const QString &text) = 0;
    virtual QColor confirmedColor() const = 0;
    virtual QColor unConfirmedColor() const = 0;
    virtual QColor defaultTableTextColor() const = 0;
    virtual QImage flagImage(const QString &country, const QString &callSign) = 0;
    virtual void deselectAllQSOs() = 0;
    virtual void selectConfirmedCallsInLog(const QSet<QString> &calls) = 0;
    virtual void setMainTab(int index) = 0;
    virtual void loadDXCCPopupFromArray(const QStringList &names) = 0;
    // The award's summary beside the log (award 0 DXCC ... 4 VUCC).
    virtual void setAwardSummary(int award, const QString &text) = 0;
    // The 2D map draws again: the worked grid squares changed.
    virtual void redrawMap() {}
};
