// The TCP half of MyRotorController: the socket of port types 1 and 2, its
// callbacks on the main thread, and rotctld's extended protocol (port type
// 1, driver 15): requests, reply blocks and their reading at each poll.
#include "rotor/MyRotorController.h"

#include "core/UserAlert.h"
#include "platform/DebugLog.h"
#include "rotor/RotorDrivers.h"
#include "rotor/RotorHost.h"
#include "rotor/RotorSettings.h"

#include <QTcpSocket>
#include <QTimer>
#include <chrono>

namespace {

constexpr int connectTimeoutMilliseconds = 10000;
// A retry while the read-back holds the reply queue; short beside the 2 s poll.
constexpr double deliveryRetrySeconds = 0.05;

// The steady clock never jumps with the system time, so the difference of two readings is a true
// duration; a single reading means nothing by itself.
qint64 steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void MyRotorController::openTCPRotor(const QString &url)
{
    // The field holds what the operator typed; "127.0.0.1:4533" is only its placeholder.
    const int colon = int(url.indexOf(QLatin1Char(':')));
    // The first colon splits the text: "shack : 4533" gives host "shack" and port 4533. Without a
    // colon the host stays empty, and the check below refuses the address; the same happens to
    // text that begins with a colon.
    const QString host = colon < 0 ? QString() : url.left(colon).trimmed();
    bool numeric = false;
    const int port = colon < 0 ? 0 : url.mid(colon + 1).trimmed().toInt(&numeric);
    // The address is checked before the old socket is closed or a new one made. Text that is no
    // number leaves numeric false, so it is refused like 0 or 70000, and the stored switch goes
    // back to off.
    if (host.isEmpty() || !numeric || port <= 0 || port > 65535) {
        debugLog(host.isEmpty() ? QStringLiteral("openTCPRotor:start:missing host")
                                : QStringLiteral("openTCPRotor:port out of range:[%1]").arg(url));
        m_settings.enabledState.set(0);
        failedOpen(QStringLiteral("Open TCP/IP socket error"),
                   QStringLiteral("\"%1\" is not a host:port address with a port from 1 to 65535").arg(url));
        return;
    }
    // An earlier socket goes first, with its signals, writer and half-read replies. This must come
    // before setSocketWriter below, since closing also empties the writer.
    closeTCPSocketRotor();
    m_enabledTitle = QStringLiteral("Opening...");
    emit panelChanged();
    auto *socket = new QTcpSocket(this);
    rotNetSocket = socket;
    m_link.clearSocketBlocks();
    m_rotctlReplies.clear();
    // The weak pointer is tested when the posted write runs, not when it is posted, so bytes still
    // queued after m_alive is gone are dropped without touching the controller.
    m_link.setSocketWriter([this, alive = std::weak_ptr<bool>(m_alive)](const QByteArray &bytes) {
        // Written from the goto and read-back queues; the socket lives on the main thread.
        DispatchQueue::main()->async([this, alive, bytes] {
            if (alive.lock())
                writeToSocket(bytes);
        });
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { socketDidReadData(socket->readAll()); });
    connect(socket, &QTcpSocket::connected, this, [this] { socketDidConnect(); });
    // A failed attempt to connect and the loss of a working connection both arrive here.
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        socketDidDisconnect(error, socket->errorString());
    });
    // The socket is the timer's context, so deleting it cancels the timeout. The comparison with
    // rotNetSocket covers the gap in which a closed socket still waits for its deferred deletion
    // while a newer one may already be in use.
    QTimer::singleShot(connectTimeoutMilliseconds, socket, [this, socket] {
        if (socket->state() != QAbstractSocket::ConnectedState && socket == rotNetSocket.data())
            socketDidDisconnect(QAbstractSocket::SocketTimeoutError, QStringLiteral("Connection timed out"));
    });
    socket->connectToHost(host, quint16(port));
    debugLog(QStringLiteral("openTCPRotor:%1 opened on port %2").arg(host).arg(port));
}

// Can be called with no socket open: the link state, the writer and the reply buffers are reset
// all the same.
void MyRotorController::closeTCPSocketRotor()
{
    m_link.setSocketConnected(false);
    m_link.setSocketWriter({});
    if (QTcpSocket *socket = rotNetSocket.data()) {
        rotNetSocket.clear();
        // The signals are cut before abort(), which may emit some itself; otherwise an intended
        // close could end in socketDidDisconnect and raise an alert. deleteLater() keeps the
        // object alive until the event loop runs again, in case one of its own signals led here.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_link.clearSocketBlocks();
    m_rotctlReplies.clear();
}

// Main thread only. Bytes that arrive while the socket is absent or still connecting are dropped,
// not kept for later.
void MyRotorController::writeToSocket(const QByteArray &bytes)
{
    if (rotNetSocket && rotNetSocket->state() == QAbstractSocket::ConnectedState)
        rotNetSocket->write(bytes);
}

void MyRotorController::socketDidConnect()
{
    if (rotNetSocket)
        debugLog(QStringLiteral("Rotor:socket:didConnectToHost:%1 on port:%2")
                     .arg(rotNetSocket->peerName())
                     .arg(rotNetSocket->peerPort()));
    m_link.setSocketConnected(true);
    m_savedPort = m_settings.url.value();
    // The rotator gets a second to settle before its first command.
    after(1.0, m_openCloseQueue, [this] { startTcpDriver(); });
}

// Runs on m_openCloseQueue, hence onMain for the title and the controls. Polling starts a second
// after the driver is initialised, so at least two seconds after the connection.
void MyRotorController::startTcpDriver()
{
    onMain([this] {
        m_enabledTitle = m_settings.driverName.value();
        setBeamControlsEnabled(true);
    });
    initRotorController(m_driverIndex.load());
    after(1.0, m_openCloseQueue, [this] { startReadBackTimer(); });
}

void MyRotorController::socketDidDisconnect(QAbstractSocket::SocketError error, const QString &description)
{
    debugLog(QStringLiteral("Rotor:socketDidDisconnect:withError: %1").arg(description));
    // Read before the driver is stopped, so the choice between a silent end and a message rests on
    // the state at the moment of the failure.
    const bool switchedOn = m_rotorEnabled;
    stopDriverAndCloseRotorPort();
    m_settings.enabledState.set(0);
    setOff(QStringLiteral("Rotor NOT Connected"));
    rotctld_name.clear();
    setBeamControlsEnabled(false);
    if (!switchedOn)
        return;
    m_host.beep();
    // A server that closes the connection earns only a notification; other errors, such as a
    // refused connection or the timeout above, bring up the alert.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        m_host.showNotification(QStringLiteral("Rotor disconnected"), description);
        return;
    }
    UserAlertPresenter::present(UserAlert::warning(
        QStringLiteral("Rotor Failure"),
        QStringLiteral("No Rotor Server for %1 on port %2\n%3").arg(m_settings.driverName.value(), m_settings.url.value(), description),
        QStringLiteral("socketDidDisconnect")));
}

void MyRotorController::socketDidReadData(const QByteArray &data)
{
    if (data.isEmpty()) {
        debugLog(QStringLiteral("Rotor:didReadData:null"));
        return;
    }
    // Port type tcpPort passes the raw bytes on as one block. Otherwise the bytes become lines and
    // then reports; a chunk may end in the middle of a line, whose tail waits in m_rotctlReplies
    // for the next one.
    bool delivered = true;
    if (m_link.portType() == RotorLink::tcpPort) {
        delivered = m_link.appendSocketBlock(data);
    } else {
        if (m_link.debug())
            debugLog(QStringLiteral("socket <-%1").arg(QString::fromUtf8(data)));
        QStringList problems;
        const QStringList lines = m_rotctlReplies.takeLines(data, &problems);
        for (const QString &problem : problems)
            debugLog(problem);
        QList<HamlibReport> reports;
        const int count = m_rotctlReplies.composeRotReports(lines, reports);
        if (m_link.debug() && count > 0)
            debugLog(QStringLiteral("composeRotReports: %1 %2").arg(count).arg(count == 1 ? "report" : "reports"));
        delivered = m_link.appendRotctlReports(reports);
    }
    if (!delivered)
        deliverWaitingReports();
}

void MyRotorController::deliverWaitingReports()
{
    // At most one retry is pending at a time; calls made meanwhile return at once and leave the
    // delivery to it.
    if (m_deliveryRetryPosted || m_link.deliverWaiting())
        return;
    m_deliveryRetryPosted = true;
    after(deliveryRetrySeconds, DispatchQueue::main(), [this] {
        // Cleared before the call, because deliverWaitingReports() returns early while it is set
        // and the retries would end there.
        m_deliveryRetryPosted = false;
        deliverWaitingReports();
    });
}

void MyRotorController::sendRotctlSocketMessage(const QString &command, bool extended)
{
    if (!m_link.rotorPortOpen()) {
        if (m_link.debug())
            debugLog(QStringLiteral("sendRotctlSocketMessage:command:[%1] Error - Socket is not connected").arg(command));
        return;
    }
    // "get_pos" goes out as "+\get_pos" with a LF when extended, where the plus asks rotctld for
    // its labelled reply block, and as "\get_pos" otherwise.
    const QString line = (extended ? QStringLiteral("+\\") : QStringLiteral("\\")) + command + QLatin1Char('\n');
    if (m_link.debug())
        debugLog(QStringLiteral("->%1").arg(line.trimmed()));
    const int tag = rotctl_seq++;
    onMain([this, bytes = line.toUtf8(), tag] {
        Q_UNUSED(tag)
        writeToSocket(bytes);
    });
}

// Does not wait for an answer: it sends the next request, then handles the reports already
// collected, so a reply is normally read at a later poll.
void MyRotorController::rotctldReadBack()
{
    // No position is asked for while a command is being written, but the replies collected so far
    // are still taken and parsed.
    if (!m_writingToRotor.load()) {
        startRotctldPoll.store(steadyNanoseconds());
        sendRotctlSocketMessage(QStringLiteral("get_pos"));
    }
    QList<HamlibReport> reports;
    if (!m_link.takeRotctlReports(reports)) {
        debugLog(QStringLiteral("composeRotReports:failed to lock"));
        return;
    }
    // The name is fetched before parsing starts, so a get_info in this same batch does not yet
    // change the name used in its log lines.
    const RotctldOutcome outcome = RotctldReplies::parseRotctlReports(reports, m_rotctlLimits, m_rotctlLimits.modelName());
    for (const QString &problem : outcome.problems)
        debugLog(problem);
    if (m_link.debug())
        for (const QString &line : outcome.debugLines)
            debugLog(line);
    if (outcome.modelName)
        onMain([this, name = *outcome.modelName] {
            rotctld_name = name;
            emit panelChanged();
        });
    // Failures are passed on one at a time and before the azimuth, so a good position in the same
    // batch has the last word.
    for (int failure = 0; failure < outcome.readBackFailures; ++failure)
        readBackErrorDisplay();
    if (!outcome.azimuth)
        return;
    readBackBearingDisplay(*outcome.azimuth);
    const double milliseconds = double(steadyNanoseconds() - startRotctldPoll.load()) / 1e6;
    onMain([this, milliseconds] {
        m_pollDurationText = QString::asprintf("%0.2f ms", milliseconds);
        emit panelChanged();
    });
    // reportedAzimuth is set together with azimuth, so the return above covers both.
    if (m_link.debug())
        debugLog(QString::asprintf("parseRotctlReports: rotctld: %0.2f, azimuth:%0.2f degrees", *outcome.reportedAzimuth,
                                   *outcome.azimuth));
}
