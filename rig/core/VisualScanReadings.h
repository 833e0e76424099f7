#pragma once

#include "core/SignalStrengthReading.h"

#include <QHash>
#include <QList>
#include <atomic>
#include <memory>
#include <mutex>

// The sweep's readings, one per frequency in the order first seen. The sweep
// changes its own list and publishes an unchangeable copy after each change;
// readers (the band map on the main thread) take that copy under a lock held
// only to copy a pointer, so they never wait on the sweep's work.
class VisualScanReadings
{
public:
    using Snapshot = std::shared_ptr<const QList<SignalStrengthReading>>;

    // A new frequency is appended; a known one has its level replaced.
    // Answers whether the frequency was known (the sweep has come round).
    bool record(const SignalStrengthReading &reading);
    void clear();
    Snapshot snapshot() const;
    QList<SignalStrengthReading> readings() const;
    int count() const;

    // What the band map draws beside the readings, in Hz.
    std::atomic<qint64> stepCycles{0};
    std::atomic<quint64> sweepCycles{0};
    std::atomic<qint64> vfoCenterScanCycles{0};

private:
    void publish();

    std::mutex m_writeMutex; // the sweep's list; the sweep and clear()
    QList<SignalStrengthReading> m_working;
    QHash<quint64, qsizetype> m_positions;
    mutable std::mutex m_publishMutex; // held only to swap or copy m_published
    Snapshot m_published = std::make_shared<const QList<SignalStrengthReading>>();
};
