#pragma once

#include "lookup/LookupHost.h"

#include <QString>

class DXSpotObject;
class LookupDispatcher;

// What a callbook's answer does to the spot it fills, and where a spot's
// spotter is: the parse entries and the spot intake share these. Each call
// touches only the spot it is given (and a reporter spot of its own); any
// thread.
class LookupResults
{
public:
    LookupResults(LookupHost &host, LookupDispatcher &dispatcher);

    // Copies what the lookup put into the spot's record back into the spot's
    // own display fields, with bearing and distance, state and county.
    void loadSpotFromQSO(DXSpotObject &spot);
    // A 6-character callbook grid that begins with the spot's grid refines
    // the spot and its record (true); otherwise the record takes the spot's
    // own grid and position (false).
    bool upgradeGrid(DXSpotObject &spot, const QString &grid, double latitude, double longitude);
    // The spotter's position, from the spot, the geolocation and bearing
    // lists, the reply caches and, last, the country; true when known.
    bool geolocateReporter(DXSpotObject &spot);

private:
    std::optional<LookupHost::Position> reporterPosition(const QString &spotter);
    std::optional<LookupHost::Position> cachedReporterPosition(const LookupHost::SpotRecord &reporter,
                                                               const QString &spotter);

    LookupHost &m_host;
    LookupDispatcher &m_dispatcher;
};
