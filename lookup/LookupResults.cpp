/*
 * Moves data between a spot and its lookup record, and finds where a spot's reporter is.
 * loadSpotFromQSO copies the record into the spot and derives bearing, distance and state, while
 * upgradeGrid settles which grid and position both keep. geolocateReporter searches with a
 * temporary spot, from local position data through stored replies to the panel's quick
 * geolocation, and writes only the outcome into the spot it was given.
 */
#include "lookup/LookupResults.h"

#include "core/CallSign.h"
#include "core/GreatCircle.h"
#include "core/GridSquare.h"
#include "core/LogFieldRules.h"
#include "core/StringToolkit.h"
#include "lookup/LookupDispatcher.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

namespace {

// 1825 / 365 is five years, the greatest age at which a stored reply may still place a reporter.
constexpr double reporterCacheDays = 1825.0;

// Only 0, 0 counts as unknown; a place on the equator such as 0, 32.5 is still known.
bool knownPosition(double latitude, double longitude) { return latitude != 0.0 || longitude != 0.0; }

} // namespace

LookupResults::LookupResults(LookupHost &host, LookupDispatcher &dispatcher)
    : m_host(host)
    , m_dispatcher(dispatcher)
{
}

// Name, city, QSL route, entity and state are filled only where the spot has none, whereas a valid
// CQ zone, a grid and non-zero coordinates from the record replace the spot's own.
void LookupResults::loadSpotFromQSO(DXSpotObject &s)
{
    if (!s.spot_qso)
        return;
    QSOObject &q = *s.spot_qso;
    if (s.first_name.isEmpty())
        s.first_name = q.first_name().isEmpty() ? q.last_name() : q.first_name();
    if (s.city.isEmpty() && !q.city().isEmpty())
        s.city = q.city();
    if (s.qsl_via.isEmpty())
        s.qsl_via = q.qsl_via();
    if (s.dxcc_country.isEmpty())
        s.dxcc_country = q.dxcc_country();
    if (s.dxcc_id == 0)
        s.dxcc_id = q.dxcc_id();
    if (LogFieldRules::validCqZone(q.cq_zone()))
        s.cq_zone = q.cq_zone();
    if (!q.grid().isEmpty())
        s.grid = q.grid();
    if (q.latitude() != 0.0)
        s.latitude = q.latitude();
    if (q.longitude() != 0.0)
        s.longitude = q.longitude();
    if (s.state.isEmpty() && !q.state().isEmpty())
        s.state = q.state();
    if (s.postal_state.isEmpty() && !q.ext_val_3().isEmpty())
        s.postal_state = q.ext_val_3();

    // Must follow the copying above, so that the bearing runs from the station to the position
    // just taken over. Longitude comes before latitude in both pairs.
    if (s.latitude != 0.0 && s.longitude != 0.0)
        bearing_Distance(s.spotBearing, s.spotDistance, m_host.stationLongitude(), m_host.stationLatitude(),
                         s.longitude, s.latitude);
    // This call waits for its answer and so holds up the calling thread. A state it finds goes
    // into the record as well, so spot and record agree.
    if (s.state.isEmpty()) {
        m_host.reverseGeolocateStateSynchronous(s);
        if (!s.state.isEmpty()) {
            q.setState(s.state);
            q.setExt_val_3(s.state);
        }
    }
    if (q.county().isEmpty()) {
        const QString county = m_host.cachedCounty(s.combinedCallsign);
        if (!county.isEmpty())
            q.setCounty(county);
    }
}

// Accepts a finer grid only inside the square the spot already has: FN31 becomes FN31pr, but
// FN42ab is refused. An empty spot grid is never upgraded, and the comparison is case-sensitive.
bool LookupResults::upgradeGrid(DXSpotObject &s, const QString &grid, double latitude, double longitude)
{
    if (!s.spot_qso)
        s.spot_qso = std::make_shared<QSOObject>();
    QSOObject &q = *s.spot_qso;
    if (grid.size() == 6 && !s.grid.isEmpty() && grid.startsWith(s.grid)) {
        s.grid = grid;
        s.latitude = latitude;
        s.longitude = longitude;
        q.setGrid(grid);
        q.setLatitude(latitude);
        q.setLongitude(longitude);
        return true;
    }
    // Without an upgrade the spot wins: its grid and position overwrite the record's, even when
    // they are empty or zero.
    q.setGrid(s.grid);
    q.setLatitude(s.latitude);
    q.setLongitude(s.longitude);
    return false;
}

bool LookupResults::geolocateReporter(DXSpotObject &s)
{
    if (s.dxde.isEmpty())
        return false;
    const QString spotter = s.dxde_skimmer ? CallSign::cleanUpSkimmer(s.dxde) : s.dxde;
    // A position already held is kept and only the distance is worked out again; it needs both a
    // valid grid and known coordinates.
    if (validateAnyGrid(s.reportingGrid) && knownPosition(s.reportingLatitude, s.reportingLongitude)) {
        s.reportersDistanceFromMe = m_host.calculateDistanceFromMe(s.reportingLatitude, s.reportingLongitude);
        return true;
    }
    const std::optional<LookupHost::Position> found = reporterPosition(spotter);
    if (!found) {
        debugLog(QStringLiteral("geolocateReporter:failed call:[%1]").arg(StringToolkit::padTo(spotter, 10)));
        return false;
    }
    s.reportingLatitude = found->latitude;
    s.reportingLongitude = found->longitude;
    s.reportingGrid = LatLon2Grid(found->latitude, found->longitude);
    s.reportersDistanceFromMe = m_host.calculateDistanceFromMe(found->latitude, found->longitude);
    return true;
}

// The first source that answers ends the search. Everything is filled into a temporary spot, so a
// cached reply about the reporter cannot overwrite the caller's data about the spotted station.
std::optional<LookupHost::Position> LookupResults::reporterPosition(const QString &spotter)
{
    auto reporter = std::make_shared<DXSpotObject>();
    reporter->spot_qso = std::make_shared<QSOObject>();
    reporter->loadSpotWithCall(spotter);
    // The entity name is kept in the record because the quick geolocation at the end takes its
    // country from there.
    if (const DxccPtr entity = m_host.splitCallAndGetDXCC(*reporter, spotter))
        reporter->spot_qso->setDxcc_country(entity->dxccEntity);
    reporter->origin = DXSpotObject::OriginReporterLookup;
    std::optional<LookupHost::Position> found;
    if (!reporter->portable) {
        found = m_host.geolocPosition(reporter->baseCall);
    } else {
        // A portable station may be far from where its base call is listed, so its prefix places
        // it instead.
        found = m_host.geolocBestMatchPosition(reporter->prefixCall);
        if (!found)
            found = m_host.bearingPosition(reporter->prefixCall);
    }
    if (!found)
        found = cachedReporterPosition(reporter, spotter);
    if (!found && m_host.fastGeoLocateSpot(*reporter, QString(), QString(), QString(),
                                           reporter->spot_qso->dxcc_country())
        && knownPosition(reporter->latitude, reporter->longitude))
        found = LookupHost::Position{reporter->latitude, reporter->longitude};
    return found;
}

std::optional<LookupHost::Position> LookupResults::cachedReporterPosition(const LookupHost::SpotRecord &reporter,
                                                                          const QString &spotter)
{
    // Success means that a stored reply filled the spot, not that it gave a position, hence the
    // checks below. Passing false for display keeps the reporter off the screen.
    if (!m_dispatcher.cacheOnlyLookupFromSpot(reporter, CallSign::getBaseCall(spotter), reporterCacheDays, false,
                                              FollowUp::interactive, QSORecord()))
        return std::nullopt;
    const QSOObject &q = *reporter->spot_qso;
    if (knownPosition(q.latitude(), q.longitude()))
        return LookupHost::Position{q.latitude(), q.longitude()};
    // Coordinates in the reply come first; its grid is converted only when they are missing.
    // Grid2LatLon takes the longitude pointer before the latitude.
    LookupHost::Position centre;
    if (validateAnyGrid(q.grid()) && Grid2LatLon(q.grid().toUpper(), &centre.longitude, &centre.latitude))
        return centre;
    return std::nullopt;
}
