// The end of the run: the answer to a quit request, the ordered stop of every
// controller on the shut-down queue, its bounded waits, and the last saves.

#include "app/AppController.h"

#include "app/DetachedWindowsControl.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/UtcClockControl.h"
#include "integration/ListenersControl.h"
#include "integration/ModeMappingControl.h"
#include "integration/PeerServerControl.h"
#include "log/entry/EntryPanelControl.h"
#include "log/entry/LogWindowControl.h"
#include "log/exchange/QslCardControl.h"
#include "maps/MapsControl.h"
#include "rig/core/RigControl.h"
#include "rotor/RotorControl.h"
#include "spots/cluster/ClusterControl.h"
#include "spots/intake/SpotHistoryControl.h"
#include "spots/intake/SpotStoreControl.h"
#include "spots/views/BandsControl.h"
#include "spots/views/SpotTableControl.h"
#include "spots/views/WatchedCallsControl.h"
#include "app/PreferencesController.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "reference/QBDXCCController.h"

#include <QElapsedTimer>

#include <thread>

namespace {

// The stop of a controller that may be absent: empty when it is.
template <typename Controller>
std::function<void()> whenPresent(Controller *controller, void (Controller::*method)())
{
    // The empty result is what runShutDownSteps tests before it calls a step, so a missing
    // controller costs a skipped row and no null call. The lambda keeps the raw pointer, so the
    // controller must outlive the list of steps.
    if (!controller)
        return {};
    return [controller, method] { (controller->*method)(); };
}

} // namespace

// Now is answered when the controllers have not started and there is nothing to stop. Later means
// the shut-down job, or the fallback, gives the final answer through
// replyToApplicationShouldTerminate. Cancel is given for an open full screen map: the request just
// leaves that mode, and the operator has to ask again.
AppController::TerminateReply AppController::applicationShouldTerminate()
{
    debugLog(QStringLiteral("AppController:applicationShouldTerminate"));
    if (m_controllers.maps && m_controllers.maps->fullScreenMapVisible()) {
        debugLog(QStringLiteral("AppController:applicationShouldTerminate:full screen window is open"));
        m_controllers.maps->exitFullScreenMapMode();
        return TerminateReply::Cancel;
    }
    // A second request while the shut-down runs waits for the same answer.
    const bool alreadyShuttingDown = shuttingDown();
    // The old state is read one line earlier, because after this call a first request would look
    // like a second one and no job would be queued.
    setShuttingDown();
    if (!controllersStarted())
        return TerminateReply::Now;
    if (alreadyShuttingDown)
        return TerminateReply::Later;
    // Raised before the job is queued, so applicationAboutToQuit finds a job on its way even when
    // the queue has not begun it.
    m_runFlags->shutDownJobRunning = true;
    m_queues.shutdown->async([guard = QPointer<AppController>(this), flags = m_runFlags, this] {
        if (!flags->gone && guard)
            shutDownThread();
        // Lowered whether or not the stop ran, since applicationAboutToQuit polls this flag to end
        // its wait. It is reached through the captured flags, not through the controller.
        flags->shutDownJobRunning = false;
    });
    scheduleTerminateFallback();
    return TerminateReply::Later;
}

// A stop that hangs must not keep the program alive, but the log file's close
// is never cut short: the fallback waits for a close that has begun.
void AppController::scheduleTerminateFallback()
{
    // Whole seconds for the debug line alone: 10000 ms gives 10, and a shortened 1500 ms would
    // give 1.
    const int waitedSeconds = int(m_timings.terminateFallback.count() / 1000);
    DispatchQueue::global(DispatchQueue::Priority::High)
        ->after(m_timings.terminateFallback, [flags = m_runFlags, guard = QPointer<AppController>(this),
                                              poll = m_timings.savedPollInterval, waitedSeconds] {
            // The regular answer came first, or the controller is gone: nothing is left to force.
            if (flags->finalAnswerGiven || flags->gone)
                return;
            debugLog(QStringLiteral("applicationShouldTerminate:waited %1 seconds before replyToApplicationShouldTerminate")
                         .arg(waitedSeconds));
            if (flags->logClose == RunFlags::Closing) {
                debugLog(QStringLiteral("applicationShouldTerminate:waiting for the log file to close"));
                while (flags->logClose == RunFlags::Closing && !flags->gone)
                    std::this_thread::sleep_for(poll);
            }
            // The reply saves settings and calls terminate(), so it is handed to the main queue
            // and not run on this global one.
            DispatchQueue::main()->async([guard] {
                if (guard)
                    guard->replyToApplicationShouldTerminate(true);
            });
        });
}

void AppController::replyToApplicationShouldTerminate(bool terminateNow)
{
    // The exchange lets one final answer through. The delayed answer of shutDownThread and the
    // fallback may both arrive; the second finds true and returns. A false terminateNow stops at
    // the first test and leaves the flag as it was.
    if (!terminateNow || m_runFlags->finalAnswerGiven.exchange(true))
        return;
    // The last saves must be done before terminate() is called.
    applicationWillTerminate();
    terminate(0);
}

// Returns true when the program ends within this call. For Cancel and Later the caller has to keep
// running, as the end then comes through the reply or through a new request.
bool AppController::quitRequested()
{
    switch (applicationShouldTerminate()) {
    case TerminateReply::Cancel:
    case TerminateReply::Later:
        return false;
    case TerminateReply::Now:
        // Claims the final answer, so that applicationAboutToQuit does not treat this quit as
        // unanswered.
        m_runFlags->finalAnswerGiven = true;
        applicationWillTerminate();
        terminate(0);
        return true;
    }
    return false;
}

// Builds the rows afresh at each call. The controllers are taken from the set now, while settings
// and m_dxccController are looked at when their step runs. A row with an empty action is skipped
// by runShutDownSteps.
std::vector<ShutdownStep> AppController::shutDownSteps()
{
    const ControllerSet &k = m_controllers;
    PeerServerControl *peerServer = k.peerServer;
    ListenersControl *listeners = k.listeners;
    // The fixed order of the stop. A controller joins it with one row.
    return {
        {QStringLiteral("spot history"), whenPresent(k.spotHistory, &SpotHistoryControl::shutDown)},
        {QStringLiteral("rig"), whenPresent(k.rig, &RigControl::shutDown)},
        {QStringLiteral("rotor"), whenPresent(k.rotor, &RotorControl::shutDown)},
        {QStringLiteral("log"), [this] { closeLogForShutDown(); }},
        {QStringLiteral("spot table"), whenPresent(k.spotTable, &SpotTableControl::shutDown)},
        {QStringLiteral("cluster"), whenPresent(k.cluster, &ClusterControl::shutDown)},
        {QStringLiteral("session spots"), whenPresent(k.spotStore, &SpotStoreControl::saveSessionsSpots)},
        {QStringLiteral("entry panel"), whenPresent(k.entryPanel, &EntryPanelControl::shutDown)},
        {QStringLiteral("2D map"), whenPresent(k.maps, &MapsControl::map2DShutDown)},
        {QStringLiteral("3D map"), whenPresent(k.maps, &MapsControl::map3DShutDown)},
        {QStringLiteral("web map"), whenPresent(k.maps, &MapsControl::webMapShutDown)},
        {QStringLiteral("mode mapping"), whenPresent(k.modeMapping, &ModeMappingControl::shutDown)},
        {QStringLiteral("preferences window"), [] { debugLog(QStringLiteral("PrefsWindowController:shutDown")); }},
        {QStringLiteral("QSL"), whenPresent(k.qslCard, &QslCardControl::shutDown)},
        {QStringLiteral("UTC clock"), whenPresent(k.utcClock, &UtcClockControl::shutDown)},
        {QStringLiteral("peer server"),
         [peerServer] {
             if (!peerServer)
                 return;
             // The connection to the remote service is ended before the server itself stops; the
             // two states are tested apart, as one can hold without the other.
             if (peerServer->connected())
                 peerServer->disconnectRemoteService();
             if (peerServer->running())
                 peerServer->stopServer();
         }},
        {QStringLiteral("listeners"),
         [this, listeners] {
             if (!listeners)
                 return;
             // The settings tell which listeners to stop, as they stand when this step runs.
             const GeneralSettings &general = m_settings->general;
             if (general.listenForWakeUp.value())
                 listeners->stopListeningForWakeup();
             if (general.wsjtUdpBroadcasts.value())
                 listeners->stopListeningForWSJTX_UDP();
             if (general.dxlabTcpServer.value())
                 listeners->stopListeningForWSJT_TCP();
         }},
        {QStringLiteral("reference data"),
         [this] {
             if (m_dxccController)
                 m_dxccController->shutDown();
         }},
        {QStringLiteral("network notifications"), [this] { DispatchQueue::main()->sync([this] { stopNetNotifications(); }); }},
        {QStringLiteral("heart beat"),
         [this] {
             debugLog(QStringLiteral("shutDownThread:stop heartbeat timer"));
             stopHeartbeatTimer();
         }},
    };
}

// Covers an event loop that ends without a final answer. After a regular quit the flag is already
// up, and what remains is the window frame, the heart beat and the observers.
void AppController::applicationAboutToQuit()
{
    saveMainWindowFrame();
    // Taking the answer here turns a late fallback or delayed reply into a no-op, so
    // applicationWillTerminate does not run twice. With controllers not started the exchange is
    // not reached.
    if (controllersStarted() && !m_runFlags->finalAnswerGiven.exchange(true)) {
        debugLog(QStringLiteral("applicationAboutToQuit:no final answer, stopping the controllers now"));
        setShuttingDown();
        if (shutDownJobRunning()) {
            // The job is on its way; what must not be cut short is the log's close.
            while (m_runFlags->logClose != RunFlags::Closed && shutDownJobRunning())
                std::this_thread::sleep_for(m_timings.savedPollInterval);
        } else {
            // No job was queued, so the same steps run here, on the calling thread.
            runShutDownSteps();
        }
        applicationWillTerminate();
    }
    stopHeartbeatTimer();
    shutDownObservers();
}

// Shared by the queued job and by applicationAboutToQuit. The saved flags are set before the first
// step, so that a save finished during the steps is not wiped out, and the wait comes after the
// last one.
void AppController::runShutDownSteps()
{
    // Absent savers have nothing to write: their flags start as done.
    m_runFlags->historySaved = !m_controllers.spotHistory;
    m_runFlags->sessionSpotsSaved = !m_controllers.spotStore;
    for (const ShutdownStep &step : shutDownSteps()) {
        if (step.action)
            step.action();
    }
    waitForSavedSpots();
}

void AppController::shutDownThread()
{
    debugLog(QStringLiteral("shutDownThread:start"));
    QElapsedTimer elapsed;
    elapsed.start();
    // Window state is read on the main queue. The call is posted before the steps and the final
    // answer, so that the setting is there when cleanUpAndGo saves the preferences.
    if (WatchedCallsControl *watchedCalls = m_controllers.watchedCalls) {
        DispatchQueue::main()->async([guard = QPointer<AppController>(this), watchedCalls] {
            if (guard)
                guard->m_settings->views.watchedCallsWindowVisible.set(watchedCalls->windowVisible());
        });
    }
    runShutDownSteps();
    // The copied timer goes on counting, so the logged time includes this pause: steps of 0.50
    // seconds and the default delay are logged as about 1.50.
    DispatchQueue::main()->after(m_timings.finalAnswerDelay, [guard = QPointer<AppController>(this), elapsed] {
        if (!guard)
            return;
        if (guard->m_controllers.detachedWindows)
            guard->m_controllers.detachedWindows->saveDetachedWindowFrames();
        debugLog(QStringLiteral("shutDownThread:completed in %1 seconds.").arg(double(elapsed.elapsed()) / 1000.0, 0, 'f', 2));
        guard->replyToApplicationShouldTerminate(true);
    });
}

void AppController::closeLogForShutDown()
{
    if (!m_qsoDataSource)
        return;
    // Closing has to be visible before shutDown() starts, because the fallback and
    // applicationAboutToQuit read it to decide whether to wait. Closed follows after shutDown()
    // has returned.
    m_runFlags->logClose = RunFlags::Closing;
    m_qsoDataSource->shutDown();
    m_runFlags->logClose = RunFlags::Closed;
}

// Blocks the calling thread until both flags are up or the limit has passed; running out of time
// is logged and the shut-down goes on. At the default times the terminate fallback, counted from
// the quit request, fires before this limit is used up.
void AppController::waitForSavedSpots()
{
    QElapsedTimer waited;
    waited.start();
    while (!(m_runFlags->historySaved && m_runFlags->sessionSpotsSaved)) {
        if (waited.elapsed() > m_timings.savedWaitLimit.count()) {
            debugLog(QStringLiteral("shutDownThread:timed out waiting for history:[%1], session:[%2]")
                         .arg(int(m_runFlags->historySaved.load()))
                         .arg(int(m_runFlags->sessionSpotsSaved.load())));
            return;
        }
        std::this_thread::sleep_for(m_timings.savedPollInterval);
    }
}

void AppController::applicationWillTerminate()
{
    debugLog(QStringLiteral("applicationWillTerminate"));
    // Before the controllers have started, nothing is written to the preferences.
    if (controllersStarted())
        cleanUpAndGo();
}

void AppController::cleanUpAndGo()
{
    debugLog(QStringLiteral("cleanUpAndGo"));
    stopSerialDeviceNotification();
    const ControllerSet &k = m_controllers;
    ViewSettings &views = m_settings->views;
    // A control that exists knows its present state; without one the value remembered by the
    // controller is kept. The three values are set before savePrefs() so that it finds them in the
    // settings.
    views.displayDetachedMap.set(k.maps ? k.maps->detachedMapActive() : m_detachedMapsActive);
    views.displayDetachedLog.set(k.logWindow ? k.logWindow->detachedLogActive() : m_detachedLogActive);
    views.displayDetachedBands.set(k.bands ? k.bands->detachedBandsActive() : m_detachedBandsActive);
    m_preferences->saveTabs();
    m_preferences->savePrefs();
    printUpTime();
}
