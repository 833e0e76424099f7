/*
 * Turns requests for frequency, mode, split, VFO, levels and clock into radio commands. A queued
 * request becomes a job on the radio queue that runs under the poll lock; the direct setters take
 * the same lock on the caller's thread. Tunes and splits are built as lists of steps, and runSteps
 * sends them with the split delay between those that ask for it. The steps write the asked values
 * into the shared poll report as they send, so later steps and requests work from what was last
 * asked. For that reason a value that a sequence will overwrite has to be read before its first
 * step runs.
 */
#include "rig/core/MyRadioController.h"
#include "rig/core/RadioModelTable.h"

#include "core/BandPlanLookup.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RigStatusFunctions.h"
#include "rig/core/RigWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr std::uint64_t lowestHertzSent = 3000;
// The clock command takes about this long to reach the radio.
constexpr double clockLeadMs = 20.0;

using RigStatusFunctions::hertzOf;
using RigStatusFunctions::hertzOffsetOf;

// Without an installed band plan the mode name is empty, and the callers pass that on to the mode
// lookup.
QString bandPlanMode(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToMode(megahertz) : QString();
}

// Without an installed band plan every frequency gets 0. Two frequencies then compare as the same
// band, and the tune sequences leave out their repeated last step.
int bandNumber(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToBandNumeric(megahertz) : 0;
}

// The match is on the whole model name, so a name spelled differently in the model table would
// lose the raw command that setSplitkHz sends first to these radios.
bool isSmallYaesu(const QString &model)
{
    for (const char *name : {"Yaesu FT-897", "Yaesu FT-857", "Yaesu FT-817", "Yaesu FT-818"}) {
        if (model == QLatin1String(name))
            return true;
    }
    return false;
}

bool isK3OrK4(const QString &model)
{
    return model == QLatin1String("Elecraft K3") || model == QLatin1String("Elecraft K4");
}

} // namespace

// The tune requests' commands and their timing on the radio queue.
class MyRadioController::TuneCommands {
public:
    static void runSteps(MyRadioController &rig, std::shared_ptr<std::vector<TuneStep>> steps, std::size_t index);
    static std::vector<TuneStep> modeAndFrequencySteps(MyRadioController &rig, std::uint64_t hertz, int mode,
                                                       bool stampTimes);
    static void sendHertz(MyRadioController &rig, std::uint64_t hertz);
    static void sendMode(MyRadioController &rig, int mode);
    static void sendSplit(MyRadioController &rig, bool on);
    static void copyVfoAToB(MyRadioController &rig);
    static void echoTuned(MyRadioController &rig, std::uint64_t hertz, int mode, bool frequencyChange);
    static void stopVisualScan(MyRadioController &rig);
    static void afterSplitDelay(MyRadioController &rig, std::function<void()> job);
    static void afterOnRadioQueue(MyRadioController &rig, double milliseconds, std::function<void()> job);
    static void noteTuned(MyRadioController &rig);
    static int nativeModeFor(const MyRadioController &rig, const QString &modeName, const char *caller,
                             double megahertz);
};

// Every job holds the controller's lock, so a port closing on the open/close
// queue never closes it under a command.
void MyRadioController::runOnRadioQueue(const char *caller, std::function<void()> job)
{
    // The job captures a bare pointer to the controller and may come up after the controller is
    // gone. The weak token is tested before anything is reached through that pointer, the lock
    // included, since the lock is itself a member.
    std::weak_ptr<int> alive = m_lifetime;
    Q_UNUSED(caller);
    m_queues.tuneRadio->async([this, alive, job = std::move(job)] {
        if (!alive.lock())
            return;
        std::lock_guard lock(m_poll.pollLock);
        job();
    });
}

// A follow-up goes back on the radio queue when the delay has passed, so a
// poll due in the gap runs between the steps rather than waiting behind a sleep.
void MyRadioController::TuneCommands::afterSplitDelay(MyRadioController &rig, std::function<void()> job)
{
    TuneCommands::afterOnRadioQueue(rig, rig.tuneSettings().splitDelayMs, std::move(job));
}

// The delayed job takes the lifetime check and the lock afresh, because the job that scheduled it
// has returned and released both by then. A service hook, when set, does the timing in place of
// the queue's own timer.
void MyRadioController::TuneCommands::afterOnRadioQueue(MyRadioController &rig, double milliseconds,
                                                        std::function<void()> job)
{
    std::weak_ptr<int> alive = rig.m_lifetime;
    auto guarded = [&rig = rig, alive, job = std::move(job)] {
        if (!alive.lock())
            return;
        std::lock_guard lock(rig.m_poll.pollLock);
        job();
    };
    if (rig.m_services.afterOnRadioQueue) {
        rig.m_services.afterOnRadioQueue(milliseconds, std::move(guarded));
        return;
    }
    // The delay becomes whole microseconds: 20.5 ms gives 20500, and anything finer is cut off.
    rig.m_queues.tuneRadio->after(std::chrono::microseconds(qint64(milliseconds * 1000.0)), std::move(guarded));
}

// Sends steps from index on until one asks for a wait, then schedules itself to go on from there.
// With A, then B that waits, then C that does not, A goes now and one delayed job sends B and C
// together. The wait flag of the step at index is not looked at, so a wait on the first step of a
// list has no effect. The shared pointer keeps the list alive across the gaps.
void MyRadioController::TuneCommands::runSteps(MyRadioController &rig, std::shared_ptr<std::vector<TuneStep>> steps,
                                               std::size_t index)
{
    while (index < steps->size()) {
        // A port closed in the gap takes the rest of the tune with it.
        if (!rig.m_connection.portOpen.load())
            return;
        (*steps)[index].send();
        ++index;
        // The index already points at the next step here, so the delayed call starts with the step
        // that asked for the wait. Returning lets go of the radio queue and the lock for the
        // length of the gap.
        if (index < steps->size() && (*steps)[index].waitBefore) {
            TuneCommands::afterSplitDelay(rig,
                                          [&rig = rig, steps, index] { TuneCommands::runSteps(rig, steps, index); });
            return;
        }
    }
}

void MyRadioController::TuneCommands::noteTuned(MyRadioController &rig)
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    rig.m_radioLastTuned = now;
    rig.m_lastFrequencyChange = now;
}

// The frame of every frequency change: refused on a closed port and below
// 3 kHz; the report, the window and the echo take the new frequency before
// the radio does, so a poll in between shows what was asked.
void MyRadioController::TuneCommands::sendHertz(MyRadioController &rig, std::uint64_t hertz)
{
    if (!rig.portIsOpen()) {
        debugLog(
            QString::asprintf("RadioController:setFrequency:[%llu] Hz Radio is NOT Open", (unsigned long long)hertz));
        return;
    }
    if (hertz < lowestHertzSent) {
        if (rig.debug())
            debugLog(QString::asprintf("setFrequency:[%llu] Hz is below cut-off", (unsigned long long)hertz));
        return;
    }
    // Stamped here as well as in noteTuned, so frequency changes whose callers do not call
    // noteTuned, such as the legs of a split, still count as the last change.
    rig.m_lastFrequencyChange = Clock::nowMSecsSinceEpoch();
    const double megahertz = double(hertz) / 1.0e6;
    rig.onMain([&rig = rig, megahertz] { rig.showFrequency(megahertz); });
    // The mode comes from the report. When the mode goes first, sendMode has already put the new
    // mode there, so the echo carries the new pair.
    TuneCommands::echoTuned(rig, hertz, int(rig.m_poll.report.currentMode), true);
    if (rig.debug())
        debugLog(QString::asprintf("RadioController:setFrequency:[%llu] Hz", (unsigned long long)hertz));
    // Later code takes rxCycles as the current frequency: the band comparison, radioBump and the
    // split offset all start from it. A sequence that passes through another frequency must
    // therefore save the old value first.
    rig.m_poll.report.setRxCycles(hertz);
    // The report is written before this wait, the command goes out after it, so the command does
    // not cut into a poll's exchange with the radio.
    rig.waitForPollToFinish();
    rig.link().readUnsolicited();
    rig.commands().setHertz(hertz);
    rig.link().readUnsolicited();
}

// The mode is taken as given, without a range check; setModeNumeric and its queued twin test for 1
// to RadioModeNames::count before they come here. The report gets the mode before the radio does,
// as with a frequency.
void MyRadioController::TuneCommands::sendMode(MyRadioController &rig, int mode)
{
    if (!rig.portIsOpen()) {
        debugLog(QString::asprintf("RadioController:setModeNumeric:[%d] Radio is NOT Open", mode));
        return;
    }
    if (rig.debug())
        debugLog(QString::asprintf("RadioController:setModeNumeric:[%d] [%s]", mode,
                                   qPrintable(RadioModeNames::modeToString(mode))));
    rig.m_poll.report.currentMode = std::uint32_t(mode);
    rig.waitForPollToFinish();
    rig.link().readUnsolicited();
    rig.commands().setModeNumeric(mode);
    rig.link().readUnsolicited();
}

// The frame of a VFO choice: nothing while transmitting; a model that cannot
// read its other VFO shows the receive frequency there, and one that cannot
// choose its receive VFO only remembers the choice.
void MyRadioController::sendVFO(char vfo)
{
    if (!portIsOpen()) {
        debugLog(QString::asprintf("setVFO:%c Port is NOT Open", vfo));
        return;
    }
    if (debug())
        debugLog(QString::asprintf("setVFO:%c", vfo));
    waitForPollToFinish();
    link().readUnsolicited();
    // Tested after the wait, so the transmit flag is the one a running poll has left behind. When
    // transmitting, the report keeps its old VFO too.
    if (m_poll.report.RXTX == '1')
        return;
    m_poll.report.VFONumber = vfo;
    const PollModel model = pollModel();
    if (!model.capabilities.mAlternateVFOReadSupported)
        m_poll.report.altCycles = m_poll.report.rxCycles;
    // The choice is already in the report at this point; what is skipped is the command. Radio
    // types past the end of the model table are skipped as well.
    if (!model.capabilities.mCanSetActiveReceiveVFO || model.radioType > RadioModelTable::itemCount - 1)
        return;
    commands().setVFO(vfo);
}

// Split on or off with the poll held off, so no status read lands between
// the split flag and the radio's answer to it.
void MyRadioController::TuneCommands::sendSplit(MyRadioController &rig, bool on)
{
    if (!rig.portIsOpen())
        return;
    rig.link().readUnsolicited();
    rig.setPollingDisabled(true);
    rig.m_poll.report.splitStatus = on ? '1' : '0';
    rig.commands().setSplit(on);
    rig.setPollingDisabled(false);
}

// Only the families that have a VFO copy answer it; the others send nothing.
void MyRadioController::TuneCommands::copyVfoAToB(MyRadioController &rig)
{
    if (!rig.portIsOpen())
        return;
    rig.commands().setVFOBwithVFOA();
    rig.link().readUnsolicited();
}

void MyRadioController::TuneCommands::echoTuned(MyRadioController &rig, std::uint64_t hertz, int mode,
                                                bool frequencyChange)
{
    QString format;
    {
        // The format is copied under the lock and the lock released at the end of the block, so it
        // is not held while echoFrequency runs.
        std::lock_guard lock(rig.m_connection.echoMutex);
        format = rig.m_connection.echoFormat;
    }
    if (format.isEmpty() || format == QLatin1String("Off") || !rig.link().echoPortIsOpen())
        return;
    rig.echoFrequency(hertz, mode, frequencyChange);
}

// Returns a copy taken under the timer mutex, so a caller works with one consistent model even if
// the selection changes meanwhile.
MyRadioController::PollModel MyRadioController::pollModel() const
{
    std::lock_guard lock(m_poll.pollTimerMutex);
    return m_poll.pollModel;
}

// Steps of a frequency and mode change in the operator's order, the second
// after the split delay.
std::vector<MyRadioController::TuneStep> MyRadioController::TuneCommands::modeAndFrequencySteps(MyRadioController &rig,
                                                                                                std::uint64_t hertz,
                                                                                                int mode,
                                                                                                bool stampTimes)
{
    // The lambdas hold copies of the frequency and mode, because the later steps run from delayed
    // jobs after this method has returned. With stampTimes false the frequency step leaves
    // m_radioLastTuned alone.
    auto frequency = [&rig = rig, hertz, stampTimes] {
        TuneCommands::sendHertz(rig, hertz);
        if (stampTimes)
            TuneCommands::noteTuned(rig);
    };
    auto setMode = [&rig = rig, mode] { TuneCommands::sendMode(rig, mode); };
    if (!rig.tuneSettings().modeFirst)
        return {{false, frequency}, {true, setMode}};
    // A radio whose band select recalls the mode it keeps for that band
    // (the Yaesu FTDX10 and FT-991 among them) would end in that mode: on a
    // change of band the asked mode follows the frequency once more.
    const double megahertz = double(hertz) / 1.0e6;
    // The bands are compared while the list is being built, since the frequency step overwrites
    // rxCycles. Going from 14.074 to 7.074 MHz, with a plan that numbers those bands differently,
    // gives mode, frequency, mode; going from 14.074 to 14.030 within one band gives mode,
    // frequency.
    if (bandNumber(double(rig.m_poll.report.rxCycles) / 1.0e6) != bandNumber(megahertz))
        return {{false, setMode}, {true, frequency}, {true, setMode}};
    return {{false, setMode}, {true, frequency}};
}

void MyRadioController::setFrequencyAndMode(double megahertz, int nativeMode)
{
    setFrequencyAndMode(megahertz, nativeMode, {});
}

// Tunes and then runs the given follow-up as the last step. It takes no lock itself;
// queueTuneWithSpot calls it from a job that already holds the poll lock. A closed port, an
// unusable frequency or one the command set cannot tune drops the whole request, the follow-up
// included.
void MyRadioController::setFrequencyAndMode(double megahertz, int nativeMode, std::function<void()> then)
{
    const std::optional<std::uint64_t> hertz = hertzOf(megahertz);
    if (!m_connection.portOpen.load() || !hertz || !commands().canTune(megahertz))
        return;
    // Decided now because rxCycles holds the new frequency as soon as the first sendHertz has run.
    const bool bandChanges = bandNumber(double(m_poll.report.rxCycles) / 1.0e6) != bandNumber(megahertz);
    auto steps = std::make_shared<std::vector<TuneStep>>();
    const bool modeFirst = tuneSettings().modeFirst;
    if (modeFirst) {
        steps->push_back({false, [this, nativeMode] { TuneCommands::sendMode(*this, nativeMode); }});
        steps->push_back({true, [this, hertz] {
                              TuneCommands::sendHertz(*this, *hertz);
                              TuneCommands::noteTuned(*this);
                          }});
        // Some radios take the band's last mode with the new band.
        if (bandChanges)
            steps->push_back({true, [this, nativeMode] { TuneCommands::sendMode(*this, nativeMode); }});
    } else {
        steps->push_back({false, [this, hertz] {
                              TuneCommands::sendHertz(*this, *hertz);
                              TuneCommands::noteTuned(*this);
                          }});
        steps->push_back({true, [this, nativeMode] { TuneCommands::sendMode(*this, nativeMode); }});
        // Some radios leave the frequency behind when the mode changes band memory.
        if (bandChanges)
            steps->push_back({true, [this, hertz] {
                                  TuneCommands::sendHertz(*this, *hertz);
                                  TuneCommands::noteTuned(*this);
                              }});
    }
    // The follow-up asks for no wait, so it runs in the same job straight after the last radio
    // command, when the report already holds the new frequency.
    if (then)
        steps->push_back({false, std::move(then)});
    TuneCommands::runSteps(*this, steps, 0);
}

// The setting is in milliseconds and pause takes seconds: 150 ms becomes 0.15.
void MyRadioController::radioModeDelay() const { pause(tuneSettings().splitDelayMs / 1000.0); }

// Opens, moves or, with 0, closes the split. The command set is asked first and may do it all
// alone; otherwise a list of steps visits the other VFO, sets it to the transmit frequency, comes
// back, restores the receive side and turns split on last. Expects to run with the poll lock held,
// as in the queued jobs that call it.
void MyRadioController::setSplitkHz(double kilohertz)
{
    if (!m_connection.portOpen.load() || !std::isfinite(kilohertz))
        return;
    const PollModel model = pollModel();
    // Polling is held off because the steps move the radio to its other VFO and back. The command
    // set's own path below and the last step of either list turn it on again.
    setPollingDisabled(true);
    // Recorded before anything is sent; queueTuneWithFrequency reads it to decide whether there is
    // a split to clear.
    m_poll.mSplitKHz = kilohertz;
    // A true answer means the command set has done the split itself and no steps are needed.
    if (commands().setSplitkHz(kilohertz, m_poll.report.rxCycles, int(m_poll.report.currentMode))) {
        if (kilohertz == 0.0)
            m_poll.report.txCycles = 0;
        setPollingDisabled(false);
        return;
    }
    auto steps = std::make_shared<std::vector<TuneStep>>();
    auto add = [&steps](bool wait, std::function<void()> send) { steps->push_back({wait, std::move(send)}); };
    bool waitNext = false;
    // These models get a raw command first, and waitNext makes the step after it wait out the
    // split delay.
    if (isSmallYaesu(model.name)) {
        add(false, [this] { commands().sendRaw(QByteArray::fromHex("8900000009")); });
        waitNext = true;
    }
    // Needs both a K3 or K4 and the setting. It decides whether the SB commands go out with the
    // split: SB1 when it opens, SB0 when it closes.
    const bool secondReceiver = isK3OrK4(model.name) && tuneSettings().k3SecondReceiverFollowsSplit;
    if (kilohertz == 0.0) {
        add(waitNext, [this, secondReceiver] {
            m_poll.report.txCycles = 0;
            if (secondReceiver)
                commands().sendRaw("SB0;");
            TuneCommands::sendSplit(*this, false);
            setPollingDisabled(false);
        });
        TuneCommands::runSteps(*this, steps, 0);
        return;
    }
    // Added for all models, although it sends something only to a K3 or K4. For the others it is
    // an empty step that still takes up the wait after the raw command, which is why the VFO step
    // that follows asks for none.
    add(waitNext, [this, secondReceiver, model] {
        if (secondReceiver) {
            commands().sendRaw("LN0;SB1;");
            TuneCommands::sendSplit(*this, false);
        } else if (isK3OrK4(model.name)) {
            TuneCommands::sendSplit(*this, true);
        }
    });
    // Saved now, because setting the other VFO through sendHertz puts the transmit frequency into
    // rxCycles for a while.
    const std::uint64_t receive = m_poll.report.rxCycles;
    // Signed arithmetic lets the split go either way. Receiving on 14195000 Hz, a split of 5 kHz
    // is 0.005 MHz or 5000 Hz and gives 14200000; a split of -2 kHz gives 14193000. An offset that
    // cannot be converted counts as 0.
    const std::int64_t offset = hertzOffsetOf(kilohertz / 1000.0).value_or(0);
    const std::uint64_t transmit = std::uint64_t(std::int64_t(receive) + offset);
    if (debug())
        debugLog(QString::asprintf("setSplitkHz:rxCycles:[%lld] txCycles:[%lld]", (long long)receive,
                                   (long long)transmit));
    // Anything but '1' in the report, an unset value included, counts as VFO '0', so the other VFO
    // is well defined.
    const char vfo = m_poll.report.VFONumber == '1' ? '1' : '0';
    const int mode = int(m_poll.report.currentMode);
    const bool modeFirst = tuneSettings().modeFirst;
    // Without this capability sendVFO sends no command, so the step after it has nothing to wait
    // for; the flag doubles as that step's wait.
    const bool chooseVfo = model.capabilities.mCanSetActiveReceiveVFO;
    const bool splitVfoMode = model.capabilities.mCanSetSplitVFOMode;
    add(false, [this, vfo] { sendVFO(vfo == '0' ? '1' : '0'); });
    if (modeFirst) {
        // The other VFO gets its mode directly where the model allows it and the mode is known;
        // otherwise the VFO copy brings the mode across. The copy comes before the transmit
        // frequency, so one sendHertz is enough in this order.
        add(chooseVfo, [this, splitVfoMode, mode] {
            if (splitVfoMode && mode > 0)
                TuneCommands::sendMode(*this, mode);
            else
                TuneCommands::copyVfoAToB(*this);
        });
        add(true, [this, transmit] { TuneCommands::sendHertz(*this, transmit); });
    } else {
        add(chooseVfo, [this, transmit] { TuneCommands::sendHertz(*this, transmit); });
        if (splitVfoMode) {
            add(true, [this, mode] {
                if (mode > 0)
                    TuneCommands::sendMode(*this, mode);
            });
        } else {
            add(true, [this] { TuneCommands::copyVfoAToB(*this); });
            // The copy carries the receive frequency over as well and undoes the one set two steps
            // earlier, so the transmit frequency is sent again.
            add(true, [this, transmit] { TuneCommands::sendHertz(*this, transmit); });
        }
    }
    add(true, [this, vfo] { sendVFO(vfo); });
    // A mode of 0 or less is not a known mode and is not sent, though the step keeps its place and
    // its delay.
    auto restoreMode = [this, mode] {
        if (mode > 0)
            TuneCommands::sendMode(*this, mode);
    };
    // Besides the radio, this puts the report, the window and the echo back on the receive
    // frequency after the transmit one passed through them.
    auto restoreFrequency = [this, receive] { TuneCommands::sendHertz(*this, receive); };
    // The receive side is restored in the operator's order, mode or frequency first. The two
    // lambdas have different types, so both are wrapped in std::function for the conditional to
    // compile.
    add(chooseVfo, modeFirst ? std::function<void()>(restoreMode) : std::function<void()>(restoreFrequency));
    add(true, modeFirst ? std::function<void()>(restoreFrequency) : std::function<void()>(restoreMode));
    // Split goes on once both VFOs are set. The transmit frequency enters the report here rather
    // than earlier, together with the split flag that gives it meaning.
    add(true, [this, transmit] {
        TuneCommands::sendSplit(*this, true);
        m_poll.report.txCycles = transmit;
        setPollingDisabled(false);
    });
    TuneCommands::runSteps(*this, steps, 0);
}

// Picks the mode number to send: the named mode if the radio has it, else the native mode it is
// mapped to. When the mapping gives nothing above 0, the unmapped number is returned after all.
int MyRadioController::TuneCommands::nativeModeFor(const MyRadioController &rig, const QString &modeName,
                                                   const char *caller, double megahertz)
{
    const int number = rig.modeStringToNum(modeName);
    if (rig.radioHasMode(number)) {
        if (rig.debug())
            debugLog(QString::asprintf("%s:%10.6f andMode:[%d %s]", caller, megahertz, number, qPrintable(modeName)));
        return number;
    }
    const int mapped = rig.nativeRadioModeForMappedMode(modeName);
    if (rig.debug())
        debugLog(QString::asprintf("%s:%10.6f andMode:[%d %s] mapped to:[%d %s]", caller, megahertz, number,
                                   qPrintable(modeName), mapped, qPrintable(RadioModeNames::modeToString(mapped))));
    return mapped > 0 ? mapped : number;
}

void MyRadioController::TuneCommands::stopVisualScan(MyRadioController &rig)
{
    rig.onMain([&rig = rig] { rig.m_window->stopVisualScan(); });
}

void MyRadioController::queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!spot)
        return;
    TuneCommands::stopVisualScan(*this);
    // The two frequencies are copied out before queueing, so the job does not depend on the spot
    // staying as it is.
    const double megahertz = spot->megahertz;
    const double qsx = spot->qsx_megahertz;
    runOnRadioQueue("queueTuneWithSpot", [this, megahertz, qsx] {
        const bool followQsx = tuneSettings().followQsx;
        // An old split is cleared when the spot names no second frequency, or when its own split
        // is about to replace it. With a second frequency that is not to be followed, the split in
        // force is left alone.
        if (qsx == 0.0 || followQsx)
            setSplitkHz(0.0);
        const QString modeName = bandPlanMode(megahertz);
        if (debug()) {
            const double sinceTune = double(Clock::nowMSecsSinceEpoch() - m_lastFrequencyChange.load());
            if (sinceTune < 500.0)
                debugLog(QString::asprintf("queueTuneWithSpot:%10.6f tune_interval:%05.1f ms", megahertz, sinceTune));
        }
        const int mode = TuneCommands::nativeModeFor(*this, modeName, "queueTuneWithSpot", megahertz);
        std::function<void()> split;
        // Handed over as the follow-up because setSplitkHz measures from rxCycles, which must hold
        // the spot's frequency by then. A spot on 14.195 MHz listening on 14.200 gives a split of
        // 5 kHz.
        if (qsx > 0.0 && followQsx)
            split = [this, qsx, megahertz] { setSplitkHz((qsx - megahertz) * 1000.0); };
        setFrequencyAndMode(megahertz, mode, std::move(split));
    });
}

void MyRadioController::queueTuneWithFrequency(double megahertz)
{
    TuneCommands::stopVisualScan(*this);
    runOnRadioQueue("queueTuneWithFrequency", [this, megahertz] {
        const std::optional<std::uint64_t> hertz = hertzOf(megahertz);
        // Checked inside the job, since the port may close or the radio change while the request
        // waits in the queue.
        if (!m_connection.portOpen.load() || !hertz || !commands().canTune(megahertz))
            return;
        // Unlike the other tune requests, this one sends split commands only if a split was
        // recorded.
        if (m_poll.mSplitKHz.load() != 0.0)
            setSplitkHz(0.0);
        const int mode = modeStringToNum(bandPlanMode(megahertz));
        TuneCommands::runSteps(
            *this,
            std::make_shared<std::vector<TuneStep>>(TuneCommands::modeAndFrequencySteps(*this, *hertz, mode, true)), 0);
    });
}

void MyRadioController::queueFrequencyAndModeString(double megahertz, const QString &modeName)
{
    const std::optional<std::uint64_t> hertz = hertzOf(megahertz);
    if (!hertz || modeName.trimmed().isEmpty()) {
        debugLog(QString::asprintf("queueFrequency:[%07f] andModeString:[%s] Parameter Error", megahertz,
                                   qPrintable(modeName)));
        return;
    }
    runOnRadioQueue("queueFrequencyAndModeString", [this, megahertz, modeName, hertz] {
        if (!m_connection.portOpen.load() || !commands().canTune(megahertz))
            return;
        const int mode = TuneCommands::nativeModeFor(*this, modeName, "queueFrequency", megahertz);
        setSplitkHz(0.0);
        // With the last argument false, noteTuned is not called: m_lastFrequencyChange still
        // moves, through sendHertz, but m_radioLastTuned does not.
        TuneCommands::runSteps(
            *this,
            std::make_shared<std::vector<TuneStep>>(TuneCommands::modeAndFrequencySteps(*this, *hertz, mode, false)),
            0);
    });
}

void MyRadioController::queueSplitkHz(double kilohertz)
{
    if (!std::isfinite(kilohertz)) {
        debugLog(QStringLiteral("queueSplitkHz:[%1] is not a split, nothing sent").arg(kilohertz));
        return;
    }
    runOnRadioQueue("queueSplitkHz", [this, kilohertz] { setSplitkHz(kilohertz); });
}

void MyRadioController::setTxFrequencyMHzQueued(double megahertz)
{
    if (!m_connection.portOpen.load() || !hertzOf(megahertz))
        return;
    // The split is worked out when the delayed job runs, so a receive frequency changed in the
    // meantime counts. Asking for 14.205 MHz while receiving on 14.195 gives 10 kHz.
    TuneCommands::afterSplitDelay(
        *this, [this, megahertz] { setSplitkHz((megahertz - double(m_poll.report.rxCycles) / 1.0e6) * 1000.0); });
}

void MyRadioController::setModeWithString(const QString &modeName)
{
    const int mode = modeStringToNum(modeName);
    // A name that gives no number in range is dropped without a log line.
    if (mode >= 1 && mode <= RadioModeNames::count)
        setModeNumeric(mode);
}

void MyRadioController::setModeWithStringQueued(const QString &modeName)
{
    const int mode = modeStringToNum(modeName);
    if (mode >= 1 && mode <= RadioModeNames::count)
        setModeNumericQueued(mode);
}

// Called on the main thread, a direct setter would wait for a poll with the
// windows frozen: it warns and queues instead.
void MyRadioController::setModeNumeric(int mode)
{
    if (!m_connection.portOpen.load() || mode < 1 || mode > RadioModeNames::count)
        return;
    if (DispatchQueue::isMainThread()) {
        debugLog(QStringLiteral("setModeNumeric:called on the main thread, queued"));
        setModeNumericQueued(mode);
        return;
    }
    // The same lock the queued jobs hold, so a direct call waits for a running job and cannot fall
    // between two commands sent by it. It can still fall in the gap between two delayed steps.
    std::lock_guard lock(m_poll.pollLock);
    TuneCommands::sendMode(*this, mode);
}

void MyRadioController::setModeNumericQueued(int mode)
{
    if (!m_connection.portOpen.load() || mode < 1 || mode > RadioModeNames::count)
        return;
    runOnRadioQueue("setModeNumericQueued", [this, mode] { TuneCommands::sendMode(*this, mode); });
}

void MyRadioController::setHertz(quint64 hertz)
{
    if (!m_connection.portOpen.load() || hertz == 0)
        return;
    if (DispatchQueue::isMainThread()) {
        debugLog(QStringLiteral("setHertz:called on the main thread, queued"));
        setHertzQueued(hertz);
        return;
    }
    std::lock_guard lock(m_poll.pollLock);
    TuneCommands::sendHertz(*this, hertz);
    TuneCommands::noteTuned(*this);
}

void MyRadioController::setHertzQueued(quint64 hertz)
{
    if (!m_connection.portOpen.load() || hertz == 0)
        return;
    runOnRadioQueue("setHertzQueued", [this, hertz] {
        // Whether the radio can tune there is asked in the job, just before sending, not when the
        // request is made.
        if (!commands().canTune(double(hertz) / 1.0e6))
            return;
        TuneCommands::sendHertz(*this, hertz);
        TuneCommands::noteTuned(*this);
    });
}

void MyRadioController::radioBump(qint64 hertz)
{
    if (!m_connection.portOpen.load())
        return;
    runOnRadioQueue("radioBump", [this, hertz] {
        // The target is worked out in the job, and sendHertz updates rxCycles at once, so quick
        // bumps add up: from 14195000, two bumps of 100 reach 14195200 without a poll between
        // them. The sum is signed, so a large downward bump is caught below instead of wrapping to
        // a huge frequency.
        const qint64 target = qint64(m_poll.report.rxCycles) + hertz;
        if (target <= 0 || !commands().canTune(double(target) / 1.0e6))
            return;
        TuneCommands::sendHertz(*this, quint64(target));
        TuneCommands::noteTuned(*this);
    });
}

void MyRadioController::setRadioVolume(double volume)
{
    const int level = RigStatusFunctions::level259(volume);
    if (debug())
        debugLog(QString::asprintf("setRadioVolume:%f", volume));
    runOnRadioQueue("setRadioVolume", [this, level] { commands().setRadioVolume(level); });
}

void MyRadioController::setRadioSquelch(double squelch)
{
    const int level = RigStatusFunctions::level259(squelch);
    if (debug())
        debugLog(QString::asprintf("setRadioSquelch:%f", squelch));
    runOnRadioQueue("setRadioSquelch", [this, level] { commands().setRadioSquelch(level); });
}

void MyRadioController::setSecondReceiver(bool on)
{
    if (!portIsOpen()) {
        debugLog(QStringLiteral("RadioController:setNr:Radio is NOT Open"));
        return;
    }
    runOnRadioQueue("setSecondReceiver", [this, on] {
        waitForPollToFinish();
        commands().setSecondReceiver(on);
    });
}

void MyRadioController::queueSetTimeOnMinute(bool local)
{
    const QDateTime now = Clock::nowUtc();
    // Adding a minute before cutting the seconds lets the date library carry over the hour and
    // midnight. At 12:00:42.500 this gives 12:01:42.500, cut to 12:01:00, 17.5 seconds away;
    // exactly on a minute it waits the full 60.
    QDateTime nextMinute = now.addSecs(60);
    nextMinute.setTime(QTime(nextMinute.time().hour(), nextMinute.time().minute()));
    const double seconds = double(now.msecsTo(nextMinute)) / 1000.0;
    if (debug())
        debugLog(QString::asprintf("queueSetTimeOnMinute:setTime in %0.3f seconds", seconds));
    // The command leaves ahead of the minute by the lead time, so 17.5 seconds becomes a delay of
    // 17480 ms. With less than the lead time left, the difference would be negative and is raised
    // to 0, which sends at once.
    TuneCommands::afterOnRadioQueue(*this, std::max(0.0, seconds * 1000.0 - clockLeadMs), [this, local] {
        // The wait can last close to a minute, so the port is tested again when the time comes.
        if (!portIsOpen())
            return;
        waitForPollToFinish();
        commands().setTime(local);
    });
}
