#pragma once

#include <QString>

class DXSpotObject;
class LookupCompletionHost;

// Gives a spot a position, a grid square and its position-source code from
// the reference lists held in memory only (never the network or the disk):
// a trusted grid of its own, else the exact call-sign geolocation entry, the
// ZIP code list (US entities), the city list, the best prefix match and the
// bearing list, the first usable answer winning. A portable spot asks only
// the best match and the bearing list, by its prefix call.
//
// Runs on the caller's thread; the caller owns the spot while it runs.
class SpotQuickGeolocation
{
public:
    // Position-source codes set here.
    enum Source : qint16 {
        exactCall = 3,
        bestMatch = 4,
        bearingList = 5,
        cityList = 6,
        zipList = 7,
    };

    explicit SpotQuickGeolocation(LookupCompletionHost &host) : m_host(host) {}

    // True when the spot keeps a trusted grid of its own or a source gave it a
    // position; false, with the spot unchanged, when no source answered. The
    // state and country only narrow the city lookup.
    bool fastGeoLocateSpot(DXSpotObject &spot, const QString &zip, const QString &city, const QString &state,
                           const QString &dxccCountry) const;

    // Within the ranges and not at 0,0.
    static bool usablePosition(double latitude, double longitude);

private:
    static bool keepsOwnGrid(DXSpotObject &spot);
    bool fromExactCall(DXSpotObject &spot) const;
    bool fromZip(DXSpotObject &spot, const QString &zip) const;
    bool fromCity(DXSpotObject &spot, const QString &city, const QString &state, const QString &country) const;
    bool fromBestMatch(DXSpotObject &spot, const QString &call) const;
    bool fromBearingList(DXSpotObject &spot, const QString &call) const;

    LookupCompletionHost &m_host;
};
