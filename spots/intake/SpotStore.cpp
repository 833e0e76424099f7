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

constexpr qint64 secondsInADay = 86400;
// Spots stamped more than this far ahead are re-dated one day back.
constexpr double futureLimitSeconds = -82800.0;
constexpr double youngSpotSeconds = 60.0;
// Two spots on frequencies closer than this are on the same frequency.
constexpr double onFrequencyMHz = 0.001;

bool hasPosition(double latitude, double longitude) { return latitude != 0.0 && longitude != 0.0; }

// Lookup spots, schedules and contact updates age only when asked to.
bool agesOnlyWhenAsked(qint16 origin)
{
    return origin == DXSpotObject::OriginLookup || origin == DXSpotObject::OriginDXdeLookup
        || origin == DXSpotObject::OriginSchedule || origin == DXSpotObject::OriginQSOUpdate;
}

bool neverAges(qint16 origin)
{
    return origin == DXSpotObject::OriginOwnStation || origin == DXSpotObject::OriginLoggedContact;
}

} // namespace

SpotStore::SpotStore(SpotStoreHost &host, SpotSettings &settings, Locks locks, Queues queues)
    : m_host(host)
    , m_settings(settings)
    , m_locks(locks)
    , m_queues(std::move(queues))
    , m_deadline(NamedLock::defaultDeadline)
    , m_alarmSpots(locks.alarms)
    , m_alive(std::make_shared<SpotStore *>(this))
{
    if (!m_queues.main)
        m_queues.main = DispatchQueue::main();
}

SpotStore::~SpotStore()
{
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
    m_alarmSpots.setLockDeadline(deadline);
}

double SpotStore::ageHoursPopup(const QString &title)
{
    static const QHash<QString, double> hours = {
        {QStringLiteral("15 Minutes"), 0.25}, {QStringLiteral("30 Minutes"), 0.5}, {QStringLiteral("1 Hour"), 1.0},
        {QStringLiteral("2 Hours"), 2.0},     {QStringLiteral("4 Hours"), 4.0},    {QStringLiteral("8 Hours"), 8.0},
        {QStringLiteral("24 Hours"), 24.0}};
    return hours.value(title, 1.0);
}

qsizetype SpotStore::spotCap(double ageHours) { return qsizetype(ageHours * 4096.0 + 16384.0); }

// ---- Snapshots ----

std::optional<SpotsArray> SpotStore::tryGetFullSpotsArraySnapShot()
{
    if (!m_locks.spots.tryLock())
        return std::nullopt;
    SpotsArray copy = copyOfSpots();
    m_locks.spots.unlock();
    return copy;
}

std::optional<SpotsArray> SpotStore::getFullSpotsArraySnapShot()
{
    NamedLockGuard guard(m_locks.spots, "getFullSpotsArraySnapShot", m_deadline);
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
    if (spots && spots->isEmpty())
        return std::nullopt;
    return spots;
}

std::optional<SpotsArray> SpotStore::tryGetQualifiedSpotsArraySnapShot()
{
    FilteredSpotList *filtered = m_host.filteredSpotList();
    if (!filtered || !filtered->dataFromFindArray())
        return tryGetFullSpotsArraySnapShot();
    return filtered->findSpotsArraySnapShot(std::chrono::milliseconds(0));
}

qsizetype SpotStore::getQualifiedSpotsArrayCount() const
{
    FilteredSpotList *filtered = m_host.filteredSpotList();
    return filtered && filtered->dataFromFindArray() ? filtered->findSpotsArrayCount() : m_count.load();
}

bool SpotStore::withSpotsArrayLock(std::chrono::milliseconds deadline, const std::function<void()> &work)
{
    NamedLockGuard guard(m_locks.spots, "withSpotsArrayLock", deadline);
    if (!guard)
        return false;
    if (work)
        work();
    return true;
}

std::shared_ptr<DXSpotObject> SpotStore::spotOnFrequency(double megahertz)
{
    const std::optional<SpotsArray> spots = getFullSpotsArraySnapShot();
    if (!spots)
        return nullptr;
    for (const std::shared_ptr<DXSpotObject> &spot : *spots) {
        if (spot->fromSpotSource() && std::fabs(spot->megahertz - megahertz) < onFrequencyMHz)
            return spot;
    }
    return nullptr;
}

bool SpotStore::spotArrayHasBaseCall(const QString &baseCall)
{
    NamedLockGuard guard(m_locks.spots, "spotArrayHasBaseCall", m_deadline);
    if (!guard)
        return false;
    for (const std::shared_ptr<DXSpotObject> &spot : std::as_const(m_spots)) {
        if (spot->baseCall == baseCall)
            return true;
    }
    return false;
}

// ---- Storing ----

void SpotStore::addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display)
{
    if (!spot || m_host.shuttingDown() || !m_queues.store)
        return;
    m_queues.store->async([this, spot, display] { prepareAndStore(spot, display); });
}

void SpotStore::prepareAndStore(const std::shared_ptr<DXSpotObject> &spot, bool display)
{
    if (spot->origin == DXSpotObject::OriginSchedule || spot->origin == DXSpotObject::OriginQSOUpdate
        || !spot->timestamp.isValid())
        return;
    if (spot->latitude == 0.0 && spot->longitude == 0.0 && !spot->grid.isEmpty()) {
        double longitude = 0.0;
        double latitude = 0.0;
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
    if (!spot || m_host.shuttingDown())
        return;
    removeAgedSpots();
    if (spot->origin != DXSpotObject::OriginOwnStation) {
        NamedLockGuard guard(m_locks.spots, "storeSpot", m_deadline);
        if (guard) {
            spot->calculateSegments();
            removeOlderDuplicateSpots(*spot);
            m_spots.prepend(spot);
            publishCount();
        } else {
            debugLog(QStringLiteral("storeSpot:_dx_spots_array_lock time out"));
        }
    }
    m_host.addSpotToHistory(spot);
    displayModifiedSpotsListOnMainQueue(display ? spot : nullptr);
    m_queues.main->async([alive = std::weak_ptr<SpotStore *>(m_alive), spot] {
        if (const std::shared_ptr<SpotStore *> store = alive.lock())
            (*store)->newSpotFollowUp(spot);
    });
}

// The lock is held. Every duplicate is found in one pass, then all go.
void SpotStore::removeOlderDuplicateSpots(const DXSpotObject &spot)
{
    const bool ignoreTime = m_settings.ageSpotsIgnoreTime.value();
    const qsizetype removed = m_spots.removeIf(
        [&](const std::shared_ptr<DXSpotObject> &stored) { return stored->duplicatesSpot(spot, ignoreTime); });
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
    m_spots.append(spot);
    publishCount();
}

// ---- Ageing ----

bool SpotStore::ageSpots() { return removeAgedSpots() > 0; }

int SpotStore::removeAgedSpots()
{
    if (m_host.shuttingDown())
        return 0;
    const QDateTime now = Clock::nowUtc();
    const double ageHours = ageHoursPopup(m_settings.ageSpotsTitle.value());
    const bool ageLookupSpots = m_settings.ageLookupSpots.value();
    const double lifetimeSeconds = ageHours * 3600.0;
    int perMinute = 0;
    SpotsArray removed;
    {
        NamedLockGuard guard(m_locks.spots, "ageSpots", m_deadline);
        if (!guard) {
            debugLog(QStringLiteral("ageSpots:1 Timed out locking _dx_spots_array_lock %1 seconds")
                         .arg(double(m_deadline.count()) / 1000.0, 0, 'f', 6));
            m_spotsPerMinute = 0;
            m_host.setTimeOfLastSpotAgeCheck(Clock::nowUtc());
            return 0;
        }
        const std::shared_ptr<DXSpotObject> selected = m_host.selectedSpot();
        std::shared_ptr<DXSpotObject> oldest;
        double oldestAge = 0.0;
        for (const std::shared_ptr<DXSpotObject> &spot : std::as_const(m_spots)) {
            const double age = double(spot->timestamp.msecsTo(now)) / 1000.0;
            if (age < youngSpotSeconds)
                ++perMinute;
            if (age < futureLimitSeconds) {
                const QDateTime stamped = spot->timestamp;
                spot->timestamp = stamped.addSecs(-secondsInADay);
                debugLog(QStringLiteral("ageSpots:[%1] is more than 23 hours in the future:[%2], adjustedDate:[%3]")
                             .arg(spot->combinedCallsign, stamped.toString(Qt::ISODate),
                                  spot->timestamp.toString(Qt::ISODate)));
            }
            if (age > oldestAge && !neverAges(spot->origin)
                && (spot->origin != DXSpotObject::OriginLookup || ageLookupSpots)) {
                oldestAge = age;
                oldest = spot;
            }
            if (age > lifetimeSeconds) {
                const bool kept = neverAges(spot->origin) || (agesOnlyWhenAsked(spot->origin) && !ageLookupSpots)
                    || (selected && spot == selected);
                if (!kept)
                    removed.append(spot);
            } else if (spot->fromSpotSource()) {
                fillMissingGeometry(*spot);
            }
        }
        if (oldest && m_spots.size() >= spotCap(ageHours) && !removed.contains(oldest))
            removed.append(oldest); // one spot per pass: the list shrinks slowly to the cap
        if (!removed.isEmpty())
            forgetRemovedSpots(removed);
    }
    m_spotsPerMinute = perMinute;
    m_host.setTimeOfLastSpotAgeCheck(Clock::nowUtc());
    return int(removed.size());
}

// The lock is held: bearings and paths of spots that had no position when
// they were stored.
void SpotStore::fillMissingGeometry(DXSpotObject &spot) const
{
    bool filled = false;
    if ((spot.reportingBearing == 0.0 || spot.reportingDistance == 0.0) && hasPosition(spot.latitude, spot.longitude)
        && hasPosition(spot.reportingLatitude, spot.reportingLongitude)) {
        bearing_Distance(spot.reportingBearing, spot.reportingDistance, spot.longitude, spot.latitude,
                         spot.reportingLongitude, spot.reportingLatitude);
        filled = true;
    }
    if (spot.spotDistance == 0.0 && hasPosition(spot.latitude, spot.longitude)) {
        bearing_Distance(spot.spotBearing, spot.spotDistance, m_host.stationLongitude(), m_host.stationLatitude(),
                         spot.longitude, spot.latitude);
        filled = true;
    }
    if (filled)
        spot.calculateSegments();
}

// The lock is held: the spots leave the list, the TCI radio's panadapter
// and, when nothing else uses them, the thumbnail cache.
void SpotStore::forgetRemovedSpots(const SpotsArray &removed)
{
    QSet<const DXSpotObject *> leaving;
    for (const std::shared_ptr<DXSpotObject> &spot : removed)
        leaving.insert(spot.get());
    m_spots.removeIf([&leaving](const std::shared_ptr<DXSpotObject> &spot) { return leaving.contains(spot.get()); });
    publishCount();
    QStringList unusedPictures;
    for (const std::shared_ptr<DXSpotObject> &spot : removed) {
        if (spot->baseCall.isEmpty())
            continue;
        if (!spot->combinedCallsign.isEmpty())
            m_host.spotAgedOut(spot);
        if (!m_host.thumbnailInUse(spot->baseCall) && !unusedPictures.contains(spot->baseCall))
            unusedPictures.append(spot->baseCall);
    }
    m_host.purgeCachedThumbnailsWithKeys(unusedPictures);
}

void SpotStore::ageSpotsPopupChanged()
{
    if (!m_queues.store)
        return;
    // On the spot-store queue, so the GUI thread never waits for the lock.
    m_queues.store->async([this] {
        const int aged = removeAgedSpots();
        debugLog(QStringLiteral("ageSpotsPopupChanged:%1 spots aged.").arg(aged));
        if (aged > 0)
            displayModifiedSpotsListOnMainQueue(nullptr);
    });
}

// ---- Alarms ----

void SpotStore::ageAlarms() { m_alarmSpots.ageAlarms(); }

bool SpotStore::duplicateAlarm(const std::shared_ptr<DXSpotObject> &spot, bool allDupes)
{
    return m_alarmSpots.duplicateAlarm(spot, allDupes);
}

// ---- Redisplay ----

void SpotStore::displayModifiedSpotsListOnMainQueue(const std::shared_ptr<DXSpotObject> &spot)
{
    m_queues.main->async([alive = std::weak_ptr<SpotStore *>(m_alive), spot] {
        if (const std::shared_ptr<SpotStore *> store = alive.lock())
            (*store)->redisplayOnMain(spot);
    });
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
    if (m_host.spotQualifiesForTable(spot) && m_host.spotQualifiesForPanadapter(spot))
        m_host.sendSpotToPanadapters(spot);
    m_host.spotStored(spot);
}

// ---- Spot index ----

void SpotStore::createSpotIndex()
{
    if (m_count.load() == 0 || !m_queues.index)
        return;
    m_queues.index->async([this] { rebuildSpotIndex(); });
}

void SpotStore::rebuildSpotIndex()
{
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
    NamedLockGuard index(m_locks.index, "createSpotIndex", m_deadline);
    if (!index) {
        debugLog(QStringLiteral("createSpotIndex: index sets lock timeout"));
        return;
    }
    if (!m_host.tryStartBandMapCalculation())
        return;
    SpotIndexSets sets;
    const auto addUpper = [](QSet<QString> &set, const QString &value) {
        if (!value.isEmpty())
            set.insert(value.toUpper());
    };
    for (const std::shared_ptr<DXSpotObject> &spot : std::as_const(m_spots)) {
        addUpper(sets.calls, spot->combinedCallsign);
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
    index.unlock();
    m_host.setBandMapCalculationRunning(false);
}
