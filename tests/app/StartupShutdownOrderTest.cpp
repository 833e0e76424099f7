// Pins the debug-log lines and the controller calls of a whole start and stop
// with every controller present, in the order the program has always given them.

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/RecordingControllers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// Every controller of the program, recording into one list.
struct AllControllers
{
    // The recorders share one CallRecorder, which is what makes the order between different
    // controllers visible. It is taken by reference and must outlive this struct. The initialisers
    // follow the order of the fields below, which is the order C++ constructs them in.
    explicit AllControllers(CallRecorder &calls)
        : rig(calls), rigExtras(calls), rotor(calls), cluster(calls), spotTable(calls), watchedCalls(calls),
          bands(calls), spotStore(calls), spotHistory(calls), sdrSpots(calls), maps(calls), awards(calls),
          qslCard(calls), lookup(calls), schedules(calls), entryPanel(calls), logWindow(calls), listeners(calls),
          peerServer(calls), modeMapping(calls), utcClock(calls), detachedWindows(calls), updateChecks(calls)
    {
    }

    // The set gets plain pointers into this object, so the object must stay alive and in place for
    // as long as the set is used. A new controller needs a field, an initialiser and a line here;
    // without the line its pointer in the set stays as it was and its recorder sees nothing.
    void install(ControllerSet &k)
    {
        k.rig = &rig;
        k.rigExtras = &rigExtras;
        k.rotor = &rotor;
        k.cluster = &cluster;
        k.spotTable = &spotTable;
        k.watchedCalls = &watchedCalls;
        k.bands = &bands;
        k.spotStore = &spotStore;
        k.spotHistory = &spotHistory;
        k.sdrSpots = &sdrSpots;
        k.maps = &maps;
        k.awards = &awards;
        k.qslCard = &qslCard;
        k.lookup = &lookup;
        k.schedules = &schedules;
        k.entryPanel = &entryPanel;
        k.logWindow = &logWindow;
        k.listeners = &listeners;
        k.peerServer = &peerServer;
        k.modeMapping = &modeMapping;
        k.utcClock = &utcClock;
        k.detachedWindows = &detachedWindows;
        k.updateChecks = &updateChecks;
    }

    RecordingRigControl rig;
    RecordingRigExtrasControl rigExtras;
    RecordingRotorControl rotor;
    RecordingClusterControl cluster;
    RecordingSpotTableControl spotTable;
    RecordingWatchedCallsControl watchedCalls;
    RecordingBandsControl bands;
    RecordingSpotStoreControl spotStore;
    RecordingSpotHistoryControl spotHistory;
    // Neither the start list nor the stop list below names this controller; it is installed all
    // the same, so that a call to it would show up as an extra entry.
    RecordingSdrSpotsControl sdrSpots;
    RecordingMapsControl maps;
    RecordingAwardsControl awards;
    RecordingQslCardControl qslCard;
    RecordingLookupControl lookup;
    RecordingSchedulesControl schedules;
    RecordingEntryPanelControl entryPanel;
    RecordingLogWindowControl logWindow;
    RecordingListenersControl listeners;
    RecordingPeerServerControl peerServer;
    RecordingModeMappingControl modeMapping;
    RecordingUtcClockControl utcClock;
    RecordingDetachedWindowsControl detachedWindows;
    RecordingUpdateChecksControl updateChecks;
};

// Cuts each matching line down to the part that begins at the marker, so that whatever the log
// writes in front does not enter the comparison: "abc startControllers: load" becomes
// "startControllers: load". Lines without a marker are dropped, and the order of the rest is kept.
QStringList linesWith(const QStringList &lines, const QStringList &markers)
{
    QStringList found;
    for (const QString &line : lines) {
        for (const QString &marker : markers) {
            const qsizetype at = line.indexOf(marker);
            if (at >= 0) {
                found.append(line.mid(at));
                // One line gives at most one entry, even when it holds several markers; the marker
                // that comes first in the list decides where it is cut.
                break;
            }
        }
    }
    return found;
}

// The duties of the heart beat run between the steps; only the steps count here.
QStringList withoutTicks(QStringList calls)
{
    // These are compared as whole names, so "rig.heartbeat" goes while "rig.startRadioController"
    // stays. How many ticks fall into a run depends on its speed, which is why no fixed number
    // could be expected.
    static const QStringList ticks = {
        QStringLiteral("rig.heartbeat"),          QStringLiteral("schedules.checkSchedule"),
        QStringLiteral("spotTable.oneSecondTimer"), QStringLiteral("cluster.loginTimeoutTimer"),
        QStringLiteral("cluster.oneSecondTimer"), QStringLiteral("spotHistory.oneSecondTimer")};
    for (const QString &tick : ticks)
        calls.removeAll(tick);
    return calls;
}

} // namespace

// Runs in two halves that share one recorder and one log capture: first startControllers() with
// its delayed calls, then the quit up to the exit status. Both are cleared in between, so that the
// second comparison holds the stop alone.
TEST(StartupShutdownOrder, EveryControllerStartsAndStopsInTheFixedOrderWithTheSameLogLines)
{
    StandardErrorGuard keepStandardError;
    RecordingAlertPresenter alerts{0};
    // The store is emptied before the controller is made, so that settings kept from an earlier
    // run cannot change which steps are taken.
    clearPreferenceStore();
    // Declared before the controller because the terminate handler writes to it by reference. The
    // value -1 means that no exit has been reported yet, which the waiting loop can tell apart
    // from an exit with status 0.
    std::atomic<int> exitStatus{-1};
    auto controller = std::make_unique<AppController>();
    // Refers into the controller's own settings and is read again after the quit, so the
    // controller must stay alive to the end of the test.
    ViewSettings &views = controller->settings().views;
    // These switches bring the optional steps into the run: the YES lines for the detached log,
    // map and bands, and the calls rotor.openBearingHUD and watchedCalls.showWindow.
    for (Setting<bool> *shown : {&views.displayDetachedLog, &views.displayDetachedMap, &views.displayDetachedBands,
                                 &views.bearingPanelVisible, &views.watchedCallsWindowVisible})
        shown->set(true);
    controller->setTerminateHandler([&](int status) { exitStatus = status; });
    controller->setMachineDiagnosticsEnabled(false);
    // Short delays let the update check and the station spot arrive while the test is waiting, and
    // keep the stop short as well. They are handed over before start().
    AppControllerTimings timings;
    timings.savedWaitLimit = std::chrono::milliseconds(300);
    timings.savedPollInterval = std::chrono::milliseconds(5);
    timings.finalAnswerDelay = std::chrono::milliseconds(20);
    timings.updateCheckDelay = std::chrono::milliseconds(10);
    timings.showMyStationDelay = std::chrono::milliseconds(10);
    controller->setTimings(timings);
    ASSERT_TRUE(controller->start());
    // The start measured here is to begin without a log file at this path. When there is none,
    // remove() just returns false, so its result is not looked at.
    QFile::remove(controller->paths().logPath + QStringLiteral("/Vellumar.sql"));
    // Without this the start logs checkForUpdates:NO; with it come the YES line, the midnight
    // action and the delayed update check.
    controller->settings().general.checkForUpdates.set(true);

    CallRecorder calls;
    QStringList offMainThread;
    std::mutex offMainThreadMutex;
    // Runs for the recorded calls on whatever thread makes them. Calls can come from the
    // shut-down's thread as well as from the main one, hence the mutex around the shared list.
    calls.onCall = [&](const QString &name) {
        if (!DispatchQueue::isMainThread()) {
            std::lock_guard lock(offMainThreadMutex);
            offMainThread.append(name);
        }
        // Reports both saves as done from inside the very calls that ask for them, the history at
        // its shutDown and the spots at saveSessionsSpots, so that the stop finds the flags set
        // when those calls return.
        if (name == QLatin1String("spotHistory.shutDown"))
            controller->setHistorySaved(true);
        else if (name == QLatin1String("spotStore.saveSessionsSpots"))
            controller->setSessionSpotsSaved(true);
    };
    AllControllers all(calls);
    // These answers steer later steps. With the peer server connected and running, the stop is
    // expected both to disconnect it and to stop it; the map and bands answers decide the settings
    // checked at the very end.
    all.logWindow.logPanelActiveAnswer = true;
    all.peerServer.connectedAnswer = true;
    all.peerServer.runningAnswer = true;
    all.watchedCalls.windowVisibleAnswer = true;
    all.maps.detachedMapActiveAnswer = true;
    all.bands.detachedBandsActiveAnswer = true;
    // Declared after the recorders, so it is destroyed before them, while the pointers in the set
    // still lead to living objects.
    ControllerScope scope(*controller);
    // Comes after start(), so that the recorders replace the controllers the program has set up
    // for itself, and before startControllers(), which is the run being recorded.
    all.install(controller->controllers());

    LogCapture log;
    controller->startControllers();
    // The delayed calls (update check, station spot, cluster open) are counted
    // below; a loaded machine may run one before the steps are all made.
    QStringList startCalls = withoutTicks(calls.names());
    for (const char *later : {"updateChecks.startupUpdateCheck", "maps.showStationSpot", "cluster.openCluster"})
        startCalls.removeAll(QLatin1String(later));
    // The start leaves work on the openDB queue when it returns. The log lines are read only after
    // this queue has been emptied; if that takes too long the test ends here, since the lines
    // could be incomplete.
    ASSERT_TRUE(controller->qsoDataSource()->queues().openDB->drain(TestWait::limit));
    QElapsedTimer waited;
    waited.start();
    // This thread is the main one, so blocks posted to the main queue run only while it drains
    // that queue; a plain sleep would hold them back. Running out of time is not reported here but
    // by the counts further down, which name the missing call.
    while (!(calls.names().contains(QStringLiteral("maps.showStationSpot"))
             && calls.names().contains(QStringLiteral("updateChecks.startupUpdateCheck"))
             && calls.names().contains(QStringLiteral("cluster.openCluster")))
           && waited.elapsed() < TestWait::limitMs)
        DispatchQueue::main()->drain(std::chrono::milliseconds(10));

    QStringList started = linesWith(log.lines(), {QStringLiteral("startControllers: ")});
    ASSERT_FALSE(started.isEmpty());
    // The last line goes on after "complete " with text that is not fixed, so only its beginning
    // is checked. takeLast() also removes it, leaving lines that can be compared in full; it needs
    // a list that is not empty, hence the assertion before it.
    EXPECT_TRUE(started.takeLast().startsWith(QLatin1String("startControllers: complete ")));
    // Lines and calls do not pair up one to one. "Open QBDXCCController" and "startQSODataSource"
    // have no recorded call, while rotor.openBearingHUD, watchedCalls.showWindow and
    // qslCard.drawQSL have no line, so a changed step may need an edit in one list or in both.
    EXPECT_EQ(started, (QStringList{
                           QStringLiteral("startControllers: start.................."),
                           QStringLiteral("startControllers: startHeartbeatTimer"),
                           QStringLiteral("startControllers: Open QBDXCCController"),
                           QStringLiteral("startControllers: startRadioController"),
                           QStringLiteral("startControllers: startRotorController"),
                           QStringLiteral("startControllers: handle detached Log: YES"),
                           QStringLiteral("startControllers: Load DXCC Awards"),
                           QStringLiteral("startControllers: Load IOTA Awards"),
                           QStringLiteral("startControllers: Load CQ Zone Awards"),
                           QStringLiteral("startControllers: Load State Awards"),
                           QStringLiteral("startControllers: Open QBGeolocController"),
                           QStringLiteral("startControllers: startLookupController"),
                           QStringLiteral("startControllers: readCountryBoundaries"),
                           QStringLiteral("startControllers: handle detached map: YES"),
                           QStringLiteral("startControllers: start 3D map controller"),
                           QStringLiteral("startControllers: start 2D map controller"),
                           QStringLiteral("startControllers: start Web map controller"),
                           QStringLiteral("startControllers: startSchedulesController"),
                           QStringLiteral("startControllers: startMemoriesController"),
                           QStringLiteral("startControllers: startScanListController"),
                           QStringLiteral("startControllers: startupBandPanel"),
                           QStringLiteral("startControllers: handle detached bands: YES"),
                           QStringLiteral("startControllers: startReportDataSource"),
                           QStringLiteral("startControllers: startupModeMapping"),
                           QStringLiteral("startControllers: load vlmr list"),
                           QStringLiteral("startControllers: loadSessionSpots"),
                           QStringLiteral("startControllers: startupHistoryController"),
                           QStringLiteral("startControllers: startClusterController"),
                           QStringLiteral("startControllers: startQSODataSource"),
                           QStringLiteral("startControllers: checkForUpdates:YES"),
                           QStringLiteral("startControllers: show station spot"),
                       }));
    // Joined into one text with a call on each line, so that a failure is printed as a difference
    // between lines and a moved or missing step stands out.
    EXPECT_EQ(startCalls.join(QLatin1Char('\n')).toStdString(),
              (QStringList{
                  QStringLiteral("rig.startRadioController"),       QStringLiteral("rotor.startRotorController"),
                  QStringLiteral("logWindow.handleDetachedLog:1"),  QStringLiteral("awards.loadDXCCAwards"),
                  QStringLiteral("awards.loadIotaAwards"),          QStringLiteral("awards.loadCQZONEAwards"),
                  QStringLiteral("awards.loadStateAwards"),         QStringLiteral("lookup.startLookupController"),
                  QStringLiteral("maps.readCountryBoundaries"),     QStringLiteral("maps.handleDetachedMap:1"),
                  QStringLiteral("rotor.openBearingHUD"),           QStringLiteral("watchedCalls.showWindow"),
                  QStringLiteral("maps.start3DMapController"),      QStringLiteral("maps.start2DMapController"),
                  QStringLiteral("maps.startWebMapController"),     QStringLiteral("schedules.startSchedulesController"),
                  QStringLiteral("rigExtras.startMemoriesController"), QStringLiteral("rigExtras.startScanListController"),
                  QStringLiteral("bands.startBandsController"),     QStringLiteral("bands.handleDetachedBands:1"),
                  QStringLiteral("qslCard.drawQSL"),                QStringLiteral("spotTable.startClusterTable"),
                  QStringLiteral("logWindow.startReportDataSource"), QStringLiteral("modeMapping.startupModeMapping"),
                  QStringLiteral("spotStore.loadCustomerList"),     QStringLiteral("spotStore.loadSessionSpots"),
                  QStringLiteral("spotHistory.startupHistoryController"),
                  QStringLiteral("cluster.startClusterController"), QStringLiteral("logWindow.logSelectedPanel"),
                  QStringLiteral("updateChecks.scheduleMidnightAction"),
              }).join(QLatin1Char('\n')).toStdString())
        << "the steps in their order";
    // Their place in the order depends on timers, so only their number is checked: exactly one
    // call each, neither lost nor repeated.
    for (const char *later : {"updateChecks.startupUpdateCheck", "maps.showStationSpot", "cluster.openCluster"})
        EXPECT_EQ(calls.count(QLatin1String(later)), 1) << later;

    // The stop, with every listener on.
    GeneralSettings &general = controller->settings().general;
    // Switched on only now, after the start has been compared, and each is answered by one of the
    // three stopListening calls expected below.
    for (Setting<bool> *listening : {&general.listenForWakeUp, &general.wsjtUdpBroadcasts, &general.dxlabTcpServer})
        listening->set(true);
    // Brings the program to rest before the recorder and the log are cleared, so that a late call
    // of the start cannot land in the list of the stop. The heart beat goes first because it keeps
    // making new calls, and the main queue is drained last to catch what the dbChanged work may
    // have posted to it.
    controller->stopHeartbeatTimer();
    controller->queues().dbChanged->drain(TestWait::limit);
    DispatchQueue::main()->drain(TestWait::limit);
    calls.clear();
    log.clear();
    // The answer false means that the program may not end yet: the stop goes on after this call
    // returns, and the end is reported through the terminate handler.
    EXPECT_FALSE(controller->quitRequested());
    waited.restart();
    // Steps that belong to the main thread can run only while this loop drains its queue. A loop
    // that merely slept would leave the shut-down waiting for them until the time ran out.
    while (exitStatus == -1 && waited.elapsed() < TestWait::limitMs)
        DispatchQueue::main()->drain(std::chrono::milliseconds(10));
    // On a timeout the status is still -1 and the test ends here, before comparing the calls of a
    // stop that is only half done.
    ASSERT_EQ(exitStatus, 0);
    // The whole stop in order, from the spot history to the frames of the detached windows. The
    // ticks are filtered here as well, so that the comparison holds the steps alone.
    EXPECT_EQ(withoutTicks(calls.names()).join(QLatin1Char('\n')).toStdString(),
              (QStringList{QStringLiteral("spotHistory.shutDown"),      QStringLiteral("rig.shutDown"),
                           QStringLiteral("rotor.shutDown"),            QStringLiteral("peerServer.disconnectRemoteService"),
                           QStringLiteral("peerServer.stopServer"),
                           QStringLiteral("listeners.stopListeningForWakeup"),
                           QStringLiteral("listeners.stopListeningForWSJTX_UDP"),
                           QStringLiteral("listeners.stopListeningForWSJT_TCP"),
                           QStringLiteral("spotTable.shutDown"),
                           QStringLiteral("cluster.shutDown"),          QStringLiteral("spotStore.saveSessionsSpots"),
                           QStringLiteral("entryPanel.shutDown"),       QStringLiteral("maps.map2DShutDown"),
                           QStringLiteral("maps.map3DShutDown"),        QStringLiteral("maps.webMapShutDown"),
                           QStringLiteral("modeMapping.shutDown"),      QStringLiteral("qslCard.shutDown"),
                           QStringLiteral("utcClock.shutDown"),
                           QStringLiteral("detachedWindows.saveDetachedWindowFrames")})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    // The listeners' and the peer server's sockets belong to the main thread:
    // closed from the shut-down's own, its event loop went on watching them.
    for (const char *ownsSockets : {"peerServer.disconnectRemoteService", "peerServer.stopServer",
                                    "listeners.stopListeningForWakeup", "listeners.stopListeningForWSJTX_UDP",
                                    "listeners.stopListeningForWSJT_TCP"})
        EXPECT_FALSE(offMainThread.contains(QLatin1String(ownsSockets))) << ownsSockets << " ran off the main thread";
    // The lines of the stop come from several places, so they are picked by several markers into
    // one list, which still keeps the order in which they were logged.
    const QStringList stopped =
        linesWith(log.lines(), {QStringLiteral("AppController:applicationShouldTerminate"), QStringLiteral("shutDownThread:"),
                                QStringLiteral("QSODataSource:shutDown"), QStringLiteral("PrefsWindowController:shutDown"),
                                QStringLiteral("applicationWillTerminate"), QStringLiteral("cleanUpAndGo"),
                                QStringLiteral("Uptime: ")});
    // Nine is the sum of the parts checked below: five fixed lines, one with the duration, two
    // fixed ones and the uptime. The assertion also protects at(5) and at(8), which need a list of
    // that length.
    ASSERT_EQ(stopped.size(), 9) << stopped.join(QLatin1Char('\n')).toStdString();
    // The heart beat was already stopped by hand before the quit, yet the shut-down still logs its
    // own step for it.
    EXPECT_EQ(stopped.mid(0, 5), (QStringList{QStringLiteral("AppController:applicationShouldTerminate"),
                                              QStringLiteral("shutDownThread:start"),
                                              QStringLiteral("QSODataSource:shutDown"),
                                              QStringLiteral("PrefsWindowController:shutDown"),
                                              QStringLiteral("shutDownThread:stop heartbeat timer")}));
    EXPECT_TRUE(stopped.at(5).startsWith(QLatin1String("shutDownThread:completed in ")));
    EXPECT_EQ(stopped.mid(6, 2), (QStringList{QStringLiteral("applicationWillTerminate"), QStringLiteral("cleanUpAndGo")}));
    EXPECT_TRUE(stopped.at(8).startsWith(QLatin1String("Uptime: ")));
    // All three settings were true before the start. The map and bands recorders answer that their
    // windows are active, so these stay true; the log recorder was not told to answer so, and the
    // stop turns that setting off.
    EXPECT_TRUE(views.displayDetachedMap.value());
    EXPECT_FALSE(views.displayDetachedLog.value());
    EXPECT_TRUE(views.displayDetachedBands.value());
}
