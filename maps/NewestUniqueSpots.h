#pragma once

#include "spots/intake/SpotStoreControl.h"

#include <QSet>
#include <QString>
#include <functional>
#include <vector>

class DXSpotObject;

// The spots the maps draw, one at a time: newest first (spots of the same
// time in list order), one spot per call, among those with a position, a
// call and no skimmer spot unless wanted, then one per non-empty grid
// square. Spots the filter turns down count as absent. A map draws a few
// dozen spots out of tens of thousands held, so the walk orders the list by
// number once and looks at calls and filters only as far as it is taken.
class NewestUniqueSpots
{
public:
    using Filter = std::function<bool(const DXSpotObject &)>;

    NewestUniqueSpots(SpotsArray spots, bool includeSkimmers, Filter filter = {});

    // The next spot drawn, null once there is none.
    std::shared_ptr<DXSpotObject> next();
    // Every spot still to come.
    SpotsArray rest();
    // Looks at no more than the given number of spots and appends those
    // drawn to into; true once every spot has been looked at. A long choice
    // taken in slices leaves room for other work between them.
    bool take(qsizetype looks, SpotsArray &into);

private:
    bool wanted(const DXSpotObject &spot);

    SpotsArray m_spots;
    std::vector<qsizetype> m_order;
    std::size_t m_position = 0;
    bool m_includeSkimmers;
    Filter m_filter;
    QSet<QString> m_calls;
    QSet<QString> m_grids;
};
