#pragma once

#include <memory>

class DXSpotObject;

// What the delegate asks of the spot history.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullSpotHistoryControl answers in its place.
class SpotHistoryControl
{
public:
    virtual ~SpotHistoryControl() = default;

    virtual void startupHistoryController() = 0;
    virtual void oneSecondTimer() = 0;
    // Writes the history file and then calls the delegate's setHistorySaved(true).
    virtual void shutDown() = 0;
    // Refilters and reloads the spot history.
    virtual void reloadHistoryData() = 0;
    // Every stored spot, from the spot-store queue (the history keeps the
    // cluster, outside and decoded ones).
    virtual void addSpotToHistory(const std::shared_ptr<DXSpotObject> &spot) = 0;
};
