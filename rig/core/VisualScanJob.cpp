/*
 * Runs band sweeps on a serial queue and ends them through an atomic flag that the sweep polls
 * between reads.
 */
#include "rig/core/VisualScanJob.h"

#include "platform/DebugLog.h"

VisualScanJob::VisualScanJob(DispatchQueuePtr queue) : m_queue(std::move(queue)) {}

VisualScanJob::~VisualScanJob() { stop(); }

void VisualScanJob::stop()
{
    // The flag goes off before the drain; the other way round, the drain would wait on a sweep
    // that nothing had told to end.
    m_buttonOn.store(false);
    if (m_queue)
        m_queue->drain(std::chrono::seconds(10));
}

void VisualScanJob::start(VisualScanPort *port, qint64 centreCycles, double rxMegahertz, VisualScanSweep::Hooks hooks)
{
    m_readings.vfoCenterScanCycles = centreCycles;
    if (!port || !m_queue) {
        debugLog(QStringLiteral("kenwoodTS590VisualScan:no radio port for the sweep"));
        return;
    }
    // This replaces a buttonOn the caller filled in. start leaves the flag as it is, so it must be
    // on by the time the loop begins, or nothing is read.
    hooks.buttonOn = [this] { return m_buttonOn.load(); };
    m_queue->async([this, port, centreCycles, rxMegahertz, hooks = std::move(hooks)] {
        m_running.store(true);
        VisualScanSweep(*port, m_readings, hooks).run(centreCycles, rxMegahertz);
        m_running.store(false);
    });
}
