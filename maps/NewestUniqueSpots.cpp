#include "maps/NewestUniqueSpots.h"

#include "records/DXSpotObject.h"

#include <algorithm>
#include <limits>

namespace {

// A spot's time as a number that sorts as the times do: an invalid time
// (or no spot) before every valid one, as QDateTime orders them.
qint64 sortKey(const DXSpotPtr &spot)
{
    if (!spot || !spot->timestamp.isValid())
        return std::numeric_limits<qint64>::min();
    return spot->timestamp.toMSecsSinceEpoch();
}

// Newest first, equal times in list order. The store appends spots as they
// come, so the list is usually oldest first already: then its runs of equal
// times are taken from the last back, without a sort.
std::vector<qsizetype> newestFirstOrder(const SpotsArray &spots)
{
    const qsizetype count = spots.size();
    std::vector<qint64> keys(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        keys[std::size_t(i)] = sortKey(spots.at(i));
    std::vector<qsizetype> order;
    order.reserve(std::size_t(count));
    if (std::is_sorted(keys.cbegin(), keys.cend())) {
        qsizetype runEnd = count;
        while (runEnd > 0) {
            qsizetype runStart = runEnd - 1;
            while (runStart > 0 && keys[std::size_t(runStart - 1)] == keys[std::size_t(runEnd - 1)])
                --runStart;
            for (qsizetype i = runStart; i < runEnd; ++i)
                order.push_back(i);
            runEnd = runStart;
        }
        return order;
    }
    for (qsizetype i = 0; i < count; ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[std::size_t(a)] > keys[std::size_t(b)]; });
    return order;
}

} // namespace

NewestUniqueSpots::NewestUniqueSpots(SpotsArray spots, bool includeSkimmers, Filter filter)
    : m_spots(std::move(spots))
    , m_order(newestFirstOrder(m_spots))
    , m_includeSkimmers(includeSkimmers)
    , m_filter(std::move(filter))
{
}

std::shared_ptr<DXSpotObject> NewestUniqueSpots::next()
{
    while (m_position < m_order.size()) {
        const DXSpotPtr &spot = m_spots.at(m_order[m_position++]);
        if (spot && wanted(*spot))
            return spot;
    }
    return nullptr;
}

SpotsArray NewestUniqueSpots::rest()
{
    SpotsArray spots;
    while (DXSpotPtr spot = next())
        spots.append(std::move(spot));
    return spots;
}

bool NewestUniqueSpots::take(qsizetype looks, SpotsArray &into)
{
    for (; looks > 0 && m_position < m_order.size(); --looks) {
        const DXSpotPtr &spot = m_spots.at(m_order[m_position++]);
        if (spot && wanted(*spot))
            into.append(spot);
    }
    return m_position >= m_order.size();
}

// A call seen once is taken even when its spot then drops out for want of
// a grid square, or for a square already shown.
bool NewestUniqueSpots::wanted(const DXSpotObject &spot)
{
    if (spot.locator == 0 || (spot.dxde_skimmer && !m_includeSkimmers) || spot.combinedCallsign.isEmpty())
        return false;
    if (m_filter && !m_filter(spot))
        return false;
    if (m_calls.contains(spot.combinedCallsign))
        return false;
    m_calls.insert(spot.combinedCallsign);
    if (spot.grid.isEmpty() || m_grids.contains(spot.grid))
        return false;
    m_grids.insert(spot.grid);
    return true;
}
