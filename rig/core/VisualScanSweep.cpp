/*
 * Takes the radio through one band sweep: set-up commands, a loop that records one reading per
 * pass, and closing commands. Polling is held off for the whole exchange because both use the same
 * port. The range reply sets the limits the loop accepts, and a failed range read ends the run
 * before the loop. The hooks other than debug are called without a check, so the caller must fill
 * them in.
 */
#include "rig/core/VisualScanSweep.h"

#include "platform/DebugLog.h"
#include "rig/core/VisualScanPort.h"
#include "rig/core/VisualScanReadings.h"
#include "rig/core/VisualScanSpans.h"

VisualScanSweep::VisualScanSweep(VisualScanPort &port, VisualScanReadings &readings, Hooks hooks)
    : m_port(port)
    , m_readings(readings)
    , m_hooks(std::move(hooks))
{
}

void VisualScanSweep::log(const QString &line) const
{
    if (m_hooks.debug && m_hooks.debug())
        debugLog(line);
}

bool VisualScanSweep::run(qint64 centreCycles, double rxMegahertz)
{
    m_readings.clear();
    m_hooks.redraw();
    const int band = m_hooks.bandOf(rxMegahertz);
    const int span = VisualScanSpans::scanSpanForBand(band);
    const VisualScanSpans::Width width = VisualScanSpans::widthOfSpan(span);
    m_readings.stepCycles = width.stepCycles;
    const qint64 expected = width.sweepCycles / width.stepCycles;

    // The centre, span and range exchanges would mix with a poll's replies
    // on the same port: polling stops and a poll under way ends first.
    const bool pollingWasDisabled = m_hooks.pollingDisabled();
    // Polling is disabled before the wait; otherwise a new poll could start just after the old one
    // finished.
    m_hooks.setPollingDisabled(true);
    m_hooks.waitForPollToFinish();
    m_port.sendRadioCommand(VisualScanSpans::centreCommand(centreCycles));
    // Dropping leftover bytes after each command lets the fixed-length read below begin at the
    // range reply rather than in the middle of something older.
    m_port.readUnsolicited();
    m_port.sendRadioCommand(VisualScanSpans::spanCommand(span));
    m_port.readUnsolicited();
    m_port.sendRadioCommand("VS3;");
    const std::optional<VisualScanSpans::Range> range = VisualScanSpans::parseRange(
        m_port.readRadioResponse(VisualScanSpans::rangeReplyLength, readTimeoutSixtieths));
    if (!range) {
        debugLog(QStringLiteral("kenwoodTS590VisualScan:Error Getting VS3"));
        m_hooks.setPollingDisabled(pollingWasDisabled);
        return false;
    }
    log(QString::asprintf("kenwoodTS590VisualScan:VFO:[%0.6f] lower[%0.6f] middle[%0.6f] upper[%0.6f] span:[%0d  "
                          "%0.6f] expected_samples:[%lld]",
                          rxMegahertz, double(range->lower) / 1e6, double(range->centre) / 1e6,
                          double(range->upper) / 1e6, range->span, double(width.sweepCycles) / 1e6,
                          static_cast<long long>(expected)));
    m_port.sendRadioCommand("AI2;");
    m_port.readUnsolicited();
    m_port.sendRadioCommand("GC0;");
    m_port.readUnsolicited();
    // Nothing is dropped after this command, since what follows is the stream of readings the loop
    // wants.
    m_port.sendRadioCommand("VS01;");
    sweep(range->lower, range->upper);
    endSweep();
    return true;
}

// The button is looked at between reads, so a silent radio delays the end by about one read
// time-out, 30 sixtieths or half a second.
void VisualScanSweep::sweep(quint64 lower, quint64 upper)
{
    m_started = m_hooks.seconds();
    m_reads = 0;
    m_anchor = 0;
    while (m_hooks.buttonOn())
        readOne(lower, upper);
}

void VisualScanSweep::readOne(quint64 lower, quint64 upper)
{
    // Failed and rejected reads count too, so the timing line's reads can exceed its samples.
    const qint64 before = m_reads++;
    QByteArray reply;
    if (!m_port.readRadioResponseToTerminator(';', reply, readTimeoutSixtieths)) {
        log(QStringLiteral("kenwoodTS590VisualScan:Error Reading VS4[%1] Terminator Not found")
                .arg(QString::fromLatin1(reply)));
        return;
    }
    const std::optional<SignalStrengthReading> reading = VisualScanSpans::parseReading(reply);
    if (!reading) {
        log(QStringLiteral("kenwoodTS590VisualScan:Error Reading VS4[%1] these are not the droids you are looking for")
                .arg(QString::fromLatin1(reply)));
        return;
    }
    // The radio's own edges belong to the sweep.
    if (reading->cycles < lower || reading->cycles > upper)
        return;
    // Set before the reading is recorded, so a reader who sees the new level finds the sweep
    // position already there.
    m_readings.sweepCycles = reading->cycles;
    // The first frequency seen twice marks where the sweep starts over.
    if (m_readings.record(*reading) && m_anchor == 0)
        m_anchor = reading->cycles;
    // Redraws on every second read: before is 0 on the first pass, 1 on the second, which draws.
    if (before % 2 == 1)
        m_hooks.redraw();
    // Also true on the pass that has just set the anchor. If 14070000 is the first to repeat, the
    // line is logged then and at each later return to 14070000, with the count and clock restarted
    // each time.
    if (reading->cycles == m_anchor) {
        const double now = m_hooks.seconds();
        log(QString::asprintf("kenwoodTS590VisualScan:reads:[%lld] samples:[%04d] elapsed:[%0.4f] seconds",
                              static_cast<long long>(m_reads), m_readings.count(), now - m_started));
        m_started = now;
        m_reads = 0;
    }
}

void VisualScanSweep::endSweep()
{
    // Readings may still be arriving when the first command goes out; they are dropped after each
    // command, before polling resumes on the port.
    for (const char *command : {"VS00;", "GC3;", "AI0;"}) {
        m_port.sendRadioCommand(command);
        m_port.readUnsolicited();
    }
    m_hooks.setPollingDisabled(false);
}
