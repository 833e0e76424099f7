// The operator's commands on the whole spot list: clearing it and hiding the
// raised alarms.
#include "spots/intake/SpotStore.h"

#include "core/GreatCircle.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotStoreHost.h"

namespace {

// Spots that came from lookups, clicked lines, schedules, contact updates
// and the log rather than from a spot source.
bool isLookupSpot(qint16 origin)
{
    return origin == DXSpotObject::OriginLookup || origin == DXSpotObject::OriginDXdeLookup
        || origin == DXSpotObject::OriginSchedule || origin == DXSpotObject::OriginQSOUpdate
        || origin == DXSpotObject::OriginLoggedContact;
}

// The position code the own-station marker carries.
constexpr qint16 ownStationLocator = 1;

} // namespace

// The commands run on the spot-store queue and filter the list itself under
// its lock, so a spot stored while the command waited is judged like the rest
// and the GUI thread never waits for the lock.
void SpotStore::clearLookupSpots()
{
    if (!m_queues.store)
        return;
    m_queues.store->async([this] {
        keepOnlySpots("clearLookupSpots", [](const DXSpotObject &spot) { return !isLookupSpot(spot.origin); });
        afterClearOrHide(false);
    });
}

void SpotStore::clearAllSpots()
{
    if (!m_queues.store)
        return;
    m_queues.store->async([this] {
        keepOnlySpots("clearAllSpots", [](const DXSpotObject &spot) { return spot.locator == ownStationLocator; });
        afterClearOrHide(true);
    });
}

void SpotStore::hideAllAlarms()
{
    if (!m_queues.store)
        return;
    m_queues.store->async([this] {
        NamedLockGuard guard(m_locks.spots, "hideAllAlarms", m_deadline);
        if (guard) {
            for (const std::shared_ptr<DXSpotObject> &spot : std::as_const(m_spots)) {
                if (spot->alarm_raised)
                    spot->alarm_hidden = true;
            }
        } else {
            debugLog(QStringLiteral("hideAllAlarms: spots lock timeout"));
        }
        guard.unlock();
        afterClearOrHide(std::nullopt);
    });
}

// The operator's delete from the spot table: the GUI thread never waits
// for the list's lock, the removal runs behind the stores already queued.
void SpotStore::deleteSpot(const std::shared_ptr<DXSpotObject> &spot, std::function<void()> removed)
{
    if (!m_queues.store || !spot)
        return;
    m_queues.store->async([this, spot, removed = std::move(removed)] {
        keepOnlySpots("deleteSpot", [&spot](const DXSpotObject &stored) { return &stored != spot.get(); });
        onMain([removed](SpotStore &store) {
            store.createSpotIndex();
            store.m_host.countAlarms();
            if (removed)
                removed();
        });
    });
}

// On time-out the list stays as it was; the views reload all the same.
void SpotStore::keepOnlySpots(const char *command, const std::function<bool(const DXSpotObject &)> &keep)
{
    NamedLockGuard guard(m_locks.spots, command, m_deadline);
    if (!guard) {
        debugLog(QStringLiteral("%1: spots lock timeout").arg(QLatin1String(command)));
        return;
    }
    if (m_spots.removeIf([&keep](const std::shared_ptr<DXSpotObject> &spot) { return !keep(*spot); }) > 0)
        m_order.rebuild(m_spots);
    publishCount();
}

// The index, the tables and the alarm count follow the list; after a clear
// the panadapter feeds do too.
void SpotStore::afterClearOrHide(std::optional<bool> clearedAllSpots)
{
    onMain([clearedAllSpots](SpotStore &store) {
        store.createSpotIndex();
        store.m_host.reloadTables();
        store.m_host.countAlarms();
        if (clearedAllSpots)
            store.m_host.spotsCleared(*clearedAllSpots);
    });
}

double SpotStore::calculateDistanceFromMe(double latitude, double longitude)
{
    double bearing = 0.0;
    double distance = 0.0;
    bearing_Distance(bearing, distance, m_host.stationLongitude(), m_host.stationLatitude(), longitude, latitude);
    return distance;
}
