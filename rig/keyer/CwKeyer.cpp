/*
 * Moves CW text from a shared queue to the radio, router, WinKeyer or a DTR keying thread. Sends
 * and type-ahead append to cw_stack and wake the fetch tick, which checks the typing delay, the
 * repeat interval and the port before it posts a batch. The batch takes text off the head and
 * turns the sending state on through cwSending, which also pauses polling. Cancel generations stop
 * keying under way, and batch numbers keep a late end-of-batch from ending a newer one. Host calls
 * are made after m_mutex is released, so a method that needs both works in separate locked steps.
 */
#include "rig/keyer/CwKeyer.h"

#include "platform/DebugLog.h"
#include "platform/DispatchTimer.h"
#include "rig/keyer/CwTextFilter.h"
#include "rig/keyer/DtrKeyer.h"
#include "rig/keyer/KeyerHost.h"
#include "rig/keyer/KeyingClock.h"
#include "rig/keyer/KeyingPriority.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace std::chrono;

// The timer is given the bare counts of these two, so they must stay in nanoseconds.
constexpr nanoseconds fetchInterval = milliseconds(10);
constexpr nanoseconds fetchLeeway = milliseconds(1);
constexpr seconds shutDownWait{10};
constexpr double cancelSettleSeconds = 0.5;

double secondsBetween(nanoseconds from, nanoseconds to) { return duration<double>(to - from).count(); }

// Estimated seconds to send a text: a word of five characters per minute.
double sendSeconds(qsizetype characters, int wordsPerMinute)
{
    // 20 characters at 20 words per minute take 20 * 3 / 5 = 12 seconds. The lower bound of 1
    // keeps a zero speed from dividing by zero.
    return double(characters) * (60.0 / std::max(wordsPerMinute, 1)) / 5.0;
}

} // namespace

CwKeyer::CwKeyer(KeyerHost &host, KeyingClock &clock) : m_host(host), m_clock(clock) {}

CwKeyer::~CwKeyer() { shutDown(); }

void CwKeyer::setSettings(const KeyerSettings &settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

KeyerSettings CwKeyer::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void CwKeyer::startFetchTimer(DispatchQueuePtr fetchQueue)
{
    std::lock_guard lock(m_mutex);
    m_fetchQueue = std::move(fetchQueue);
    // Cleared first, because resumeTimerLocked returns early while the flag is set and would then
    // create no timer on the new queue. The timer starts even with no text waiting; its first tick
    // suspends it again.
    cw_timer_running = false;
    resumeTimerLocked();
}

bool CwKeyer::fetchTimerRunning() const
{
    std::lock_guard lock(m_mutex);
    return cw_timer_running;
}

// The order matters: m_stopped keeps a later send from restarting the timer, and the new
// generation ends keying that would otherwise hold up the wait for jobs. The drain runs without
// m_mutex because a tick in progress needs that lock, and is skipped on the fetch queue itself,
// which would be waiting for its own work.
void CwKeyer::shutDown()
{
    DispatchQueuePtr fetchQueue;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        suspendTimerLocked();
        cw_stack.clear();
        fetchQueue = m_fetchQueue;
    }
    ++m_cancelGeneration;
    // A tick that began before the timer stopped still reads the keyer.
    if (fetchQueue && !fetchQueue->isCurrent())
        fetchQueue->drain(shutDownWait);
    std::unique_lock lock(m_jobsMutex);
    if (!m_jobsDone.wait_for(lock, shutDownWait, [this] { return m_activeJobs == 0; }))
        debugLog(QStringLiteral("CwKeyer:shutDown: %1 keyer jobs still running").arg(m_activeJobs));
}

// The caller holds m_mutex. Once m_stopped is set this does nothing, so text queued after shutDown
// starts no tick.
void CwKeyer::resumeTimerLocked()
{
    if (cw_timer_running || m_stopped)
        return;
    cw_timer_running = true;
    if (m_fetchQueue)
        m_fetchTimer = DispatchTimer::start(fetchInterval.count(), fetchLeeway.count(), m_fetchQueue,
                                            [this] { checkCWAvailableBlock(); });
}

void CwKeyer::suspendTimerLocked()
{
    cw_timer_running = false;
    if (m_fetchTimer) {
        m_fetchTimer->cancel();
        m_fetchTimer.reset();
    }
}

bool CwKeyer::queueCWText(const QString &text)
{
    QString kept;
    {
        std::lock_guard lock(m_mutex);
        kept = CwTextFilter::filter(text, m_settings.textDelimiters());
    }
    if (kept.isEmpty()) {
        m_host.beep();
        return false;
    }
    // The host is called between two locked sections, and the timer is resumed after the text is
    // appended; a tick that found the queue empty would suspend it again.
    m_host.enableKeyerSendControls(false);
    m_host.appendStatusString(QStringLiteral("\n"), true);
    std::lock_guard lock(m_mutex);
    // Arms the repeat: the tick repeats with both this flag and keyerRepeat set, and setRepeat
    // clears this one.
    keyerRepeatSendTriggrered = true;
    cw_stack += kept;
    resumeTimerLocked();
    return true;
}

QString CwKeyer::typeAheadTextChanged(const QString &fieldText)
{
    if (fieldText.isEmpty())
        return fieldText;
    QString filtered;
    {
        std::lock_guard lock(m_mutex);
        filtered = CwTextFilter::filter(fieldText, m_settings.textDelimiters());
        // Equal lengths mean that the filter dropped nothing, so the newest character is queued:
        // when "CQ" grows to "CQD", "D" is added. If anything was dropped, nothing is queued and
        // the field gets the filtered text back.
        if (filtered.size() == fieldText.size()) {
            cw_stack += fieldText.back();
            // Restarts the type-ahead delay that the tick measures, so steady typing holds the
            // text back.
            cw_char_entered_date = m_clock.now();
            if (!cw_timer_running)
                debugLog(QStringLiteral("controlTextDidChange:dispatch_resume"));
            resumeTimerLocked();
        }
    }
    if (filtered.size() == fieldText.size()) {
        debugLog(QStringLiteral("_cw_typeAhead:textDidChange:[%1]").arg(fieldText.back()));
        return fieldText;
    }
    m_host.beep();
    debugLog(QStringLiteral("_cw_typeAhead:textDidChange:removed bad char from [%1]").arg(fieldText));
    return filtered;
}

void CwKeyer::typeAheadBackspace()
{
    // Reaches text still waiting in the queue; a character already taken by a batch stays sent.
    std::lock_guard lock(m_mutex);
    if (!cw_stack.isEmpty())
        cw_stack.chop(1);
}

void CwKeyer::setTypeAhead(bool on)
{
    std::lock_guard lock(m_mutex);
    m_settings.typeAhead = on;
}

void CwKeyer::setRepeat(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        keyerRepeatSendTriggrered = false;
        keyerRepeat = on;
        m_lastCountdown = -1;
    }
    m_host.showCountdown(-1);
}

void CwKeyer::cancelRepeat()
{
    {
        std::lock_guard lock(m_mutex);
        keyerRepeat = false;
        keyerRepeatSendTriggrered = false;
        m_lastCountdown = -1;
    }
    m_host.clearRepeatBox();
    m_host.showCountdown(-1);
}

bool CwKeyer::repeatOn() const
{
    std::lock_guard lock(m_mutex);
    return keyerRepeat;
}

QString CwKeyer::queuedText() const
{
    std::lock_guard lock(m_mutex);
    return cw_stack;
}

void CwKeyer::cancelCW()
{
    debugLog(QStringLiteral("cancelCW"));
    cancelRepeat();
    m_host.stopVoiceKeyer();
    int method = KeyerSettings::None;
    {
        // Clearing the text and moving the generation happen under the lock that sendCWThread
        // holds to take its text. A batch has therefore either taken its text under the old
        // generation, and its DTR keying stops, or it finds the queue empty.
        std::lock_guard lock(m_mutex);
        cw_stack.clear();
        method = m_settings.cwMethod;
        // Whatever the method, keying under way stops at its next character.
        ++m_cancelGeneration;
    }
    if (method == KeyerSettings::Radio)
        m_host.cancelRadioCW();
    else if (method == KeyerSettings::Router || method == KeyerSettings::WinKeyer)
        m_host.clearWinKeyerBuffer();
    // Returns the controls and polling after half a second, unless a batch started meanwhile has
    // moved the serial on.
    endBatchLater(cancelSettleSeconds, m_batchSerial.load());
}

// Decides under the lock, then acts on the copied results once it is released, since startBatch
// and the host calls must run without it.
void CwKeyer::checkCWAvailableBlock()
{
    KeyerSettings settings;
    bool repeating = false;
    bool repeatNotDue = false;
    std::optional<int> countdown;
    {
        std::lock_guard lock(m_mutex);
        if (cw_stack.isEmpty()) {
            if (cw_timer_running)
                suspendTimerLocked();
            return;
        }
        settings = m_settings;
        const nanoseconds now = m_clock.now();
        // With a delay of 200 ms, ticks pass without sending until 200 ms after the last typed
        // character, leaving time for a backspace.
        if (settings.typeAhead && settings.typeAheadDelayMs > 0
            && secondsBetween(cw_char_entered_date, now) < settings.typeAheadDelayMs / 1000.0)
            return;
        repeating = keyerRepeat && keyerRepeatSendTriggrered;
        if (repeating) {
            const double sendTime = sendSeconds(cw_stack.size(), settings.wordsPerMinute);
            // With no earlier repeat recorded the elapsed time is infinite, so the first send goes
            // out at once.
            const double elapsed = lastKeyerRepeat ? secondsBetween(*lastKeyerRepeat, now)
                                                   : std::numeric_limits<double>::infinity();
            // Twenty characters at 20 words per minute with a 5 second interval are due 12 + 5 =
            // 17 seconds after the last start. During the first 12 seconds the countdown keeps its
            // last value; at 14.5 it shows int(17 - 14.5 + 1) = 3, and from 17 on it is -1 and the
            // text is sent.
            const double due = settings.repeatIntervalSeconds + sendTime;
            repeatNotDue = elapsed < due;
            // The countdown goes to the window only when its whole seconds change.
            const int left = !repeatNotDue ? -1 : elapsed > sendTime ? int(due - elapsed + 1) : m_lastCountdown;
            if (left != m_lastCountdown) {
                m_lastCountdown = left;
                countdown = left;
            }
            if (!repeatNotDue)
                lastKeyerRepeat = now;
        }
    }
    if (countdown)
        m_host.showCountdown(*countdown);
    if (repeatNotDue)
        return;
    startBatch(settings);
    if (repeating)
        m_host.appendStatusString(QStringLiteral("\n"), true);
}

// The first test that holds picks the check: the WinKeyer needs its own
// port, the others the rig port; a batch under way (polling paused, or the
// WinKeyer busy) lets the tick pass.
void CwKeyer::startBatch(const KeyerSettings &settings)
{
    // The WinKeyer path leaves polling alone here and relies on winKeyerBusy to hold back further
    // ticks; polling is paused once the batch calls cwSending.
    if (settings.wkusbKeying()) {
        if (!m_host.keyerPortUsable())
            portNotUsable(false);
        else if (!m_host.winKeyerBusy())
            runBatchOnSendQueue();
        return;
    }
    if (settings.dtrRtsKeying() || settings.routerKeying() || settings.radioKeying()) {
        if (!m_host.rigPortUsable()) {
            portNotUsable(!settings.dtrRtsKeying());
        } else if (!m_host.pollingDisabled()) {
            // Set before the batch is posted, so that the next tick, 10 ms later, sees polling
            // paused and does not post a second one.
            m_host.setPollingDisabled(true);
            runBatchOnSendQueue();
        }
        return;
    }
    // No sender fits the settings. The queue is emptied so that the following ticks find nothing
    // and do not raise the alert again.
    m_host.beep();
    m_host.setPollingDisabled(false);
    {
        std::lock_guard lock(m_mutex);
        cw_stack.clear();
    }
    m_host.startKeyerProgressIndicator(false);
    m_host.alert(QStringLiteral("Invalid PTT or CW Method Selected in Radio Prefs."));
}

// Dropping the text makes the failure sound once instead of at every tick. For DTR keying the
// caller leaves the polling pause as it is.
void CwKeyer::portNotUsable(bool liftPollingPause)
{
    m_host.beep();
    if (liftPollingPause)
        m_host.setPollingDisabled(false);
    {
        std::lock_guard lock(m_mutex);
        cw_stack.clear();
    }
    m_host.startKeyerProgressIndicator(false);
}

void CwKeyer::runBatchOnSendQueue()
{
    // Counted before posting, so shutDown also waits for a batch that is queued but has not begun;
    // the closure uses this keyer.
    jobStarted();
    m_host.runOnSendQueue([this] {
        sendCWThread();
        jobEnded();
    });
}

void CwKeyer::sendCWThread()
{
    KeyerSettings settings;
    QString text;
    qsizetype queued = 0;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        settings = m_settings;
        queued = cw_stack.size();
        qsizetype take = 0;
        switch (settings.cwMethod) {
        case KeyerSettings::None:
        case KeyerSettings::Radio:
        case KeyerSettings::DtrRts:
            take = queued;
            break;
        // Router and WinKeyer text goes out in pieces: with repeat off, 25 characters for the
        // router leave as 10, 10 and 5 over three batches. An unknown method takes nothing and
        // ends through the empty-text path below.
        case KeyerSettings::Router:
            take = std::min(queued, routerBatch);
            break;
        case KeyerSettings::WinKeyer:
            take = std::min(queued, winKeyerBatch);
            break;
        default:
            break;
        }
        text = cw_stack.left(take).toUpper();
        // With repeat on and type-ahead off the text stays to be sent again.
        if (!keyerRepeat || settings.typeAhead)
            removeHeadLocked(take);
        // Read under the same lock as the text, so a cancel that comes before keying begins is
        // still noticed.
        generation = m_cancelGeneration.load();
    }
    // From here on a delayed end-of-batch for an earlier batch finds a different number and leaves
    // this one's sending state alone.
    const quint64 batch = ++m_batchSerial;
    cwSending(true);
    if (text.isEmpty()) {
        // Cancelled before the batch ran, or a method with no sender: the
        // poll must not stay paused for a batch that never ends.
        cwSending(false);
        return;
    }
    switch (settings.cwMethod) {
    case KeyerSettings::None:
        cwSending(false);
        m_host.alert(QStringLiteral("No CW Method Selected in Radio Prefs."));
        break;
    case KeyerSettings::Radio:
        // The radio keys the text itself; its end is estimated from the speed.
        text = CwTextFilter::filter(text, settings.radioTextDelimiters);
        if (text.isEmpty()) {
            cwSending(false);
            break;
        }
        m_host.sendRadioCW(text);
        // 60 characters at 20 words per minute give 60 * 3 / 6 = 30 seconds. The divisor is 6
        // here, not the 5 of sendSeconds, which would give 36.
        endBatchLater(double(text.size()) * (60.0 / std::max(settings.wordsPerMinute, 1)) / 6.0, batch);
        break;
    case KeyerSettings::DtrRts:
        keyDtr(text, generation);
        break;
    // This case and the WinKeyer's return with the sending state still on, while the radio case
    // schedules its own end.
    case KeyerSettings::Router:
        m_host.sendRouterCW(text);
        break;
    case KeyerSettings::WinKeyer:
        m_host.sendWKUSBCW(text);
        break;
    }
}

void CwKeyer::endBatchLater(double seconds, quint64 batch)
{
    std::weak_ptr<int> alive = m_alive;
    // The weak pointer is tested first because m_batchSerial is itself a member of the keyer.
    m_host.runOnMainAfter(seconds, [this, alive, batch] {
        if (!alive.expired() && m_batchSerial.load() == batch)
            cwSending(false);
    });
}

void CwKeyer::cwSending(bool sending)
{
    m_host.setPollingDisabled(sending);
    m_host.startKeyerProgressIndicator(sending);
    m_host.enableKeyerSendControls(!sending);
}

void CwKeyer::safeRemoveCharsFromHead(qsizetype n)
{
    std::lock_guard lock(m_mutex);
    removeHeadLocked(n);
}

void CwKeyer::removeHeadLocked(qsizetype n)
{
    // The caller holds m_mutex. A count at or past the end empties the queue, and a zero or
    // negative one leaves waiting text untouched.
    if (n >= cw_stack.size())
        cw_stack.clear();
    else if (n > 0)
        cw_stack.remove(0, n);
}

// Takes the generation at the call, so a cancel made any time afterwards stops this text.
void CwKeyer::sendDTR_RTS_CW(const QString &text) { keyDtr(text, m_cancelGeneration.load()); }

// The whole text is keyed, however long: nothing is cut at a buffer size.
void CwKeyer::keyDtr(const QString &text, quint64 cancelGeneration)
{
    if (text.isEmpty()) {
        cwSending(false);
        return;
    }
    // A job of its own, since the batch that asked for the keying may end long before the keying
    // does.
    jobStarted();
    m_host.runKeying([this, bytes = text.toUtf8(), cancelGeneration] {
        // Read once as keying starts, so a change of speed takes effect with the next text, not
        // within this one.
        const KeyerSettings settings = this->settings();
        debugLog(QStringLiteral("sendDTR_RTS_CW %1 chars:[%2]").arg(bytes.size()).arg(QString::fromUtf8(bytes)));
        const auto cancelled = [this, cancelGeneration] {
            const bool stop = m_cancelGeneration.load() != cancelGeneration;
            if (stop)
                debugLog(QStringLiteral("sendDTR_RTS_CW:cancel"));
            return stop;
        };
        // A cancel that arrived before this thread ran means that the keying line is never
        // touched.
        if (!cancelled()) {
            const KeyingPriority priority;
            DtrKeyer keyer(m_clock, {[this](bool down) { return m_host.setKeyingLine(down); },
                                     [this](bool on) { m_host.setPTT(on); }});
            const DtrKeyer::Result result = keyer.key(
                bytes, settings.wordsPerMinute, settings.extraDitsPerSpace, cancelled,
                [this](char c) { m_host.appendStatusString(QString(QChar::fromLatin1(c)), true); });
            if (result.outcome == DtrKeyer::Outcome::LineFailed)
                keyingStoppedByLine(bytes, result.keyedCharacters);
        }
        // Must come before jobEnded: once the last job has ended, shutDown may return and the
        // keyer be destroyed.
        cwSending(false);
        jobEnded();
    });
}

// The port went away under the keying: nothing more is keyed, and what was
// not sent is shown rather than silently dropped.
void CwKeyer::keyingStoppedByLine(const QByteArray &text, qsizetype keyedCharacters)
{
    // The last character counted is reported as unsent too: for "CQ TEST" with 4 counted, mid(3)
    // shows "TEST". With none counted the bound of 0 shows the whole text.
    QString notSent = QString::fromUtf8(text.mid(std::max<qsizetype>(keyedCharacters - 1, 0)));
    {
        std::lock_guard lock(m_mutex);
        // Text kept for a repeat is the batch itself, already counted.
        if (!keyerRepeat || m_settings.typeAhead)
            notSent += cw_stack;
        cw_stack.clear();
    }
    // Called after the locked block because it takes m_mutex itself, and after the test of
    // keyerRepeat above because it clears that flag.
    cancelRepeat();
    debugLog(QStringLiteral("sendDTR_RTS_CW: the keying line failed; %1 characters not sent").arg(notSent.size()));
    m_host.beep();
    m_host.appendStatusString(QStringLiteral("\nKeying stopped: the keyer port is gone. Not sent: %1\n").arg(notSent),
                              true);
}

void CwKeyer::jobStarted()
{
    std::lock_guard lock(m_jobsMutex);
    ++m_activeJobs;
}

void CwKeyer::jobEnded()
{
    // Notifying with the lock held keeps a waiting shutDown from returning, and the condition
    // variable from being destroyed, before the call is done with it.
    std::lock_guard lock(m_jobsMutex);
    --m_activeJobs;
    m_jobsDone.notify_all();
}
