/*
 * Turns the scan button and its context menu into sweeps of the band around the receive frequency,
 * run by a VisualScanJob, and hands the job's readings to the band map through small accessors.
 * connectVisualScanAndRadioSetTable builds the job and has to run before the button and menu
 * handlers; the accessors answer empty, zero or false until then. The window's checked state
 * decides whether a press starts or stops a sweep, while the job holds its own button flag, fed by
 * the toggle signal. The chosen span is stored per band and the scaled setting in the preferences.
 */
#include "rig/core/MyRadioController.h"

#include "core/BandPlanLookup.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RigWindow.h"
#include "rig/core/VisualScanJob.h"
#include "rig/core/VisualScanSpans.h"

#include <QPointer>

namespace {

constexpr int scanTs590sType = 6;
const QString scaledKey = QStringLiteral("visual_scan_scaled");
// The readings stay on the band map this long after the scan is switched off.
constexpr auto keepReadingsAfterStop = std::chrono::seconds(10);
// A span chosen during a sweep restarts it once the old job has ended.
constexpr auto restartAfterSpanChange = std::chrono::milliseconds(750);

int scanBandOf(double megahertz)
{
    // Without an installed band plan each frequency counts as band 0, so the span lookups still
    // get a number.
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToBandNumeric(megahertz) : 0;
}

} // namespace

void MyRadioController::connectVisualScanAndRadioSetTable()
{
    // The job is built before the signals are connected, because the toggle handler uses it
    // directly.
    m_scanAndSets.visualScan = std::make_shared<VisualScanJob>(m_queues.visualScanRadio);
    m_scanAndSets.scaleVisualScan = Preferences().boolValue(scaledKey, false);
    connect(m_window.get(), &RigWindow::visualScanToggled, this, [this](bool on) { m_scanAndSets.visualScan->setButtonOn(on); });
    connect(m_window.get(), &RigWindow::visualScanClicked, this, &MyRadioController::visualScanButtonPressed);
    connect(m_window.get(), &RigWindow::visualScanItemChosen, this,
            &MyRadioController::visualScanContextualMenuSelection);
    connect(m_window.get(), &RigWindow::visualScanMenuWillOpen, this, &MyRadioController::visualScanMenuWillOpen);
    makeRadioSetTable();
}

QList<SignalStrengthReading> MyRadioController::visualScanArray() const
{
    return m_scanAndSets.visualScan ? m_scanAndSets.visualScan->readings().readings() : QList<SignalStrengthReading>();
}

qint64 MyRadioController::stepCycles() const { return m_scanAndSets.visualScan ? m_scanAndSets.visualScan->readings().stepCycles.load() : 0; }

quint64 MyRadioController::sweepCycles() const
{
    return m_scanAndSets.visualScan ? m_scanAndSets.visualScan->readings().sweepCycles.load() : 0;
}

qint64 MyRadioController::vfoCenterScanCycles() const
{
    return m_scanAndSets.visualScan ? m_scanAndSets.visualScan->readings().vfoCenterScanCycles.load() : 0;
}

void MyRadioController::emptyVisualScanReadings()
{
    if (m_scanAndSets.visualScan)
        m_scanAndSets.visualScan->readings().clear();
}

bool MyRadioController::visualScanRunning() const { return m_scanAndSets.visualScan && m_scanAndSets.visualScan->running(); }

void MyRadioController::visualScanRedraw()
{
    // The sweep calls this through its redraw hook, so the display update is passed to the main
    // thread.
    onMain([this] {
        if (m_services.updateBandsDisplay)
            m_services.updateBandsDisplay();
    });
}

// Identification decides; a closed port always hides the button, and a
// sweep under way ends as if the operator had switched it off.
void MyRadioController::setCanDoVisualScan(bool can)
{
    m_scanAndSets.mCanDoVisualScan.store(can);
    onMain([this, can] {
        m_window->showVisualScanButton(can);
        if (!can && m_window->visualScanChecked()) {
            m_window->setVisualScanChecked(false);
            visualScanButtonPressed();
        }
    });
}

void MyRadioController::visualScanButtonPressed()
{
    const bool on = m_window->visualScanChecked();
    if (debug())
        debugLog(QStringLiteral("visualScanButtonPressed:[%1]").arg(int(on)));
    if (!m_scanAndSets.mCanDoVisualScan.load()) {
        if (m_services.beep)
            m_services.beep();
        debugLog(QStringLiteral("visualScanButtonPressed:Can't Do Visual Scan"));
        return;
    }
    if (!on) {
        // The sweep sees the button off and ends by itself; the readings
        // stay a while, unless a new sweep has begun meanwhile.
        QPointer<MyRadioController> self(this);
        DispatchQueue::main()->after(keepReadingsAfterStop, [self] {
            // The job's flag is tested when the timer fires, not when it is set: stop at 0 s,
            // start again at 4 s, and at 10 s the flag is on and the new readings stay. The
            // QPointer covers a controller destroyed during the wait.
            if (!self || self->m_scanAndSets.visualScan->buttonOn())
                return;
            self->m_scanAndSets.visualScan->readings().clear();
            self->visualScanRedraw();
        });
        return;
    }
    if (m_radioType == scanTs590sType)
        kenwoodTS590VisualScan(qint64(radioReport().rxCycles));
    else
        debugLog(QStringLiteral("visualScanButtonPressed:This Radio does not support Visual Scan"));
}

void MyRadioController::kenwoodTS590VisualScan(qint64 centreCycles)
{
    // Read again at each start, so the sweep begins with the setting the menu last stored.
    m_scanAndSets.scaleVisualScan = Preferences().boolValue(scaledKey, false);
    VisualScanSweep::Hooks hooks;
    hooks.redraw = [this] { visualScanRedraw(); };
    // These three hooks let the sweep see whether polling is off, switch it, and wait for a poll
    // under way, so that the two need not overlap.
    hooks.pollingDisabled = [this] { return pollingDisabled(); };
    hooks.setPollingDisabled = [this](bool disabled) { setPollingDisabled(disabled); };
    hooks.waitForPollToFinish = [this] { waitForPollToFinish(); };
    hooks.bandOf = scanBandOf;
    hooks.debug = [this] { return debug(); };
    hooks.seconds = [] { return Clock::nowSecondsSinceEpoch(); };
    // The start frequency goes in twice, in cycles and in megahertz: 14050000 and 14.05, for
    // example.
    m_scanAndSets.visualScan->start(m_scanAndSets.visualScanPort.load(), centreCycles, getRxFrequency(), std::move(hooks));
}

int MyRadioController::scanSpanForBand(int band)
{
    // Looking up a span also refreshes the scaled flag from the preferences;
    // visualScanMenuWillOpen relies on this.
    m_scanAndSets.scaleVisualScan = Preferences().boolValue(scaledKey, false);
    return VisualScanSpans::scanSpanForBand(band);
}

qint64 MyRadioController::cyclesForSpan(qint64 span)
{
    const VisualScanSpans::Width width = VisualScanSpans::widthOfSpan(span);
    // Only the sweep width is returned; the step is left in the readings, where stepCycles() picks
    // it up.
    m_scanAndSets.visualScan->readings().stepCycles = width.stepCycles;
    return width.sweepCycles;
}

void MyRadioController::visualScanContextualMenuSelection(int tag)
{
    // The scaled item is a toggle and not a span, so it returns before the code that stops and
    // restarts a sweep.
    if (tag == VisualScanSpans::scaledTag) {
        const bool scaled = !m_scanAndSets.scaleVisualScan.load();
        m_scanAndSets.scaleVisualScan = scaled;
        Preferences().setBool(scaledKey, scaled);
        return;
    }
    // Remembered before the button is unchecked, since it decides on the restart below.
    const bool running = m_window->visualScanChecked();
    if (running)
        m_window->setVisualScanChecked(false);
    const int band = scanBandOf(getRxFrequency());
    if (debug())
        debugLog(QStringLiteral("visualScanContextualMenuSelection:tag:[%1] band:[%2]").arg(tag).arg(band));
    // The tag is itself the span, and it is stored before the restart is queued.
    VisualScanSpans::storeSpanForBand(band, tag);
    if (!running)
        return;
    QPointer<MyRadioController> self(this);
    DispatchQueue::main()->after(restartAfterSpanChange, [self] {
        if (!self)
            return;
        // Checked first, because visualScanButtonPressed reads the window's state and would
        // otherwise take this for a stop.
        self->m_window->setVisualScanChecked(true);
        self->visualScanButtonPressed();
    });
}

void MyRadioController::visualScanMenuWillOpen()
{
    if (debug())
        debugLog(QStringLiteral("menuWillOpen:visualScanContextMenu"));
    // This lookup comes first because it reloads the scaled flag that the next line passes on.
    const int span = scanSpanForBand(scanBandOf(getRxFrequency()));
    m_window->markVisualScanItems(span, m_scanAndSets.scaleVisualScan.load());
}
