// DXClusterController's connection to a node: opening and closing the
// socket, the stream's events, the login dialogue and writing to the node.
#include "spots/cluster/DXClusterController.h"

#include "core/ClusterParsers.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterLineHandler.h"
#include "spots/cluster/ClusterWWV.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>
#include <utility>

namespace {

// One wait serves both the "Auto Connect is disabled" notice and the answers to the node's
// prompts. Any job delayed by it must check on running that what it needs still exists.
constexpr int promptReplyDelayMsecs = 1000;

// Shared by the check made before connecting and the one made in login(), so both report a missing
// call in the same words.
QString noCallSignStatus()
{
    return QStringLiteral("No call sign to log in with: set the cluster call sign or the station call sign in "
                          "Preferences");
}

} // namespace

// ---- Opening and closing ----

void DXClusterController::openCluster()
{
    // With the reconnect setting off, nothing is opened here. floodDetected() turns the same
    // setting off, so a flood also stops later calls of openCluster().
    if (!m_settings.reconnect.value()) {
        debugLog(QStringLiteral("openCluster:Auto Connect is disabled"));
        if (m_console)
            m_console->showAutoConnectDisabled();
        // The controller may be destroyed during the wait, so the job holds a QPointer rather than
        // a bare this.
        m_host.onMainQueueAfter(promptReplyDelayMsecs,
                                [guard = QPointer<DXClusterController>(this)] {
                                    if (!guard)
                                        return;
                                    guard->showUserStatus(QStringLiteral("Auto Connect is disabled"));
                                    guard->showMissingNodeListHint();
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
    if (m_wwv) {
        m_wwv->clearWWVForecast();
        m_wwv->connectionOpening();
    }
    // The flag covers the time from the start of an open until the host lookup is answered, so a
    // second call cannot start a parallel lookup. The forecasts above are cleared even when the
    // call ends here.
    if (m_attemptingOpenConnection)
        return;
    threadedOpenTelnet(selectedTitle());
}

// The cluster's own call wins over the station call. Both are trimmed, so a setting of blanks
// alone counts as not set.
QString DXClusterController::loginCallSign() const
{
    const QString own = m_settings.callSign.value().trimmed();
    return own.isEmpty() ? m_host.stationCallSign().trimmed() : own;
}

// Starts an open and returns before it is done: the rest follows in hostResolved(). Every early
// return must clear m_attemptingOpenConnection, or openTelnetConnection() would refuse all later
// opens.
void DXClusterController::threadedOpenTelnet(const QString &title)
{
    debugLog(QStringLiteral("threadedOpenTelnet:[%1]").arg(title));
    // An open reached while an earlier connection still exists replaces it.
    discardSocket();
    m_attemptingOpenConnection = true;
    // The lookup carries this number along. If an open makes it 5 and a close then makes it 6, the
    // answer carrying 5 is ignored.
    const quint64 attempt = ++m_attempt;
    m_numberOfOpenCompletedEventsReceived = 0;
    // Resets the whole record except the last keep-alive time, which carries over from the earlier
    // connection. The values are positional, so they must follow the field order of Times.
    m_times = ClusterWatchdog::Times{0, 0, m_times.lastKeepAliveMessageTime, 0, false, false};
    m_loggedInToCluster = false;
    if (m_lineHandler)
        m_lineHandler->sessionLoggedOut();
    m_prompts.reset();
    // The returned text is dropped on purpose: an unfinished line of the earlier node must not run
    // into the first line of the new one.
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
        showMissingNodeListHint();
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
    // The URL serves only as a check of the host name, as the lookup below takes hostName itself.
    // Strict mode makes a name with characters not allowed in a host invalid instead of repairing
    // it.
    url.setHost(hostName, QUrl::StrictMode);
    if (hostName.isEmpty() || !url.isValid()) {
        debugLog(QStringLiteral("%1 is not a valid URL").arg(hostName));
        m_attemptingOpenConnection = false;
        return;
    }
    // Passing this as context makes Qt drop the answer if the controller is destroyed first. It
    // does not cover a close or a new open in the meantime, hence the attempt number.
    QHostInfo::lookupHost(hostName, this,
                          [this, attempt, port](const QHostInfo &info) { hostResolved(info, attempt, port); });
}

void DXClusterController::hostResolved(const QHostInfo &info, quint64 attempt, int port)
{
    // Returns without touching m_attemptingOpenConnection, which may by now belong to a newer
    // attempt.
    if (attempt != m_attempt)
        return;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        debugLog(QStringLiteral("%1 is not a valid HOST").arg(m_telnetHostName));
        showUserStatus(QStringLiteral("%1 is an invalid host").arg(m_telnetHostName));
        m_attemptingOpenConnection = false;
        return;
    }
    // Only the first address of the answer is tried. From here on m_socket, not the flag, tells
    // that a connection exists.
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
    // The flood count belongs to one connection, so full reads of an earlier one must not count
    // against this one.
    m_bufferOverRunCount = 0;
    // The one socket stands for both streams: %3 occurs twice in the text below and a single arg()
    // fills both places.
    const QString status = streamStatusString(m_socket->isConnected() ? 2 : 1);
    debugLog(QStringLiteral("DXCluster Node:%1 Opened on Port:%2 istream_status:[%3] ostream_status:[%3]")
                 .arg(m_telnetHostName)
                 .arg(port)
                 .arg(status));
    showUserStatus(QStringLiteral("%1 Opened on Port:%2").arg(m_telnetHostName).arg(port));
}

// m_socket is emptied before release() is called, so code reached from there already finds no
// connection. Does nothing when there is none.
void DXClusterController::discardSocket()
{
    if (TelnetConnection *connection = std::exchange(m_socket, nullptr))
        connection->release();
}

// Can be called with no connection: the quit, the last line and the forecasts are then skipped,
// and the session state is still reset.
void DXClusterController::closeTelnetConnection()
{
    debugLog(QStringLiteral("DXClusterController:closeTelnetConnection"));
    showUserStatus(QStringLiteral("Closing Connection"));
    // Makes a pending host answer or delayed prompt reply out of date.
    ++m_attempt;
    m_attemptingOpenConnection = false;
    if (m_socket) {
        // The quit must come before discardSocket(), because sendTelnet() drops text once m_socket
        // is null.
        if (m_loggedInToCluster)
            sendTelnet(QStringLiteral("quit\n"));
        discardSocket();
        // A line the node had not finished when the session ended is still shown.
        dispatchBatch(QStringList{m_framer.flush()}, QString());
        if (m_lineHandler)
            m_lineHandler->clearWWVForecast();
        if (m_wwv)
            m_wwv->clearWWVForecast();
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
    // Only the first opened event of an attempt counts; threadedOpenTelnet() sets the counter back
    // to zero.
    if (++m_numberOfOpenCompletedEventsReceived != 1)
        return;
    m_times.open = true;
    m_prompts.armLoginPrompt();
    showUserStatus(QStringLiteral("NSStreamEventOpenCompleted"));
}

// m_socket is tested again on each pass because handleRead() may detect a flood and close the
// session. With 40000 bytes waiting, the reads take at most 16383, 16383 and 7234 bytes.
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
    // An error or a close that came first has already discarded the socket, and there is nothing
    // left to end.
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
    // The partial text has no line end yet, such as a prompt at which the node waits. It goes
    // along with the whole lines so that the router can see it.
    const TelnetLineFramer::Frame frame = m_framer.frame(bytes);
    dispatchBatch(frame.lines, frame.partial);
    // Full reads need not follow one another, as smaller ones do not reset the count: the sixth
    // trips the rule, after at least 98298 bytes. The count stays up after the close, so the
    // socket test keeps the rule from firing again without a connection.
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
    // Without this, the next openCluster() would connect to the flooding node again.
    m_settings.reconnect.set(false);
    closeTelnetConnection();
}

// The router runs on the buffer queue, not on the main thread, and gets its own copies of the
// lines. The job holds a bare this, so the controller must outlive every batch queued here.
void DXClusterController::dispatchBatch(const QStringList &lines, const QString &partial)
{
    if (lines.isEmpty() && partial.isEmpty())
        return;
    m_bufferQueue->async([this, lines, partial] { m_router.processInputStream(lines, partial); });
}

// Queues the job even when called on the main thread, so it runs later, not at once. The job is
// dropped if the controller is gone by then.
void DXClusterController::onMain(std::function<void(DXClusterController &)> job)
{
    DispatchQueue::main()->async([guard = QPointer<DXClusterController>(this), job = std::move(job)] {
        if (guard)
            job(*guard);
    });
}

// The router calls these outputs on the buffer queue, while the window, the handlers and the
// session state belong to the main thread. Each therefore copies its argument into an onMain()
// job, which should use self and not capture this.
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
            if (self.m_wwv)
                self.m_wwv->parseWWVForecastLine(line);
        });
    };
    outputs.clearWWVForecast = [this] {
        onMain([](DXClusterController &self) {
            if (self.m_lineHandler)
                self.m_lineHandler->clearWWVForecast();
            if (self.m_wwv)
                self.m_wwv->clearWWVForecast();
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
    // Taken before the wait and compared after it: if a close or a new open moves the number from
    // 7 to 8 meanwhile, the reply is not sent to the wrong session.
    const quint64 attempt = m_attempt;
    // The node waits for the answer, so its prompt is a whole line: shown,
    // and not run into the node's next line.
    dispatchBatch(QStringList{m_framer.flush()}, QString());
    if (reply == ClusterPrompts::Reply::sendCallSign) {
        // Counted from the start of the open, so the time of the host lookup is included.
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
    // Chooses the call as loginCallSign() does, but also stores a station call in the cluster
    // setting, where it takes precedence at later logins.
    QString call = m_settings.callSign.value().trimmed();
    if (call.isEmpty()) {
        call = m_host.stationCallSign().trimmed();
        if (!call.isEmpty())
            m_settings.callSign.set(call);
    }
    // The open already checked for a call, but the settings can change between that check and the
    // node's prompt.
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
    // Means that the call was sent, not that the node accepted it. From now on a close sends quit
    // first.
    m_loggedInToCluster = true;
    m_times.loggedIn = true;
    // Must come before the password prompt is armed, since arming depends on whether a password
    // was found.
    loadPassword();
    m_prompts.armPasswordPrompt(!m_dxclusterPassword.isEmpty());
    if (m_lineHandler)
        m_lineHandler->sessionLoggedIn();
    if (m_wwv)
        m_wwv->sessionLoggedIn();
    m_host.updateMainWindowTitle();
    storeNodeCall();
}

void DXClusterController::storeNodeCall()
{
    const QString title = selectedTitle();
    const qsizetype blank = title.indexOf(QLatin1Char(' '));
    // A title starting "AB1CD " has its blank at 5 and stores "AB1CD". With no blank (-1) or a
    // leading one (0), the stored call stays as it was.
    if (blank > 0)
        m_settings.nodeCall.set(title.left(blank));
}

// ---- Writing ----

void DXClusterController::sendTelnet(const QString &text)
{
    // Text sent without a connection is dropped silently, so callers need not check first.
    if (text.isEmpty() || !m_socket)
        return;
    // The connection queues what the network cannot take yet; nothing is cut short.
    m_socket->write(text.toUtf8());
}

// Adds the line end itself, so the line must come without one. It does not wait for the login: the
// spot goes out whenever a socket exists.
void DXClusterController::sendClusterSpot(const QString &line) { sendTelnet(line + QLatin1Char('\n')); }
