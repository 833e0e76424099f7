/*
 * Keeps a list of levels with a hash from frequency to list position, and hands readers shared,
 * unchangeable copies. A writer publishes while still holding the write lock, so copies appear in
 * the order of the changes; the publish lock nests inside it, never the reverse.
 */
#include "rig/core/VisualScanReadings.h"

bool VisualScanReadings::record(const SignalStrengthReading &reading)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    const auto known = m_positions.constFind(reading.cycles);
    const bool seen = known != m_positions.constEnd();
    if (seen) {
        m_working[*known].strength = reading.strength;
    } else {
        // The size before the append is the new entry's index. Stored indexes stay right because
        // entries are appended or cleared together, never moved or removed singly.
        m_positions.insert(reading.cycles, m_working.size());
        m_working.append(reading);
    }
    publish();
    return seen;
}

void VisualScanReadings::clear()
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    m_working.clear();
    m_positions.clear();
    publish();
}

// The copy is made before the lock; the old copy is released after it.
void VisualScanReadings::publish()
{
    Snapshot next = std::make_shared<const QList<SignalStrengthReading>>(QList<SignalStrengthReading>(
        m_working.constBegin(), m_working.constEnd()));
    {
        // A reader still holding the old list keeps it alive after the swap.
        std::lock_guard<std::mutex> lock(m_publishMutex);
        m_published.swap(next);
    }
}

VisualScanReadings::Snapshot VisualScanReadings::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_publishMutex);
    return m_published;
}

QList<SignalStrengthReading> VisualScanReadings::readings() const { return *snapshot(); }

int VisualScanReadings::count() const { return int(snapshot()->size()); }
