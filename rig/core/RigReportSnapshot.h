#pragma once

#include "rig/core/RigReport.h"

#include <array>
#include <atomic>
#include <mutex>

// The rig report as its readers see it: the copy the poll publishes after
// each poll. The GUI thread reads it while the tune queue writes, so a reader
// must never see a half-written frequency, and must never wait for the writer
// either (the window would stall behind a poll). Each publish fills a slot no
// reader holds and then makes it the current one; a reader marks the current
// slot as held, copies it and lets it go. Only publishers ever wait, for a
// slot to be free or for each other.
class RigReportSnapshot
{
public:
    void publish(const RigReport &report);
    RigReport read() const;

private:
    static constexpr int slotCount = 4;
    struct Slot
    {
        mutable std::atomic<int> readers{0};
        RigReport report;
    };

    int freeSlot() const;

    std::mutex m_publishers;
    std::array<Slot, slotCount> m_slots;
    std::atomic<int> m_current{0};
};
