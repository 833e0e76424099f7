/*
 * Connects the controller to a CwKeyer. startCWTimer builds a clock, a KeyerLink adapter and the
 * keyer, loads the settings from the preferences and starts the fetch timer. The keyer then calls
 * back through KeyerLink for ports, PTT, text senders, delayed jobs and window outputs, while the
 * controller's cancel, speed and method calls go straight to the keyer. Most of these use m_keyer
 * or m_keyerLink untested, so startCWTimer must run first; applyKeyerSettings and cwTimerRunning
 * accept a missing keyer.
 */
#include "rig/core/MyRadioController.h"

#include "core/ThreadChecks.h"
#include "platform/DebugLog.h"
#include "rig/core/RadioModelTable.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/keyer/KeyerHost.h"
#include "rig/keyer/KeyingClock.h"

#include <QColor>
#include <QPointer>
#include <algorithm>
#include <sys/stat.h>

// The CW keyer: its queue, the fetch tick, the batches of each method, DTR
// keying, cancel and repeat live in rig/keyer's CwKeyer; the controller gives
// it the ports, PTT, the senders of each method and the window's outputs.

namespace {

// Kenwood-style "KY" text ends at ";": inside CW text it would end the
// command early and run the rest as CAT commands. The other families frame
// their text by bytes the CW filter never passes, or encode it.
QString cwTextDelimiters(int radioType)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    // An unknown radio type gets no delimiters, the same as the families that need none.
    if (!model)
        return {};
    switch (model->family) {
    case RadioFamily::KenwoodAscii:
    case RadioFamily::YaesuAscii:
        return QStringLiteral(";");
    default:
        return {};
    }
}

// Reads the value as text and then as a double, so "24.7" gives 24. Blank or non-numeric text
// gives the fallback, but a number out of range is clamped: with bounds 1 to 100, "250" gives 100.
int boundedInt(const QVariant &value, int fallback, int lowest, int highest)
{
    bool isNumber = false;
    const int number = int(value.toString().trimmed().toDouble(&isNumber));
    return isNumber ? std::clamp(number, lowest, highest) : fallback;
}

constexpr int defaultWordsPerMinute = 24;

} // namespace

// The keyer's view of the controller. Port, PTT and sender calls run directly in the caller's
// thread, while window outputs, beeps and alerts go through onMain. It holds only a reference, so
// the controller must outlive it.
class MyRadioController::KeyerLink : public KeyerHost
{
public:
    explicit KeyerLink(MyRadioController &rig) : m_rig(rig) {}

    void setOutputs(const KeyerOutputs &outputs) { m_outputs = outputs; }
    const KeyerOutputs &outputs() const { return m_outputs; }

    // Both are needed: _vfo goes true when an open is requested, before the port itself is open.
    bool rigPortUsable() override { return m_rig.m_connection._vfo.load() && m_rig.m_connection.portOpen.load(); }
    bool keyerPortUsable() override { return m_rig.keyerPortPresent(); }
    bool pollingDisabled() override { return m_rig.pollingDisabled(); }
    void setPollingDisabled(bool disabled) override { m_rig.setPollingDisabled(disabled); }
    void setPTT(bool on) override { m_rig.setPTT(on ? QStringLiteral("ON") : QStringLiteral("OFF")); }
    // Returns false without touching DTR when the port is gone, so the keyer learns of it at the
    // next key change.
    bool setKeyingLine(bool down) override
    {
        if (!m_rig.keyerPortPresent())
            return false;
        m_rig.setDTR(m_rig.m_connection.ptt_fd, down);
        return true;
    }
    void sendRadioCW(const QString &text) override { m_rig.sendRadioCW(text); }
    void cancelRadioCW() override { m_rig.cancelRadioCW(); }
    void sendRouterCW(const QString &text) override { m_rig.sendRouterCW(text); }

    void sendWKUSBCW(const QString &text) override { m_rig.sendWKUSBCW(text); }
    void clearWinKeyerBuffer() override { m_rig.clearWinKeyerBuffer(); }
    bool winKeyerBusy() override { return m_rig.winKeyerBusy(); }
    void stopVoiceKeyer() override
    {
        // Two independent listeners are told, the controller's hook and the window's output, and
        // either may be unset.
        m_rig.onMain([rig = &m_rig] { if (rig->m_keyerHooks.voiceKeyerStop) rig->m_keyerHooks.voiceKeyerStop(); });
        onMain([](const KeyerOutputs &out) {
            if (out.stopVoiceKeyer)
                out.stopVoiceKeyer();
        });
    }
    void appendStatusString(const QString &text, bool scroll) override
    {
        m_rig.appendStatusString(text, QColor(), scroll);
    }
    void startKeyerProgressIndicator(bool on) override
    {
        onMain([on](const KeyerOutputs &out) {
            if (out.startKeyerProgressIndicator)
                out.startKeyerProgressIndicator(on);
        });
    }
    void enableKeyerSendControls(bool on) override
    {
        onMain([on](const KeyerOutputs &out) {
            if (out.enableKeyerSendControls)
                out.enableKeyerSendControls(on);
        });
    }
    void showCountdown(int seconds) override
    {
        onMain([seconds](const KeyerOutputs &out) {
            if (out.showCountdown)
                out.showCountdown(seconds);
        });
    }
    void clearRepeatBox() override
    {
        onMain([](const KeyerOutputs &out) {
            if (out.clearRepeatBox)
                out.clearRepeatBox();
        });
    }
    void beep() override
    {
        m_rig.onMain([rig = &m_rig] {
            if (rig->m_services.beep)
                rig->m_services.beep();
        });
    }
    void alert(const QString &text) override
    {
        m_rig.onMain([rig = &m_rig, text] { rig->alertOnMainThread(text); });
    }
    void runOnSendQueue(std::function<void()> job) override { m_rig.m_queues.sendCW->async(std::move(job)); }
    void runKeying(std::function<void()> job) override
    {
        // Keying goes to the shared high-priority queue, so it does not wait behind jobs given to
        // runOnSendQueue.
        DispatchQueue::global(DispatchQueue::Priority::High)->async(std::move(job));
    }
    void runOnMainAfter(double seconds, std::function<void()> job) override
    {
        // The job is dropped if the controller is destroyed during the delay. The cast keeps
        // fractions of a second: 0.25 becomes 250,000,000 ns.
        QPointer<MyRadioController> self(&m_rig);
        DispatchQueue::main()->after(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::duration<double>(seconds)),
                                     [self, job = std::move(job)] {
                                         if (self)
                                             job();
                                     });
    }

private:
    // The outputs are set and read on the main thread only.
    void onMain(std::function<void(const KeyerOutputs &)> show)
    {
        // m_outputs is read when the job runs, not when it is posted, so outputs set in between
        // are the ones used.
        m_rig.onMain([this, show = std::move(show)] { show(m_outputs); });
    }

    MyRadioController &m_rig;
    // Empty until setOutputs is called, which is why each use tests its function first.
    KeyerOutputs m_outputs;
};

void MyRadioController::startCWTimer()
{
    m_keyingClock = std::make_unique<SteadyKeyingClock>();
    // The keyer takes the link by reference. Moving the unique_ptr afterwards changes the owner,
    // not the object's address, so that reference stays valid.
    auto link = std::make_unique<KeyerLink>(*this);
    m_keyer = std::make_unique<CwKeyer>(*link, *m_keyingClock);
    m_keyerLink = std::move(link);
    // Settings go in before the timer starts, so the first tick already works with them.
    applyKeyerSettings();
    m_keyer->startFetchTimer(m_queues.fetchCW);
}

bool MyRadioController::cwTimerRunning() const { return m_keyer && m_keyer->fetchTimerRunning(); }

CwKeyer &MyRadioController::cwKeyer() const { return *m_keyer; }

void MyRadioController::setKeyerOutputs(const KeyerOutputs &outputs)
{
    // startCWTimer stores a KeyerLink here, which is what makes the downcast valid.
    static_cast<KeyerLink &>(*m_keyerLink).setOutputs(outputs);
}

// Rebuilds all settings from the preferences, so a value changed only in the keyer is overwritten
// by the next call. Before the keyer exists it does nothing; startCWTimer calls it again once
// there is one.
void MyRadioController::applyKeyerSettings()
{
    if (!m_keyer)
        return;
    KeyerSettings settings;
    settings.pttMethod = m_prefs.intValue(QStringLiteral("ptt_method"));
    settings.cwMethod = m_prefs.intValue(QStringLiteral("cw_method"));
    settings.wordsPerMinute =
        boundedInt(m_prefs.value(QStringLiteral("cw_speed")), defaultWordsPerMinute, 1, 100);
    // Speeds below 4 become the default instead of the lower bound: "3" gives 24, "-5" is clamped
    // to 1 and then gives 24, "4" stays and "150" gives 100.
    if (settings.wordsPerMinute < 4)
        settings.wordsPerMinute = defaultWordsPerMinute;
    settings.extraDitsPerSpace = boundedInt(m_prefs.value(QStringLiteral("cw_dit_interval")), 4, 4, 10);
    settings.typeAhead = m_prefs.boolValue(QStringLiteral("cw_typeahead"));
    settings.typeAheadDelayMs = boundedInt(m_prefs.value(QStringLiteral("cw_typeahead_filter_string")), 100, 0, 1000);
    settings.repeatIntervalSeconds = boundedInt(m_prefs.value(QStringLiteral("keyer_repeat_interval")), 5, 5, 120);
    // Depends on the radio type, so the settings must be applied again after the radio changes.
    settings.radioTextDelimiters = cwTextDelimiters(m_radioType);
    m_keyer->setSettings(settings);
}

// The PTT/keyer port is usable while it is open and its device node still
// exists: a USB adapter pulled out leaves the descriptor with no links.
bool MyRadioController::keyerPortPresent() const
{
    const int fd = m_connection.ptt_fd;
    struct stat status{};
    // A negative descriptor is ruled out before fstat, and a failing fstat also counts as no port.
    return fd >= 0 && fstat(fd, &status) == 0 && status.st_nlink != 0;
}

// A scripting command or a macro: whatever is being sent stops, type-ahead
// goes off, and the text joins the queue through the CW filter.
void MyRadioController::sendCWMacro(const QString &macro)
{
    if (!DispatchQueue::isMainThread()) {
        threadCheckWarning();
        onMain([this, macro] { sendCWMacro(macro); });
        return;
    }
    // An installed sender takes over completely: nothing is cancelled or queued here and
    // type-ahead stays as it is.
    if (m_keyerHooks.cwMacroSender) {
        m_keyerHooks.cwMacroSender(macro);
        return;
    }
    debugLog(QStringLiteral("sendCWMacro:[%1]").arg(macro));
    // Must come before queueCWText, or the cancel would hit the new macro as well.
    cancelCW();
    // As the type-ahead box going off: the next settings change keeps it off.
    m_prefs.set(QStringLiteral("cw_typeahead"), false);
    // The preference alone would reach the keyer only at the next applyKeyerSettings, so the keyer
    // is told directly too.
    m_keyer->setTypeAhead(false);
    m_keyer->queueCWText(macro);
}

void MyRadioController::cwSending(bool sending) { m_keyer->cwSending(sending); }
void MyRadioController::cancelCW() { m_keyer->cancelCW(); }
void MyRadioController::cancelRepeat() { m_keyer->cancelRepeat(); }
bool MyRadioController::cwTypeAhead() const { return m_keyer->settings().typeAhead; }
// Gives the speed after correction, not the raw preference: a stored "3" reads back as 24.
int MyRadioController::cwSpeedWPM() const { return m_keyer->settings().wordsPerMinute; }

// Empty text is dropped. Without a window output the text goes to the debug log, and then only in
// debug mode.
void MyRadioController::appendStatusString(const QString &text, const QColor &color, bool scroll)
{
    if (text.isEmpty())
        return;
    onMain([this, text, color, scroll] {
        const KeyerOutputs &outputs = static_cast<KeyerLink &>(*m_keyerLink).outputs();
        if (outputs.appendStatusString)
            outputs.appendStatusString(text, color, scroll);
        else if (debug())
            debugLog(QStringLiteral("keyer status:[%1]").arg(text));
    });
}

// These four answer from the settings last applied to the keyer, so a changed cw_method or
// ptt_method shows only after applyKeyerSettings.
bool MyRadioController::wkusbKeying() const { return m_keyer->settings().wkusbKeying(); }
bool MyRadioController::dtrRtsKeying() const { return m_keyer->settings().dtrRtsKeying(); }
bool MyRadioController::routerKeying() const { return m_keyer->settings().routerKeying(); }
bool MyRadioController::radioKeying() const { return m_keyer->settings().radioKeying(); }
