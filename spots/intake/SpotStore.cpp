/*
 * Takes in spots, keeps them in one list and feeds that list to the views, the history and the
 * index. A spot handed to addSpotToList passes through prepareAndStore and storeSpot on the store
 * queue, and its redisplay and follow-up then run on the main queue. Each redisplay also asks for
 * an index rebuild, which runs on the index queue. m_spots, m_order and m_count describe the same
 * list, so a change to one needs the matching change to the others while the spots lock is held.
 */
#include "spots/intake/SpotStore.h"

#include "core/GreatCircle.h"
#include "core/GridSquare.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/FilteredSpotList.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStoreHost.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace {

// Two spots on frequencies closer than this are on the same frequency.
constexpr double onFrequencyMHz = 0.001;

// Zero stands for a coordinate that was not set, so both must be nonzero.
bool hasPosition(double latitude, double longitude) { return latitude != 0.0 && longitude != 0.0; }

} // namespace

// m_alive owns a small heap cell holding this pointer, not the store itself. Main-queue jobs keep
// a weak pointer to that cell and do nothing once it is gone.
SpotStore::SpotStore(SpotStoreHost &host, SpotSettings &settings, Locks locks, Queues queues)
    : m_host(host)
    , m_settings(settings)
    , m_locks(locks)
    , m_queues(std::move(queues))
    , m_deadline(NamedLock::defaultDeadline)
    , m_alarmSpots(locks.alarms)
    , m_alive(std::make_shared<SpotStore *>(this))
{
    // Only the main queue has a fallback. Without a store queue new spots are dropped, and without
    // an index queue no index is built.
    if (!m_queues.main)
        m_queues.main = DispatchQueue::main();
}

SpotStore::~SpotStore()
{
    // Expired before the drains, so main-queue jobs that start from here on do nothing.
    m_alive.reset();
    // Queued store and index jobs reach into the store.
    for (const DispatchQueuePtr &queue : {m_queues.store, m_queues.index}) {
        if (queue)
            queue->drain(std::chrono::seconds(30));
    }
}

void SpotStore::setLockDeadline(std::chrono::milliseconds deadline)
{
    m_deadline = deadline;
    // The alarm list keeps a deadline of its own, so both have to be changed together.
    m_alarmSpots.setLockDeadline(deadline);
}

double SpotStore::ageHoursPopup(const QString &title)
{
    static const QHash<QString, double> hours = {
        {QStringLiteral("15 Minutes"), 0.25}, {QStringLiteral("30 Minutes"), 0.5}, {QStringLiteral("1 Hour"), 1.0},
        {QStringLiteral("2 Hours"), 2.0},     {QStringLiteral("4 Hours"), 4.0},    {QStringLiteral("8 Hours"), 8.0},
        {QStringLiteral("24 Hours"), 24.0}};
    // Titles must match exactly. The empty title of a setting never chosen also gives one hour.
    return hours.value(title, 1.0);
}

// One hour gives 4096 + 16384 = 20480 spots, and 15 minutes gives 1024 + 16384 = 17408.
qsizetype SpotStore::spotCap(double ageHours) { return qsizetype(ageHours * 4096.0 + 16384.0); }

// ---- Snapshots ----

std::optional<SpotsArray> SpotStore::tryGetFullSpotsArraySnapShot()
{
    // None here means only that the lock was busy; an empty list comes back as an empty copy.
    if (!m_locks.spots.tryLock())
        return std::nullopt;
    SpotsArray copy = copyOfSpots();
    m_locks.spots.unlock();
    return copy;
}

std::optional<SpotsArray> SpotStore::getFullSpotsArraySnapShot()
{
    NamedLockGuard guard(m_locks.spots, "getFullSpotsArraySnapShot", m_deadline);
    // None covers both a time-out and an empty list, and the caller cannot tell which it was.
    if (!guard || m_spots.isEmpty())
        return std::nullopt;
    return copyOfSpots();
}

// A list of its own, never the master list's shared buffer: the list's
// writers then never have to tell, without the lock, whether a copy still
// reads that buffer.
SpotsArray SpotStore::copyOfSpots() const { return SpotsArray(m_spots.cbegin(), m_spots.cend()); }

// While the spot table filters, the spots it shows are its own list;
// otherwise they are the master list.
std::optional<SpotsArray> SpotStore::getQualifiedSpotsArraySnapShot()
{
    FilteredSpotList *filtered = m_host.filteredSpotList();
    if (!filtered || !filtered->dataFromFindArray())
        return getFullSpotsArraySnapShot();
    std::optional<SpotsArray> spots = filtered->findSpotsArraySnapShot(m_deadline);
    // Answers as the full snapshot does, where an empty list is also none.
    if (spots && spots->isEmpty())
        return std::nullopt;
    return spots;
}

std::optional<SpotsArray> SpotStore::tryGetQualifiedSpotsArraySnapShot()
{
    FilteredSpotList *filtered = m_host.filteredSpotList();
    if (!filtered || !filtered->dataFromFindArray())
        return tryGetFullSpotsArraySnapShot();
    // A zero deadline stands in for tryLock. An empty filtered list is returned as it is, unlike
    // in the waiting version.
    return filtered->findSpotsArraySnapShot(std::chrono::milliseconds(0));
}

qsizetype SpotStore::getQualifiedSpotsArrayCount() const
{
    FilteredSpotList *filtered = m_host.filteredSpotList();
    // The master count is read without the lock, so it can differ from the size of a snapshot
    // taken just before or after.
    return filtered && filtered->dataFromFindArray() ? filtered->findSpotsArrayCount() : m_count.load();
}

bool SpotStore::withSpotsArrayLock(std::chrono::milliseconds deadline, const std::function<void()> &work)
{
    NamedLockGuard guard(m_locks.spots, "withSpotsArrayLock", deadline);
    if (!guard)
        return false;
    if (work)
        work();
    // True says that the lock was obtained, even when there was no work to run.
    return true;
}

std::shared_ptr<DXSpotObject> SpotStore::spotOnFrequency(double megahertz)
{
    // The search runs on a copy, so the lock is not held during it. The copy shares its records
    // with the master list.
    const std::optional<SpotsArray> spots = getFullSpotsArraySnapShot();
    if (!spots)
        return nullptr;
    for (const std::shared_ptr<DXSpotObject> &spot : *spots) {
        // The first match from the top wins, and new spots go in at the top. 14.0740 and 14.0745
        // MHz match, being 0.0005 apart; 14.0740 and 14.0755 do not.
        if (spot->fromSpotSource() && std::fabs(spot->megahertz - megahertz) < onFrequencyMHz)
            return spot;
    }
    return nullptr;
}

bool SpotStore::spotArrayHasBaseCall(const QString &baseCall)
{
    NamedLockGuard guard(m_locks.spots, "spotArrayHasBaseCall", m_deadline);
    // After a time-out the answer is the same as for a call that is not held.
    if (!guard)
        return false;
    return m_order.holdsBaseCall(baseCall);
}

// ---- Storing ----

void SpotStore::addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display)
{
    if (!spot || m_host.shuttingDown() || !m_queues.store)
        return;
    // The job uses this pointer directly, which is why the destructor drains the store queue.
    m_queues.store->async([this, spot, display] { prepareAndStore(spot, display); });
}

void SpotStore::prepareAndStore(const std::shared_ptr<DXSpotObject> &spot, bool display)
{
    // Ageing works from the timestamp, so a spot without a valid one is not stored.
    if (spot->origin == DXSpotObject::OriginSchedule || spot->origin == DXSpotObject::OriginQSOUpdate
        || !spot->timestamp.isValid())
        return;
    // The grid is used only when both coordinates are zero; a position the spot already carries is
    // kept.
    if (spot->latitude == 0.0 && spot->longitude == 0.0 && !spot->grid.isEmpty()) {
        double longitude = 0.0;
        double latitude = 0.0;
        // Longitude goes before latitude here and in bearing_Distance, so swapped arguments would
        // still compile.
        if (Grid2LatLon(spot->grid.toUpper(), &longitude, &latitude)) {
            spot->latitude = latitude;
            spot->longitude = longitude;
        }
    }
    if (hasPosition(spot->latitude, spot->longitude))
        bearing_Distance(spot->spotBearing, spot->spotDistance, m_host.stationLongitude(), m_host.stationLatitude(),
                         spot->longitude, spot->latitude);
    storeSpot(spot, display);
}

void SpotStore::storeSpot(const std::shared_ptr<DXSpotObject> &spot, bool display)
{
    // Asked again because shut-down may have begun while the job waited in the queue.
    if (!spot || m_host.shuttingDown())
        return;
    // Takes and releases the spots lock itself, so it comes before the guard below.
    ageBeforeStoring();
    // The station's own spot does not enter the list here, but the steps after this block still
    // run for it.
    if (spot->origin != DXSpotObject::OriginOwnStation) {
        NamedLockGuard guard(m_locks.spots, "storeSpot", m_deadline);
        if (guard) {
            spot->calculateSegments();
            // Has to come before the insertion, or the new spot would itself be among the stored
            // spots of its call.
            removeOlderDuplicateSpots(*spot);
            m_spots.prepend(spot);
            m_order.addAtTop(spot);
            publishCount();
        } else {
            debugLog(QStringLiteral("storeSpot:_dx_spots_array_lock time out"));
        }
    }
    m_host.addSpotToHistory(spot);
    // With display off the views are still refreshed, but no spot is singled out to be shown.
    displayModifiedSpotsListOnMainQueue(display ? spot : nullptr);
    m_queues.main->async([alive = std::weak_ptr<SpotStore *>(m_alive), spot] {
        if (const std::shared_ptr<SpotStore *> store = alive.lock())
            (*store)->newSpotFollowUp(spot);
    });
}

// The lock is held. Only the stored spots of the same call can repeat it;
// they are recent, so each is looked for from the top of the list.
void SpotStore::removeOlderDuplicateSpots(const DXSpotObject &spot)
{
    const bool ignoreTime = m_settings.ageSpotsIgnoreTime.value();
    qsizetype removed = 0;
    for (DXSpotObject *stored : m_order.spotsOfCall(spot.combinedCallsign)) {
        if (!stored->duplicatesSpot(spot, ignoreTime))
            continue;
        // The order holds plain pointers, so the entry goes first: erasing the list's shared
        // pointer below may free the record.
        m_order.remove(stored);
        const auto found = std::find_if(m_spots.begin(), m_spots.end(),
                                        [stored](const std::shared_ptr<DXSpotObject> &held) { return held.get() == stored; });
        if (found != m_spots.end()) {
            m_spots.erase(found);
            ++removed;
        }
    }
    if (removed)
        publishCount();
}

void SpotStore::appendStationSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!spot)
        return;
    NamedLockGuard guard(m_locks.spots, "appendStationSpot", m_deadline);
    if (!guard)
        return;
    // The list and the order must both add at the same end. No ageing or duplicate check is made
    // here.
    m_spots.append(spot);
    m_order.addAtEnd(spot);
    publishCount();
}

// ---- Alarms ----

void SpotStore::ageAlarms() { m_alarmSpots.ageAlarms(); }

bool SpotStore::duplicateAlarm(const std::shared_ptr<DXSpotObject> &spot, bool allDupes)
{
    return m_alarmSpots.duplicateAlarm(spot, allDupes);
}

// ---- Redisplay ----

// Many spots a second make one redisplay at a time, at most one a
// redisplay interval: the views show the whole list each time, and the last
// spot to show is the one the maps show as current.
void SpotStore::displayModifiedSpotsListOnMainQueue(const std::shared_ptr<DXSpotObject> &spot)
{
    std::chrono::steady_clock::duration wait{};
    {
        std::lock_guard<std::mutex> guard(m_redisplayMutex);
        // A null spot leaves the waiting one in place, so a plain refresh does not cancel a spot
        // still to be shown.
        if (spot)
            m_spotToShow = spot;
        if (m_redisplayQueued)
            return;
        m_redisplayQueued = true;
        // With a 100 ms interval and a redisplay 30 ms ago, the wait is 70 ms. Zero or less means
        // run at once.
        wait = m_lastRedisplay + m_redisplayInterval - std::chrono::steady_clock::now();
    }
    const auto job = [alive = std::weak_ptr<SpotStore *>(m_alive)] {
        if (const std::shared_ptr<SpotStore *> store = alive.lock())
            (*store)->runQueuedRedisplay();
    };
    if (wait <= std::chrono::steady_clock::duration::zero())
        m_queues.main->async(job);
    else
        m_queues.main->after(wait, job);
}

void SpotStore::runQueuedRedisplay()
{
    std::shared_ptr<DXSpotObject> spot;
    {
        std::lock_guard<std::mutex> guard(m_redisplayMutex);
        // The spot is taken and the flag cleared under one lock, before the views reload. A spot
        // arriving during the reload therefore queues another redisplay instead of being missed.
        spot = std::exchange(m_spotToShow, nullptr);
        m_redisplayQueued = false;
        m_lastRedisplay = std::chrono::steady_clock::now();
    }
    redisplayOnMain(spot);
}

void SpotStore::redisplayOnMain(const std::shared_ptr<DXSpotObject> &spot)
{
    m_host.mapSpotsChanged();
    createSpotIndex();
    m_host.countAlarms();
    m_host.reloadClusterSpotsData();
    m_host.reloadShownSpotViews();
    if (spot)
        m_host.showSpotAllPanels(spot);
}

void SpotStore::newSpotFollowUp(const std::shared_ptr<DXSpotObject> &spot)
{
    if (m_host.shuttingDown())
        return;
    // The panadapters get the spot only when it passes both filters; spotStored is called either
    // way.
    if (m_host.spotQualifiesForTable(spot) && m_host.spotQualifiesForPanadapter(spot))
        m_host.sendSpotToPanadapters(spot);
    m_host.spotStored(spot);
}

// ---- Spot index ----

// One rebuild waits at a time, and rebuilds start at most one an index
// interval: under a busy node the index follows the list a moment
// later instead of being rebuilt for every spot. The wait is on the main
// queue, where the store is known to be alive; the index queue is drained
// when the store goes.
void SpotStore::createSpotIndex()
{
    // The exchange must stay last. An earlier test that returns must not leave the flag set,
    // because only a queued rebuild clears it.
    if (m_count.load() == 0 || !m_queues.index || m_indexQueued.exchange(true))
        return;
    const auto sinceLast = std::chrono::steady_clock::now().time_since_epoch()
        - std::chrono::steady_clock::duration(m_lastIndexStart.load());
    if (sinceLast >= m_indexInterval) {
        queueIndexRebuild();
        return;
    }
    // If the last rebuild began 400 ms ago and the interval is 1000 ms, this one is queued after
    // 600 ms.
    m_queues.main->after(m_indexInterval - sinceLast, [alive = std::weak_ptr<SpotStore *>(m_alive)] {
        if (const std::shared_ptr<SpotStore *> store = alive.lock())
            (*store)->queueIndexRebuild();
    });
}

void SpotStore::queueIndexRebuild()
{
    m_queues.index->async([this] {
        m_lastIndexStart = std::chrono::steady_clock::now().time_since_epoch().count();
        // Cleared before the list is read, so a change made during the rebuild can ask for another
        // one.
        m_indexQueued = false;
        rebuildSpotIndex();
    });
}

void SpotStore::rebuildSpotIndex()
{
    // The rebuild is dropped, not postponed; the next redisplay asks again.
    if (m_host.bandMapCalculationRunning())
        return;
    NamedLockGuard spots(m_locks.spots, "createSpotIndex", m_deadline);
    if (!spots) {
        debugLog(QStringLiteral("createSpotIndex: spots lock timeout"));
        return;
    }
    if (m_spots.isEmpty()) {
        debugLog(QStringLiteral("createSpotIndex: no spots"));
        return;
    }
    // Taken while the spots lock is held. Code that needs both locks must keep this order, or two
    // threads could block each other until the deadline.
    NamedLockGuard index(m_locks.index, "createSpotIndex", m_deadline);
    if (!index) {
        debugLog(QStringLiteral("createSpotIndex: index sets lock timeout"));
        return;
    }
    // Claims the running flag, which the last line gives back. A return added in between would
    // leave it set and stop later rebuilds.
    if (!m_host.tryStartBandMapCalculation())
        return;
    SpotIndexSets sets;
    const auto addUpper = [](QSet<QString> &set, const QString &value) {
        if (!value.isEmpty())
            set.insert(value.toUpper());
    };
    for (const std::shared_ptr<DXSpotObject> &spot : std::as_const(m_spots)) {
        addUpper(sets.calls, spot->combinedCallsign);
        // "fn31pr" is entered as "FN31"; a grid shorter than four characters is left out.
        if (spot->grid.size() >= 4)
            sets.grids.insert(spot->grid.left(4).toUpper());
        addUpper(sets.sotas, spot->sota);
        addUpper(sets.potas, spot->pota);
        addUpper(sets.wwffs, spot->wwff);
        // Alaska, Hawaii and the United States have states; Canada provinces.
        if (spot->dxcc_id == 6 || spot->dxcc_id == 110 || spot->dxcc_id == 291)
            addUpper(sets.states, spot->state);
        else if (spot->dxcc_id == 1)
            addUpper(sets.provinces, spot->state);
    }
    m_host.setSpotIndex(sets);
    // Released before the flag is cleared, so whoever sees the flag go down does not find this
    // rebuild still holding the index lock.
    index.unlock();
    m_host.setBandMapCalculationRunning(false);
}
