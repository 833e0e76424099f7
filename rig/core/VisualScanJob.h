#pragma once

#include "platform/DispatchQueue.h"
#include "rig/core/VisualScanReadings.h"
#include "rig/core/VisualScanSweep.h"

#include <atomic>

// The sweep as the controller runs it: the readings, the scan button's state
// as the sweep reads it, and the sweep's own serial queue, where a new sweep
// starts only after the one before has stopped the radio's sweep.
class VisualScanJob
{
public:
    explicit VisualScanJob(DispatchQueuePtr queue);
    // Ends a running sweep and waits for it.
    ~VisualScanJob();
    // The same while the port is still there: the sweep sees the button off,
    // tells the radio to stop and ends before this returns.
    void stop();

    VisualScanReadings &readings() { return m_readings; }
    const VisualScanReadings &readings() const { return m_readings; }
    void setButtonOn(bool on) { m_buttonOn.store(on); }
    bool buttonOn() const { return m_buttonOn.load(); }
    bool running() const { return m_running.load(); }
    // Queues one sweep; the hooks' buttonOn is this job's own flag.
    void start(VisualScanPort *port, qint64 centreCycles, double rxMegahertz, VisualScanSweep::Hooks hooks);

private:
    DispatchQueuePtr m_queue;
    VisualScanReadings m_readings;
    std::atomic<bool> m_buttonOn{false};
    std::atomic<bool> m_running{false};
};
