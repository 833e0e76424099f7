#include "spots/cluster/DXClusterController.h"

#include "core/ClusterParsers.h"
#include "platform/Clock.h"
#include "core/DispatchTimers.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Keychain.h"
#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterLineHandler.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/ExternalSpotIntake.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>
#include <limits>
#include <utility>

namespace {

constexpr int promptReplyDelayMsecs = 1000;
constexpr int activityFlashMsecs = 330;

// The console of a controller without a window: takes everything, shows nothing.
ClusterConsole &silentConsole()
{
    static ClusterConsole none;
    return none;
}

QString noCallSignStatus()
{
    return QStringLiteral("No call sign to log in with: set the cluster call sign or the station call sign in "
                          "Preferences");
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
    m_times.lastKeepAliveMessageTime = std::numeric_limits<qint64>::min() / 2;
    // The window's ping field counts from its next change on.
    m_settings.pingMinutes.onChanged(this, [this](const QString &) { m_pingMinutes = m_settings.pingMinutesValue(); });
    m_wwvTimer = qb_create_dispatch_timer(wwvIntervalNs, wwvIntervalNs / 10, DispatchQueue::main(),
                                          [guard = QPointer<DXClusterController>(this)] {
                                              if (guard && guard->m_lineHandler)
                                                  guard->m_lineHandler->wwvTimer();
                                          });
}

DXClusterController::~DXClusterController()
{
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
    m_pingMinutes = m_settings.pingMinutesValue();
    if (m_lineHandler)
        m_lineHandler->sessionStarted();
    if (!m_sampleTimer) {
        // The handler is set before the start and kept for the run.
        ClusterLineHandler *handler = m_lineHandler;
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
    m_dxclusterPassword = stored.value_or(QString());
}

void DXClusterController::loadDXClusters()
{
    m_nodeList.load(ClusterNodeList::findFile(m_host.nodeListFolders()));
    debugLog(QStringLiteral("loadDXClusters %1 active dxclusters").arg(m_nodeList.count()));
    selectClusterFromPrefs();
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

QString DXClusterController::selectedTitle() const { return m_nodeList.titles().value(m_selectedNode); }

void DXClusterController::changedCluster(int index)
{
    debugLog(QStringLiteral("DXClusterController:changedClusters"));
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
    closeTelnetConnection();
    m_bufferQueue->drain();
}

// ---- Opening and closing ----

void DXClusterController::openCluster()
{
    if (!m_settings.reconnect.value()) {
        debugLog(QStringLiteral("openCluster:Auto Connect is disabled"));
        if (m_console)
            m_console->showAutoConnectDisabled();
        m_host.onMainQueueAfter(promptReplyDelayMsecs,
                                [guard = QPointer<DXClusterController>(this)] {
                                    if (guard)
                                        guard->showUserStatus(QStringLiteral("Auto Connect is disabled"));
                                });
        return;
    }
    const QString text = QStringLiteral("Attempting connect with %1").arg(selectedTitle());
    debugLog(text);
    showUserStatus(text);
    m_host.postNotification(QString::fromLatin1(notificationTitle), text);
    openTelnetConnection();
}

void DXClusterController::openTelnetConnection()
{
    if (m_lineHandler)
        m_lineHandler->clearWWVForecast();
    if (m_attemptingOpenConnection)
        return;
    threadedOpenTelnet(selectedTitle());
}

QString DXClusterController::loginCallSign() const
{
    const QString own = m_settings.callSign.value().trimmed();
    return own.isEmpty() ? m_host.stationCallSign().trimmed() : own;
}

void DXClusterController::threadedOpenTelnet(const QString &title)
{
    debugLog(QStringLiteral("threadedOpenTelnet:[%1]").arg(title));
    // An open reached while an earlier connection still exists replaces it.
    discardSocket();
    m_attemptingOpenConnection = true;
    const quint64 attempt = ++m_attempt;
    m_numberOfOpenCompletedEventsReceived = 0;
    m_times = ClusterWatchdog::Times{0, 0, m_times.lastKeepAliveMessageTime, 0, false, false};
    m_loggedInToCluster = false;
    if (m_lineHandler)
        m_lineHandler->sessionLoggedOut();
    m_prompts.reset();
    m_framer.flush();
    m_host.updateMainWindowTitle();
    m_times.sessionStartupTime = m_times.lastReceivedMessageTime = Clock::nowMSecsSinceEpoch();
    m_telnetHostName.clear();
    m_telnetCallSign.clear();

    QString call;
    QString hostName;
    int port = ClusterParsers::telnetPort;
    if (!ClusterParsers::decomposeClusterName(title, &call, &hostName, &port)) {
        showUserStatus(QStringLiteral("Invalid DXCluster:[%1]").arg(title));
        m_attemptingOpenConnection = false;
        return;
    }
    // Logging in with no call would send an empty line and count as logged
    // in; better not to connect at all and say where the call is set.
    if (loginCallSign().isEmpty()) {
        showUserStatus(noCallSignStatus());
        m_attemptingOpenConnection = false;
        return;
    }
    m_telnetCallSign = call;
    m_telnetHostName = hostName;
    QUrl url;
    url.setScheme(QStringLiteral("telnet"));
    url.setHost(hostName, QUrl::StrictMode);
    if (hostName.isEmpty() || !url.isValid()) {
        debugLog(QStringLiteral("%1 is not a valid URL").arg(hostName));
        m_attemptingOpenConnection = false;
        return;
    }
    QHostInfo::lookupHost(hostName, this,
                          [this, attempt, port](const QHostInfo &info) { hostResolved(info, attempt, port); });
}

void DXClusterController::hostResolved(const QHostInfo &info, quint64 attempt, int port)
{
    if (attempt != m_attempt)
        return;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        debugLog(QStringLiteral("%1 is not a valid HOST").arg(m_telnetHostName));
        showUserStatus(QStringLiteral("%1 is an invalid host").arg(m_telnetHostName));
        m_attemptingOpenConnection = false;
        return;
    }
    connectSocket(info.addresses().constFirst().toString(), port);
    m_attemptingOpenConnection = false;
}

void DXClusterController::connectSocket(const QString &address, int port)
{
    const QString opening = QStringLiteral("%1 Opening on Port:%2").arg(m_telnetHostName).arg(port);
    debugLog(opening);
    showUserStatus(opening);
    m_socket = new TelnetConnection(QHostAddress(address), quint16(port), this);
    connect(m_socket, &TelnetConnection::opened, this, &DXClusterController::openCompleted);
    connect(m_socket, &TelnetConnection::readyRead, this, &DXClusterController::readAvailable);
    connect(m_socket, &TelnetConnection::failed, this, &DXClusterController::socketError);
    connect(m_socket, &TelnetConnection::ended, this, &DXClusterController::endEncountered);
    m_bufferOverRunCount = 0;
    const QString status = streamStatusString(m_socket->isConnected() ? 2 : 1);
    debugLog(QStringLiteral("DXCluster Node:%1 Opened on Port:%2 istream_status:[%3] ostream_status:[%3]")
                 .arg(m_telnetHostName)
                 .arg(port)
                 .arg(status));
    showUserStatus(QStringLiteral("%1 Opened on Port:%2").arg(m_telnetHostName).arg(port));
}

void DXClusterController::discardSocket()
{
    if (TelnetConnection *connection = std::exchange(m_socket, nullptr))
        connection->release();
}

void DXClusterController::closeTelnetConnection()
{
    debugLog(QStringLiteral("DXClusterController:closeTelnetConnection"));
    showUserStatus(QStringLiteral("Closing Connection"));
    ++m_attempt;
    m_attemptingOpenConnection = false;
    if (m_socket) {
        if (m_loggedInToCluster)
            sendTelnet(QStringLiteral("quit\n"));
        discardSocket();
        // A line the node had not finished when the session ended is still shown.
        dispatchBatch(QStringList{m_framer.flush()}, QString());
        if (m_lineHandler)
            m_lineHandler->clearWWVForecast();
    }
    m_times.open = false;
    if (m_console) {
        m_console->setActivityLight(ClusterConsole::Light::idle);
        m_console->showSessionState(false);
    }
    m_loggedInToCluster = false;
    if (m_lineHandler)
        m_lineHandler->sessionLoggedOut();
    m_prompts.reset();
    m_host.updateMainWindowTitle();
}

// ---- Stream events ----

void DXClusterController::openCompleted()
{
    if (++m_numberOfOpenCompletedEventsReceived != 1)
        return;
    m_times.open = true;
    m_prompts.armLoginPrompt();
    showUserStatus(QStringLiteral("NSStreamEventOpenCompleted"));
}

void DXClusterController::readAvailable()
{
    // One read per turn, each at most a buffer's worth, as long as data waits.
    while (m_socket && m_socket->bytesAvailable() > 0)
        handleRead(m_socket->read(readBufferSize));
}

void DXClusterController::socketError(const QString &description)
{
    debugLog(QStringLiteral("DXClusterController:handleEvent:NSStreamEventErrorOccurred:[%1]").arg(description));
    showUserStatus(QStringLiteral("NSStreamEventErrorOccurred:[%1]").arg(description));
    closeTelnetConnection();
}

void DXClusterController::endEncountered()
{
    if (!m_socket)
        return;
    // Whatever arrived with the end is read before the session closes.
    readAvailable();
    debugLog(QStringLiteral("DXClusterController:handleEvent:NSStreamEventEndEncountered"));
    showUserStatus(QStringLiteral("NSStreamEventEndEncountered"));
    closeTelnetConnection();
}

void DXClusterController::handleRead(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (bytes.size() >= readBufferSize) {
        ++m_bufferOverRunCount;
        debugLog(QStringLiteral("DXClusterController:NSStreamEventHasBytesAvailable:bytesReadFromStream:%1, buffer "
                                "overrun count:%2")
                     .arg(bytes.size())
                     .arg(m_bufferOverRunCount));
    }
    m_times.bytesReceivedOnThisConnection += bytes.size();
    m_times.lastReceivedMessageTime = Clock::nowMSecsSinceEpoch();
    const TelnetLineFramer::Frame frame = m_framer.frame(bytes);
    dispatchBatch(frame.lines, frame.partial);
    if (m_bufferOverRunCount >= floodReads && m_socket)
        floodDetected();
}

// The lines of the read that tripped the rule are processed all the same.
void DXClusterController::floodDetected()
{
    const QString text = QStringLiteral("Spot Flood, Disconnecting");
    debugLog(QStringLiteral("DXClusterController:NSStreamEventHasBytesAvailable: ") + text);
    showUserStatus(QStringLiteral("NSStreamEventHasBytesAvailable: ") + text);
    m_host.postNotification(QString::fromLatin1(notificationTitle), text);
    m_settings.reconnect.set(false);
    closeTelnetConnection();
}

void DXClusterController::dispatchBatch(const QStringList &lines, const QString &partial)
{
    if (lines.isEmpty() && partial.isEmpty())
        return;
    m_bufferQueue->async([this, lines, partial] { m_router.processInputStream(lines, partial); });
}

void DXClusterController::onMain(std::function<void(DXClusterController &)> job)
{
    DispatchQueue::main()->async([guard = QPointer<DXClusterController>(this), job = std::move(job)] {
        if (guard)
            job(*guard);
    });
}

ClusterLineRouter::Outputs DXClusterController::routerOutputs()
{
    ClusterLineRouter::Outputs outputs;
    outputs.showStatus = [this](const QString &line) {
        onMain([line](DXClusterController &self) {
            if (self.m_console)
                self.m_console->showStatus(line);
        });
    };
    outputs.append = [this](const ClusterDisplayLine &line) {
        onMain([line](DXClusterController &self) {
            if (self.m_console)
                self.m_console->appendText(line);
        });
    };
    outputs.parseWWVForecastLine = [this](const QString &line) {
        onMain([line](DXClusterController &self) {
            if (self.m_lineHandler)
                self.m_lineHandler->parseWWVForecastLine(line);
        });
    };
    outputs.clearWWVForecast = [this] {
        onMain([](DXClusterController &self) {
            if (self.m_lineHandler)
                self.m_lineHandler->clearWWVForecast();
        });
    };
    outputs.reply = [this](ClusterPrompts::Reply reply) {
        onMain([reply](DXClusterController &self) { self.answerPrompt(reply); });
    };
    return outputs;
}

// ---- The login dialogue ----

void DXClusterController::answerPrompt(ClusterPrompts::Reply reply)
{
    const quint64 attempt = m_attempt;
    // The node waits for the answer, so its prompt is a whole line: shown,
    // and not run into the node's next line.
    dispatchBatch(QStringList{m_framer.flush()}, QString());
    if (reply == ClusterPrompts::Reply::sendCallSign) {
        const double seconds = ClusterWatchdog::secondsSince(m_times.sessionStartupTime, Clock::nowMSecsSinceEpoch());
        showUserStatus(QStringLiteral("Received Login Prompt after %1 seconds.").arg(seconds, 0, 'f', 2));
    }
    m_host.onMainQueueAfter(promptReplyDelayMsecs, [guard = QPointer<DXClusterController>(this), attempt, reply] {
        if (!guard || guard->m_attempt != attempt || !guard->m_socket)
            return;
        if (reply == ClusterPrompts::Reply::sendCallSign) {
            guard->login();
            return;
        }
        guard->showUserStatus(QStringLiteral("Received Password prompt"));
        // The password goes straight out: it is never shown or logged.
        guard->sendTelnet(guard->m_dxclusterPassword + QLatin1Char('\n'));
    });
}

void DXClusterController::login()
{
    QString call = m_settings.callSign.value().trimmed();
    if (call.isEmpty()) {
        call = m_host.stationCallSign().trimmed();
        if (!call.isEmpty())
            m_settings.callSign.set(call);
    }
    if (call.isEmpty()) {
        showUserStatus(noCallSignStatus());
        closeTelnetConnection();
        return;
    }
    debugLog(QStringLiteral("dxcluster:login:Call Sign:[%1]").arg(call));
    showUserStatus(QStringLiteral("Sending Call Sign:[%1]").arg(call));
    sendTelnet(call + QLatin1Char('\n'));
    if (m_console) {
        m_console->showSessionState(true);
        m_console->showStatus(QStringLiteral("Connected"));
    }
    m_host.postNotification(QString::fromLatin1(notificationTitle),
                            QStringLiteral("%1 connected to %2").arg(call, selectedTitle()));
    m_loggedInToCluster = true;
    m_times.loggedIn = true;
    loadPassword();
    m_prompts.armPasswordPrompt(!m_dxclusterPassword.isEmpty());
    if (m_lineHandler)
        m_lineHandler->sessionLoggedIn();
    m_host.updateMainWindowTitle();
    storeNodeCall();
}

void DXClusterController::storeNodeCall()
{
    const QString title = selectedTitle();
    const qsizetype blank = title.indexOf(QLatin1Char(' '));
    if (blank > 0)
        m_settings.nodeCall.set(title.left(blank));
}

// ---- Writing ----

void DXClusterController::sendTelnet(const QString &text)
{
    if (text.isEmpty() || !m_socket)
        return;
    // The connection queues what the network cannot take yet; nothing is cut short.
    m_socket->write(text.toUtf8());
}

void DXClusterController::sendClusterSpot(const QString &line) { sendTelnet(line + QLatin1Char('\n')); }

// ---- Reports ----

void DXClusterController::showUserStatus(const QString &text)
{
    if (text.isEmpty())
        return;
    const QString line = QStringLiteral("\n%1Z %2\n").arg(utcTimeOfDay(), text);
    const auto show = [text, line](DXClusterController &self) {
        ClusterConsole &console = self.m_console ? *self.m_console : silentConsole();
        console.showStatus(text);
        console.appendText(ClusterDisplayLine{line, ClusterDisplayLine::Kind::status, QString()});
    };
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
    if (status < 0 || status > 7)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[status]);
}

// ---- Timers ----

void DXClusterController::loginTimeoutTimer()
{
    if (!m_socket)
        return;
    ClusterWatchdog::Times times = m_times;
    times.open = true;
    const ClusterWatchdog::LoginTimeout timeout = ClusterWatchdog::loginTimeout(times, Clock::nowMSecsSinceEpoch());
    if (timeout == ClusterWatchdog::LoginTimeout::none)
        return;
    // The texts name the limit, not the time measured.
    const bool noData = timeout == ClusterWatchdog::LoginTimeout::noData;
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
    if (!m_settings.reconnect.value() || m_host.shuttingDown())
        return;
    const qint64 now = Clock::nowMSecsSinceEpoch();
    ClusterWatchdog::Times times = m_times;
    times.open = m_socket != nullptr;
    const double silenceMinutes = ClusterWatchdog::secondsSince(times.lastReceivedMessageTime, now) / 60.0;
    switch (ClusterWatchdog::reconnect(times, now, m_pingMinutes)) {
    case ClusterWatchdog::Reconnect::none:
        return;
    case ClusterWatchdog::Reconnect::keepAlive:
        debugLog(QStringLiteral("reconnectTimer:Nothing heard from %1 in %2 minutes, sending a <cr>")
                     .arg(m_telnetHostName)
                     .arg(silenceMinutes, 0, 'f', 1));
        sendTelnet(QStringLiteral("\n"));
        m_times.lastKeepAliveMessageTime = now;
        return;
    case ClusterWatchdog::Reconnect::closeSilent: {
        const QString text =
            QStringLiteral("Nothing heard from %1 in %2 minutes").arg(m_telnetHostName).arg(silenceMinutes, 0, 'f', 1);
        debugLog(text);
        showUserStatus(text);
        m_host.postNotification(QString::fromLatin1(notificationTitle), text);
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
