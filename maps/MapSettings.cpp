#include "maps/MapSettings.h"

#include <algorithm>

int MapSettings::clampedSpotCount(int typed, bool *outOfRange)
{
    const int held = std::clamp(typed, 0, largestSpotCount);
    if (outOfRange)
        *outOfRange = held != typed;
    return held;
}
