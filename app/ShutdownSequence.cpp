// The end of the run: the answer to a quit request, the ordered stop of every
// controller on the shut-down queue, its bounded waits, and the last saves.

#include "app/ShutdownSequence.h"

#include "app/AppController.h"
#include "app/AppSdrDiscovery.h"
#include "app/AppRunFlags.h"
#include "app/AppWsjtListener.h"
#include "integration/wsjtx/ListenersController.h"
#include "integration/wsjtx/WsjtDecoder.h"
#include "platform/OwnerThreadCall.h"

#include "app/DetachedWindowsControl.h"
#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "clock/UtcClockControl.h"
#include "integration/ListenersControl.h"
#include "rig/core/ModeMappingControl.h"
#include "integration/PeerServerControl.h"
#include "log/entry/EntryPanelControl.h"
#include "log/window/LogWindowControl.h"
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
#include "app/PrefsWindowController.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "reference/QBDXCCController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QElapsedTimer>

#include <algorithm>
#include <thread>

namespace {

// The stop of a controller that may be absent: empty when it is.
template <typename Controller>
std::function<void()> whenPresent(Controller *controller, void (Controller::*method)())
{
    if (!controller)
        return {};
    return [controller, method] { (controller->*method)(); };
}

} // namespace

ShutdownSequence::ShutdownSequence(AppController &app)
    : m_app(app)
{
}

AppController::TerminateReply ShutdownSequence::applicationShouldTerminate()
{
    debugLog(QStringLiteral("AppController:applicationShouldTerminate"));
    if (m_app.controllers().maps && m_app.controllers().maps->fullScreenMapVisible()) {
        debugLog(QStringLiteral("AppController:applicationShouldTerminate:full screen window is open"));
        m_app.controllers().maps->exitFullScreenMapMode();
        return AppController::TerminateReply::Cancel;
    }
    // A second request while the shut-down runs waits for the same answer.
    const bool alreadyShuttingDown = m_app.shuttingDown();
    m_app.setShuttingDown();
    if (!m_app.controllersStarted())
        return AppController::TerminateReply::Now;
    if (alreadyShuttingDown)
        return AppController::TerminateReply::Later;
    m_app.runFlags()->shutDownJobRunning = true;
    m_app.queues().shutdown->async([guard = QPointer<ShutdownSequence>(this), flags = m_app.runFlags(), this] {
        if (!flags->gone && guard)
            shutDownThread();
        flags->shutDownJobRunning = false;
    });
    scheduleTerminateFallback();
    return AppController::TerminateReply::Later;
}

// A stop that hangs must not keep the program alive, but the log file's close
// is never cut short: the fallback waits for a close that has begun.
void ShutdownSequence::scheduleTerminateFallback()
{
    const int waitedSeconds = int(m_app.timings().terminateFallback.count() / 1000);
    const std::function<void(int)> hangingQuit = m_app.hangingQuitHandler();
    DispatchQueue::global(DispatchQueue::Priority::High)
        ->after(m_app.timings().terminateFallback, [flags = m_app.runFlags(), guard = QPointer<ShutdownSequence>(this),
                                              poll = m_app.timings().savedPollInterval, waitedSeconds, hangingQuit] {
            if (flags->finalAnswerGiven || flags->gone)
                return;
            debugLog(QStringLiteral("applicationShouldTerminate:waited %1 seconds before replyToApplicationShouldTerminate")
                         .arg(waitedSeconds));
            if (flags->logClose == AppRunFlags::Closing) {
                debugLog(QStringLiteral("applicationShouldTerminate:waiting for the log file to close"));
                while (flags->logClose == AppRunFlags::Closing && !flags->gone)
                    std::this_thread::sleep_for(poll);
            }
            // Ahead of what the main thread has queued: a backlog of jobs
            // (contacts to show) must not hold the answer back.
            postToOwnerThread(QCoreApplication::instance(), [guard] {
                if (guard)
                    guard->replyToApplicationShouldTerminate(true);
            });
            // The main thread may never take the answer; the log is closed
            // by now, so nothing is lost when the process ends without it.
            if (hangingQuit && !flags->gone)
                hangingQuit(0);
        });
}

void ShutdownSequence::replyToApplicationShouldTerminate(bool terminateNow)
{
    if (!terminateNow || m_app.runFlags()->finalAnswerGiven.exchange(true))
        return;
    applicationWillTerminate();
    m_app.terminate(0);
}

bool ShutdownSequence::quitRequested()
{
    switch (applicationShouldTerminate()) {
    case AppController::TerminateReply::Cancel:
    case AppController::TerminateReply::Later:
        return false;
    case AppController::TerminateReply::Now:
        m_app.runFlags()->finalAnswerGiven = true;
        applicationWillTerminate();
        m_app.terminate(0);
        return true;
    }
    return false;
}

std::vector<ShutdownStep> ShutdownSequence::shutDownSteps()
{
    const ControllerSet &k = m_app.controllers();
    PeerServerControl *peerServer = k.peerServer;
    using Thread = ShutdownStep::Thread;
    // The fixed order of the stop. A controller joins it with one row. Every
    // source of contacts stops, and what it already received is stored,
    // before the log closes.
    return {
        {QStringLiteral("spot history"), whenPresent(k.spotHistory, &SpotHistoryControl::shutDown)},
        // The rig, the rotor and the cluster hand what their own thread must
        // close to it themselves: their other work waits on queues that the
        // main thread may need meanwhile.
        {QStringLiteral("rig"),
         [this, rig = k.rig] {
             if (rig)
                 rig->shutDown();
             m_app.sdrDiscovery().close();
         }},
        {QStringLiteral("rotor"), whenPresent(k.rotor, &RotorControl::shutDown)},
        {QStringLiteral("peer server"),
         [peerServer] {
             if (!peerServer)
                 return;
             if (peerServer->connected())
                 peerServer->disconnectRemoteService();
             if (peerServer->running())
                 peerServer->stopServer();
         },
         Thread::main},
        {QStringLiteral("listeners"), [this] { stopListeners(); }, Thread::main},
        {QStringLiteral("received contacts"), [this] { waitForReceivedContacts(); }},
        {QStringLiteral("log"), [this] { closeLogForShutDown(); }},
        {QStringLiteral("spot table"), whenPresent(k.spotTable, &SpotTableControl::shutDown)},
        {QStringLiteral("cluster"), whenPresent(k.cluster, &ClusterControl::shutDown)},
        {QStringLiteral("session spots"), whenPresent(k.spotStore, &SpotStoreControl::saveSessionsSpots)},
        {QStringLiteral("entry panel"), whenPresent(k.entryPanel, &EntryPanelControl::shutDown)},
        {QStringLiteral("2D map"), whenPresent(k.maps, &MapsControl::map2DShutDown)},
        {QStringLiteral("3D map"), whenPresent(k.maps, &MapsControl::map3DShutDown)},
        {QStringLiteral("web map"), whenPresent(k.maps, &MapsControl::webMapShutDown)},
        {QStringLiteral("mode mapping"), whenPresent(k.modeMapping, &ModeMappingControl::shutDown)},
        {QStringLiteral("preferences window"), [prefs = m_app.prefsWindow()] { prefs->shutDown(); }},
        {QStringLiteral("QSL"), whenPresent(k.qslCard, &QslCardControl::shutDown)},
        {QStringLiteral("UTC clock"), whenPresent(k.utcClock, &UtcClockControl::shutDown)},
        {QStringLiteral("reference data"),
         [this] {
             if (m_app.dxccController())
                 m_app.dxccController()->shutDown();
         }},
        {QStringLiteral("network notifications"), [this] { m_app.stopNetNotifications(); }, Thread::main},
        {QStringLiteral("heart beat"),
         [this] {
             debugLog(QStringLiteral("shutDownThread:stop heartbeat timer"));
             m_app.stopHeartbeatTimer();
         }},
    };
}

void ShutdownSequence::stopListeners()
{
    ListenersControl *listeners = m_app.controllers().listeners;
    if (!listeners)
        return;
    const GeneralSettings &general = m_app.settings().general;
    if (general.listenForWakeUp.value())
        listeners->stopListeningForWakeup();
    if (general.wsjtUdpBroadcasts.value())
        listeners->stopListeningForWSJTX_UDP();
    if (general.dxlabTcpServer.value())
        listeners->stopListeningForWSJT_TCP();
}

// Datagrams read before the listener stopped are still on its queue: their
// contacts are stored while the log is open, within the steps' time.
void ShutdownSequence::waitForReceivedContacts()
{
    AppWsjtListener *listener = m_app.wsjtListener();
    if (!listener)
        return;
    const DispatchQueuePtr &queue = listener->controller().decoder().queue();
    const auto left = std::chrono::milliseconds(std::max<qint64>(m_stepsDeadline.remainingTime(), 0));
    if (!queue->drain(left))
        debugLog(QStringLiteral("shutDownThread:received contacts still waiting when the log closes: %1")
                     .arg(queue->pendingJobs()));
}

void ShutdownSequence::applicationAboutToQuit()
{
    m_app.saveMainWindowFrame();
    if (m_app.controllersStarted() && !m_app.runFlags()->finalAnswerGiven.exchange(true)) {
        debugLog(QStringLiteral("applicationAboutToQuit:no final answer, stopping the controllers now"));
        m_app.setShuttingDown();
        if (m_app.shutDownJobRunning()) {
            // The job is on its way; what must not be cut short is the log's close.
            while (m_app.runFlags()->logClose != AppRunFlags::Closed && m_app.shutDownJobRunning())
                std::this_thread::sleep_for(m_app.timings().savedPollInterval);
        } else {
            runShutDownSteps();
        }
        applicationWillTerminate();
    }
    m_app.stopHeartbeatTimer();
    m_app.shutDownObservers();
}

void ShutdownSequence::runShutDownSteps()
{
    // Absent savers have nothing to write: their flags start as done.
    m_app.runFlags()->historySaved = !m_app.controllers().spotHistory;
    m_app.runFlags()->sessionSpotsSaved = !m_app.controllers().spotStore;
    m_stepsDeadline = QDeadlineTimer(m_app.timings().mainThreadStepsLimit);
    for (const ShutdownStep &step : shutDownSteps())
        runStep(step);
    waitForSavedSpots();
}

void ShutdownSequence::runStep(const ShutdownStep &step)
{
    if (!step.action)
        return;
    QElapsedTimer took;
    took.start();
    runStepOnItsThread(step);
    // What holds a slow quit up is named in the debug log.
    if (took.elapsed() >= slowStepMs)
        debugLog(QStringLiteral("shutDownThread:%1 took %2 ms").arg(step.name).arg(took.elapsed()));
}

void ShutdownSequence::runStepOnItsThread(const ShutdownStep &step)
{
    QObject *mainThreadOwner = QCoreApplication::instance();
    if (step.thread == ShutdownStep::Thread::shutDown || !mainThreadOwner) {
        step.action();
        return;
    }
    // The main thread owns the step's sockets and timers. A main thread that
    // does not take the step in time must not hold the quit: the fallback
    // ends the program.
    const auto left = std::chrono::milliseconds(std::max<qint64>(m_stepsDeadline.remainingTime(), 0));
    if (!runOnOwnerThread(mainThreadOwner, step.action, left))
        debugLog(QStringLiteral("shutDownThread:%1 did not end on the main thread in time").arg(step.name));
}

void ShutdownSequence::shutDownThread()
{
    debugLog(QStringLiteral("shutDownThread:start"));
    QElapsedTimer elapsed;
    elapsed.start();
    if (WatchedCallsControl *watchedCalls = m_app.controllers().watchedCalls) {
        DispatchQueue::main()->async([guard = QPointer<ShutdownSequence>(this), watchedCalls] {
            if (guard)
                guard->m_app.settings().views.watchedCallsWindowVisible.set(watchedCalls->windowVisible());
        });
    }
    runShutDownSteps();
    const auto answer = [guard = QPointer<ShutdownSequence>(this), elapsed] {
        if (!guard)
            return;
        if (guard->m_app.controllers().detachedWindows)
            guard->m_app.controllers().detachedWindows->saveDetachedWindowFrames();
        debugLog(QStringLiteral("shutDownThread:completed in %1 seconds.").arg(double(elapsed.elapsed()) / 1000.0, 0, 'f', 2));
        guard->replyToApplicationShouldTerminate(true);
    };
    // Ahead of what the main thread has queued: a backlog of jobs (contacts
    // to show) must not hold the answer back.
    DispatchQueue::global(DispatchQueue::Priority::High)->after(m_app.timings().finalAnswerDelay, [answer] {
        QObject *mainThreadOwner = QCoreApplication::instance();
        if (mainThreadOwner)
            postToOwnerThread(mainThreadOwner, answer);
        else
            DispatchQueue::main()->async(answer);
    });
}

void ShutdownSequence::closeLogForShutDown()
{
    if (!m_app.qsoDataSource())
        return;
    m_app.runFlags()->logClose = AppRunFlags::Closing;
    m_app.qsoDataSource()->shutDown();
    m_app.runFlags()->logClose = AppRunFlags::Closed;
}

void ShutdownSequence::waitForSavedSpots()
{
    QElapsedTimer waited;
    waited.start();
    while (!(m_app.runFlags()->historySaved && m_app.runFlags()->sessionSpotsSaved)) {
        if (waited.elapsed() > m_app.timings().savedWaitLimit.count()) {
            debugLog(QStringLiteral("shutDownThread:timed out waiting for history:[%1], session:[%2]")
                         .arg(int(m_app.runFlags()->historySaved.load()))
                         .arg(int(m_app.runFlags()->sessionSpotsSaved.load())));
            return;
        }
        std::this_thread::sleep_for(m_app.timings().savedPollInterval);
    }
}

void ShutdownSequence::applicationWillTerminate()
{
    debugLog(QStringLiteral("applicationWillTerminate"));
    if (m_app.controllersStarted())
        cleanUpAndGo();
}

void ShutdownSequence::cleanUpAndGo()
{
    debugLog(QStringLiteral("cleanUpAndGo"));
    m_app.stopSerialDeviceNotification();
    const ControllerSet &k = m_app.controllers();
    ViewSettings &views = m_app.settings().views;
    // Without a controller of its own a panel's key stays as the detach and
    // attach commands stored it: a detached window closed with its close box
    // is attached for the rest of the run but detached again at the next start.
    views.displayDetachedMap.set(k.maps ? k.maps->detachedMapActive() : views.displayDetachedMap.value());
    views.displayDetachedLog.set(k.logWindow ? k.logWindow->detachedLogActive() : views.displayDetachedLog.value());
    views.displayDetachedBands.set(k.bands ? k.bands->detachedBandsActive() : views.displayDetachedBands.value());
    m_app.preferences()->saveTabs();
    m_app.preferences()->savePrefs();
    m_app.printUpTime();
}
