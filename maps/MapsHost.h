#pragma once

// What the 2D map and the globe ask of the delegate. Main thread.
class MapsHost
{
public:
    virtual ~MapsHost() = default;

    // Every pointer move (clicks 0) and click (the click count) at the
    // position under the pointer: the delegate describes what lies there in
    // the status line and answers whether a spot or logged contact was found
    // (a pointing hand then, else a cross-hair).
    virtual bool showMapStatusClicks(int clicks, double latitude, double longitude) = 0;
};
