/*
 * Places a spot by asking in-memory lists in a fixed order and stopping at the first usable
 * answer. fastGeoLocateSpot chains the steps with short-circuit ORs, so the order of the calls is
 * the order of preference. Each step looks up one list through the host, checks that the position
 * is usable and only then writes to the spot; a step that fails leaves it untouched for the next
 * one. takePosition does the writing for the list steps, while keepsOwnGrid fills in coordinates
 * without changing the source code.
 */
#include "log/entry/SpotQuickGeolocation.h"

#include "core/GridSquare.h"
#include "log/entry/LookupCompletionHost.h"
#include "records/QSOObject.h"
#include "records/DXSpotObject.h"

#include <cmath>

namespace {

// The ZIP code list covers Alaska, Hawaii and the United States.
bool hasZipCodes(qint32 dxccId) { return dxccId == 6 || dxccId == 110 || dxccId == 291; }

// A city name this short matches too many places to be looked up.
constexpr qsizetype shortestCityName = 6;

// Coordinates, grid and source code are written together so that they never describe different
// places. The range check is the caller's job.
void takePosition(DXSpotObject &spot, double latitude, double longitude, qint16 source)
{
    spot.latitude = latitude;
    spot.longitude = longitude;
    spot.grid = LatLon2Grid(latitude, longitude);
    spot.locator = source;
}

// The single-precision lists are tested on their own values, then widened.
bool usableSinglePosition(float latitude, float longitude)
{
    // A NaN fails the comparisons and is refused like a value out of range.
    return std::fabs(latitude) <= 90.0f && std::fabs(longitude) <= 180.0f && !(latitude == 0.0f && longitude == 0.0f);
}

} // namespace

bool SpotQuickGeolocation::usablePosition(double latitude, double longitude)
{
    // The limits themselves are allowed, and a single zero is fine: 0,10 passes while 0,0 counts
    // as no position.
    return std::fabs(latitude) <= 90.0 && std::fabs(longitude) <= 180.0 && !(latitude == 0.0 && longitude == 0.0);
}

bool SpotQuickGeolocation::fastGeoLocateSpot(DXSpotObject &spot, const QString &zip, const QString &city,
                                             const QString &state, const QString &dxccCountry) const
{
    if (keepsOwnGrid(spot))
        return true;
    // The base call is not asked for a portable spot, since its entry need not describe where the
    // station is now.
    if (spot.portable)
        return fromBestMatch(spot, spot.prefixCall) || fromBearingList(spot, spot.prefixCall);
    return fromExactCall(spot) || fromZip(spot, zip) || fromCity(spot, city, state, dxccCountry)
           || fromBestMatch(spot, spot.baseCall) || fromBearingList(spot, spot.baseCall);
}

bool SpotQuickGeolocation::keepsOwnGrid(DXSpotObject &spot)
{
    // A grid that came with a name (a callbook's or a logged answer) is
    // trusted; a bare or placeholder grid is not.
    if (spot.grid.isEmpty() || GridSquare::zeroGrid(spot.grid) || !validateAnyGrid(spot.grid)
        || spot.first_name.isEmpty())
        return false;
    // Coordinates already present are kept. If the grid cannot be converted they stay at 0,0, yet
    // the answer is still true because the grid itself is kept.
    if (spot.latitude == 0.0 && spot.longitude == 0.0) {
        double latitude = 0.0;
        double longitude = 0.0;
        // The longitude comes first in this call, unlike in takePosition.
        if (Grid2LatLon(spot.grid.toUpper(), &longitude, &latitude)) {
            spot.latitude = latitude;
            spot.longitude = longitude;
        }
    }
    return true;
}

bool SpotQuickGeolocation::fromExactCall(DXSpotObject &spot) const
{
    const CallGeolocPtr station = m_host.getGeoloc(spot.baseCall);
    if (!station || !usablePosition(station->latitude, station->longitude))
        return false;
    takePosition(spot, station->latitude, station->longitude, exactCall);
    // An unknown offset in the entry must not overwrite one the spot already has.
    if (station->minutesFromGMT != DXSpotObject::unknownTimeOffset)
        spot.minutesFromGMT = station->minutesFromGMT;
    if (station->first_name && !station->first_name->isEmpty()) {
        spot.first_name = *station->first_name;
        // The attached record gets the name too, so the spot and its contact agree.
        if (spot.spot_qso)
            spot.spot_qso->setFirst_name(*station->first_name);
    }
    return true;
}

bool SpotQuickGeolocation::fromZip(DXSpotObject &spot, const QString &zip) const
{
    // The entity is checked first, so a postal code from elsewhere is never looked up as a US one.
    if (!hasZipCodes(spot.dxcc_id) || zip.isEmpty())
        return false;
    const ZipPtr place = m_host.getZip(zip);
    if (!place || !usableSinglePosition(place->latitude, place->longitude))
        return false;
    takePosition(spot, double(place->latitude), double(place->longitude), zipList);
    return true;
}

bool SpotQuickGeolocation::fromCity(DXSpotObject &spot, const QString &city, const QString &state,
                                    const QString &country) const
{
    // Six letters are enough: "Boston" is looked up, "Tulsa" is not.
    if (city.size() < shortestCityName)
        return false;
    const CityPtr place = m_host.getCity(city, state, country);
    if (!place || !usablePosition(place->latitude, place->longitude))
        return false;
    takePosition(spot, place->latitude, place->longitude, cityList);
    return true;
}

bool SpotQuickGeolocation::fromBestMatch(DXSpotObject &spot, const QString &call) const
{
    // Neither the name nor the time offset of a neighbour's entry is taken.
    const CallGeolocPtr station = m_host.getGeolocBestMatch(call);
    if (!station || !usablePosition(station->latitude, station->longitude))
        return false;
    takePosition(spot, station->latitude, station->longitude, bestMatch);
    return true;
}

bool SpotQuickGeolocation::fromBearingList(DXSpotObject &spot, const QString &call) const
{
    const BearingPtr place = m_host.getBearing(call);
    if (!place || !usableSinglePosition(place->latitude, place->longitude))
        return false;
    // The list's single-precision values passed their check before being widened here.
    takePosition(spot, double(place->latitude), double(place->longitude), bearingList);
    return true;
}
