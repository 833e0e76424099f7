#pragma once

#include "maps/SpotFinder.h"
#include "platform/DispatchQueue.h"
#include "spots/intake/SpotStoreControl.h"

#include <QString>
#include <memory>

class DXSpotObject;
class MapStatusHost;

// The delegate's side of the maps' pointer: finds the spot or logged contact
// under it, describes it (or the bare point) in the map's status line, and
// on a click takes the call into the entry panel and tunes on a double
// click. Main thread. It never waits for the spot array's lock: when the
// store is busy it searches the last copy it was given. The shown log's
// positions are ordered once for each copy the log store publishes: on the
// background queue when one is given (the last ordered copy is searched
// meanwhile), else at once.
class MapStatusLine
{
public:
    explicit MapStatusLine(MapStatusHost &host, DispatchQueuePtr background = nullptr);

    // clicks is 0 for a pointer move; true when something was found (the
    // maps show a pointing hand then).
    bool showMapStatusClicks(int clicks, double latitude, double longitude);
    std::shared_ptr<DXSpotObject> findSpotByLatitude(double latitude, double longitude);
    void displaySpotStatus(const std::shared_ptr<const DXSpotObject> &spot);
    void displayLocationLatitude(double latitude, double longitude);
    // The spots as last copied from the store (refreshed when it is free).
    const SpotsArray &currentSpots();

private:
    const SpotFinder::LoggedPositions *loggedPositions();

    // The log copy last asked for and the positions last ordered; a
    // background job fills it only while it is alive and asks for that copy.
    struct PositionsSlot
    {
        std::shared_ptr<const QSOList> requested;
        std::shared_ptr<const SpotFinder::LoggedPositions> ready;
    };

    MapStatusHost &m_host;
    DispatchQueuePtr m_background;
    SpotsArray m_lastSpots;
    std::shared_ptr<PositionsSlot> m_positions = std::make_shared<PositionsSlot>();
};
