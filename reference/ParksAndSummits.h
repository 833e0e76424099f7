#pragma once

#include "platform/NamedLock.h"
#include "reference/LogSnapshotSource.h"
#include "reference/Park.h"
#include "reference/Summit.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class QBDXCCController;

// The POTA parks and SOTA summits of the reference service, read from the
// gzip CSV files the updater stores in the data folder, and each summit's
// worked and confirmed counts from the log. Both lists are built aside and
// swapped in under their lock. The counts are made from a log snapshot
// without any lock and only applied under sota_lock, so table cells asking
// for a summit's status never wait for a pass over the log.
class ParksAndSummits
{
public:
    using ParkDictionary = QHash<QString, ParkPtr>;
    using SummitDictionary = QHash<QString, SummitPtr>;
    struct SummitCounts
    {
        qint32 worked = 0;
        qint32 confirmed = 0;
    };
    using SummitCountTable = QHash<QString, SummitCounts>;

    // A list of fewer lines is not a whole download.
    static constexpr int minimumListLines = 100;
    static constexpr qsizetype parksCapacity = 36000;

    explicit ParksAndSummits(QBDXCCController &service);
    ParksAndSummits(const ParksAndSummits &) = delete;
    ParksAndSummits &operator=(const ParksAndSummits &) = delete;

    // The log the summit counts come from; none means a log not open.
    void setLogSnapshotSource(LogSnapshotSource *source) { m_logSource = source; }

    void loadParks();
    void loadSummits();

    ParkPtr getPark(const QString &text);
    QString getParkName(const QString &text);
    SummitPtr getSummit(const QString &code);
    // 0 not worked or unknown, 1 worked, 2 confirmed.
    int fastSotaStatus(const QString &code);
    void fillInSotaStats();

    // Under pota_lock or sota_lock; none when the lock times out.
    std::shared_ptr<const ParkDictionary> potaDictionary();
    std::shared_ptr<const SummitDictionary> summitsDictionary();

    // The reference a park text names: trimmed, upper case, and cut before
    // a comma, "@" or "/" when it holds more than one reference.
    static QString parkReference(const QString &text);
    // The counts of every summit code (upper case) in a log snapshot. The
    // walk ends early, after the record in hand, when the source turns busy
    // or starts shutting down.
    static SummitCountTable countSummits(const LogSnapshotSource::Snapshot &log, const LogSnapshotSource &source);

private:
    void loadParksJob(const QElapsedTimer &requested);
    void loadSummitsJob(const QElapsedTimer &requested);
    // Sets sotaAwardsIdle and recounts: the end of every summits load that
    // got as far as reading its file.
    void finishSummitsLoad();

    // The decompressed lines of a list file, or none (logged with the
    // method's own lines). *readFailed tells a missing or unreadable file
    // from a damaged one.
    std::optional<QStringList> readListLines(const QString &fileName, const char *method, const QString &missingLine,
                                             bool *readFailed) const;
    void applySummitCounts(const SummitCountTable &counts);

    QBDXCCController &m_service;
    std::atomic<LogSnapshotSource *> m_logSource{nullptr};
    // Keeps two recounts from interleaving without holding sota_lock.
    NamedLock m_recountLock;
    // Guarded by pota_lock and sota_lock.
    std::shared_ptr<const ParkDictionary> m_parks;
    std::shared_ptr<const SummitDictionary> m_summits;
    // The codes the last recount gave counts to; guarded by sota_lock.
    QSet<QString> m_countedCodes;
};
