#pragma once

#include "records/QSOList.h"

// How far ahead a pass over a list's contacts asks for their reference
// counts (make_shared keeps them just before the contact): each contact is
// in its own place in memory, and counting up or down on one the processor
// has to fetch first makes a big log's pass wait on each in turn.
inline constexpr qsizetype recordCountsAhead = 16;

inline void prefetchCountsOf(const QSORecord &record)
{
    __builtin_prefetch(reinterpret_cast<const char *>(record.get()) - 8, 1);
}
