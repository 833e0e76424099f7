/*
 * Runs the telnet session with a DX cluster node: picks the node, opens and closes the connection,
 * watches for silence and reports to the console. Console work is done on the main thread, while
 * sampling runs on a serial queue of its own. Console, handler and intakes are plain pointers set
 * from outside and may be null, but the line handler must be set before startClusterController,
 * whose sample timer copies the pointer. loginTimeoutTimer and reconnectTimer hold no limits of
 * their own: they hand the session's times to ClusterWatchdog and carry out its answer.
 */
#include "spots/cluster/DXClusterController.h"

#include "platform/Clock.h"
#include "core/DispatchTimers.h"
#include "platform/DebugLog.h"
#include "platform/OwnerThreadCall.h"
#include "platform/DispatchQueue.h"
#include "platform/Keychain.h"
#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterLineHandler.h"
#include "spots/cluster/ClusterWWV.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/ExternalSpotIntake.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"

#include <QDir>

#include <limits>

namespace {

constexpr int activityFlashMsecs = 330;

// The console of a controller without a window: takes everything, shows nothing.
ClusterConsole &silentConsole()
{
    // Static, so the reference handed out stays valid after the return.
    static ClusterConsole none;
    return none;
}

QString utcTimeOfDay()
{
    return Clock::nowUtc().toString(QStringLiteral("HH:mm:ss"));
}

constexpr std::uint64_t sampleIntervalNs = 3'000'000'000ULL;
constexpr std::uint64_t wwvIntervalNs = 3600'000'000'000ULL;

} // namespace

DXClusterController::DXClusterController(ClusterSettings &settings, ClusterSessionHost &host, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_host(host)
    , m_bufferQueue(DispatchQueue::createSerial(QString::fromLatin1(bufferQueueLabel)))
    , m_workedSpotQueue(DispatchQueue::createSerial(QString::fromLatin1(workedSpotQueueLabel)))
    , m_externalQueue(DispatchQueue::createSerial(QString::fromLatin1(externalQueueLabel)))
    , m_sampleQueue(DispatchQueue::createSerial(QString::fromLatin1(sampleQueueLabel)))
    , m_router(m_prompts, routerOutputs())
{
    // Far enough back that the first keep-alive is not held up, yet halved, because subtracting
    // the full minimum from the current time would overflow a qint64.
    m_times.lastKeepAliveMessageTime = std::numeric_limits<qint64>::min() / 2;
    // The window's ping field counts from its next change on.
    m_settings.pingMinutes.onChanged(this, [this](const QString &) { m_pingMinutes = m_settings.pingMinutesValue(); });
    // The job can come due after the controller is gone, so it works through a QPointer, tested
    // again before the second call.
    m_wwvTimer = qb_create_dispatch_timer(wwvIntervalNs, wwvIntervalNs / 10, DispatchQueue::main(),
                                          [guard = QPointer<DXClusterController>(this)] {
                                              if (guard && guard->m_lineHandler)
                                                  guard->m_lineHandler->wwvTimer();
                                              if (guard && guard->m_wwv)
                                                  guard->m_wwv->wwvTimer();
                                          });
}

DXClusterController::~DXClusterController()
{
    // Timers are cancelled before the drain, so that no new tick follows it. The drain lets a
    // running sample finish, which uses the line handler through a raw pointer.
    for (const DispatchTimerPtr &timer : {m_wwvTimer, m_sampleTimer})
        if (timer)
            timer->cancel();
    m_sampleQueue->drain();
    discardSocket();
    // Batches still queued reach into the router and the prompts.
    m_bufferQueue->drain();
}

void DXClusterController::setConsole(ClusterConsole *console) { m_console = console; }

void DXClusterController::setLineHandler(ClusterLineHandler *handler)
{
    // The router is given the pointer as well, so both are changed together here.
    m_lineHandler = handler;
    m_router.setLineHandler(handler);
}

void DXClusterController::setSpotIntake(ClusterSpotIntake *intake, ExternalSpotIntake *external)
{
    m_spotIntake = intake;
    m_externalIntake = external;
}

void DXClusterController::processExternalClusterSpot(const QVariantMap &spot)
{
    // Without an external intake the spot is dropped silently.
    if (m_externalIntake)
        m_externalIntake->processExternalClusterSpot(spot);
}

void DXClusterController::processExternalClusterLine(const QVariantMap &line)
{
    if (m_externalIntake)
        m_externalIntake->processExternalClusterLine(line);
}

int DXClusterController::spots_queued() const { return m_spotIntake ? m_spotIntake->spots_queued() : 0; }

double DXClusterController::spots_per_second() const
{
    return m_spotIntake ? m_spotIntake->spots_per_second() : 0.0;
}

void DXClusterController::showClusterStatus(const QString &text)
{
    if (m_console)
        m_console->showStatus(text);
}

QString DXClusterController::nodeCallForHost(const QString &host) const
{
    // Hosts are looked up in upper case; an unknown host yields a default DXCluster and so an
    // empty call.
    return m_nodeList.dxclusterDictionary().value(host.toUpper()).callSign;
}

// ---- Start, stop and the node list ----

void DXClusterController::startClusterController()
{
    // The parser's table was built before the delegate knew its data folder.
    loadSigPrefixes();
    loadDXClusters();
    if (m_console)
        m_console->startClusterWindow();
    // The constructor's onChanged handler covers later edits only, so the value stored before the
    // start is read here.
    m_pingMinutes = m_settings.pingMinutesValue();
    if (m_lineHandler)
        m_lineHandler->sessionStarted();
    // A second start keeps the first timer, so sampling does not run twice.
    if (!m_sampleTimer) {
        // The handler is set before the start and kept for the run.
        ClusterLineHandler *handler = m_lineHandler;
        // The job runs on the sample queue and uses the pointer copied above, not the member. A
        // handler set later does not reach this timer, and the handler must live until the timer
        // is cancelled and the queue drained.
        m_sampleTimer = qb_create_dispatch_timer(sampleIntervalNs, sampleIntervalNs / 10, m_sampleQueue, [handler] {
            if (handler)
                handler->sampleSpotProcessing();
        });
    }
}

void DXClusterController::loadSigPrefixes() { m_host.loadSigPrefixes(); }

void DXClusterController::selectedPanel()
{
    if (m_console)
        m_console->selectedPanel();
}

void DXClusterController::findAction()
{
    if (m_console)
        m_console->findAction();
}

// Read at each login, not at start: the keychain is only asked when a node
// is about to be logged in to, and a changed password counts from the next login.
void DXClusterController::loadPassword()
{
    QPointer<DXClusterController> guard(this);
    const auto stored = Keychain::loadPrefFromKeyChainWithKey(
        QString::fromLatin1(ClusterSettings::passwordKey), [guard](const QString &late) {
            if (guard)
                guard->m_dxclusterPassword = late;
        });
    // When nothing is at hand, the password of an earlier login is cleared; an answer that comes
    // later is stored by the callback above.
    m_dxclusterPassword = stored.value_or(QString());
}

void DXClusterController::loadDXClusters()
{
    m_nodeList.load(ClusterNodeList::findFile(m_host.nodeListFolders()));
    debugLog(QStringLiteral("loadDXClusters %1 active dxclusters").arg(m_nodeList.count()));
    // Selection follows the load, since the saved call is turned into an index of the list just
    // read.
    selectClusterFromPrefs();
    showMissingNodeListHint();
}

void DXClusterController::showMissingNodeListHint()
{
    if (m_nodeList.count() > 0)
        return;
    // The first folder is the operator's own: a list there wins over any other.
    const QString folder = m_host.nodeListFolders().value(0);
    showUserStatus(QStringLiteral("No DX cluster node list: put %1 in %2, one node a line: "
                                  "CALL host[:port] [note] (port 23 when left out)")
                       .arg(QLatin1String(ClusterNodeList::fileName), QDir::cleanPath(folder)));
}

void DXClusterController::selectClusterFromPrefs()
{
    const QString nodeCall = m_settings.nodeCall.value();
    if (!nodeCall.isEmpty())
        debugLog(QStringLiteral("selectClusterFromPrefs:clusterCallSign:[%1]").arg(nodeCall));
    m_selectedNode = m_nodeList.indexForNodeCall(nodeCall);
    showNodeList();
}

void DXClusterController::showNodeList()
{
    if (m_console)
        m_console->showNodeList(m_nodeList.titles(), m_selectedNode, m_nodeList.versionText());
}

// An index outside the list gives an empty title.
QString DXClusterController::selectedTitle() const { return m_nodeList.titles().value(m_selectedNode); }

void DXClusterController::changedCluster(int index)
{
    debugLog(QStringLiteral("DXClusterController:changedClusters"));
    // An index outside the list keeps the current node, but the session is still closed and opened
    // again.
    if (index >= 0 && index < m_nodeList.titles().size())
        m_selectedNode = index;
    closeTelnetConnection();
    openTelnetConnection();
}

void DXClusterController::changedConnect(bool on)
{
    debugLog(QStringLiteral("DXClusterController:changedConnect:[%1]").arg(on ? 1 : 0));
    if (on)
        openTelnetConnection();
    else
        closeTelnetConnection();
}

void DXClusterController::shutDown()
{
    debugLog(QStringLiteral("DXCLusterController:shutDown"));
    // The session's socket and timers belong to the main thread: a close
    // from the quit's own thread leaves the event loop watching a socket
    // that is gone.
    if (!DispatchQueue::isMainThread()) {
        // This wait is bounded by shutDownOnMainWait, so a blocked main thread delays the quit
        // without holding it here for good; after a time-out the quit goes on and only the log
        // tells.
        if (!runOnOwnerThread(this, [this] { closeTelnetConnection(); }, shutDownOnMainWait))
            debugLog(QStringLiteral("DXCLusterController:shutDown:the main thread did not close the session in time"));
    } else {
        closeTelnetConnection();
    }
    // Comes after the close, so batches already queued are finished before shutDown returns.
    m_bufferQueue->drain();
}

// ---- Reports ----

void DXClusterController::showUserStatus(const QString &text)
{
    if (text.isEmpty())
        return;
    // The time is that of the call, not of the display: a report made at 14:05:09 reads 14:05:09Z
    // even when the main thread shows it later.
    const QString line = QStringLiteral("\n%1Z %2\n").arg(utcTimeOfDay(), text);
    // Both strings are captured by value, as the job may run after this method has returned and
    // the caller's text is gone.
    const auto show = [text, line](DXClusterController &self) {
        ClusterConsole &console = self.m_console ? *self.m_console : silentConsole();
        console.showStatus(text);
        console.appendText(ClusterDisplayLine{line, ClusterDisplayLine::Kind::status, QString()});
    };
    // On the main thread the report appears before the method returns, ahead of whatever the
    // caller does next, such as closing the session. From other threads it is handed to the main
    // one.
    if (DispatchQueue::isMainThread())
        show(*this);
    else
        onMain(show);
}

void DXClusterController::flashClusterActivityBulb() { flashBulb(ClusterConsole::Light::cluster); }

void DXClusterController::flashWSJTXHeartbeatBulb() { flashBulb(ClusterConsole::Light::wsjtx); }

void DXClusterController::flashBulb(ClusterConsole::Light light)
{
    onMain([light](DXClusterController &self) {
        if (!self.m_console)
            return;
        self.m_console->setActivityLight(light);
        // Back to idle after 330 ms. Controller and console are tested again, because the one can
        // be gone and the other unset by then.
        self.m_host.onMainQueueAfter(activityFlashMsecs, [guard = QPointer<DXClusterController>(&self)] {
            if (guard && guard->m_console)
                guard->m_console->setActivityLight(ClusterConsole::Light::idle);
        });
    });
}

QString DXClusterController::streamStatusString(int status)
{
    static const char *const names[] = {"NSStreamStatusNotOpen",  "NSStreamStatusOpening", "NSStreamStatusOpen",
                                        "NSStreamStatusReading",  "NSStreamStatusWriting", "NSStreamStatusAtEnd",
                                        "NSStreamStatusClosed",   "NSStreamStatusError"};
    // The status is an index into the eight names, so their order is fixed: 0 gives
    // NSStreamStatusNotOpen, 7 gives NSStreamStatusError. Other values must be caught before the
    // array is read.
    if (status < 0 || status > 7)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[status]);
}

// ---- Timers ----

void DXClusterController::loginTimeoutTimer()
{
    if (!m_socket)
        return;
    // A copy, so that setting open leaves m_times alone; the socket tested above is what counts as
    // open.
    ClusterWatchdog::Times times = m_times;
    times.open = true;
    const ClusterWatchdog::LoginTimeout timeout = ClusterWatchdog::loginTimeout(times, Clock::nowMSecsSinceEpoch());
    if (timeout == ClusterWatchdog::LoginTimeout::none)
        return;
    // The texts name the limit, not the time measured.
    const bool noData = timeout == ClusterWatchdog::LoginTimeout::noData;
    // Precision 0 gives whole seconds: "Waited 60 seconds for data, giving up." or 120 for the
    // login.
    const QString text = QStringLiteral("Waited %1 seconds for %2, giving up.")
                             .arg(noData ? ClusterWatchdog::dataTimeoutSeconds : ClusterWatchdog::loginTimeoutSeconds, 0,
                                  'f', 0)
                             .arg(noData ? QStringLiteral("data") : QStringLiteral("login"));
    showUserStatus(text);
    debugLog(QStringLiteral("DXClusterController:loginTimeoutTimer:%1").arg(text));
    closeTelnetConnection();
}

void DXClusterController::oneSecondTimer()
{
    if (m_console)
        m_console->updateScrollingIndicator();
}

void DXClusterController::reconnectTimer()
{
    // With auto-connect off or during shutdown, this timer sends, closes and reopens nothing.
    if (!m_settings.reconnect.value() || m_host.shuttingDown())
        return;
    const qint64 now = Clock::nowMSecsSinceEpoch();
    ClusterWatchdog::Times times = m_times;
    // The socket decides which half of the rule applies: silence on an open session leads to a
    // keep-alive or a close, on a closed one to a reopening.
    times.open = m_socket != nullptr;
    // Only for the texts; the watchdog measures the silence itself, in seconds.
    const double silenceMinutes = ClusterWatchdog::secondsSince(times.lastReceivedMessageTime, now) / 60.0;
    switch (ClusterWatchdog::reconnect(times, now, m_pingMinutes)) {
    case ClusterWatchdog::Reconnect::none:
        return;
    case ClusterWatchdog::Reconnect::keepAlive:
        debugLog(QStringLiteral("reconnectTimer:Nothing heard from %1 in %2 minutes, sending a <cr>")
                     .arg(m_telnetHostName)
                     .arg(silenceMinutes, 0, 'f', 1));
        sendTelnet(QStringLiteral("\n"));
        // Spaces the keep-alives by more than quietSeconds. The receive time is left as it is, so
        // an unanswered keep-alive still leads to the close.
        m_times.lastKeepAliveMessageTime = now;
        return;
    case ClusterWatchdog::Reconnect::closeSilent: {
        const QString text =
            QStringLiteral("Nothing heard from %1 in %2 minutes").arg(m_telnetHostName).arg(silenceMinutes, 0, 'f', 1);
        debugLog(text);
        showUserStatus(text);
        m_host.postNotification(QString::fromLatin1(notificationTitle), text);
        // Reopening is left to a later check, which goes by the absent socket and the quiet time.
        closeTelnetConnection();
        return;
    }
    case ClusterWatchdog::Reconnect::reopen: {
        const QString text = QStringLiteral("Attempting Reconnect with %1").arg(m_telnetHostName);
        showUserStatus(text);
        debugLog(text);
        m_host.postNotification(QString::fromLatin1(notificationTitle), text);
        openTelnetConnection();
        return;
    }
    }
}
