// Ageing the spot list: the whole pass over every spot, and the pass that
// runs before each new spot is stored and looks only at the spots its time
// order says can be due, so storing a spot costs the same however many
// spots are held.
#include "spots/intake/SpotStore.h"

#include "core/GreatCircle.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStoreHost.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr qint64 secondsInADay = 86400;
// Spots stamped more than this far ahead are re-dated one day back.
constexpr double futureLimitSeconds = -82800.0;
constexpr double youngSpotSeconds = 60.0;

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

double ageSeconds(const DXSpotObject &spot, const QDateTime &now)
{
    return double(spot.timestamp.msecsTo(now)) / 1000.0;
}

// What one pass decides of a spot; both passes ask the same questions.
struct AgeingRules
{
    double lifetimeSeconds = 0.0;
    bool ageLookupSpots = false;
    std::shared_ptr<DXSpotObject> selected;

    // The spot may go as the oldest when the list is at its cap.
    bool mayGoAsOldest(const DXSpotObject &spot) const
    {
        return !neverAges(spot.origin) && (spot.origin != DXSpotObject::OriginLookup || ageLookupSpots);
    }
    // An expired spot stays all the same.
    bool keptPastItsAge(const DXSpotObject &spot) const
    {
        return neverAges(spot.origin) || (agesOnlyWhenAsked(spot.origin) && !ageLookupSpots)
            || (selected && &spot == selected.get());
    }
};

} // namespace

bool SpotStore::ageSpots() { return removeAgedSpots() > 0; }

void SpotStore::ageBeforeStoring()
{
    const QDateTime now = Clock::nowUtc();
    if (!m_lastWholeAgeing.isValid() || m_lastWholeAgeing.msecsTo(now) >= m_wholeAgeingInterval.count()
        || m_lastWholeAgeing.msecsTo(now) < 0)
        removeAgedSpots();
    else
        ageInTimeOrder();
}

int SpotStore::removeAgedSpots()
{
    if (m_host.shuttingDown())
        return 0;
    const QDateTime now = Clock::nowUtc();
    m_lastWholeAgeing = now;
    const double ageHours = ageHoursPopup(m_settings.ageSpotsTitle.value());
    AgeingRules rules{ageHours * 3600.0, m_settings.ageLookupSpots.value(), nullptr};
    int perMinute = 0;
    SpotsArray removed;
    {
        NamedLockGuard guard(m_locks.spots, "ageSpots", m_deadline);
        if (!guard) {
            ageingLockTimedOut();
            return 0;
        }
        rules.selected = m_host.selectedSpot();
        if (m_order.size() != m_spots.size())
            m_order.rebuild(m_spots);
        std::shared_ptr<DXSpotObject> oldest;
        double oldestAge = 0.0;
        for (const std::shared_ptr<DXSpotObject> &spot : std::as_const(m_spots)) {
            const double age = ageSeconds(*spot, now);
            if (age < youngSpotSeconds)
                ++perMinute;
            if (age < futureLimitSeconds)
                redateFutureSpot(*spot);
            else
                m_order.refresh(spot.get());
            if (age > oldestAge && rules.mayGoAsOldest(*spot)) {
                oldestAge = age;
                oldest = spot;
            }
            if (age > rules.lifetimeSeconds) {
                if (!rules.keptPastItsAge(*spot))
                    removed.append(spot);
            } else if (spot->fromSpotSource()) {
                fillMissingGeometry(*spot);
            }
        }
        if (oldest && m_spots.size() >= capOfList(ageHours) && !removed.contains(oldest))
            removed.append(oldest); // one spot per pass: the list shrinks slowly to the cap
        if (!removed.isEmpty())
            forgetRemovedSpots(removed);
    }
    m_spotsPerMinute = perMinute;
    m_host.setTimeOfLastSpotAgeCheck(Clock::nowUtc());
    return int(removed.size());
}

// The pass of a new spot between whole passes, deciding as the whole pass
// would: expired spots and the oldest at the cap are found from the old end
// of the time order, spots dated far ahead from the new end. The count of
// young spots and the missing geometry wait for the next whole pass.
int SpotStore::ageInTimeOrder()
{
    if (m_host.shuttingDown())
        return 0;
    const QDateTime now = Clock::nowUtc();
    const qint64 nowMsecs = now.toMSecsSinceEpoch();
    const double ageHours = ageHoursPopup(m_settings.ageSpotsTitle.value());
    AgeingRules rules{ageHours * 3600.0, m_settings.ageLookupSpots.value(), nullptr};
    SpotsArray removed;
    NamedLockGuard guard(m_locks.spots, "ageSpots", m_deadline);
    if (!guard) {
        ageingLockTimedOut();
        return 0;
    }
    rules.selected = m_host.selectedSpot();
    const auto keyAge = [nowMsecs](const StoredSpotOrder::Entry &entry) {
        return double(nowMsecs - entry.msecs) / 1000.0;
    };
    const StoredSpotOrder::TimeOrder &order = m_order.timeOrder();
    DXSpotObject *oldest = nullptr;
    for (const StoredSpotOrder::Entry &entry : order) {
        if (keyAge(entry) <= 0.0)
            break;
        if (rules.mayGoAsOldest(*entry.spot)) {
            oldest = entry.spot;
            break;
        }
    }
    for (const StoredSpotOrder::Entry &entry : order) {
        if (keyAge(entry) <= rules.lifetimeSeconds)
            break;
        if (ageSeconds(*entry.spot, now) > rules.lifetimeSeconds && !rules.keptPastItsAge(*entry.spot))
            removed.append(sharedSpot(entry.spot));
    }
    if (oldest && m_spots.size() >= capOfList(ageHours)
        && std::none_of(removed.cbegin(), removed.cend(), [oldest](const auto &spot) { return spot.get() == oldest; }))
        removed.append(sharedSpot(oldest));
    QList<DXSpotObject *> ahead;
    for (auto entry = order.crbegin(); entry != order.crend() && keyAge(*entry) < futureLimitSeconds; ++entry)
        ahead.append(entry->spot);
    for (DXSpotObject *spot : std::as_const(ahead)) {
        if (ageSeconds(*spot, now) < futureLimitSeconds)
            redateFutureSpot(*spot);
    }
    removed.removeAll(nullptr);
    if (!removed.isEmpty())
        forgetRemovedSpots(removed);
    guard.unlock();
    return int(removed.size());
}

void SpotStore::ageingLockTimedOut()
{
    debugLog(QStringLiteral("ageSpots:1 Timed out locking _dx_spots_array_lock %1 seconds")
                 .arg(double(m_deadline.count()) / 1000.0, 0, 'f', 6));
    m_spotsPerMinute = 0;
    m_host.setTimeOfLastSpotAgeCheck(Clock::nowUtc());
}

// The lock is held.
void SpotStore::redateFutureSpot(DXSpotObject &spot)
{
    const QDateTime stamped = spot.timestamp;
    spot.timestamp = stamped.addSecs(-secondsInADay);
    m_order.refresh(&spot);
    debugLog(QStringLiteral("ageSpots:[%1] is more than 23 hours in the future:[%2], adjustedDate:[%3]")
                 .arg(spot.combinedCallsign, stamped.toString(Qt::ISODate), spot.timestamp.toString(Qt::ISODate)));
}

// The lock is held: the list's own pointer to a stored record.
std::shared_ptr<DXSpotObject> SpotStore::sharedSpot(const DXSpotObject *spot) const
{
    for (auto stored = m_spots.crbegin(); stored != m_spots.crend(); ++stored) {
        if (stored->get() == spot)
            return *stored;
    }
    return nullptr;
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
// and, when nothing else uses them, the thumbnail cache. Aged spots sit at
// the list's old end, so a few are looked for from there; many at once go
// in one pass over the list.
void SpotStore::forgetRemovedSpots(const SpotsArray &removed)
{
    constexpr qsizetype looseRemovals = 8;
    for (const std::shared_ptr<DXSpotObject> &spot : removed)
        m_order.remove(spot.get());
    if (removed.size() <= looseRemovals) {
        for (const std::shared_ptr<DXSpotObject> &spot : removed) {
            const auto found = std::find(m_spots.rbegin(), m_spots.rend(), spot);
            if (found != m_spots.rend())
                m_spots.erase(std::next(found).base());
        }
    } else {
        QSet<const DXSpotObject *> leaving;
        for (const std::shared_ptr<DXSpotObject> &spot : removed)
            leaving.insert(spot.get());
        m_spots.removeIf(
            [&leaving](const std::shared_ptr<DXSpotObject> &spot) { return leaving.contains(spot.get()); });
    }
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
