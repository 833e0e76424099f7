/*
 * Finds what lies nearest to a point on a map by shrinking one distance, best, from the search
 * radius downward. The spots are measured first, then the logged contacts with the same best, so a
 * contact is returned only when it beats the nearest spot. Both passes go through measure, which
 * drops far latitudes cheaply before the great-circle sum. LoggedPositions keeps the contacts
 * sorted by latitude, so its search starts and stops at the edges of a narrow band. A winning
 * contact is turned into a new spot at the very end.
 */
#include "maps/SpotFinder.h"

#include "core/GreatCircle.h"
#include "core/ModeAndBandTables.h"
#include "records/DXSpotObject.h"

#include <algorithm>
#include <cmath>

namespace {

// A great-circle distance is never shorter than the difference of the
// latitudes along a meridian, so a point whose latitude alone is farther
// than the best distance is passed over without the trigonometry; the margin
// keeps rounding from ever passing over a nearer one.
constexpr double kmPerDegreeOfLatitude = earthRadiusKm * degreesToRadians;
constexpr double roundingMarginKm = 1e-6;

// Turns kilometres into degrees of latitude. With about 111 km to a degree, a best of 50 km gives
// a band of about 0.45 degrees to each side.
double latitudeBand(double best) { return (best + roundingMarginKm) / kmPerDegreeOfLatitude; }

// The distance, or nothing when the latitudes alone are too far apart.
bool measure(double latitude, double longitude, double otherLatitude, double otherLongitude, double best,
             double &distance)
{
    // On this way out distance is not written, so callers must test the result before they read
    // it.
    if (std::abs(otherLatitude - latitude) > latitudeBand(best))
        return false;
    double bearing = 0.0;
    // Longitude goes before latitude here, the reverse of this function's own parameters. The
    // bearing is needed for the call and then dropped.
    bearing_Distance(bearing, distance, longitude, latitude, otherLongitude, otherLatitude);
    return true;
}

} // namespace

SpotFinder::LoggedPositions::LoggedPositions(const QSOList &log)
    : m_log(log)
{
    m_byLatitude.reserve(size_t(log.size()));
    for (qsizetype index = 0; index < log.size(); ++index) {
        const QSOObject *qso = log.at(index).get();
        // A zero in either coordinate is enough to leave a contact out, and null entries are
        // skipped too. The index still counts them, so it fits m_log and not m_byLatitude.
        if (qso && qso->latitude() != 0.0 && qso->longitude() != 0.0)
            m_byLatitude.push_back(Entry{qso->latitude(), qso->longitude(), index});
    }
    // The binary search in nearest depends on this order. Contacts of equal latitude may end up in
    // any order, which is why nearest compares the indexes on a tie.
    std::sort(m_byLatitude.begin(), m_byLatitude.end(),
              [](const Entry &a, const Entry &b) { return a.latitude < b.latitude; });
}

const QSOObject *SpotFinder::LoggedPositions::nearest(double latitude, double longitude, double &best) const
{
    const Entry *chosen = nullptr;
    // The lower edge is fixed by the best passed in, while the upper edge is worked out afresh on
    // each step. For latitude 50 and a best of 50 km the walk starts near 49.55 and would end near
    // 50.45; after a contact at 11 km it ends near 50.1.
    auto entry = std::lower_bound(m_byLatitude.begin(), m_byLatitude.end(), latitude - latitudeBand(best),
                                  [](const Entry &e, double value) { return e.latitude < value; });
    // The band narrows as nearer contacts are found.
    for (; entry != m_byLatitude.end() && entry->latitude <= latitude + latitudeBand(best); ++entry) {
        double distance = 0.0;
        if (!measure(latitude, longitude, entry->latitude, entry->longitude, best, distance))
            continue;
        // In log order the earlier of two equally near contacts is kept.
        if (distance < best || (chosen && distance == best && entry->index < chosen->index)) {
            // Until a contact has been chosen only a strictly nearer one gets here, so a contact
            // exactly as far as the caller's best loses to what the caller already has.
            best = distance;
            chosen = &*entry;
        }
    }
    // The contact belongs to m_log, so the pointer must not outlive this object.
    return chosen ? m_log.at(chosen->index).get() : nullptr;
}

std::shared_ptr<DXSpotObject> SpotFinder::findSpotByLatitude(double latitude, double longitude,
                                                             const SpotsArray &spots, const LoggedPositions *log,
                                                             const ModeNumber &modeStringToNum)
{
    double best = searchRadiusKm;
    std::shared_ptr<DXSpotObject> found;
    for (const std::shared_ptr<DXSpotObject> &spot : spots) {
        double distance = 0.0;
        if (spot && measure(latitude, longitude, spot->latitude, spot->longitude, best, distance)
            && distance < best) {
            best = distance;
            found = spot;
        }
    }
    if (!log)
        return found;
    // The spot is made once, for the nearest contact only.
    const QSOObject *nearestContact = log->nearest(latitude, longitude, best);
    // No comparison is needed, since nearest started from the spot's distance. With a spot at 12
    // km, a contact at 8 km wins and one at 12 km does not.
    return nearestContact ? spotFromLoggedContact(*nearestContact, modeStringToNum) : found;
}

std::shared_ptr<DXSpotObject> SpotFinder::findSpotByLatitude(double latitude, double longitude,
                                                             const SpotsArray &spots, const QSOList *log,
                                                             const ModeNumber &modeStringToNum)
{
    // The cast picks the other overload; a bare nullptr would fit both pointer types and not
    // compile.
    if (!log)
        return findSpotByLatitude(latitude, longitude, spots, static_cast<const LoggedPositions *>(nullptr),
                                  modeStringToNum);
    // Copies and sorts for this one call, so repeated searches should keep a LoggedPositions of
    // their own.
    const LoggedPositions positions(*log);
    return findSpotByLatitude(latitude, longitude, spots, &positions, modeStringToNum);
}

std::shared_ptr<DXSpotObject> SpotFinder::spotFromLoggedContact(const QSOObject &qso,
                                                                const ModeNumber &modeStringToNum)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->origin = DXSpotObject::OriginLoggedContact;
    spot->dxde = QStringLiteral("Log");
    spot->loadSpotWithCall(qso.call());
    spot->first_name = qso.first_name();
    spot->locator = 9;
    spot->latitude = qso.latitude();
    spot->longitude = qso.longitude();
    spot->grid = qso.grid();
    spot->megahertz = qso.rx_frequency();
    spot->band = qso.band_rx();
    // Negative answers become 0 before the cast; -1 would otherwise turn into 4294967295. The mode
    // numbers below get the same treatment.
    spot->band_numeric = quint32(std::max(0, bandToInteger(spot->band)));
    spot->mode = qso.mode();
    // Calling an empty std::function throws, so without a converter the number is 0.
    spot->native_numeric_mode = modeStringToNum ? quint32(std::max(0, modeStringToNum(spot->mode))) : 0;
    spot->mode_type = quint32(std::max(0, mappedModeType(spot->mode)));
    spot->bandsLabelVisible = false;
    spot->dxcc_country = qso.dxcc_country();
    spot->dxcc_id = qso.dxcc_id();
    spot->timestamp = qso.qso_start();
    spot->comments = qso.comments();
    return spot;
}
