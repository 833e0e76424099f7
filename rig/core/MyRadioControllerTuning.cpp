// The rig window's hand-tuning actions: typed frequency, stepper, slider,
// VFO, split, mode, volume and squelch, MOX, the tune button and the second
// receiver. The widgets are RigTuningPanel's and RigWindow's; what reaches
// the radio is decided here.

#include "rig/core/MyRadioController.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RigStatusFunctions.h"
#include "rig/core/RigTuningPanel.h"
#include "rig/core/RigWindow.h"

#include <chrono>
#include <cmath>

namespace {

constexpr int splitWindowItem = 6;

// The offset of the fixed split items; item 0 is split off.
double splitItemKilohertz(int item)
{
    switch (item) {
    case 2: return 2.0;
    case 3: return 3.0;
    case 4: return 5.0;
    case 5: return 10.0;
    default: return 1.0;
    }
}

} // namespace

void MyRadioController::connectTuningControls()
{
    RigTuningPanel *panel = m_window->tuningPane();
    connect(panel, &RigTuningPanel::frequencyStepperChanged, this, &MyRadioController::frequencyStepperChanged);
    connect(panel, &RigTuningPanel::frequencySliderChanged, this, &MyRadioController::frequencySliderChanged);
    connect(panel, &RigTuningPanel::volumeSliderChanged, this, &MyRadioController::volumeSliderChanged);
    connect(panel, &RigTuningPanel::squelchSliderChanged, this, &MyRadioController::squelchSliderChanged);
    connect(panel, &RigTuningPanel::pttMenuSelected, this, &MyRadioController::pttMenuSelected);
    connect(panel, &RigTuningPanel::splitChosen, this, &MyRadioController::splitkHzChosen);
    connect(panel, &RigTuningPanel::vfoDisplayPopUpChanged, this, &MyRadioController::vfoDisplayPopUpChanged);
    connect(panel, &RigTuningPanel::splitDisplayPopUpChanged, this, &MyRadioController::splitDisplayPopUpChanged);
    connect(panel, &RigTuningPanel::modeDisplayPopUpChanged, this, &MyRadioController::modeDisplayPopUpChanged);
    connect(panel, &RigTuningPanel::pollButtonPressed, this, &MyRadioController::pollButtonPressed);
    // The radio's own state decides, not the button's: the operator may
    // have switched the second receiver on the radio itself.
    connect(panel, &RigTuningPanel::secondReceiverButtonPushed, this, &MyRadioController::secondReceiverButtonPushed);
    // The window starts with no radio: the tuning controls start disabled.
    enableRadioControls(portIsOpen());
}

void MyRadioController::setTuningTimer(std::function<void(double seconds, std::function<void()> job)> timer)
{
    m_tuning.tuningTimer = std::move(timer);
}

void MyRadioController::afterTuningDelay(double seconds, std::function<void()> job)
{
    std::weak_ptr<int> alive = m_lifetime;
    auto guarded = [alive, job = std::move(job)] {
        if (alive.lock())
            job();
    };
    if (m_tuning.tuningTimer) {
        m_tuning.tuningTimer(seconds, std::move(guarded));
        return;
    }
    DispatchQueue::main()->after(std::chrono::microseconds(qint64(seconds * 1.0e6)), std::move(guarded));
}

// On the tune queue, so it never lands inside a poll; the port may have
// closed meanwhile.
void MyRadioController::sendHertzFromTuningControl(std::uint64_t hertz)
{
    runOnRadioQueue("frequencyTuningControl", [this, hertz] {
        if (portIsOpen())
            setHertz(hertz);
    });
}

// ---- Frequency ----

void MyRadioController::frequencyDisplayTextFieldChanged(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    QVariant typed;
    if (!m_megahertzFormatter.getObjectValue(&typed, text, nullptr) || typed.toDouble() <= 0.0) {
        m_window->showStatus(tr("Not a frequency: %1").arg(text));
        return;
    }
    queueTuneWithFrequency(typed.toDouble());
}

void MyRadioController::frequencyStepperChanged(int clicks, Qt::KeyboardModifiers modifiers)
{
    if (!portIsOpen())
        return;
    const double step = RigStatusFunctions::frequencyStepForModifiers(modifiers);
    const double target = double(radioReport().rxCycles) + std::round(double(clicks) * step);
    if (target < 0.0) {
        if (m_services.beep)
            m_services.beep();
        return;
    }
    sendHertzFromTuningControl(std::uint64_t(std::llround(target)));
}

void MyRadioController::frequencySliderChanged(FrequencySliderGesture::Input input, int value,
                                               Qt::KeyboardModifiers modifiers)
{
    // The poll would overwrite the frequency the gesture counts from.
    setPollingDisabled(true);
    const double step = RigStatusFunctions::frequencyStepForModifiers(modifiers);
    const FrequencySliderGesture::Outcome outcome = m_tuning.sliderGesture.handle(
        input, radioReport().rxCycles, value, step, portIsOpen(), Clock::nowMSecsSinceEpoch());
    if (input == FrequencySliderGesture::Input::Other)
        debugLog(QStringLiteral("frequencySliderChanged:unknown event.type:%1").arg(int(input)));
    if (outcome.refused && m_services.beep)
        m_services.beep();
    if (outcome.send)
        sendHertzFromTuningControl(*outcome.send);
    if (!outcome.endAfterSeconds)
        return;
    const quint64 ticket = outcome.endTicket;
    afterTuningDelay(*outcome.endAfterSeconds, [this, ticket] {
        if (m_tuning.sliderGesture.isCurrentEnd(ticket))
            sliderDoneMoving();
    });
}

// ---- VFO, split, mode ----

void MyRadioController::vfoDisplayPopUpChanged(const QString &title)
{
    // The FlexRadio's slices choose themselves through their own binding.
    if (!portIsOpen() || title.size() < 5 || pollModel().portType == RigPreferences::FlexRadio)
        return;
    const char letter = title.at(4).toLatin1();
    if (letter < 'A' || letter > 'C')
        return;
    const char vfo = char(letter - 17);
    if (debug())
        debugLog(QString::asprintf("vfoDisplayPopUpChanged:%c %d", letter, int(vfo)));
    // Queued: the VFO change waits for a running poll, which the windows must not.
    runOnRadioQueue("vfoDisplayPopUpChanged", [this, vfo] { sendVFO(vfo); });
}

void MyRadioController::splitDisplayPopUpChanged(int item)
{
    if (item == splitWindowItem) {
        m_window->tuningPane()->openSplitWindow();
        return;
    }
    const double kilohertz = item == 0 ? 0.0 : splitItemKilohertz(item);
    runOnRadioQueue("splitDisplayPopUpChanged", [this, kilohertz] {
        if (portIsOpen())
            setSplitkHz(kilohertz);
    });
}

void MyRadioController::splitkHzChosen(double kilohertz) { queueSplitkHz(kilohertz); }

void MyRadioController::modeDisplayPopUpChanged()
{
    const QString title = m_window->selectedModeName();
    const int mode = modeStringToNum(title);
    if (portIsOpen()) {
        setModeNumericQueued(mode);
        return;
    }
    // No radio: the log entry panel takes the frequency and mode instead.
    if (!m_services.manualFrequencyChange)
        return;
    QVariant shown;
    const double megahertz =
        m_megahertzFormatter.getObjectValue(&shown, m_window->frequencyText(), nullptr) ? shown.toDouble() : 0.0;
    m_services.manualFrequencyChange(QString::asprintf("%0.5f", megahertz), title);
}

// ---- Volume and squelch ----

void MyRadioController::volumeSliderChanged(int value) { setRadioVolume(double(value)); }
void MyRadioController::squelchSliderChanged(int value) { setRadioSquelch(double(value)); }

// ---- MOX, tuner, second receiver ----

void MyRadioController::toggleMOX()
{
    if (radioReport().RXTX != '0') {
        setPTT(QStringLiteral("OFF"));
        return;
    }
    const int timeout =
        Preferences().intValue(QStringLiteral("mox_timeout_seconds"), defaultMoxTimeoutSeconds);
    if (debug())
        debugLog(QString::asprintf("toggleMOX:timeout after %d seconds", timeout));
    // A time-out left from an earlier MOX would cut this one short.
    const quint64 ticket = ++m_tuning.moxTicket;
    setPTT(QStringLiteral("ON"));
    if (timeout <= 0)
        return;
    afterTuningDelay(double(timeout), [this, ticket] {
        if (ticket == m_tuning.moxTicket && radioReport().RXTX == '1')
            setPTT(QStringLiteral("OFF"));
    });
}

void MyRadioController::pollButtonPressed()
{
    if (!pollModel().capabilities.mCanTune) {
        toggleMOX();
        return;
    }
    if (radioReport().RXTX == '1')
        setPTT(QStringLiteral("OFF"));
    startAutoTune();
}

void MyRadioController::secondReceiverButtonPushed()
{
    const char state = radioReport().secondReceiver;
    if (state == '0')
        setSecondReceiver(true);
    else if (state == '1')
        setSecondReceiver(false);
}
