/*
 * Decides when the radio is polled, runs each poll and keeps count of how the polls went. A timer
 * tick asks timeToPoll and, on yes, calls pollTheRadio, which fills the working report under a
 * lock, flashes a lamp and updates the error rate. A long enough run of failures turns polling off
 * and queues the closing of driver and ports. Other threads read atomics, a published copy of the
 * report and a mutex-guarded copy of the tuning settings, while screen updates are handed to the
 * main thread. The same code sets the radio's clock now and then.
 */
#include "rig/core/MyRadioController.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigStatusFunctions.h"
#include "rig/core/RigWindow.h"

#include <QPointer>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// Counts failures in a row, since one good poll sets the run back to 0: the 29th still lets
// polling go on, the 30th stops the driver.
constexpr quint32 failedPollsBeforeShutDown = 30;
constexpr int pollWaitSteps = 5000;
// The radio's clock drifts little; setting it every three hours is plenty.
constexpr double clockSettingSeconds = 10800.0;

// Measured on the wall clock. A stored time of 0 comes out as an age of decades, so timeToPoll
// tests for 0 before using the result.
double secondsSince(qint64 msecs) { return double(Clock::nowMSecsSinceEpoch() - msecs) / 1000.0; }

// A time of 0 gives a valid date at the start of 1970, not a null QDateTime, so callers can't use
// isValid() to detect that nothing has happened yet.
QDateTime fromMs(const std::atomic<qint64> &msecs) { return QDateTime::fromMSecsSinceEpoch(msecs.load(), Qt::UTC); }

} // namespace

// The poll's failure count and its error rate on the screen.
class MyRadioController::PollSteps {
public:
    static bool failedPoll(MyRadioController &rig);
    static void showPollErrorRate(MyRadioController &rig);
};

// Falls back to the null command set when no driver's set is installed, so callers can use the
// reference without a check of their own.
RadioCommandSet &MyRadioController::commands() const
{
    return m_services.commands ? *m_services.commands : *m_nullCommands;
}

QDateTime MyRadioController::lastBandChange() const { return fromMs(m_lastBandChange); }

QDateTime MyRadioController::lastFrequencyChange() const { return fromMs(m_lastFrequencyChange); }

QDateTime MyRadioController::radioLastTuned() const { return fromMs(m_radioLastTuned); }

QDateTime MyRadioController::lastPoll() const { return fromMs(m_lastPoll); }

RigReport MyRadioController::radioReport() const { return m_poll.published.read(); }

// The getters and the screen read the copy; the poll goes on writing its own.
void MyRadioController::publishReport() { m_poll.published.publish(m_poll.report); }

MyRadioController::TuneSettings MyRadioController::tuneSettings() const
{
    std::lock_guard lock(m_poll.tuneSettingsMutex);
    return m_poll.tuneSettings;
}

// The inner scope releases the mutex before the command set is called, so a slow call there can't
// hold up tuneSettings() on another thread.
void MyRadioController::setTuneSettings(const TuneSettings &settings)
{
    {
        std::lock_guard lock(m_poll.tuneSettingsMutex);
        m_poll.tuneSettings = settings;
    }
    // The K3/K4 second-receiver choice takes effect at the next split, not
    // only when the radio is opened again.
    commands().setSecondReceiverFollowsSplit(settings.k3SecondReceiverFollowsSplit);
}

// Builds the whole set first and stores it in one step, so a reader never sees new and old values
// mixed. It reads m_prefs, not the stored preferences, so m_prefs must be up to date before the
// call.
void MyRadioController::refreshTuneSettingsFromPrefs()
{
    TuneSettings settings;
    // A negative delay is raised to 0: -0.5 becomes 0, while 0.5 stays as it is.
    settings.splitDelayMs = std::max(0.0, m_prefs.splitDelay());
    settings.modeFirst = m_prefs.boolValue(QStringLiteral("auto_tune_mode_first"));
    settings.followQsx = m_prefs.boolValue(QStringLiteral("allow_qsx_tuning"));
    settings.adaptivePoll = m_prefs.boolValue(QStringLiteral("adaptive_poll_enabled_hidden"));
    settings.reportPower = m_prefs.intValue(QStringLiteral("report_power")) != 0;
    settings.powerMultiplier = m_prefs.powerMultiplier();
    settings.k3SecondReceiverFollowsSplit = m_prefs.boolValue(QStringLiteral("k3_second_rx"));
    settings.timeSetting = m_prefs.text(QStringLiteral("set_time_string"));
    setTuneSettings(settings);
}

// Each counter is loaded on its own, so a poll that ends in between can leave the four values
// slightly out of step.
MyRadioController::PollStatistics MyRadioController::pollStatistics() const
{
    return {m_poll.failed_polls_since_lastgood_poll.load(), m_poll.sucessful_polls_since_driver_open.load(),
            m_poll.total_failed_polls_since_open.load(), m_poll.poll_error_rate.load()};
}

// Polling is driven either by the own timer or by the service hook, and either one counts as
// running.
bool MyRadioController::pollTimerRunning() const
{
    std::lock_guard lock(m_poll.pollTimerMutex);
    return (m_pollRadioTimer && !m_pollRadioTimer->isCancelled()) || m_poll.pollHookRunning.load();
}

// The interval's fraction is dropped: 1.5 s polls once a second.
void MyRadioController::startPollTimer()
{
    m_poll.sucessful_polls_since_driver_open = 0;
    m_poll.total_failed_polls_since_open = 0;
    m_poll.failed_polls_since_lastgood_poll = 0;
    if (m_services.startPollTimer) {
        m_poll.pollHookRunning = true;
        m_services.startPollTimer(m_poll.poll_interval_seconds);
        return;
    }
    const std::uint64_t intervalNs = std::uint64_t(std::trunc(m_poll.poll_interval_seconds)) * 1000000000ull;
    std::lock_guard lock(m_poll.pollTimerMutex);
    // The old timer is cancelled before it is replaced, so a second start doesn't leave two timers
    // ticking.
    if (m_pollRadioTimer)
        m_pollRadioTimer->cancel();
    m_pollRadioTimer = DispatchTimer::start(intervalNs, intervalNs / 10, m_queues.tuneRadio, [this] {
        if (timeToPoll())
            pollTheRadio();
    });
}

void MyRadioController::stopPollTimer()
{
    m_poll.pollHookRunning = false;
    if (m_services.stopPollTimer)
        m_services.stopPollTimer();
    std::lock_guard lock(m_poll.pollTimerMutex);
    if (m_pollRadioTimer)
        m_pollRadioTimer->cancel();
    m_pollRadioTimer.reset();
}

bool MyRadioController::timeToPoll()
{
    if (pollingDisabled()) {
        if (debug())
            debugLog(QStringLiteral("timeToPoll:pollingDisabled:[%1]").arg(1));
        flashBulb(QStringLiteral("red_ball"));
        return false;
    }
    if (!m_connection._vfo.load() || !m_connection.portOpen.load())
        return false;
    if (m_poll.pollInProgress.load()) {
        debugLog(QStringLiteral("timeToPoll:Poll Collision."));
        return false;
    }
    // Without adaptive polling each tick that got this far polls; the rest only stretches the gap
    // between polls.
    if (!tuneSettings().adaptivePoll)
        return true;
    const qint64 changed = m_lastFrequencyChange.load();
    const qint64 polled = m_lastPoll.load();
    if (changed == 0 || polled == 0) {
        debugLog(QStringLiteral("timeToPoll:adaptive_poll:Invalid Times."));
        return false;
    }
    const double sinceChange = secondsSince(changed);
    const double sincePoll = secondsSince(polled);
    // The plain interval is the lower limit, whatever factor adaptivePollGap returns.
    if (sincePoll <= m_poll.poll_interval_seconds)
        return false;
    if (debug())
        debugLog(QString::asprintf("timeToPoll:adaptive_poll:Frequency Changed:[%0.3f] seconds ago. Last Poll:[%0.3f] "
                                   "seconds ago",
                                   sinceChange, sincePoll));
    // With a 2 s interval and a factor of 3, the next poll waits until more than 6 s have passed
    // since the last good one.
    return sincePoll > m_poll.poll_interval_seconds * RigStatusFunctions::adaptivePollGap(sinceChange);
}

void MyRadioController::pollTheRadio()
{
    // Timer ticks and getRadioReport() requests both end up here; the lock keeps them from writing
    // the working report at the same time.
    std::lock_guard lock(m_poll.pollLock);
    const bool good = getRadioReport(m_poll.report);
    if (good) {
        const bool transmitting = m_poll.report.RXTX == '1';
        flashBulb(transmitting ? QStringLiteral("red_ball") : QStringLiteral("green_ball"));
        ++m_poll.sucessful_polls_since_driver_open;
        m_poll.failed_polls_since_lastgood_poll = 0;
        m_lastPoll = Clock::nowMSecsSinceEpoch();
        if (routerBandDecodingOn())
            updateMKII();
    } else if (!PollSteps::failedPoll(*this)) {
        return;
    }
    // One of the two counters has just been raised, so the sum is not zero. With 95 good polls and
    // 5 failed ones the rate is 5.0 %.
    const double successes = m_poll.sucessful_polls_since_driver_open.load();
    const double failures = m_poll.total_failed_polls_since_open.load();
    m_poll.poll_error_rate = failures / (successes + failures) * 100.0;
    PollSteps::showPollErrorRate(*this);
}

// False once the run of failures has stopped the driver.
bool MyRadioController::PollSteps::failedPoll(MyRadioController &rig)
{
    rig.flashBulb(QStringLiteral("yellow_ball"));
    const quint32 run = ++rig.m_poll.failed_polls_since_lastgood_poll;
    ++rig.m_poll.total_failed_polls_since_open;
    const PollModel polled = rig.pollModel();
    const QString model = polled.name;
    if (run >= failedPollsBeforeShutDown) {
        debugLog(QString::asprintf("%s poll %02u failed, shutting down radio driver", qPrintable(model), run));
        // No further tick polls a radio that has gone.
        rig.setPollingDisabled(true);
        rig.onMain([&rig = rig] {
            const bool sounds = rig.m_services.soundsOn && rig.m_services.soundsOn();
            if (sounds && rig.m_services.playSound && !rig.m_comErrorSound.isEmpty())
                rig.m_services.playSound(rig.m_comErrorSound);
        });
        // Closing is queued instead of done here because the caller still holds pollLock. The
        // driver is stopped before its ports are closed.
        rig.m_queues.openCloseRadio->async([&rig = rig] {
            rig.stopRadioDriver();
            rig.closeRadioPort();
            rig.closePTTPort();
        });
        return false;
    }
    if (rig.debug()) {
        const int error = rig.commands().lastError();
        // Only a serial port's error number is put into words as a system error; other port types
        // log just the count.
        if (polled.portType == RigPreferences::Serial)
            debugLog(QString::asprintf("%s poll %02u failed, error:[%d, %s]", qPrintable(model), run, error,
                                       std::strerror(error)));
        else
            debugLog(QString::asprintf("%s poll %02u failed.", qPrintable(model), run));
    }
    return true;
}

void MyRadioController::PollSteps::showPollErrorRate(MyRadioController &rig)
{
    const QString text = QString::asprintf("%0.1f %%", rig.m_poll.poll_error_rate.load());
    rig.onMain([&rig = rig, text] { rig.m_window->showPollErrorRate(text); });
}

// Sleeps in 1 ms steps, so it blocks its thread for about five seconds or more before giving up.
// The caller is not told of a timeout, and the poll may then still be running.
void MyRadioController::waitForPollToFinish()
{
    for (int step = 0; step < pollWaitSteps; ++step) {
        if (!m_poll.pollInProgress.load())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    debugLog(QStringLiteral("waitForPollToFinish:timed out %1 ms").arg(pollWaitSteps));
}

void MyRadioController::flashBulb(const QString &lamp)
{
    // The lamp goes back to gray after a quarter of the interval, 500 ms for a 2 s interval, so it
    // is dark again before the next tick.
    const int backAfterMs = int(m_poll.poll_interval_seconds * 0.25 * 1000.0);
    auto show = [this, lamp, backAfterMs] {
        m_window->flashPollLamp(m_lamps.value(lamp), m_lamps.value(QStringLiteral("gray_ball")), backAfterMs);
    };
    if (DispatchQueue::isMainThread())
        show();
    else
        onMain(show);
}

void MyRadioController::flashEchoBulb(const QString &lamp)
{
    const int backAfterMs = int(m_poll.poll_interval_seconds * 0.25 * 1000.0);
    onMain([this, lamp, backAfterMs] {
        m_window->flashEchoLamp(m_lamps.value(lamp), m_lamps.value(QStringLiteral("gray_ball")), backAfterMs);
    });
}

void MyRadioController::heartbeatTimer()
{
    if (secondsSince(m_poll._last_time_set_date.load()) <= clockSettingSeconds)
        return;
    // Stamped before the checks below, so a pass that they turn away also starts a new three-hour
    // wait.
    m_poll._last_time_set_date = Clock::nowMSecsSinceEpoch();
    const TuneSettings settings = tuneSettings();
    if (!m_poll.canSetTime.load() || settings.timeSetting == QLatin1String("No Time Set")
        || settings.timeSetting.isEmpty() || !m_connection.portOpen.load())
        return;
    const bool local = settings.timeSetting == QLatin1String("Local Time");
    queueSetTimeOnMinute(local);
}

// Asks for a fresh report now rather than at the next tick.
void MyRadioController::getRadioReport()
{
    // The conditions are tested inside the task because the port may close while it waits in the
    // queue. timeToPoll is not asked, so the adaptive gap doesn't delay this poll.
    runOnRadioQueue("getRadioReport", [this] {
        if (m_connection._vfo.load() && m_connection.portOpen.load() && !pollingDisabled())
            pollTheRadio();
    });
}
