// The one-second heart beat and the small duties that keep the station's data
// on screen current: uptime, sun times, the station's entity, the cluster
// start and the fan-out after the log changed.

#include "app/HeartBeat.h"

#include "app/AppController.h"
#include "app/AppRunFlags.h"

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "clock/NullUtcClockControl.h"
#include "awards/AwardsControl.h"
#include "integration/ListenersControl.h"
#include "integration/NullPeerServerControl.h"
#include "log/entry/NullEntryPanelControl.h"
#include "reference/NullStationReferenceNames.h"
#include "rig/core/NullRigControl.h"
#include "schedules/NullSchedulesControl.h"
#include "sdr/radio/NullSdrSpotsControl.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/BandsControl.h"
#include "spots/views/NullSpotTableControl.h"
#include "spots/views/WatchedCallsControl.h"
#include "app/PrefsWindowController.h"
#include "core/DispatchTimers.h"
#include "core/SunTimes.h"
#include "core/SystemQueries.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QLocale>
#include <QPointer>
#include <QTimeZone>

#include <chrono>
#include <thread>

namespace {

constexpr std::uint64_t kHeartbeatIntervalNs = 1000000000ULL;
// A tenth of a second of slack for the timer. The longer periods compare tick dates instead of
// counting ticks, so a late or lost tick does not miscount them.
constexpr std::uint64_t kHeartbeatLeewayNs = 100000000ULL;
constexpr qint64 kSecondsPerDay = 86400;

// A missing moment shows as dashes. The C locale keeps AM and PM in English whatever the system
// language: 17:05 local time becomes "05:05 PM" followed by the time zone.
QString sunTimeText(const std::optional<QDateTime> &moment)
{
    if (!moment)
        return QStringLiteral("--:--");
    return QLocale::c().toString(moment->toLocalTime(), QStringLiteral("hh:mm AP t"));
}

} // namespace

HeartBeat::HeartBeat(AppController &app)
    : m_app(app)
{
}

// Stores the position only. displaySunTimes() overwrites it with the one from the settings
// whenever it runs.
void HeartBeat::setStationPosition(double latitude, double longitude)
{
    m_stationLatitude = latitude;
    m_stationLongitude = longitude;
}

void HeartBeat::startHeartbeatTimer()
{
    // Starting again replaces the old timer, so two never tick side by side. On a first start this
    // returns before it touches the queue, which may not exist until the next step.
    stopHeartbeatTimer();
    if (!m_app.queues().heartBeat)
        m_app.initVarsAndContainers();
    resetSubPeriodStamps();
    m_heartbeatTimer = qb_create_dispatch_timer(kHeartbeatIntervalNs, kHeartbeatLeewayNs, m_app.queues().heartBeat,
                                                [this] { heartbeatTimer(); });
}

// Makes each period count from now, so none of these duties falls due on the first tick. The stamp
// of the spot age check is left alone and carries over a restart of the timer.
void HeartBeat::resetSubPeriodStamps()
{
    const QDateTime now = Clock::nowUtc();
    m_lastFiveSecondTimerFired = now;
    m_lastTenSecondTimerFired = now;
    m_lastThirtySecondTimerFired = now;
    m_lastSixtySecondTimerFired = now;
    m_lastFiveMinuteTimerFired = now;
}

void HeartBeat::stopHeartbeatTimer()
{
    if (!m_heartbeatTimer)
        return;
    m_heartbeatTimer->cancel();
    m_heartbeatTimer.reset();
    // A tick already running finishes before the delegate may go away.
    m_app.queues().heartBeat->sync([] {});
}

// Runs on the heartbeat queue once a second and splits the work: everything that touches windows
// or most controllers goes to the main queue, the rig's part runs here.
void HeartBeat::heartbeatTimer()
{
    if (m_app.shuttingDown()) {
        debugLog(QStringLiteral("heartbeatTimer:shutting down"));
        return;
    }
    // Taken before the job is queued, so a busy main thread does not shift the date by which the
    // periods are judged.
    const QDateTime tickDate = Clock::nowUtc();
    // A tick queued before the shutdown began finds the windows it drives
    // going or gone: it does nothing then.
    DispatchQueue::main()->async([guard = QPointer<HeartBeat>(this), tickDate] {
        if (guard && !guard->m_app.shuttingDown())
            guard->heartbeatMainJob(tickDate);
    });
    // The rig's own periodic work stays on this queue, so it never overlaps
    // the rig work of the next tick.
    orNull<NullRigControl>(m_app.controllers().rig).heartbeat();
}

// The main-thread half of a tick. A controller that is absent is replaced by its null object, so
// each step can be called without a check. The longer periods come last and use the same tick
// date.
void HeartBeat::heartbeatMainJob(const QDateTime &tickDate)
{
    const ControllerSet &k = m_app.controllers();
    UtcClockControl &utcClock = orNull<NullUtcClockControl>(k.utcClock);
    if (utcClock.visible())
        utcClock.tick();
    orNull<NullSchedulesControl>(k.schedules).checkSchedule();
    orNull<NullSpotTableControl>(k.spotTable).oneSecondTimer();
    ClusterControl &cluster = orNull<NullClusterControl>(k.cluster);
    cluster.loginTimeoutTimer();
    cluster.oneSecondTimer();
    orNull<NullSpotHistoryControl>(k.spotHistory).oneSecondTimer();
    showPreferencesStatus(tickDate);
    runSubPeriods(tickDate);
}

// The preferences' first tab shows the uptime and sun times, and the general
// page the time left to the nightly update check.
void HeartBeat::showPreferencesStatus(const QDateTime &tickDate)
{
    const int tab = m_app.prefsWindow()->prefsTabVisible();
    // A negative number means that no preferences tab is visible, so nothing is worked out for
    // display.
    if (tab < 0)
        return;
    if (tab == 0) {
        displayUptime();
        displaySunTimes();
    }
    const bool showCountdown = m_app.settings().general.checkForUpdates.value() && m_app.midnightActionScheduled();
    // Sent on every tick while a tab is visible, with an empty text when no countdown applies, so
    // that an old countdown does not stay on screen.
    m_app.prefsWindow()->showAutoUpdateText(showCountdown ? timeToNextMidnightText(tickDate) : QString());
}

// Tells whether more than the given seconds have passed and, if so, restarts the period at this
// tick. The limit itself does not count: with 5 seconds, a gap of 5000 ms is too short and 5001 ms
// is enough, so the duty may wait for the sixth tick. An invalid stamp is due at once. After a
// long pause the duty runs once and missed periods are not made up.
bool HeartBeat::periodElapsed(QDateTime &stamp, const QDateTime &tickDate, int seconds)
{
    if (stamp.isValid() && stamp.msecsTo(tickDate) <= qint64(seconds) * 1000)
        return false;
    stamp = tickDate;
    return true;
}

// The same rule for a stamp in milliseconds, where 0 means never checked and is due at once. The
// stamp is atomic because the ageing job also writes it, from the spot store's queue.
bool HeartBeat::periodElapsed(std::atomic<qint64> &stampMs, const QDateTime &tickDate, int seconds)
{
    const qint64 tickMs = tickDate.toMSecsSinceEpoch();
    const qint64 stamp = stampMs.load();
    if (stamp != 0 && tickMs - stamp <= qint64(seconds) * 1000)
        return false;
    stampMs = tickMs;
    return true;
}

QDateTime HeartBeat::timeOfLastSpotAgeCheck() const
{
    const qint64 stamp = m_timeOfLastSpotAgeCheck->load();
    // A stamp of 0 becomes an invalid date, not the first moment of 1970.
    return stamp ? QDateTime::fromMSecsSinceEpoch(stamp, QTimeZone::utc()) : QDateTime();
}

// Reading every process's entry takes milliseconds, which a busy GUI thread
// cannot spare: the heartbeat's own queue looks, the GUI thread takes the
// answers.
void HeartBeat::checkHelperProgramsRunning()
{
    m_app.queues().heartBeat->async([guard = QPointer<HeartBeat>(this)] {
        const bool sdr = SystemQueries::appIsRunning(QStringLiteral("quenbrySDR"), false);
        const bool wsjtx = SystemQueries::appIsRunning(QStringLiteral("WSJT-X"), false);
        DispatchQueue::main()->async([guard, sdr, wsjtx] {
            // The lookup touches no member, so the guard is needed only here, before the answers
            // are stored. Until then databaseChanged() works with the answers of an earlier look.
            if (!guard)
                return;
            guard->m_quenbrySDRRunning = sdr;
            guard->m_wsjtxRunning = wsjtx;
        });
    });
}

// Each period has a stamp of its own, so several duties may fall due on the same tick.
// periodElapsed() stands first in its conditions because it also moves the stamp: a duty whose
// other conditions fail waits a full period before it is tried again.
void HeartBeat::runSubPeriods(const QDateTime &tickDate)
{
    const ControllerSet &k = m_app.controllers();
    SdrSpotsControl &sdrSpots = orNull<NullSdrSpotsControl>(k.sdrSpots);
    if (periodElapsed(m_lastFiveSecondTimerFired, tickDate, 5)) {
        checkHelperProgramsRunning();
        EntryPanelControl &entryPanel = orNull<NullEntryPanelControl>(k.entryPanel);
        entryPanel.cacheStatisticsTimer();
        entryPanel.checkTimeOn();
    }
    if (periodElapsed(m_lastTenSecondTimerFired, tickDate, 10) && !m_app.shuttingDown()) {
        PeerServerControl &peerServer = orNull<NullPeerServerControl>(k.peerServer);
        // A server that is allowed but not running is started again here, so a failed start is
        // retried about every ten seconds.
        if (m_app.settings().general.allowBonjour.value() && !peerServer.running())
            peerServer.restartServerTimer();
    }
    if (periodElapsed(m_lastThirtySecondTimerFired, tickDate, 30)) {
        if (m_app.settings().spots.sunSdrSpots.value() && sdrSpots.sunSDROpenForSpots())
            sdrSpots.reloadSunSDRSpots();
    }
    if (periodElapsed(m_lastSixtySecondTimerFired, tickDate, 60))
        orNull<NullClusterControl>(k.cluster).reconnectTimer();
    // The stamp is set twice, at this tick and again when the ageing ends. Ageing that takes 3
    // seconds is thus next due more than 123 seconds after this tick, and slow runs do not pile up
    // on the queue. The job captures the store and the stamp instead of this object.
    if (periodElapsed(*m_timeOfLastSpotAgeCheck, tickDate, 120) && k.spotStore && m_app.queues().spotStore) {
        m_app.queues().spotStore->async([spotStore = k.spotStore, stamp = m_timeOfLastSpotAgeCheck] {
            const bool removed = spotStore->ageSpots();
            // The ageing's own end also counts as the last check.
            *stamp = Clock::nowMSecsSinceEpoch();
            // The list is redrawn only if the ageing removed something.
            if (removed)
                spotStore->displayModifiedSpotsListOnMainQueue(nullptr);
        });
    }
    if (periodElapsed(m_lastFiveMinuteTimerFired, tickDate, 300)) {
        orNull<NullSpotStoreControl>(k.spotStore).ageAlarms();
        checkWsjtSilence();
    }
}

// Writes a note to the debug log when the WSJT listener is on but hears nothing; it changes no
// state. It runs with the five-minute duties, so a lasting silence is noted once per round and not
// on every tick.
void HeartBeat::checkWsjtSilence()
{
    if (!m_app.settings().general.wsjtUdpBroadcasts.value() || !m_app.controllers().listeners)
        return;
    const WsjtListenerStatus listener = m_app.controllers().listeners->wsjtListenerStatus();
    if (!listener.listening)
        return;
    // No datagram has ever arrived, so there is no time to name in the message.
    if (!listener.lastDatagram.isValid()) {
        debugLog(QStringLiteral("No WSJT UDP packets received on port %1 since wsjt decoder init, WSJT-X may not be "
                                "running or some other listener is eating up the packets")
                     .arg(listener.port));
        return;
    }
    // Judged at the moment of the look: a last datagram 20 seconds old passes, one 31 seconds old
    // is reported.
    if (listener.lastDatagram.msecsTo(Clock::nowUtc()) > 30000) {
        debugLog(QStringLiteral("No WSJT UDP packets received on port %1 since %2. WSJT-X may not be running or some "
                                "other listener is eating up the packets")
                     .arg(listener.port)
                     .arg(listener.lastDatagram.toUTC().toString(Qt::ISODate)));
    }
}

// Splits seconds into days and a clock time: 90061 is one day and 3661 seconds, shown as "1 day,
// 01:01:01". Zero gives "0 days, 00:00:00".
QString HeartBeat::upTimeText(qint64 seconds)
{
    // A clock set back after the start would give a negative span; it shows as zero.
    seconds = std::max<qint64>(seconds, 0);
    const qint64 days = seconds / kSecondsPerDay;
    const qint64 rest = seconds % kSecondsPerDay;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                              .arg(rest % 3600 / 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    return days == 1 ? QStringLiteral("%1 day, %2").arg(days).arg(clock)
                     : QStringLiteral("%1 days, %2").arg(days).arg(clock);
}

QString HeartBeat::upTimeString() const
{
    // Before the start time is known, the span runs from now to now and the uptime reads as zero.
    const QDateTime since = m_app.startupTime().isValid() ? m_app.startupTime() : Clock::nowUtc();
    return upTimeText(since.msecsTo(Clock::nowUtc()) / 1000);
}

void HeartBeat::displayUptime()
{
    m_app.prefsWindow()->showUptime(upTimeString());
}

// Reads the position from the settings on every call, so a changed location shows at the next tick
// while the first preferences tab is open. The day is the local date, since the sun times are
// those of the system's time zone.
void HeartBeat::displaySunTimes()
{
    const double latitude = m_app.settings().station.latitudeDegrees();
    const double longitude = m_app.settings().station.longitudeDegrees();
    m_stationLatitude = latitude;
    m_stationLongitude = longitude;
    const QDate today = Clock::nowUtc().toLocalTime().date();
    const SunTimes sun = SunTimes::forDay(today, latitude, longitude, QTimeZone::systemTimeZone());
    m_app.prefsWindow()->showSunTimes(sunTimeText(sun.sunrise), sunTimeText(sun.sunset));
}

void HeartBeat::printUpTime()
{
    debugLog(QStringLiteral("Uptime: %1").arg(upTimeString()));
}

QString HeartBeat::timeToNextMidnightText(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    // Midnight is built in the local time zone and the distance is real elapsed time, so it comes
    // out right on days when the clocks change. At 22:58:30 on an ordinary day the text is
    // "01:01:30", and exactly at midnight it is "24:00:00", since the target is the start of the
    // following day.
    const QDateTime midnight(local.date().addDays(1), QTime(0, 0), local.timeZone());
    const qint64 seconds = std::max<qint64>(local.secsTo(midnight), 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Starts the cluster controller at once but opens the cluster only after all controllers have
// started. The wait takes place on a background queue, since waiting here would hold up the
// caller.
void HeartBeat::startClusterController()
{
    m_app.mainWindow()->setStatusText(QStringLiteral("Vellumar Start DXCluster"));
    ClusterControl *cluster = m_app.controllers().cluster;
    if (!cluster)
        return;
    cluster->startClusterController();
    DispatchQueue::global(DispatchQueue::Priority::Background)
        ->async([flags = m_app.runFlags(), guard = QPointer<HeartBeat>(this), cluster] {
            // Polls ten times a second and also ends on shutdown, so the job cannot wait for ever
            // for a start that will not come. It reads the shared flags and not this object, which
            // may be gone by then.
            while (!flags->controllersStarted && !flags->shuttingDown && !flags->gone)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The wait may have ended because of the shutdown; the cluster is then not opened.
            if (!flags->controllersStarted || flags->gone)
                return;
            DispatchQueue::main()->async([guard, cluster] {
                if (guard)
                    cluster->openCluster();
            });
        });
}

// Passes a change in the log on to everything derived from it: awards, band maps, spots shown in
// the SDR programs and watched calls. The heavy calculations go to their own queue. Without that
// queue nothing is done, not even the lighter steps.
void HeartBeat::databaseChanged(const QString &caller)
{
    const AppControllerQueues &queues = m_app.queues();
    if (!queues.dbChanged)
        return;
    const ControllerSet &k = m_app.controllers();
    // Asked even while a run counts: the recalculation keeps the call for one
    // more run after it, so this change is counted too.
    queues.dbChanged->async([&app = m_app] { app.recalculateAwardsThread(); });
    // Unlike the awards, the band maps are not asked for again while a calculation is running. The
    // tag tells the calculation who caused it: a caller "import" becomes "import/databaseChanged".
    if (!m_bandMapCalculationRunning && k.bands) {
        const QString tagged = caller + QStringLiteral("/databaseChanged");
        queues.dbChanged->async([bands = k.bands, tagged] { bands->calculateAllBandsWorkedMaps(tagged); });
    }
    SdrSpotsControl &sdrSpots = orNull<NullSdrSpotsControl>(k.sdrSpots);
    // Uses the answer of the five-second look at running programs. The spots depend on their
    // setting, but the band plan notification goes out whenever the program runs.
    if (m_quenbrySDRRunning) {
        if (m_app.settings().spots.quenbrySdrSpots.value())
            sdrSpots.reloadqbsdrSpots();
        sdrSpots.bandPlanNotification();
    }
    if (m_app.settings().spots.smartSdrSpots.value() && sdrSpots.flexOpenForSpots())
        sdrSpots.reloadSmartSDRSpots();
    if (m_app.settings().spots.sunSdrSpots.value() && sdrSpots.sunSDROpenForSpots())
        sdrSpots.reloadSunSDRSpots();
    // Posted instead of called, so the refresh runs on the main thread whichever thread reported
    // the change.
    if (WatchedCallsControl *watchedCalls = k.watchedCalls) {
        DispatchQueue::main()->async([guard = QPointer<HeartBeat>(this), watchedCalls] {
            if (guard)
                watchedCalls->refreshWatchedCalls();
        });
    }
}

// Looks up the entity of the station's call, keeps it and shows it. The call is read when the job
// runs, so a change made after the request is already taken into account.
void HeartBeat::updateStationDXCC()
{
    DispatchQueue::main()->async([this, guard = QPointer<HeartBeat>(this)] {
        if (!guard)
            return;
        const QString call = m_app.settings().station.callSign.value();
        const std::optional<StationEntity> entity =
            orNull<NullStationReferenceNames>(m_app.controllers().referenceNames).stationEntityForCall(call);
        {
            // Held for the assignment only; the lookup above is done by then, so callers of
            // stationDxcc() wait no longer than a copy takes.
            std::lock_guard<std::mutex> lock(m_stationDxccMutex);
            m_stationDxcc = entity;
        }
        // The placeholders are for display and the debug log. The kept value stays empty for an
        // unknown call, so stationDxcc() can tell the difference.
        const QString code = entity ? entity->code : QStringLiteral("0");
        const QString name = entity ? entity->entity : QStringLiteral("Unknown");
        m_app.prefsWindow()->showStationDXCC(code, name);
        debugLog(QStringLiteral("updateStationDXCC:Call:%1 dxcc: %2 %3").arg(call, code, name));
    });
}

std::optional<StationEntity> HeartBeat::stationDxcc() const
{
    // Returns a copy made under the lock, so the caller's value does not change when the entity is
    // updated.
    std::lock_guard<std::mutex> lock(m_stationDxccMutex);
    return m_stationDxcc;
}
