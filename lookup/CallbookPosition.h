#pragma once

#include <QString>

class DXSpotObject;
class LookupResults;

// Where a callbook's answer puts the station: its position when the
// callbook gave a usable one, else the centre of its grid. A portable
// station or one placed by its summit or park keeps its place; a WSJT-X
// spot's own four-character grid is only refined. Plain logic, any thread.
class CallbookPosition
{
public:
    enum class GridRule {
        // A grid that names no position changes nothing.
        onlyWhenItConverts,
        // The grid is taken and marked as the callbook's even when it names
        // no position.
        alwaysTakeGrid,
    };

    // The decimal number a text starts with; 0 when it starts with none.
    static double leadingNumber(const QString &text);

    static void apply(DXSpotObject &spot, LookupResults &results, const QString &latitude, const QString &longitude,
                      const QString &grid, GridRule rule);
};
