#pragma once

// A plane point of a footprint outline; sorts by x, ascending.
struct FootprintPoint
{
    double x = 0;
    double y = 0;

    static bool compareByX(const FootprintPoint &a, const FootprintPoint &b) { return a.x < b.x; }
};
