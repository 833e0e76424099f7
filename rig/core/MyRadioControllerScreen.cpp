/*
 * Shows the last published radio report in the rig window and passes it on to the rest of the
 * program through the service hooks. updateScreenWithRadioReport() takes one copy of the report,
 * runs the ScreenSteps on it and gathers whether anything changed; sendRadioReports() comes last
 * and uses that result. The text field handlers set flags that keep the update from overwriting a
 * frequency or mode being edited. Getters read the published report, or the split and power values
 * that the screen steps leave behind.
 */
#include "rig/core/MyRadioController.h"

#include "core/BandPlanLookup.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RigStatusFunctions.h"
#include "rig/core/RigTuningPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/core/LogModeMappingDataSource.h"

#include <chrono>
#include <cmath>

namespace {

// The radio report goes to other programs at least this often.
constexpr qint64 radioReportEveryMs = 4500;

// Without an installed band plan the name is empty, just as bandNumberOf() then gives 0.
QString bandOf(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToBand(megahertz) : QString();
}

int bandNumberOf(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToBandNumeric(megahertz) : 0;
}

QString bandPlanModeOf(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToMode(megahertz) : QString();
}

bool showsFilterHertz(const QString &model, int portType)
{
    // The whole name must match, case included: "Kenwood TS-590" would not pass for "Kenwood
    // TS-590S". Other models qualify only through their port type.
    for (const char *name : {"Kenwood TS-480", "Kenwood TS-590S", "Kenwood TS-890S", "Kenwood TS-990S",
                             "Kenwood TS-2000"}) {
        if (model == QLatin1String(name))
            return true;
    }
    return portType == RigPreferences::FlexRadio || portType == RigPreferences::TciServer
        || portType == RigPreferences::Rigctld;
}

} // namespace

// ---- Getters: from the last published poll ----

// The screen update's steps.
class MyRadioController::ScreenSteps {
public:
    static void showTransverter(MyRadioController &rig, double megahertz);
    // The steps that return bool report whether they changed something; their results are combined
    // into the flag that sendRadioReports() receives.
    static bool showMode(MyRadioController &rig, const RigReport &report);
    static bool showBand(MyRadioController &rig, double megahertz);
    static void showVfos(MyRadioController &rig, const RigReport &report);
    static bool showSplit(MyRadioController &rig, const RigReport &report);
    static bool showPower(MyRadioController &rig, const RigReport &report, const PollModel &model);
    static void showFilter(MyRadioController &rig, const RigReport &report, const PollModel &model);
    static void sendRadioReports(MyRadioController &rig, const RigReport &report, bool changed);
};

double MyRadioController::getRxFrequency() const { return double(radioReport().rxCycles) / 1.0e6; }

double MyRadioController::getTxFrequency() const
{
    // One copy of the report supplies the split flag and both frequencies, so they belong to the
    // same poll.
    const RigReport report = radioReport();
    return double(report.splitStatus == '1' ? report.txCycles : report.rxCycles) / 1.0e6;
}

QString MyRadioController::getRxBand() const { return bandOf(getRxFrequency()); }

QString MyRadioController::currentPower() const
{
    // showPower() replaces this text under the same mutex, so the string is copied out while the
    // lock is held.
    std::lock_guard lock(m_poll.publishedMutex);
    return m_poll.powerText;
}

QString MyRadioController::currentSplitKhz() const
{
    if (radioReport().splitStatus != '1')
        return QStringLiteral("0.0");
    // The value is the one showSplit() last stored, so it follows the screen update, not the poll
    // itself. With %g, 5.0 reads "5" and -2.5 reads "-2.5".
    return QString::asprintf("%g", m_poll.mSplitKHz.load());
}

double MyRadioController::getSplitKhz() const { return m_connection.portOpen.load() ? m_poll.mSplitKHz.load() : 0.0; }

bool MyRadioController::canTune(double megahertz) const
{
    // The radio's commands are asked only once the frequency has proved convertible to hertz.
    return RigStatusFunctions::hertzOf(megahertz).has_value() && commands().canTune(megahertz);
}


// ---- The rig window after each good poll ----

void MyRadioController::updateScreenWithRadioReport()
{
    // The steps below touch window widgets, which Qt allows only on the main thread.
    if (!DispatchQueue::isMainThread()) {
        debugLog(QStringLiteral("updateScreenWithRadioReport: not on the main thread, nothing shown"));
        return;
    }
    const RigReport report = radioReport();
    const double megahertz = double(report.rxCycles) / 1.0e6;
    bool changed = false;
    // Comparing doubles exactly works here, because the same rxCycles always divides to the same
    // value.
    if (m_poll.entryMegahertz != megahertz) {
        m_poll.entryMegahertz = megahertz;
        changed = true;
    }
    ScreenSteps::showTransverter(*this, megahertz);
    const PollModel model = pollModel();
    if (model.portType == RigPreferences::TciServer)
        m_window->showTciVersion(report.tciProtocolReceived == '1'
                                     ? QString::asprintf("%s, TCI v%0.1f", report.tciProgramName,
                                                         report.tciProtocolVersion)
                                     : QString::asprintf("default TCI v%0.1f", report.tciProtocolVersion));
    else
        m_window->showTciVersion(QString());
    // The |= form runs every step whatever came before; a short-circuiting || would skip the later
    // ones after the first change.
    changed |= ScreenSteps::showMode(*this, report);
    changed |= ScreenSteps::showBand(*this, megahertz);
    changed |= showFrequency(megahertz);
    ScreenSteps::showVfos(*this, report);
    // A transmit frequency can move while the receive frequency stands still, so it is compared on
    // its own.
    if (report.txCycles != m_poll.oldtxCycles) {
        m_poll.oldtxCycles = report.txCycles;
        changed = true;
    }
    changed |= ScreenSteps::showSplit(*this, report);
    m_window->tuningPane()->showTransmitting(report.RXTX == '1');
    // The reading is scaled by 180, so 90 shows as 0.5.
    if (model.capabilities.mSMeterSupported)
        m_window->showSMeter(double(report.sMeter) / 180.0);
    changed |= ScreenSteps::showPower(*this, report, model);
    ScreenSteps::showFilter(*this, report, model);
    // This runs once for each opening: the flag is cleared and the controls are fitted to what the
    // model supports. Setting changed sends the reports even if the radio came back on the same
    // frequency.
    if (m_connection._radioJustOpened.load()) {
        debugLog(QStringLiteral("updateScreenWithRadioReport:radioJustOpened"));
        m_connection._radioJustOpened = false;
        m_window->enableSplit(model.capabilities.mSplitSupported);
        m_window->tuningPane()->setVolumeAndSquelchSupported(model.capabilities.mVolumeAndSquelchSupported);
        m_window->tuningPane()->setSecondReceiverSupported(model.capabilities.mSecondReceiverSupported);
        changed = true;
    }
    // Must stay last: it takes the power text from the window, which showPower() may just have
    // updated.
    ScreenSteps::sendRadioReports(*this, report, changed);
}

void MyRadioController::ScreenSteps::showTransverter(MyRadioController &rig, double megahertz)
{
    // An offset of 0, or no hook, means no transverter and clears both texts. With an offset of
    // 116 and the radio on 28.2 MHz, the logged frequency is 144.2 and the first text reads
    // "Transverter: 144.200000".
    const double offset = rig.m_services.vfoLoggingOffset ? rig.m_services.vfoLoggingOffset() : 0.0;
    if (offset == 0.0) {
        rig.m_window->showTransverter(QString(), QString());
        return;
    }
    const double logged = offset + megahertz;
    rig.m_window->showTransverter(
        QString::asprintf("Transverter: %0.6f", logged),
        QString::asprintf("Transverter %0.2f %0.5f %s", offset, logged, qPrintable(bandOf(logged))));
}

bool MyRadioController::ScreenSteps::showMode(MyRadioController &rig, const RigReport &report)
{
    // Mode 0 carries no mode to show, and a frozen mode means the operator's choice must stand.
    if (report.currentMode == 0 || rig.m_poll.modeFrozen.load())
        return false;
    const int mode = int(report.currentMode);
    QString shown = RadioModeNames::modeToString(mode);
    // Radio modes count from 1 and the mapping from 0, so mode 3 looks up index 2.
    if (rig.m_modeMapping->mappingEnabled() && rig.m_modeMapping->mappingStarted())
        shown = rig.mappedModeForNativeIndex(mode - 1);
    // The window answers whether the text differed, so modeHasChanged is called only for a real
    // change and not after every poll.
    if (!rig.m_window->showModeText(shown))
        return false;
    if (rig.m_services.modeHasChanged)
        rig.m_services.modeHasChanged(shown);
    return true;
}

bool MyRadioController::ScreenSteps::showBand(MyRadioController &rig, double megahertz)
{
    const int band = bandNumberOf(megahertz);
    // Bands are compared by number, so tuning within a band ends here and leaves m_lastBandChange
    // alone.
    if (band == rig.m_poll._currentBandNumeric.load())
        return false;
    rig.m_poll._currentBandNumeric = band;
    const QString name = bandOf(megahertz);
    rig.m_window->showBand(name);
    rig.m_lastBandChange = Clock::nowMSecsSinceEpoch();
    // Band 0, which is also the result without a band plan, is shown but not passed to the spot
    // table.
    if (band != 0 && rig.m_services.clusterBandFiltersFollowRadio && rig.m_services.clusterBandFiltersFollowRadio()) {
        std::weak_ptr<int> alive = rig.m_lifetime;
        // The spot table refilters once the rest of this update is shown.
        DispatchQueue::main()->after(std::chrono::milliseconds(100), [&rig = rig, alive, band, name] {
            // The controller may be gone when the delay ends, so its lifetime is checked before
            // rig is used. The band and name are captured by value and are those of this change,
            // even if another follows within 100 ms.
            if (alive.lock() && rig.m_services.radioBandChanged)
                rig.m_services.radioBandChanged(band, name);
        });
        if (rig.debug())
            debugLog(QStringLiteral("updateScreenWithRadioReport:postNotification:kQBNotificationRadioBandChange:%1")
                         .arg(name));
    }
    return true;
}

bool MyRadioController::showFrequency(double megahertz)
{
    // While the operator types, the radio's frequency must not replace the text. Returning false
    // also keeps this step from counting as a change.
    if (m_poll.userEditingFrequencyTextField.load())
        return false;
    const QString text = m_megahertzFormatter.stringForMegahertz(megahertz).value_or(QString());
    // A transverter keeps its own tool tip.
    const bool transverter = m_services.vfoLoggingOffset && m_services.vfoLoggingOffset() != 0.0;
    // The two empty tool tips differ: a null string with a transverter, and an empty but non-null
    // one when the formatter yields nothing.
    const QString toolTip = transverter ? QString()
                                        : m_megahertzFormatterHz.stringForMegahertz(megahertz).value_or(QString(""));
    if (!m_window->showFrequency(text, toolTip))
        return false;
    m_lastFrequencyChange = Clock::nowMSecsSinceEpoch();
    return true;
}

void MyRadioController::ScreenSteps::showVfos(MyRadioController &rig, const RigReport &report)
{
    // An altCycles of 0 blanks the field instead of showing a frequency of zero.
    rig.m_window->showAlternateVfo(
        report.altCycles == 0
            ? QString()
            : rig.m_megahertzFormatter.stringForMegahertz(double(report.altCycles) / 1.0e6).value_or(QString()));
    // The selector counts from 0 and modes from 1, so mode 1 selects index 0. The same two
    // conditions as in showMode() hold it back.
    if (report.currentMode != 0 && !rig.m_poll.modeFrozen.load())
        rig.m_window->selectModeIndex(int(report.currentMode) - 1);
    // VFONumber is a digit character, so '1' becomes 1.
    rig.m_window->selectVfo(report.VFONumber - '0');
}

bool MyRadioController::ScreenSteps::showSplit(MyRadioController &rig, const RigReport &report)
{
    double kilohertz = 0.0;
    // Both the character '0' and a zero byte, as in a report not filled in, count as split off.
    const bool on = report.splitStatus != '0' && report.splitStatus != 0;
    // The casts come before the subtraction, so a transmit frequency below the receive one gives a
    // negative split. Receiving on 14195000 and sending on 14200000 gives 5.0.
    if (on)
        kilohertz = (double(report.txCycles) - double(report.rxCycles)) / 1000.0;
    // Stored with split off too, as 0, so that the split getters do not keep an old value.
    rig.m_poll.mSplitKHz = kilohertz;
    const RigStatusFunctions::SplitItem item = RigStatusFunctions::splitItemFor(on, kilohertz);
    return rig.m_window->showSplitItem(item.index, item.otherTitle);
}

bool MyRadioController::ScreenSteps::showPower(MyRadioController &rig, const RigReport &report, const PollModel &model)
{
    const TuneSettings settings = rig.tuneSettings();
    // When power is not reported, the window and the published text both stay as they were.
    if (!model.capabilities.mReportPowerSupported || !settings.reportPower)
        return false;
    rig.m_poll._stationPower = RigStatusFunctions::stationPowerOf(report.power, settings.powerMultiplier);
    // Six significant digits without trailing zeros: 100.0 becomes "100" and 99.5 stays "99.5".
    const QString text = QString::number(rig.m_poll._stationPower, 'g', 6);
    if (!rig.m_window->showPower(text))
        return false;
    // The lock covers only the publishing for currentPower(); the window is updated before it is
    // taken.
    std::lock_guard lock(rig.m_poll.publishedMutex);
    rig.m_poll.powerText = text;
    return true;
}

void MyRadioController::ScreenSteps::showFilter(MyRadioController &rig, const RigReport &report, const PollModel &model)
{
    // The Icom and Yaesu filter texts come with their families' status
    // decoding; until then their field is left alone.
    if (showsFilterHertz(model.name, model.portType))
        rig.m_window->showFilter(report.mFilterHz == 0 ? QString()
                                                       : QString::asprintf("Filter: %d Hz.", report.mFilterHz));
}

void MyRadioController::ScreenSteps::sendRadioReports(MyRadioController &rig, const RigReport &report, bool changed)
{
    const double megahertz = double(report.rxCycles) / 1.0e6;
    const QString band = bandOf(megahertz);
    // Taken from the window, not the report, so listeners get the power as displayed, multiplier
    // included.
    const QString power = rig.m_window->powerText();
    // These hooks hear of changes only; the periodic repeat further down is for udpRadioReport
    // alone.
    if (changed) {
        if (rig.m_services.radioReport)
            rig.m_services.radioReport(megahertz, band, bandPlanModeOf(megahertz), power, rig.debug());
        if (rig.m_services.updateBandsDisplay)
            rig.m_services.updateBandsDisplay();
        if (rig.m_services.showRadioInEntryPanel)
            rig.m_services.showRadioInEntryPanel(megahertz, band, power);
    }
    const qint64 now = Clock::nowMSecsSinceEpoch();
    // A change goes out at once. Otherwise, with the last report at 10000, an update at 14500
    // still returns and one at 14501 sends. No timer runs here, so the repeat waits for the next
    // screen update.
    if (!changed && now - rig.m_poll._last_udp_radio_report <= radioReportEveryMs)
        return;
    rig.m_poll._last_udp_radio_report = now;
    // A split report without a transmit frequency falls back to the receive one, so 0 MHz is not
    // sent as the transmit frequency.
    const bool split = report.txCycles != 0 && report.splitStatus == '1';
    const double transmit = split ? double(report.txCycles) / 1.0e6 : megahertz;
    // The mode is the radio's own name for it, not the mapped text showMode() may display. An
    // empty power text converts to 0.
    if (rig.m_services.udpRadioReport)
        rig.m_services.udpRadioReport(megahertz, transmit, band, RadioModeNames::modeToString(int(report.currentMode)),
                                  power.toDouble());
}

// ---- The rig window's text fields ----

void MyRadioController::connectRigWindowEditors()
{
    connect(m_window.get(), &RigWindow::frequencyEditingBegan, this, &MyRadioController::frequencyEditingBegan);
    connect(m_window.get(), &RigWindow::frequencyEditingEnded, this, &MyRadioController::frequencyEditingEnded);
    connect(m_window.get(), &RigWindow::modeEditingBegan, this, &MyRadioController::modeEditingBegan);
    // Leaving the window's own mode field passes false, which lets the polled mode show again.
    connect(m_window.get(), &RigWindow::modeEditingEnded, this, [this] { modeEditingEnded(false); });
    // The second receiver's button goes through the tuning panel, which asks
    // the radio's own state rather than the button's.
    connectTuningControls();
    // The arrow keys step the radio by the step the modifier keys choose.
    connect(m_window.get(), &RigWindow::frequencyStepped, this, [this](bool up) {
        // The step is given a sign for the direction, and the cast to qint64 drops any fraction.
        const double step = getFrequencyKeyModifier();
        radioBump(qint64(up ? step : -step));
    });
}

void MyRadioController::frequencyEditingBegan() { m_poll.userEditingFrequencyTextField = true; }

void MyRadioController::frequencyEditingEnded()
{
    // Testing and clearing in one step makes a second end signal for the same edit do nothing.
    if (!m_poll.userEditingFrequencyTextField.exchange(false))
        return;
    // With the port open the typed text goes on to frequencyDisplayTextFieldChanged(); otherwise
    // it is handed over as a manual frequency, if anyone listens.
    if (m_connection.portOpen.load()) {
        frequencyDisplayTextFieldChanged(m_window->frequencyText());
        return;
    }
    if (!m_services.manualFrequencyChange)
        return;
    const QString text = m_window->frequencyText();
    QVariant typed;
    // Text that does not parse, zero and negative values are refused with a status message. An
    // accepted 14.025 is passed on as "14.02500".
    if (!m_megahertzFormatter.getObjectValue(&typed, text, nullptr) || typed.toDouble() <= 0.0) {
        m_window->showStatus(tr("Not a frequency: %1").arg(text));
        return;
    }
    m_services.manualFrequencyChange(QString::asprintf("%0.5f", typed.toDouble()), m_window->selectedModeName());
}

void MyRadioController::modeEditingBegan() { m_poll.modeFrozen = true; }

void MyRadioController::modeEditingEnded(bool contestField)
{
    // For a contest field the mode stays frozen, so later polls do not overwrite it; the listener
    // is told of the mode either way.
    if (!contestField)
        m_poll.modeFrozen = false;
    if (m_services.modeHasChanged)
        m_services.modeHasChanged(m_window->modeText());
}

// The next gesture starts from the frequency the radio then reports.
void MyRadioController::sliderDoneMoving()
{
    // Polling resumes before the slider is reset, since a fresh report is what the next gesture
    // builds on.
    setPollingDisabled(false);
    m_window->tuningPane()->resetFrequencySlider();
}
