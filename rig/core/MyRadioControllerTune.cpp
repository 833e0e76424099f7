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

QString bandPlanMode(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToMode(megahertz) : QString();
}

int bandNumber(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToBandNumeric(megahertz) : 0;
}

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

// Every job holds the controller's lock, so a port closing on the open/close
// queue never closes it under a command.
void MyRadioController::runOnRadioQueue(const char *caller, std::function<void()> job)
{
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
void MyRadioController::afterSplitDelay(std::function<void()> job)
{
    afterOnRadioQueue(tuneSettings().splitDelayMs, std::move(job));
}

void MyRadioController::afterOnRadioQueue(double milliseconds, std::function<void()> job)
{
    std::weak_ptr<int> alive = m_lifetime;
    auto guarded = [this, alive, job = std::move(job)] {
        if (!alive.lock())
            return;
        std::lock_guard lock(m_poll.pollLock);
        job();
    };
    if (m_services.afterOnRadioQueue) {
        m_services.afterOnRadioQueue(milliseconds, std::move(guarded));
        return;
    }
    m_queues.tuneRadio->after(std::chrono::microseconds(qint64(milliseconds * 1000.0)), std::move(guarded));
}

void MyRadioController::runSteps(std::shared_ptr<std::vector<TuneStep>> steps, std::size_t index)
{
    while (index < steps->size()) {
        // A port closed in the gap takes the rest of the tune with it.
        if (!m_connection.portOpen.load())
            return;
        (*steps)[index].send();
        ++index;
        if (index < steps->size() && (*steps)[index].waitBefore) {
            afterSplitDelay([this, steps, index] { runSteps(steps, index); });
            return;
        }
    }
}

void MyRadioController::noteTuned()
{
    const qint64 now = Clock::nowMSecsSinceEpoch();
    m_radioLastTuned = now;
    m_lastFrequencyChange = now;
}

// The frame of every frequency change: refused on a closed port and below
// 3 kHz; the report, the window and the echo take the new frequency before
// the radio does, so a poll in between shows what was asked.
void MyRadioController::sendHertz(std::uint64_t hertz)
{
    if (!portIsOpen()) {
        debugLog(QString::asprintf("RadioController:setFrequency:[%llu] Hz Radio is NOT Open", (unsigned long long)hertz));
        return;
    }
    if (hertz < lowestHertzSent) {
        if (debug())
            debugLog(QString::asprintf("setFrequency:[%llu] Hz is below cut-off", (unsigned long long)hertz));
        return;
    }
    m_lastFrequencyChange = Clock::nowMSecsSinceEpoch();
    const double megahertz = double(hertz) / 1.0e6;
    onMain([this, megahertz] { showFrequency(megahertz); });
    echoTuned(hertz, int(m_poll.report.currentMode), true);
    if (debug())
        debugLog(QString::asprintf("RadioController:setFrequency:[%llu] Hz", (unsigned long long)hertz));
    m_poll.report.setRxCycles(hertz);
    waitForPollToFinish();
    link().readUnsolicited();
    commands().setHertz(hertz);
    link().readUnsolicited();
}

void MyRadioController::sendMode(int mode)
{
    if (!portIsOpen()) {
        debugLog(QString::asprintf("RadioController:setModeNumeric:[%d] Radio is NOT Open", mode));
        return;
    }
    if (debug())
        debugLog(QString::asprintf("RadioController:setModeNumeric:[%d] [%s]", mode,
                                   qPrintable(RadioModeNames::modeToString(mode))));
    m_poll.report.currentMode = std::uint32_t(mode);
    waitForPollToFinish();
    link().readUnsolicited();
    commands().setModeNumeric(mode);
    link().readUnsolicited();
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
    if (m_poll.report.RXTX == '1')
        return;
    m_poll.report.VFONumber = vfo;
    const PollModel model = pollModel();
    if (!model.capabilities.mAlternateVFOReadSupported)
        m_poll.report.altCycles = m_poll.report.rxCycles;
    if (!model.capabilities.mCanSetActiveReceiveVFO || model.radioType > RadioModelTable::itemCount - 1)
        return;
    commands().setVFO(vfo);
}

// Split on or off with the poll held off, so no status read lands between
// the split flag and the radio's answer to it.
void MyRadioController::sendSplit(bool on)
{
    if (!portIsOpen())
        return;
    link().readUnsolicited();
    setPollingDisabled(true);
    m_poll.report.splitStatus = on ? '1' : '0';
    commands().setSplit(on);
    setPollingDisabled(false);
}

// Only the families that have a VFO copy answer it; the others send nothing.
void MyRadioController::copyVfoAToB()
{
    if (!portIsOpen())
        return;
    commands().setVFOBwithVFOA();
    link().readUnsolicited();
}

void MyRadioController::echoTuned(std::uint64_t hertz, int mode, bool frequencyChange)
{
    QString format;
    {
        std::lock_guard lock(m_connection.echoMutex);
        format = m_connection.echoFormat;
    }
    if (format.isEmpty() || format == QLatin1String("Off") || !link().echoPortIsOpen())
        return;
    echoFrequency(hertz, mode, frequencyChange);
}

MyRadioController::PollModel MyRadioController::pollModel() const
{
    std::lock_guard lock(m_poll.pollTimerMutex);
    return m_poll.pollModel;
}

// Steps of a frequency and mode change in the operator's order, the second
// after the split delay.
std::vector<MyRadioController::TuneStep> MyRadioController::modeAndFrequencySteps(std::uint64_t hertz, int mode,
                                                                                  bool stampTimes)
{
    auto frequency = [this, hertz, stampTimes] {
        sendHertz(hertz);
        if (stampTimes)
            noteTuned();
    };
    auto setMode = [this, mode] { sendMode(mode); };
    if (tuneSettings().modeFirst)
        return {{false, setMode}, {true, frequency}};
    return {{false, frequency}, {true, setMode}};
}

void MyRadioController::setFrequencyAndMode(double megahertz, int nativeMode)
{
    setFrequencyAndMode(megahertz, nativeMode, {});
}

void MyRadioController::setFrequencyAndMode(double megahertz, int nativeMode, std::function<void()> then)
{
    const std::optional<std::uint64_t> hertz = hertzOf(megahertz);
    if (!m_connection.portOpen.load() || !hertz || !commands().canTune(megahertz))
        return;
    const bool bandChanges = bandNumber(double(m_poll.report.rxCycles) / 1.0e6) != bandNumber(megahertz);
    auto steps = std::make_shared<std::vector<TuneStep>>();
    const bool modeFirst = tuneSettings().modeFirst;
    if (modeFirst) {
        steps->push_back({false, [this, nativeMode] { sendMode(nativeMode); }});
        steps->push_back({true, [this, hertz] {
                              sendHertz(*hertz);
                              noteTuned();
                          }});
        // Some radios take the band's last mode with the new band.
        if (bandChanges)
            steps->push_back({true, [this, nativeMode] { sendMode(nativeMode); }});
    } else {
        steps->push_back({false, [this, hertz] {
                              sendHertz(*hertz);
                              noteTuned();
                          }});
        steps->push_back({true, [this, nativeMode] { sendMode(nativeMode); }});
        // Some radios leave the frequency behind when the mode changes band memory.
        if (bandChanges)
            steps->push_back({true, [this, hertz] {
                                  sendHertz(*hertz);
                                  noteTuned();
                              }});
    }
    if (then)
        steps->push_back({false, std::move(then)});
    runSteps(steps, 0);
}

void MyRadioController::radioModeDelay() const { pause(tuneSettings().splitDelayMs / 1000.0); }

void MyRadioController::setSplitkHz(double kilohertz)
{
    if (!m_connection.portOpen.load() || !std::isfinite(kilohertz))
        return;
    const PollModel model = pollModel();
    setPollingDisabled(true);
    m_poll.mSplitKHz = kilohertz;
    if (commands().setSplitkHz(kilohertz, m_poll.report.rxCycles, int(m_poll.report.currentMode))) {
        if (kilohertz == 0.0)
            m_poll.report.txCycles = 0;
        setPollingDisabled(false);
        return;
    }
    auto steps = std::make_shared<std::vector<TuneStep>>();
    auto add = [&steps](bool wait, std::function<void()> send) { steps->push_back({wait, std::move(send)}); };
    bool waitNext = false;
    if (isSmallYaesu(model.name)) {
        add(false, [this] { commands().sendRaw(QByteArray::fromHex("8900000009")); });
        waitNext = true;
    }
    const bool secondReceiver = isK3OrK4(model.name) && tuneSettings().k3SecondReceiverFollowsSplit;
    if (kilohertz == 0.0) {
        add(waitNext, [this, secondReceiver] {
            m_poll.report.txCycles = 0;
            if (secondReceiver)
                commands().sendRaw("SB0;");
            sendSplit(false);
            setPollingDisabled(false);
        });
        runSteps(steps, 0);
        return;
    }
    add(waitNext, [this, secondReceiver, model] {
        if (secondReceiver) {
            commands().sendRaw("LN0;SB1;");
            sendSplit(false);
        } else if (isK3OrK4(model.name)) {
            sendSplit(true);
        }
    });
    const std::uint64_t receive = m_poll.report.rxCycles;
    const std::int64_t offset = hertzOffsetOf(kilohertz / 1000.0).value_or(0);
    const std::uint64_t transmit = std::uint64_t(std::int64_t(receive) + offset);
    if (debug())
        debugLog(QString::asprintf("setSplitkHz:rxCycles:[%lld] txCycles:[%lld]", (long long)receive,
                                   (long long)transmit));
    const char vfo = m_poll.report.VFONumber == '1' ? '1' : '0';
    const int mode = int(m_poll.report.currentMode);
    const bool modeFirst = tuneSettings().modeFirst;
    const bool chooseVfo = model.capabilities.mCanSetActiveReceiveVFO;
    const bool splitVfoMode = model.capabilities.mCanSetSplitVFOMode;
    add(false, [this, vfo] { sendVFO(vfo == '0' ? '1' : '0'); });
    if (modeFirst) {
        add(chooseVfo, [this, splitVfoMode, mode] {
            if (splitVfoMode && mode > 0)
                sendMode(mode);
            else
                copyVfoAToB();
        });
        add(true, [this, transmit] { sendHertz(transmit); });
    } else {
        add(chooseVfo, [this, transmit] { sendHertz(transmit); });
        if (splitVfoMode) {
            add(true, [this, mode] {
                if (mode > 0)
                    sendMode(mode);
            });
        } else {
            add(true, [this] { copyVfoAToB(); });
            add(true, [this, transmit] { sendHertz(transmit); });
        }
    }
    add(true, [this, vfo] { sendVFO(vfo); });
    auto restoreMode = [this, mode] {
        if (mode > 0)
            sendMode(mode);
    };
    auto restoreFrequency = [this, receive] { sendHertz(receive); };
    add(chooseVfo, modeFirst ? std::function<void()>(restoreMode) : std::function<void()>(restoreFrequency));
    add(true, modeFirst ? std::function<void()>(restoreFrequency) : std::function<void()>(restoreMode));
    add(true, [this, transmit] {
        sendSplit(true);
        m_poll.report.txCycles = transmit;
        setPollingDisabled(false);
    });
    runSteps(steps, 0);
}

int MyRadioController::nativeModeFor(const QString &modeName, const char *caller, double megahertz) const
{
    const int number = modeStringToNum(modeName);
    if (radioHasMode(number)) {
        if (debug())
            debugLog(QString::asprintf("%s:%10.6f andMode:[%d %s]", caller, megahertz, number, qPrintable(modeName)));
        return number;
    }
    const int mapped = nativeRadioModeForMappedMode(modeName);
    if (debug())
        debugLog(QString::asprintf("%s:%10.6f andMode:[%d %s] mapped to:[%d %s]", caller, megahertz, number,
                                   qPrintable(modeName), mapped, qPrintable(RadioModeNames::modeToString(mapped))));
    return mapped > 0 ? mapped : number;
}

void MyRadioController::stopVisualScan()
{
    onMain([this] { m_window->stopVisualScan(); });
}

void MyRadioController::queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!spot)
        return;
    stopVisualScan();
    const double megahertz = spot->megahertz;
    const double qsx = spot->qsx_megahertz;
    runOnRadioQueue("queueTuneWithSpot", [this, megahertz, qsx] {
        const bool followQsx = tuneSettings().followQsx;
        if (qsx == 0.0 || followQsx)
            setSplitkHz(0.0);
        const QString modeName = bandPlanMode(megahertz);
        if (debug()) {
            const double sinceTune = double(Clock::nowMSecsSinceEpoch() - m_lastFrequencyChange.load());
            if (sinceTune < 500.0)
                debugLog(QString::asprintf("queueTuneWithSpot:%10.6f tune_interval:%05.1f ms", megahertz, sinceTune));
        }
        const int mode = nativeModeFor(modeName, "queueTuneWithSpot", megahertz);
        std::function<void()> split;
        if (qsx > 0.0 && followQsx)
            split = [this, qsx, megahertz] { setSplitkHz((qsx - megahertz) * 1000.0); };
        setFrequencyAndMode(megahertz, mode, std::move(split));
    });
}

void MyRadioController::queueTuneWithFrequency(double megahertz)
{
    stopVisualScan();
    runOnRadioQueue("queueTuneWithFrequency", [this, megahertz] {
        const std::optional<std::uint64_t> hertz = hertzOf(megahertz);
        if (!m_connection.portOpen.load() || !hertz || !commands().canTune(megahertz))
            return;
        if (m_poll.mSplitKHz.load() != 0.0)
            setSplitkHz(0.0);
        const int mode = modeStringToNum(bandPlanMode(megahertz));
        runSteps(std::make_shared<std::vector<TuneStep>>(modeAndFrequencySteps(*hertz, mode, true)), 0);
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
        const int mode = nativeModeFor(modeName, "queueFrequency", megahertz);
        setSplitkHz(0.0);
        runSteps(std::make_shared<std::vector<TuneStep>>(modeAndFrequencySteps(*hertz, mode, false)), 0);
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
    afterSplitDelay([this, megahertz] { setSplitkHz((megahertz - double(m_poll.report.rxCycles) / 1.0e6) * 1000.0); });
}

void MyRadioController::setModeWithString(const QString &modeName)
{
    const int mode = modeStringToNum(modeName);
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
    std::lock_guard lock(m_poll.pollLock);
    sendMode(mode);
}

void MyRadioController::setModeNumericQueued(int mode)
{
    if (!m_connection.portOpen.load() || mode < 1 || mode > RadioModeNames::count)
        return;
    runOnRadioQueue("setModeNumericQueued", [this, mode] { sendMode(mode); });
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
    sendHertz(hertz);
    noteTuned();
}

void MyRadioController::setHertzQueued(quint64 hertz)
{
    if (!m_connection.portOpen.load() || hertz == 0)
        return;
    runOnRadioQueue("setHertzQueued", [this, hertz] {
        if (!commands().canTune(double(hertz) / 1.0e6))
            return;
        sendHertz(hertz);
        noteTuned();
    });
}

void MyRadioController::radioBump(qint64 hertz)
{
    if (!m_connection.portOpen.load())
        return;
    runOnRadioQueue("radioBump", [this, hertz] {
        const qint64 target = qint64(m_poll.report.rxCycles) + hertz;
        if (target <= 0 || !commands().canTune(double(target) / 1.0e6))
            return;
        sendHertz(quint64(target));
        noteTuned();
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
    QDateTime nextMinute = now.addSecs(60);
    nextMinute.setTime(QTime(nextMinute.time().hour(), nextMinute.time().minute()));
    const double seconds = double(now.msecsTo(nextMinute)) / 1000.0;
    if (debug())
        debugLog(QString::asprintf("queueSetTimeOnMinute:setTime in %0.3f seconds", seconds));
    afterOnRadioQueue(std::max(0.0, seconds * 1000.0 - clockLeadMs), [this, local] {
        if (!portIsOpen())
            return;
        waitForPollToFinish();
        commands().setTime(local);
    });
}
