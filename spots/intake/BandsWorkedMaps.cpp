/*
 * Matches the stored spots against the log and writes the resulting statuses back onto them.
 * calculateWorked queues the pass, calculateAllBandsWorkedMaps claims the shared flag, and runPass
 * does the work: it copies the spots' keys under the spot lock, tallies the log without it, and
 * takes it again to write the answers. Each return from runPass goes through finish, which
 * releases the flag and, when asked, queues a redisplay on the main queue.
 */
#include "spots/intake/BandsWorkedMaps.h"

#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "spots/intake/BandsWorkedMapsHost.h"
#include "spots/intake/SpotStoreControl.h"
#include "spots/intake/WorkedMapsTally.h"

#include <QStringList>

namespace {

constexpr double logBusySeconds = 5.0;

// The bands the maker's SDR application knows, in the order of their bits.
int knownBandBit(const QString &band)
{
    // The position is the bit number, so reordering the list would change what stored maps mean:
    // "160M" is bit 0, "20M" bit 5 and "70CM" bit 13.
    static const QStringList bands{
        QStringLiteral("160M"), QStringLiteral("80M"), QStringLiteral("60M"), QStringLiteral("40M"),
        QStringLiteral("30M"),  QStringLiteral("20M"), QStringLiteral("17M"), QStringLiteral("15M"),
        QStringLiteral("12M"),  QStringLiteral("10M"), QStringLiteral("6M"),  QStringLiteral("4M"),
        QStringLiteral("2M"),   QStringLiteral("70CM")};
    return band.isEmpty() ? -1 : int(bands.indexOf(band.toUpper()));
}

bool bandBitSet(const QString &band, quint32 map)
{
    const int bit = knownBandBit(band);
    // An unknown or empty band gives -1, which must be ruled out before the shift. For "20M" the
    // mask is 32, so a map of 33 has the band set.
    return bit >= 0 && (map & (1u << bit)) != 0;
}

} // namespace

BandsWorkedMaps::BandsWorkedMaps(BandsWorkedMapsHost &host, DispatchQueuePtr main)
    : m_host(host)
    , m_main(std::move(main))
    , m_alive(std::make_shared<bool>(true))
{
}

BandsWorkedMaps::~BandsWorkedMaps() = default;

bool BandsWorkedMaps::bandInWorkedMap(const DXSpotObject &spot) { return bandBitSet(spot.band, spot.bandWorkedMap); }

bool BandsWorkedMaps::bandInConfirmedMap(const DXSpotObject &spot)
{
    return bandBitSet(spot.band, spot.bandConfirmedMap);
}

void BandsWorkedMaps::calculateWorked()
{
    const DispatchQueuePtr queue = m_host.databaseChangedQueue();
    // Only an early look that saves queuing a needless job; the flag is claimed when the pass
    // itself starts.
    if (m_host.bandMapCalculationRunning() || !queue)
        return;
    // The weak pointer lets a job that starts after this object is gone end without touching it.
    queue->async([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            calculateAllBandsWorkedMaps(QStringLiteral("calculateWorked"));
    });
}

void BandsWorkedMaps::calculateAllBandsWorkedMaps(const QString &reason)
{
    // The empty list is tested first, so the flag is not claimed for a pass that would never reach
    // finish.
    if (m_host.spotStore().getFullSpotsArrayCount() == 0 || !m_host.tryStartBandMapCalculation())
        return;
    debugLog(QStringLiteral("calculateAllBandsWorkedMaps: ") + reason);
    runPass();
}

void BandsWorkedMaps::runPass()
{
    const bool fuzzyModes = m_host.useFuzzyModes();
    // A busy log keeps the spots' previous statuses.
    if (m_host.isLogBusyTimeout(logBusySeconds))
        return finish(false);
    const std::optional<QSOList> log = m_host.getFullLogSnapShot();
    if (!log || log->isEmpty())
        return finish(false);
    SpotStoreControl &store = m_host.spotStore();
    const std::optional<SpotsArray> spots = store.getFullSpotsArraySnapShot();
    if (!spots || spots->isEmpty())
        return finish(false);

    // The keys are copied under the lock: other threads write listed spots.
    QList<WorkedMapsTally::SpotKeys> keys;
    keys.reserve(spots->size());
    const bool copied = store.withSpotsArrayLock(m_deadline, [&] {
        for (const std::shared_ptr<DXSpotObject> &spot : *spots)
            keys.append(WorkedMapsTally::SpotKeys::of(*spot, spot->sota, spot->pota, spot->wwff));
    });
    if (!copied) {
        debugLog(QStringLiteral("calculateAllBandsWorkedMaps: lock timeout"));
        return finish(true);
    }

    WorkedMapsTally tally(keys, {fuzzyModes, [this](qint32 dxcc) { return m_host.getContinentForDXCC(dxcc); },
                                 [this] { return m_host.shuttingDown(); }});
    // A count that was not completed ends the pass before any spot is written, so the previous
    // statuses stay.
    if (!tally.countLog(*log))
        return finish(false);
    QList<WorkedMapsTally::Answers> answers;
    answers.reserve(keys.size());
    for (const WorkedMapsTally::SpotKeys &spot : std::as_const(keys))
        answers.append(tally.answersFor(spot));

    const bool written = store.withSpotsArrayLock(m_deadline, [&] {
        // Spots, keys and answers are matched by index alone, so the loops above must append
        // exactly one entry per spot, in order.
        for (qsizetype i = 0; i < spots->size(); ++i)
            answers[i].applyTo(*spots->at(i));
    });
    if (!written)
        debugLog(QStringLiteral("calculateAllBandsWorkedMaps: lock timeout"));
    // The counts come from the tally, not from the spots, so they are handed over even if the
    // write timed out.
    m_host.setContinentCounts(tally.continentCounts());
    finish(true);
}

void BandsWorkedMaps::finish(bool redisplay)
{
    // Cleared before the redisplay is queued, so a new pass may start before the views have
    // reloaded.
    m_host.finishBandMapCalculation();
    if (!redisplay || !m_main)
        return;
    m_main->async([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            m_host.displayBandMapChanges();
    });
}
