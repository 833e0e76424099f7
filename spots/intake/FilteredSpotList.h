#pragma once

#include "spots/intake/SpotStoreControl.h"

#include <chrono>
#include <optional>

// The spot table's filtered list (find_spots_array), as the store's
// "qualified" forms read it while the table shows that list rather than the
// master list. The records are the store's own; the list is the table's.
class FilteredSpotList
{
public:
    virtual ~FilteredSpotList() = default;

    // The table shows its filtered list (dataFromFindArray); otherwise every
    // spot qualifies and the qualified forms answer the master list.
    virtual bool dataFromFindArray() const = 0;
    // A copy of the filtered list taken under its lock, waiting up to the
    // deadline (zero: not at all); nothing on time-out. Any thread.
    virtual std::optional<SpotsArray> findSpotsArraySnapShot(std::chrono::milliseconds deadline) = 0;
    // The filtered list's count, read without the lock.
    virtual qsizetype findSpotsArrayCount() const = 0;
};
