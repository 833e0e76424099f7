/*
 * Starts and quits the program through the fixture's controller, with recorders in place of a few
 * controllers or none, and checks the recorded calls, the debug log, the status bar and the stored
 * preferences. Recorders go into the controller set before the controllers are started, because
 * the start calls whatever the set points to at that time. Work handed to queues and timers is
 * waited for up to a limit before it is judged. Where a second run matters, the fixture's
 * controller is destroyed first and a new AppController reads the same preference store.
 */
#include "tests/app/StartupFixture.h"

namespace {

TEST_F(StartupFixture, StartsTheExistingControllersInTheirOrderWithTheLogLast)
{
    CallRecorder calls;
    // Adds a second entry right behind cluster.openCluster that tells whether the start was
    // complete at that moment. The added names differ from the one tested for, so the hook cannot
    // set itself off again.
    calls.onCall = [&](const QString &name) {
        if (name == QLatin1String("cluster.openCluster"))
            calls.add(controller->controllersStarted() ? QStringLiteral("open cluster after start")
                                                       : QStringLiteral("open cluster too early"));
    };
    // Only these four are replaced. The other steps meet the program's own controllers, so they
    // show in the log lines but not among the recorded calls.
    RecordingRigControl rig(calls);
    RecordingBandsControl bands(calls);
    RecordingSpotStoreControl spotStore(calls);
    RecordingClusterControl cluster(calls);
    ControllerScope scope(*controller);
    ControllerSet &k = controller->controllers();
    k.rig = &rig;
    k.bands = &bands;
    k.spotStore = &spotStore;
    k.cluster = &cluster;
    LogCapture log;
    startAndOpenTheLog();

    const QStringList expected = {
        QStringLiteral("startControllers: start.................."),
        QStringLiteral("startControllers: startHeartbeatTimer"),
        QStringLiteral("startControllers: Open QBDXCCController"),
        QStringLiteral("startControllers: startRadioController"),
        // The program's own rotor controller is there from the start.
        QStringLiteral("startControllers: startRotorController"),
        // The detached-view steps log whether or not their windows exist.
        QStringLiteral("startControllers: handle detached Log: NO"),
        // The program's own award tables are there from the start.
        QStringLiteral("startControllers: Load DXCC Awards"),
        QStringLiteral("startControllers: Load IOTA Awards"),
        QStringLiteral("startControllers: Load CQ Zone Awards"),
        QStringLiteral("startControllers: Load State Awards"),
        QStringLiteral("startControllers: Open QBGeolocController"),
        QStringLiteral("startControllers: startLookupController"),
        // The program's own maps are there from the start.
        QStringLiteral("startControllers: readCountryBoundaries"),
        QStringLiteral("startControllers: handle detached map: NO"),
        QStringLiteral("startControllers: start 3D map controller"),
        QStringLiteral("startControllers: start 2D map controller"),
        QStringLiteral("startControllers: start Web map controller"),
        // The program's own schedules are there from the start.
        QStringLiteral("startControllers: startSchedulesController"),
        // The radio's memories and scan list.
        QStringLiteral("startControllers: startMemoriesController"),
        QStringLiteral("startControllers: startScanListController"),
        QStringLiteral("startControllers: startupBandPanel"),
        QStringLiteral("startControllers: handle detached bands: NO"),
        // The Logbook tab's window is there from the start.
        QStringLiteral("startControllers: startReportDataSource"),
        // The rig controller's mode mapping is there from the start.
        QStringLiteral("startControllers: startupModeMapping"),
        // The spot store keeps the fellow users' list and the session spots.
        QStringLiteral("startControllers: load vlmr list"),
        QStringLiteral("startControllers: loadSessionSpots"),
        // The spot history is there from the start.
        QStringLiteral("startControllers: startupHistoryController"),
        QStringLiteral("startControllers: startClusterController"),
        QStringLiteral("startControllers: startQSODataSource"),
        QStringLiteral("startControllers: checkForUpdates:NO"),
        QStringLiteral("startControllers: show station spot"),
    };
    QStringList lines = startLines(log);
    // The one extra line is the closing "complete" line: 31 expected steps make 32 lines. The
    // length is asserted first, so that takeLast() has something to take and a mismatch prints the
    // whole log.
    ASSERT_EQ(lines.size(), expected.size() + 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.takeLast().startsWith(QLatin1String("startControllers: complete ")));
    EXPECT_EQ(lines, expected);
    // The steps' progress texts end with the start.
    EXPECT_NE(controller->mainWindow()->statusText(), QStringLiteral("Vellumar startQSODataSource"));
    EXPECT_TRUE(controller->controllersStarted());
    EXPECT_NE(controller->dxccController(), nullptr);
    EXPECT_NE(controller->geolocController(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(defaultLogFile()));

    QElapsedTimer waited;
    waited.start();
    // Waits for the marker and not for cluster.openCluster itself, since the marker is added by
    // the hook after the call. If the cluster were opened too early, the marker would never come,
    // the wait would run out and the list below would show the other text.
    while (!calls.names().contains(QStringLiteral("open cluster after start")) && waited.elapsed() < TestWait::limitMs)
        DispatchQueue::main()->drain(std::chrono::milliseconds(20));
    QStringList started = calls.names();
    // The timer calls depend on how long the wait took, so they are removed before the exact
    // comparison.
    started.removeAll(QStringLiteral("rig.heartbeat"));
    started.removeAll(QStringLiteral("cluster.loginTimeoutTimer"));
    started.removeAll(QStringLiteral("cluster.oneSecondTimer"));
    // The log's opening makes the band map recompute, on its own queue.
    started.removeAll(QStringLiteral("bands.calculateAllBandsWorkedMaps"));
    // The ":0" of handleDetachedBands matches the line "handle detached bands: NO" above. The
    // cluster is started within the steps but opened only after them, which the last entry
    // confirms.
    EXPECT_EQ(started, (QStringList{QStringLiteral("rig.startRadioController"),
                                    QStringLiteral("bands.startBandsController"),
                                    QStringLiteral("bands.handleDetachedBands:0"),
                                    QStringLiteral("spotStore.loadCustomerList"),
                                    QStringLiteral("spotStore.loadSessionSpots"),
                                    QStringLiteral("cluster.startClusterController"),
                                    QStringLiteral("cluster.openCluster"),
                                    QStringLiteral("open cluster after start")}));
    EXPECT_TRUE(log.contains(QStringLiteral("setNonIdentifyingPrefixes:loaded with")));
    EXPECT_TRUE(log.contains(QStringLiteral("updateStationDXCC:Call:")));
}

TEST_F(StartupFixture, UpdateChecksAreScheduledOnlyWhenSwitchedOn)
{
    controller->settings().general.checkForUpdates.set(true);
    AppControllerTimings timings = controller->timings();
    timings.updateCheckDelay = std::chrono::milliseconds(50);
    controller->setTimings(timings);
    // Atomic because the hook sets them on the update queue while the test's own thread is
    // polling.
    std::atomic<bool> checked{false};
    std::atomic<bool> onUpdateQueue{false};
    bool midnight = false;
    CallRecorder calls;
    calls.onCall = [&](const QString &name) {
        if (name == QLatin1String("updateChecks.scheduleMidnightAction"))
            midnight = true;
        if (name != QLatin1String("updateChecks.startupUpdateCheck"))
            return;
        // Stored before checked, so that once the loop below sees checked as true, the answer
        // about the queue is final.
        onUpdateQueue = controller->queues().update->isCurrent();
        checked = true;
    };
    RecordingUpdateChecksControl updateChecks(calls);
    ControllerScope scope(*controller);
    controller->controllers().updateChecks = &updateChecks;
    LogCapture log;
    startAndOpenTheLog();
    EXPECT_TRUE(log.contains(QStringLiteral("startControllers: checkForUpdates:YES")));
    // The start's progress texts do not outlast the start.
    EXPECT_NE(controller->mainWindow()->statusText(), QStringLiteral("startControllers checkForUpdates"));
    // Read without a wait: the midnight action is scheduled by the start itself, unlike the update
    // check, which follows after its delay.
    EXPECT_TRUE(midnight);
    QElapsedTimer waited;
    waited.start();
    // Sleeping is enough here, since the check has to arrive on the update queue without help from
    // the main one. A check sent through the main queue would not get through, as nothing drains
    // that queue in this loop.
    while (!checked && waited.elapsed() < TestWait::limitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(onUpdateQueue);
}

// The start's own status texts come after a refused data file is noticed:
// the notice keeps its place in the status bar and in the debug log.
TEST_F(StartupFixture, ARefusedDataFileStaysNoticedThroughTheStart)
{
    LogCapture log;
    // The same file is reported twice, with USA.dat in between. The notice is expected to name
    // each file once, in the order of the first reports, and to leave the reasons to the debug
    // log.
    controller->shippedListInUse(QStringLiteral("dxcclist.dat"), QStringLiteral("the data folder's copy holds 10 records"));
    controller->shippedListInUse(QStringLiteral("USA.dat"), QStringLiteral("0 usable segments, 334 refused"));
    controller->shippedListInUse(QStringLiteral("dxcclist.dat"), QStringLiteral("again"));
    startAndOpenTheLog();
    // An ordinary status text written after the start must not displace the notice, which has a
    // label of its own.
    controller->mainWindow()->setStatusText(QStringLiteral("Read 0 Records"));
    const QLabel *notice = controller->mainWindow()->dataFileNotice();
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), QStringLiteral("dxcclist.dat in the data folder is damaged: the shipped list is in use · "
                                             "USA.dat in the data folder is damaged: the shipped list is in use"));
    EXPECT_TRUE(log.contains(QStringLiteral("shippedListInUse:USA.dat (0 usable segments, 334 refused)")));
}

TEST_F(StartupFixture, WatchedCallsAndDetachedLogComeBackAtTheNextStart)
{
    CallRecorder calls;
    RecordingWatchedCallsControl watchedCalls(calls);
    // The quit asks the recorders for the state of their windows; these two answers are what
    // should end up in the preferences.
    watchedCalls.windowVisibleAnswer = true;
    RecordingLogWindowControl logWindow(calls);
    logWindow.detachedLogActiveAnswer = true;
    // The recorders are locals of this test, and the controller that points to them is destroyed
    // further down, before they go out of scope.
    controller->controllers().watchedCalls = &watchedCalls;
    controller->controllers().logWindow = &logWindow;
    startAndOpenTheLog();
    controller->quitRequested();
    // The preferences are read only after the exit has been reported, because the quit itself
    // returns before the stop is finished.
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    // The fallback is false, so a key that was not written fails the check just as a stored false
    // does.
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("dxpedition_tracker_window_visible"), false));
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("display_detached_log"), false));

    // The first controller must be gone before the next is built, so that the second run takes its
    // state from the store and the two do not exist side by side.
    controller.reset();
    AppController next;
    next.setTerminateHandler([](int) {});
    next.setMachineDiagnosticsEnabled(false);
    ASSERT_TRUE(next.start());
    CallRecorder nextCalls;
    RecordingWatchedCallsControl nextWatchedCalls(nextCalls);
    RecordingLogWindowControl nextLogWindow(nextCalls);
    ControllerScope nextScope(next);
    next.controllers().watchedCalls = &nextWatchedCalls;
    next.controllers().logWindow = &nextLogWindow;
    LogCapture log;
    // Called directly on the new controller, with new recorders, so the counts below belong to the
    // second run alone.
    next.startControllers();
    EXPECT_EQ(nextCalls.count(QStringLiteral("watchedCalls.showWindow")), 1);
    EXPECT_EQ(nextCalls.count(QStringLiteral("logWindow.handleDetachedLog:1")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("startControllers: handle detached Log: YES")));
    // The start has left work on these queues. It is finished here because the recorders, declared
    // after the new controller, are destroyed before it.
    next.qsoDataSource()->queues().openDB->drain(TestWait::limit);
    DispatchQueue::main()->drain(TestWait::limit);
    next.stopHeartbeatTimer();
}

// Waking gives the program's own tracker the calls of the last run; the
// spot store's hook and the refresh reach whichever tracker the delegate has.
TEST_F(StartupFixture, TheTrackerTakesTheStoredCallsAtWakingAndTheStoreHookReachesIt)
{
    // Destroyed before the list is written, so that nothing the old controller may store on its
    // way out can replace the two calls.
    controller.reset();
    Preferences().setStringList(QStringLiteral("vlmr_watched_calls"), {QStringLiteral("3Y0J"), QStringLiteral("VP8A")});
    AppController next;
    next.setTerminateHandler([](int) {});
    next.setMachineDiagnosticsEnabled(false);
    ASSERT_TRUE(next.start());
    // Filled by start() alone; startControllers() is not called in this test. The order of the
    // stored list is kept, so 3Y0J comes first.
    const QList<WatchedCall> &watched = next.watchedCallsPart()->controller().tracker().watchedCalls();
    ASSERT_EQ(watched.size(), 2);
    EXPECT_EQ(watched.first().callSign, QStringLiteral("3Y0J"));

    CallRecorder calls;
    RecordingWatchedCallsControl recording(calls);
    ControllerScope scope(next);
    // Replaces the program's own tracker in the set. Both calls below must look the pointer up
    // when they run; a tracker remembered from the start would leave the counts at 0.
    next.controllers().watchedCalls = &recording;
    next.watchedCallsSpotStored(std::make_shared<DXSpotObject>());
    next.refreshWatchedCalls();
    EXPECT_EQ(calls.count(QStringLiteral("watchedCalls.spotStored")), 1);
    EXPECT_EQ(calls.count(QStringLiteral("watchedCalls.refreshWatchedCalls")), 1);
}

// Closed with its close box, the detached log is attached for the rest of
// the run; the quit keeps its key, so the next start detaches it again.
TEST_F(StartupFixture, ALogClosedWithItsCloseBoxIsDetachedAgainAtTheNextStart)
{
    startAndOpenTheLog();
    controller->detachedWindows().enterDetachedLogMode();
    ASSERT_TRUE(controller->detachedLogActive());
    // Closes the real window, as its close box would. The detached state must end within this
    // call, since it is checked in the next line without draining a queue.
    controller->detachedWindows().detachedWindow(DetachedWindows::LogPanel)->close();
    EXPECT_FALSE(controller->detachedLogActive());
    controller->quitRequested();
    ASSERT_TRUE(waitForExit(TestWait::limitMs));
    // By now detachedLogActive() is false, so the key cannot be a plain copy of it. A change that
    // writes the current state at the quit would break this check.
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("display_detached_log"), false));
}

} // namespace
