#pragma once

#include <QtGlobal>
#include <functional>

class VisualScanPort;
class VisualScanReadings;

// One run of the TS-590S band sweep, on the sweep's own queue: the centre
// and span go out, the radio's range is read, polling stops and the radio
// reports a level per step until the scan button goes off.
class VisualScanSweep
{
public:
    struct Hooks
    {
        // The scan button's state, read at every pass.
        std::function<bool()> buttonOn;
        // Queues a band map redraw on the main thread.
        std::function<void()> redraw;
        std::function<bool()> pollingDisabled;
        std::function<void(bool disabled)> setPollingDisabled;
        std::function<void()> waitForPollToFinish;
        // The band number of a frequency in MHz (0: none).
        std::function<int(double megahertz)> bandOf;
        std::function<bool()> debug;
        // The time now in seconds, for the per-sweep timing line.
        std::function<double()> seconds;
    };

    static constexpr int readTimeoutSixtieths = 30;

    VisualScanSweep(VisualScanPort &port, VisualScanReadings &readings, Hooks hooks);

    // The whole job: false when the radio's range never came, nothing else
    // sent and polling as it was.
    bool run(qint64 centreCycles, double rxMegahertz);

private:
    void sweep(quint64 lower, quint64 upper);
    void readOne(quint64 lower, quint64 upper);
    void endSweep();
    void log(const QString &line) const;

    VisualScanPort &m_port;
    VisualScanReadings &m_readings;
    Hooks m_hooks;
    // The per-sweep counters of the timing line.
    qint64 m_reads = 0;
    quint64 m_anchor = 0;
    double m_started = 0.0;
};
