/*
 * Drives the program's heartbeat by hand and checks which periodic duties it runs, when, and on
 * which queue. Most tests set a manual clock and call the main job directly, with recording
 * controllers in place of the real ones, so that hours of beats need no real waiting. Some duties
 * hand work to the heartbeat, spot store or main queue; the tests drain these in the order the
 * work passes through them before they look at the result. The rest covers the uptime and midnight
 * texts, the reaction to a changed log, the station's entity and the delayed opening of the
 * cluster.
 */
#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/HeartBeat.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "awards/AwardsRecalculation.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"
#include "tests/support/AppTestSupport.h"
#include "reference/NullStationReferenceNames.h"
#include "tests/app/RecordingControllers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTimeZone>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace {

// Second 0 for the tests; the tick numbers below are seconds after it.
const QDateTime kStart(QDate(2025, 3, 10), QTime(14, 0, 0), QTimeZone::utc());

// Gives each test an empty preference store, a clock standing at kStart and a controller whose
// heartbeat timer is not started, so beats come from the test alone.
struct HeartBeatFixture : ::testing::Test
{
    // Declared before the controller, so it is there first and outlives it.
    ManualClock clock{kStart};
    AppController controller;

    void SetUp() override
    {
        clearPreferenceStore();
        controller.initVarsAndContainers();
        // Makes the periods count from kStart; the expected ticks in the tests rest on this.
        controller.resetSubPeriodStamps();
    }
    void TearDown() override { clearPreferenceStore(); }

    // Moves the clock before the beat, so that code reading the clock and code using the passed
    // date see the same time.
    QDateTime tick(int second)
    {
        const QDateTime date = kStart.addSecs(second);
        clock.set(date);
        controller.heartbeatMainJob(date);
        return date;
    }
};


TEST_F(HeartBeatFixture, FiveSecondDutiesRunOnTheSixthTickAndEverySixAfter)
{
    // Collects the tick numbers on which the duty ran, since the count alone would not show when.
    QList<int> fired;
    int current = 0;
    CallRecorder calls;
    calls.onCall = [&](const QString &name) {
        if (name == QLatin1String("entryPanel.cacheStatisticsTimer"))
            fired.append(current);
    };
    RecordingEntryPanelControl entryPanel(calls);
    controller.controllers().entryPanel = &entryPanel;
    for (current = 1; current <= 18; ++current)
        tick(current);
    EXPECT_EQ(calls.count(QStringLiteral("entryPanel.cacheStatisticsTimer")), 3);
    // A period must be exceeded, not just reached. At tick 5 the difference is 5 and nothing runs;
    // at 6 it does and the stamp becomes 6; 11 - 6 is 5 again, so 12 is next.
    EXPECT_EQ(fired, (QList<int>{6, 12, 18}));
}

// Whether the helper programs run is read from every process's entry: the
// heartbeat's queue looks, and the GUI thread takes the answer after.
TEST_F(HeartBeatFixture, HelperProgramsAreLookedForOffTheGuiThread)
{
    // Starts from the opposite of the expected answer, so that a change proves the look-up took
    // place.
    controller.heartBeat().setQuenbrySDRRunning(true);
    for (int second = 1; second <= 6; ++second)
        tick(second);
    // Still the old value: the answer waits on the main queue, which nobody has drained yet.
    EXPECT_TRUE(controller.quenbrySDRRunning());
    // This order matters: the job on the heartbeat queue posts its answer to the main queue, so
    // draining main first could miss it.
    ASSERT_TRUE(controller.queues().heartBeat->drain(TestWait::limit));
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    EXPECT_FALSE(controller.quenbrySDRRunning()); // no such program here
}

TEST_F(HeartBeatFixture, EachSubPeriodFirstRunsOnTheTickAfterItsPeriod)
{
    std::map<std::string, QList<int>> fired;
    // Atomic because the ageing reads it on the spot store's queue while the test's thread writes
    // it.
    std::atomic<int> current{0};
    // The tick during which the ageing last ran. The redisplay is booked under it, as it reaches
    // the main queue later than the ageing itself.
    std::atomic<int> aged{0};
    // Each duty by the period it belongs to; the redisplay counts from the ageing it follows.
    const std::map<QString, std::string> periods = {
        {QStringLiteral("spotTable.oneSecondTimer"), "1"},   {QStringLiteral("entryPanel.cacheStatisticsTimer"), "5"},
        {QStringLiteral("peerServer.restartServerTimer"), "10"}, {QStringLiteral("sdrSpots.reloadSunSDRSpots"), "30"},
        {QStringLiteral("cluster.reconnectTimer"), "60"},    {QStringLiteral("spotStore.ageAlarms"), "300"}};
    CallRecorder calls;
    calls.onCall = [&](const QString &name) {
        if (name == QLatin1String("spotStore.displayModifiedSpotsListOnMainQueue"))
            fired["120"].append(aged);
        else if (const auto period = periods.find(name); period != periods.end())
            fired[period->second].append(current);
    };
    RecordingEntryPanelControl entryPanel(calls);
    RecordingPeerServerControl peerServer(calls);
    RecordingSdrSpotsControl sdrSpots(calls);
    // The 30 s reload needs both an open radio and the SunSDR spot setting switched on below.
    sdrSpots.sunSDROpenForSpotsAnswer = true;
    RecordingClusterControl cluster(calls);
    struct AgeingSpotStore : RecordingSpotStoreControl
    {
        using RecordingSpotStoreControl::RecordingSpotStoreControl;
        std::atomic<int> *current = nullptr;
        std::atomic<int> *aged = nullptr;
        // Notes the tick and returns true, after which the redisplay of the modified spots is
        // expected.
        bool ageSpots() override
        {
            *aged = current->load();
            return true;
        }
    } spotStore(calls);
    spotStore.current = &current;
    spotStore.aged = &aged;
    RecordingSpotTableControl spotTable(calls);
    ControllerSet &k = controller.controllers();
    k.entryPanel = &entryPanel;
    k.peerServer = &peerServer;
    k.sdrSpots = &sdrSpots;
    k.cluster = &cluster;
    k.spotStore = &spotStore;
    k.spotTable = &spotTable;
    controller.settings().spots.sunSdrSpots.set(true);

    for (int second = 1; second <= 301; ++second) {
        current = second;
        tick(second);
        // The ageing runs on the spot store's queue and its redisplay on the main queue. Draining
        // both in this order before the next tick keeps each recorded number with the tick that
        // caused it.
        controller.queues().spotStore->drain(TestWait::limit);
        DispatchQueue::main()->drain(TestWait::limit);
    }
    // Unlike the longer periods, the one-second duty runs on every tick, the first included.
    EXPECT_EQ(fired["1"].size(), 301);
    EXPECT_EQ(fired["5"].first(), 6);
    // Each run moves the stamp to its own tick, so with ticks one second apart a 10 s period
    // repeats every 11 s. The last is 297, as 308 lies past the loop's end.
    EXPECT_EQ(fired["10"], (QList<int>{11, 22, 33, 44, 55, 66, 77, 88, 99, 110, 121, 132, 143, 154, 165, 176, 187, 198,
                                       209, 220, 231, 242, 253, 264, 275, 286, 297}));
    EXPECT_EQ(fired["30"].first(), 31);
    // Steps of 61 for the same reason; the next would be 305.
    EXPECT_EQ(fired["60"], (QList<int>{61, 122, 183, 244}));
    EXPECT_EQ(fired["120"], (QList<int>{121, 242}));
    // Tick 300 only reaches the period, so the loop has to go to 301 to see this duty at all.
    EXPECT_EQ(fired["300"], (QList<int>{301}));
}

TEST_F(HeartBeatFixture, LateTickIsNotMadeUpAndQuietSwitchesSkipDuties)
{
    CallRecorder calls;
    RecordingEntryPanelControl entryPanel(calls);
    RecordingPeerServerControl peerServer(calls);
    // Makes the 10 s duty, which is due at tick 40, find a server that needs no restart.
    peerServer.runningAnswer = true;
    controller.controllers().entryPanel = &entryPanel;
    controller.controllers().peerServer = &peerServer;
    tick(1);
    tick(40); // the main thread was busy for 39 s
    tick(41);
    // The gap from 1 to 40 holds several five-second periods but gives one run. That run stamps
    // 40, so tick 41 is only 1 s into the next period.
    EXPECT_EQ(calls.count(QStringLiteral("entryPanel.cacheStatisticsTimer")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("peerServer.restartServerTimer")), 0) << "a running peer server is not restarted";
}

TEST_F(HeartBeatFixture, WsjtSilenceIsOnlyLogged)
{
    CallRecorder calls;
    RecordingListenersControl listeners(calls);
    // A reference into the recorder, so later changes to it are what the next beat gets as its
    // answer.
    WsjtListenerStatus &status = listeners.wsjtListenerStatusAnswer;
    // The null time means no datagram has come yet, which selects the "since wsjt decoder init"
    // wording.
    status = WsjtListenerStatus{true, 2237, QDateTime()};
    controller.controllers().listeners = &listeners;
    controller.settings().general.wsjtUdpBroadcasts.set(true);
    ASSERT_TRUE(controller.preferences()->UDPWSJTBroadcasts());

    LogCapture log;
    // This check has a period of 300 s, hence ticks 301, 602 and 903, each 301 s after the one
    // before.
    tick(301);
    EXPECT_TRUE(log.contains(QStringLiteral("No WSJT UDP packets received on port 2237 since wsjt decoder init, "
                                            "WSJT-X may not be running or some other listener is eating up the packets")));
    log.clear();
    // The last datagram is at second 561, so at tick 602 the silence has lasted 41 s, long enough
    // to be logged.
    status.lastDatagram = kStart.addSecs(601 - 40);
    tick(602);
    EXPECT_TRUE(log.contains(QStringLiteral("No WSJT UDP packets received on port 2237 since ")));
    EXPECT_TRUE(log.contains(QStringLiteral(". WSJT-X may not be running or some other listener is eating up the packets")));
    log.clear();
    status.lastDatagram = kStart.addSecs(903 - 10);
    tick(903);
    EXPECT_EQ(log.count(QStringLiteral("No WSJT UDP packets")), 0) << "a datagram 10 s ago is not silence";
}

TEST_F(HeartBeatFixture, PreferencesShowUptimeOnlyWhileVisible)
{
    // The text fields are read directly from the window's controls, which exist before the window
    // is shown.
    const PrefsWindowController::Controls &c = controller.prefsWindow()->controls();
    AppSettings &settings = controller.settings();
    // The setting is text with a hemisphere letter; the beat turns it into the number 51.5 checked
    // below.
    settings.station.latitude.set(QStringLiteral("51.5N"));
    settings.station.longitude.set(QStringLiteral("-0.13"));
    tick(1);
    // The window is still hidden, so this beat leaves the fields alone.
    EXPECT_TRUE(c.stationUptimeTextField->text().isEmpty());
    EXPECT_TRUE(c.stationSunriseTextField->text().isEmpty());

    controller.prefsWindow()->window()->show();
    // The countdown to the update check is expected with the midnight action scheduled and the
    // update setting on, so both are set before the tick.
    controller.setMidnightActionScheduled(true);
    settings.general.checkForUpdates.set(true);
    tick(2);
    // The last digit is left open, so a few seconds of uptime do not matter.
    EXPECT_TRUE(c.stationUptimeTextField->text().startsWith(QStringLiteral("0 days, 00:00:0")));
    // Only the form of the time is checked, not the hour.
    EXPECT_TRUE(c.stationSunriseTextField->text().contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d [AP]M"))))
        << qPrintable(c.stationSunriseTextField->text());
    EXPECT_DOUBLE_EQ(controller.stationLatitude(), 51.5);
    // The countdown is taken from the beat's own date, second 2, so the expected text is computed
    // from the same moment.
    EXPECT_EQ(c.autoUpdateText->text(), AppController::timeToNextMidnightText(kStart.addSecs(2)));

    settings.general.checkForUpdates.set(false);
    // Switching the setting off empties the field on the next beat instead of leaving an old
    // countdown standing.
    tick(3);
    EXPECT_TRUE(c.autoUpdateText->text().isEmpty());
    controller.prefsWindow()->window()->hide();
}

TEST(HeartBeat, UptimeTexts)
{
    // Days are split off first, then hours, minutes and seconds: 90061 is 86400 + 3600 + 60 + 1,
    // giving "1 day, 01:01:01". Only one day takes the singular, and a negative time is shown as
    // zero.
    const std::pair<qint64, const char *> cases[] = {{0, "0 days, 00:00:00"},
                                                     {307, "0 days, 00:05:07"},
                                                     {86405, "1 day, 00:00:05"},
                                                     {172800, "2 days, 00:00:00"},
                                                     {90061, "1 day, 01:01:01"},
                                                     {-5, "0 days, 00:00:00"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(AppController::upTimeText(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(HeartBeat, TimeToMidnight)
{
    const QDateTime local(QDate(2025, 1, 5), QTime(22, 58, 30));
    EXPECT_EQ(AppController::timeToNextMidnightText(local), QStringLiteral("01:01:30"));
    // Midnight itself counts to the following midnight, so the result is a full day and not zero.
    EXPECT_EQ(AppController::timeToNextMidnightText(QDateTime(QDate(2025, 1, 5), QTime(0, 0))),
              QStringLiteral("24:00:00"));
    EXPECT_EQ(AppController::timeToNextMidnightText(QDateTime(QDate(2025, 1, 5), QTime(23, 59, 30))),
              QStringLiteral("00:00:30"));
}

TEST_F(HeartBeatFixture, PeriodsCountStrictlyAndQuittingStopsTheServerRestart)
{
    CallRecorder calls;
    RecordingEntryPanelControl entryPanel(calls);
    RecordingPeerServerControl peerServer(calls);
    controller.controllers().entryPanel = &entryPanel;
    controller.controllers().peerServer = &peerServer;
    controller.settings().general.allowBonjour.set(true);
    // Takes milliseconds because tick() knows only whole seconds, too coarse to test the edge of a
    // period.
    const auto tickAt = [&](qint64 msecs) {
        clock.set(kStart.addMSecs(msecs));
        controller.heartbeatMainJob(kStart.addMSecs(msecs));
    };
    tickAt(5000);
    EXPECT_EQ(calls.count(QStringLiteral("entryPanel.checkTimeOn")), 0) << "exactly 5.0 s is not yet a period";
    tickAt(5001);
    EXPECT_EQ(calls.count(QStringLiteral("entryPanel.checkTimeOn")), 1) << "the next tick runs it";

    controller.setShuttingDown();
    // Well past the 10 s period, so without the shutdown flag the restart duty would be due.
    tickAt(20000);
    EXPECT_EQ(calls.count(QStringLiteral("peerServer.restartServerTimer")), 0) << "no restart while quitting";
}

TEST_F(HeartBeatFixture, SpotAgeingCountsFromItsOwnEnd)
{
    CallRecorder calls;
    // Stands for an ageing that takes time: it moves the shared manual clock while it runs, so its
    // start and its end differ.
    struct SlowSpotStore : RecordingSpotStoreControl
    {
        using RecordingSpotStoreControl::RecordingSpotStoreControl;
        ManualClock *clock = nullptr;
        std::atomic<int> runs{0};
        bool ageSpots() override
        {
            ++runs;
            // The ageing takes 4 s of the program's time.
            clock->advanceSeconds(4);
            return false;
        }
    } spotStore(calls);
    spotStore.clock = &clock;
    controller.controllers().spotStore = &spotStore;
    for (const int second : {121, 242, 246}) {
        tick(second);
        // Waits for the ageing to end, so that its end time is stamped and its clock change is
        // done before the next tick sets the clock.
        controller.queues().spotStore->drain(TestWait::limit);
    }
    // 121 runs it and it ends at 125: 242 is within 120 s of that end, 246 is not.
    EXPECT_EQ(spotStore.runs.load(), 2);
    // The second run starts at 246 and takes 4 s, and its end is what gets stamped.
    EXPECT_EQ(controller.heartBeat().timeOfLastSpotAgeCheck(), kStart.addSecs(250));
}

// Uses the real timer and no fixture, so neither the manual clock nor a store reset applies here.
TEST(HeartBeat, TimerTicksOnItsQueueAndStopsWhenShuttingDown)
{
    AppController controller;
    std::atomic<int> rigTicks{0};
    // Starts true and is cleared by a rig call from another queue; nothing sets it again, so one
    // stray call is enough to fail the test.
    std::atomic<bool> onHeartBeatQueue{true};
    CallRecorder calls;
    calls.onCall = [&](const QString &) {
        if (!controller.queues().heartBeat->isCurrent())
            onHeartBeatQueue = false;
        ++rigTicks;
    };
    RecordingRigControl rig(calls);
    controller.controllers().rig = &rig;
    controller.startHeartbeatTimer();
    // Waits for the tick that the start puts on the queue, without which the count could still be
    // 0.
    controller.queues().heartBeat->drain(TestWait::limit);
    EXPECT_GE(rigTicks.load(), 1) << "the first tick comes at once";
    EXPECT_TRUE(onHeartBeatQueue.load());

    LogCapture log;
    controller.setShuttingDown();
    const int beforeShutDownTick = rigTicks;
    // Called directly on the test's thread, so the shutdown branch is checked without waiting for
    // the timer.
    controller.heartbeatTimer();
    EXPECT_TRUE(log.contains(QStringLiteral("heartbeatTimer:shutting down")));
    EXPECT_EQ(rigTicks.load(), beforeShutDownTick) << "a tick while shutting down only logs";
    controller.stopHeartbeatTimer();
}

TEST_F(HeartBeatFixture, DatabaseChangedSkipsRunningRecalculations)
{
    CallRecorder calls;
    RecordingAwardsControl awards(calls);
    // Records the caller's name instead of the method's, so that the list shows which change led
    // to each calculation and in what order.
    struct TaggedBands : RecordingBandsControl
    {
        using RecordingBandsControl::RecordingBandsControl;
        void calculateAllBandsWorkedMaps(const QString &caller) override { calls.add(caller); }
    } bands(calls);
    RecordingWatchedCallsControl watchedCalls(calls);
    controller.controllers().awards = &awards;
    controller.controllers().bands = &bands;
    controller.controllers().watchedCalls = &watchedCalls;
    // The recording awards stand in for the program's own tables, so their
    // sources leave the recalculation: with no source a run waits for no log.
    AwardSources sources = controller.awardsRecalculation().sources();
    sources.dxcc = sources.state = sources.cqZone = sources.iota = nullptr;
    controller.awardsRecalculation().setSources(sources);

    controller.databaseChanged(QStringLiteral("openDBThread"));
    // The first change has to finish before the flag is set, or it might run with the awards
    // already marked as running.
    controller.queues().dbChanged->drain(TestWait::limit);
    // From here on the awards count as running. The two later changes must still reach the band
    // maps and the watched calls.
    controller.setAwardsCalculationRunning(true);
    controller.databaseChanged(QStringLiteral("mergeDBThread"));
    controller.databaseChanged(QStringLiteral("deleteDBRecordThread"));
    controller.queues().dbChanged->drain(TestWait::limit);
    DispatchQueue::main()->drain(TestWait::limit);

    QStringList jobs = calls.names();
    // removeAll() returns how many it took out, one refresh for each change, and leaves the band
    // jobs in order for the next check. Where the refreshes fall between them is left open.
    EXPECT_EQ(jobs.removeAll(QStringLiteral("watchedCalls.refreshWatchedCalls")), 3);
    EXPECT_EQ(jobs, (QStringList{QStringLiteral("openDBThread/databaseChanged"),
                                 QStringLiteral("mergeDBThread/databaseChanged"),
                                 QStringLiteral("deleteDBRecordThread/databaseChanged")}));
}

TEST_F(HeartBeatFixture, StationEntityShownOrUnknown)
{
    controller.settings().station.callSign.set(QStringLiteral("K1ABC"));
    LogCapture log;
    controller.updateStationDXCC();
    DispatchQueue::main()->drain(TestWait::limit);
    // With no entity known for the call, the number 0 and the name "Unknown" are logged.
    EXPECT_TRUE(log.contains(QStringLiteral("updateStationDXCC:Call:K1ABC dxcc: 0 Unknown")));

    // Knows one call sign and gives no entity for others, so the second update differs from the
    // first only in this lookup.
    struct KnownCall : NullStationReferenceNames
    {
        std::optional<StationEntity> stationEntityForCall(const QString &call) const override
        {
            if (call == QLatin1String("K1ABC"))
                return StationEntity{QStringLiteral("291"), QStringLiteral("United States")};
            return std::nullopt;
        }
    } names;
    controller.controllers().referenceNames = &names;
    controller.updateStationDXCC();
    // Drained before the check because part of the update may still wait on the main queue.
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_TRUE(log.contains(QStringLiteral("updateStationDXCC:Call:K1ABC dxcc: 291 United States")));
    EXPECT_EQ(controller.prefsWindow()->controls().stationDXCCNameTextField->text(), QStringLiteral("United States"));
    ASSERT_TRUE(controller.stationDxcc().has_value());
}

TEST_F(HeartBeatFixture, ClusterOpensOnlyOnceTheControllersHaveStarted)
{
    std::atomic<int> opened{0};
    CallRecorder calls;
    calls.onCall = [&](const QString &name) {
        if (name == QLatin1String("cluster.openCluster"))
            ++opened;
    };
    RecordingClusterControl cluster(calls);
    controller.controllers().cluster = &cluster;
    controller.startClusterController();
    EXPECT_EQ(controller.mainWindow()->statusText(), QStringLiteral("Vellumar Start DXCluster"));
    // Runs the event loop until the cluster opens or the time is up. The first wait therefore
    // lasts its full 300 ms, while the second ends as soon as the cluster has opened.
    const auto processEventsFor = [&](int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (opened == 0 && timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    processEventsFor(300);
    EXPECT_EQ(opened.load(), 0);
    // No second startClusterController() follows: the earlier request is still pending and goes
    // through once this flag is set.
    controller.setControllersStarted(true);
    processEventsFor(TestWait::limitMs);
    EXPECT_EQ(opened.load(), 1);
}

// A heart beat of its own counts its sub-periods from its own stamps: the
// five-second duties come on its sixth tick, whatever the delegate's beat did.
TEST_F(HeartBeatFixture, OwnHeartBeatRunsTheFiveSecondDutiesOnItsSixthTick)
{
    CallRecorder calls;
    RecordingEntryPanelControl entryPanel(calls);
    ControllerScope scope(controller);
    controller.controllers().entryPanel = &entryPanel;
    HeartBeat beat(controller);
    // The new beat needs its own starting point; the fixture reset only the stamps of the
    // controller's beat.
    beat.resetSubPeriodStamps();
    for (int second = 1; second <= 6; ++second) {
        const QDateTime date = kStart.addSecs(second);
        clock.set(date);
        beat.heartbeatMainJob(date);
        // Checked after every tick, so a duty that runs too early fails at that second and not
        // just in the total.
        EXPECT_EQ(calls.count(QStringLiteral("entryPanel.cacheStatisticsTimer")), second == 6 ? 1 : 0) << second;
    }
}

// After a log change the radios' spot lists reload as the spot settings and
// the radios' state say.
TEST_F(HeartBeatFixture, OwnHeartBeatReloadsTheRadioSpotListsTheSettingsChoose)
{
    CallRecorder calls;
    RecordingSdrSpotsControl sdrSpots(calls);
    ControllerScope scope(controller);
    controller.controllers().sdrSpots = &sdrSpots;
    SpotSettings &spots = controller.settings().spots;
    HeartBeat beat(controller);

    // One combination of running program, spot settings and open radios, with the calls expected
    // from it in order.
    struct Case
    {
        bool quenbryRunning;
        bool smartSdr;
        bool flexOpen;
        bool sunSdr;
        bool sunOpen;
        QStringList expected;
    };
    // An open radio alone does nothing while its setting is off (first row), and a setting does
    // nothing while its radio is closed (rows three and four, with both settings on). The first
    // program's list depends on whether it runs, without either setting, and brings a band plan
    // notice with it.
    const Case cases[] = {
        {false, false, true, false, true, {}},
        {true, false, false, false, false, {QStringLiteral("sdrSpots.reloadqbsdrSpots"), QStringLiteral("sdrSpots.bandPlanNotification")}},
        {false, true, true, true, false, {QStringLiteral("sdrSpots.reloadSmartSDRSpots")}},
        {false, true, false, true, true, {QStringLiteral("sdrSpots.reloadSunSDRSpots")}},
    };
    for (const Case &c : cases) {
        // The recorder is shared by all rows, so calls of the row before must go first.
        calls.clear();
        beat.setQuenbrySDRRunning(c.quenbryRunning);
        spots.smartSdrSpots.set(c.smartSdr);
        spots.sunSdrSpots.set(c.sunSdr);
        sdrSpots.flexOpenForSpotsAnswer = c.flexOpen;
        sdrSpots.sunSDROpenForSpotsAnswer = c.sunOpen;
        beat.databaseChanged(QStringLiteral("openDBThread"));
        // Compared without draining a queue: the reloads are already recorded when
        // databaseChanged() returns.
        EXPECT_EQ(calls.names(), c.expected) << c.quenbryRunning << c.smartSdr << c.sunSdr;
    }
}

} // namespace
