#pragma once

class DXSpotObject;

// Whether the web map loads a spot it is asked to show. A second spot of
// the same call within 3 s only replaces the last spot unless the duplicate
// is asked for (showing the last spot again asks for it); a spot on the
// equator or the prime meridian has no position worth a map.
class WebMapSpotRule
{
public:
    enum class Outcome {
        Ignored,      // the map is quiet, a page is shown instead, no spot, or a hidden skimmer
        ReplacedOnly, // a duplicate: becomes the last spot, nothing is loaded
        NoPosition,   // becomes the last spot; latitude or longitude 0 loads nothing
        Show,         // becomes the last spot and is loaded
    };

    struct State
    {
        bool mapActive = false;
        int pageIndex = 0;
        bool showSkimmers = true;
        const DXSpotObject *lastSpot = nullptr;
    };

    static Outcome decide(const State &state, const DXSpotObject *spot, bool displayDuplicate);
};
