#pragma once

#include "records/QSOList.h"
#include "spots/views/SpotFilterState.h"

#include <functional>

class DXSpotObject;

// The spot table's seven tests of a spot against one filter picture. The
// tests only read the spot: a spot whose mode class was never set is judged
// by its mode's class without the record being written, since every thread
// that asks shares the record. Any thread; one filter serves one thread.
class SpotFilter
{
public:
    // The contacts logged in the last 24 hours (copies), asked once when
    // the filters hide calls worked today.
    using WorkedToday = std::function<QSOList()>;

    SpotFilter(const SpotFilterState &state, WorkedToday workedToday);

    // Every test passes (all seven run, in order, none cut short).
    bool spotQualifiesForTable(const DXSpotObject &spot) const;
    // It qualifies, or the operator looked the call up (origin 5), or it
    // stands for a logged contact (origin 4).
    bool shouldDisplaySpotInTable(const DXSpotObject &spot) const;

    bool spotBandQualifies(const DXSpotObject &spot) const;
    bool spotModeQualifies(const DXSpotObject &spot) const;
    bool spotDistanceQualifies(const DXSpotObject &spot) const;
    bool spotWorkedQualifies(const DXSpotObject &spot) const;
    bool spotCallQualifies(const DXSpotObject &spot) const;
    bool spotSearchCallQualifies(const DXSpotObject &spot) const;
    bool spotWsjtQualifies(const DXSpotObject &spot) const;
    bool spotWorkedTodayOnBand(const DXSpotObject &spot, bool compareMode, bool comparePota) const;

    // The search categories: menu titles by tag (1 to 12).
    static constexpr int searchCategoryCount = 12;
    static QString searchCategoryTitle(int category);

private:
    bool rejectedByList(const DXSpotObject &spot) const;

    const SpotFilterState &m_state;
    QSOList m_today;
};
