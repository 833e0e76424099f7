#include "rig/core/RigReportSnapshot.h"

#include <thread>

// A slot is written only while it is not the current one and no reader holds
// it; a reader copies a slot only when it was still current after the reader
// marked it, so it never copies a slot being written.
void RigReportSnapshot::publish(const RigReport &report)
{
    std::lock_guard lock(m_publishers);
    const int slot = freeSlot();
    m_slots[std::size_t(slot)].report = report;
    m_current.store(slot);
}

int RigReportSnapshot::freeSlot() const
{
    const int current = m_current.load();
    for (;;) {
        for (int slot = 0; slot < slotCount; ++slot) {
            if (slot != current && m_slots[std::size_t(slot)].readers.load() == 0)
                return slot;
        }
        // Every other slot is being copied: a copy takes well under a microsecond.
        std::this_thread::yield();
    }
}

RigReport RigReportSnapshot::read() const
{
    for (;;) {
        const int slot = m_current.load();
        const Slot &held = m_slots[std::size_t(slot)];
        held.readers.fetch_add(1);
        if (m_current.load() == slot) {
            RigReport copy = held.report;
            held.readers.fetch_sub(1);
            return copy;
        }
        held.readers.fetch_sub(1);
    }
}
