/*
 * Runs one telnet session to a cluster node, from opening through login to closing. What the
 * socket reads goes through the line framer: whole lines are echoed, spot lines are emitted, and
 * prompts start delayed replies. Closing sets m_socket to null, which the other methods take as
 * the sign that nothing is open. Two checks, called from outside at intervals, end a session that
 * stalls before login, or let ClusterWatchdog choose between a keep-alive, a close and a reopen.
 * Both judge by the times that opening and reading record.
 */
#include "spotrelay/TelnetClusterClient.h"

#include "core/ThreadChecks.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "spots/cluster/ClusterPrompts.h"
#include "spots/cluster/ClusterWatchdog.h"

#include <QTimer>

namespace {

// The password waits longer than the call, so when one line passes both prompt tests the call
// still goes out first.
constexpr int loginDelayMsecs = 1000;
constexpr int passwordDelayMsecs = 2000;

bool isSpotLine(const QString &line) { return line.startsWith(QLatin1String("DX de ")); }

} // namespace

TelnetClusterClient::TelnetClusterClient(QObject *parent)
    : QObject(parent)
{
}

// abort() drops the connection at once, without the "quit" line or the signals that
// closeTelnetConnection() sends.
TelnetClusterClient::~TelnetClusterClient()
{
    if (m_socket)
        m_socket->abort();
}

// Text that is not a number from 1 to 65535 falls back to defaultPort: " 7300 " gives 7300, while
// "70000" and "abc" give 23.
quint16 TelnetClusterClient::portNumber(const QString &typed)
{
    bool ok = false;
    const int port = typed.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : quint16(defaultPort);
}

double TelnetClusterClient::secondsSince(qint64 then) const
{
    return ClusterWatchdog::secondsSince(then, Clock::nowMSecsSinceEpoch());
}

void TelnetClusterClient::openTelnetConnection(const Login &login)
{
    if (m_socket)
        closeTelnetConnection();
    // The byte count and the time are set before the host is checked, so an attempt with an empty
    // host also gives reconnectTimer() a starting time.
    m_bytesReceivedOnThisConnection = 0;
    m_lastRecievedMessageTime = Clock::nowMSecsSinceEpoch();
    debugLog(QStringLiteral("openTelnetConnection"));
    emit echo(QStringLiteral("openTelnetConnection"));
    m_login = login;
    m_login.host = login.host.trimmed();
    const quint16 port = portNumber(login.port);
    if (m_login.host.isEmpty()) {
        debugLog(QStringLiteral("Unable to reach server DXCluster Node:%1 on Port:%2").arg(m_login.host).arg(port));
        emit connectedChanged(false);
        return;
    }
    // From here on, replies still waiting for an earlier connection no longer match and send
    // nothing.
    ++m_generation;
    // A fresh framer drops any unfinished line of the previous connection, which would otherwise
    // be joined to the first text of this one.
    m_framer = TelnetLineFramer();
    m_answeredPartial.clear();
    m_connectionJustOpenned = false;
    m_spotLineSeen = false;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_connectionJustOpenned = true; });
    connect(m_socket, &QTcpSocket::readyRead, this, &TelnetClusterClient::readAvailable);
    // Both branches close and so set m_socket to null; the error text has to be read from the
    // socket before that.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            debugLog(QStringLiteral("NSStreamEventEndEncountered"));
            closeTelnetConnection();
            return;
        }
        const QString text = QStringLiteral("NSStreamEventErrorOccurred:[%1]").arg(m_socket->errorString());
        debugLog(text);
        closeWithEcho(text);
    });
    m_socket->connectToHost(m_login.host, port);
    m_bufferOverRunCount = 0;
    debugLog(QStringLiteral("Node:%1 Opened on Port:%2 istream status:[%3] ostream status:[%3]")
                 .arg(m_login.host)
                 .arg(port)
                 .arg(int(m_socket->state())));
    m_sessionStartupTime = Clock::nowMSecsSinceEpoch();
    // connectToHost() returns before the connection stands, so this reports the attempt; a failure
    // comes later through errorOccurred, which emits false.
    emit connectedChanged(true);
    m_loggedIn = false;
}

void TelnetClusterClient::closeTelnetConnection()
{
    threadCheckWarning();
    // This must come while m_socket is still set. If the connection was never established,
    // sendTelnet() drops it.
    sendTelnet(QStringLiteral("quit\n"));
    debugLog(QStringLiteral("closeTelnetConnection"));
    emit echo(QStringLiteral("closeTelnetConnection"));
    // m_socket becomes null before the socket is shut down, so code reached from here on sees the
    // connection as closed.
    if (QTcpSocket *socket = std::exchange(m_socket, nullptr)) {
        // Without this, flushing or disconnecting could call the handlers above again, and the
        // error handler reads m_socket, which is null by now.
        socket->disconnect(this);
        // What was written ("quit") leaves now: at the program's end no event
        // loop is left to send it later.
        socket->flush();
        socket->disconnectFromHost();
        // Closing can run inside one of the socket's own signals, so the object must outlive this
        // call.
        socket->deleteLater();
    }
    emit connectedChanged(false);
}

// Echoes the reason after the close, so it stands below the "closeTelnetConnection" line in the
// log view.
void TelnetClusterClient::closeWithEcho(const QString &text)
{
    closeTelnetConnection();
    emit echo(text);
}

void TelnetClusterClient::sendTelnet(const QString &text, bool secret)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray bytes = text.toUtf8();
    // The node password never reaches the log.
    const QString shown = secret ? QStringLiteral("********\n") : text;
    debugLog(QStringLiteral("DXClusterController:sendTelnet:[%1]characters:%2").arg(bytes.size()).arg(shown));
    if (!bytes.isEmpty())
        m_socket->write(bytes);
}

void TelnetClusterClient::readAvailable()
{
    // bytesRead() can close the connection through the flood guard, so m_socket is tested again
    // before each read.
    while (m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(readSize);
        if (bytes.isEmpty()) {
            debugLog(QStringLiteral("NSStreamEventHasBytesAvailable:bytesReadFromStream:[0]"));
            closeTelnetConnection();
            return;
        }
        bytesRead(bytes);
    }
}

void TelnetClusterClient::bytesRead(const QByteArray &bytes)
{
    // A read that fills the whole buffer suggests more is waiting. Such reads are counted over the
    // whole connection, not in a row, and only opening sets the count back to 0.
    if (bytes.size() >= readSize) {
        ++m_bufferOverRunCount;
        debugLog(QStringLiteral("DXClusterController:NSStreamEventHasBytesAvailable:bytesReadFromStream:%1, buffer "
                                "overrun count:%2")
                     .arg(bytes.size())
                     .arg(m_bufferOverRunCount));
    }
    // The sixth full read ends the connection, after at least 6 x 16383 = 98298 bytes. The signal
    // goes out before the close, so auto-connect can be off by the time connectedChanged(false)
    // arrives.
    if (m_bufferOverRunCount >= floodReads) {
        debugLog(QStringLiteral("NSStreamEventHasBytesAvailable: Spot Flood, Disconnecting"));
        emit reconnectSwitchedOff();
        if (m_socket)
            closeTelnetConnection();
    }
    m_bytesReceivedOnThisConnection += bytes.size();
    m_lastRecievedMessageTime = Clock::nowMSecsSinceEpoch();
    // What was read before the flood guard closed is still shown and handed on.
    const TelnetLineFramer::Frame frame = m_framer.frame(bytes);
    processInputStream(frame.lines);
    // An unfinished line that comes back unchanged with a later read is not tested again, so one
    // waiting prompt does not start a second reply.
    if (!frame.partial.trimmed().isEmpty() && frame.partial != m_answeredPartial) {
        // Nodes leave their prompts without a line end: answer one now.
        testPrompts(frame.partial);
        m_answeredPartial = frame.partial;
    }
}

void TelnetClusterClient::processInputStream(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        emit echo(QStringLiteral("teln %1").arg(line));
        // Only lines of at least 75 characters are handed on, but a shorter "DX de " line still
        // ends prompt handling below.
        if (line.size() >= shortestSpotLine && isSpotLine(line))
            emit spotLine(line, m_login.host);
        // The prompt answered while it waited for its line end, now ended
        // (often with the node's echo of the call behind it).
        const bool answeredAsPartial = !m_answeredPartial.isEmpty() && line.startsWith(m_answeredPartial);
        // Cleared at the first line that is not empty, so the exemption covers that line alone and
        // later prompts are tested as usual.
        m_answeredPartial.clear();
        if (isSpotLine(line))
            m_spotLineSeen = true;
        if (!answeredAsPartial)
            testPrompts(line);
    }
}

bool TelnetClusterClient::promptsAnswered() const
{
    // A spot comment asking for a "password:" must never get one: prompts
    // count only before the first spot line, and only for the login's time.
    return !m_connectionJustOpenned || m_spotLineSeen || secondsSince(m_sessionStartupTime) > loginTimeoutSeconds;
}

// One line can pass both tests and start both replies. The replies are timers, so reading goes on
// while they wait.
void TelnetClusterClient::testPrompts(const QString &line)
{
    if (promptsAnswered())
        return;
    if (ClusterPrompts::isLoginPrompt(line))
        startLogintimer();
    if (!m_login.password.isEmpty() && ClusterPrompts::isPasswordPrompt(line)) {
        debugLog(QStringLiteral("password prompt"));
        const quint64 generation = m_generation;
        QTimer::singleShot(passwordDelayMsecs, this, [this, generation] {
            if (generation == m_generation)
                sendTelnet(m_login.password + QLatin1Char('\n'), true);
        });
    }
}

void TelnetClusterClient::startLogintimer()
{
    debugLog(QStringLiteral("startLogintimer"));
    const quint64 generation = m_generation;
    QTimer::singleShot(loginDelayMsecs, this, [this, generation] {
        // The generation changes on opening, not on closing, so it still matches after a plain
        // close. Without the socket test, login() would then report a closed connection as
        // connected.
        if (generation == m_generation && m_socket)
            login();
    });
}

void TelnetClusterClient::login()
{
    debugLog(QStringLiteral("logging in"));
    emit echo(QStringLiteral("loging in"));
    if (!m_login.callsign.isEmpty())
        sendTelnet(m_login.callsign + QLatin1Char('\n'));
    // Says that the login step has run, not that the node accepted it; it is set even when the
    // callsign is empty. From here on the login time-out no longer applies.
    m_loggedIn = true;
    emit connectedChanged(true);
}

// Two limits count from the opening: over 30 seconds without a byte, or over 120 seconds without
// login(). A node that sends a banner but no prompt passes the first and is closed by the second.
void TelnetClusterClient::loginTimeoutTimer()
{
    if (!m_socket)
        return;
    const double sinceStart = secondsSince(m_sessionStartupTime);
    QString text;
    if (m_bytesReceivedOnThisConnection == 0 && sinceStart > dataTimeoutSeconds)
        text = QString::asprintf("Waited %0.0f seconds for data, giving up.", dataTimeoutSeconds);
    else if (!m_loggedIn && sinceStart > loginTimeoutSeconds)
        text = QString::asprintf("Waited %0.0f seconds for login, giving up.", loginTimeoutSeconds);
    if (text.isEmpty())
        return;
    debugLog(QStringLiteral("DXClusterController:loginTimeoutTimer:%1").arg(text));
    closeWithEcho(text);
}

// The login passed in is used for reopening, so values changed since the last opening take effect
// then.
void TelnetClusterClient::reconnectTimer(const Login &login)
{
    // Before the first opening there is no silence to measure.
    if (m_lastRecievedMessageTime == 0)
        return;
    ClusterWatchdog::Times times;
    times.sessionStartupTime = m_sessionStartupTime;
    times.lastReceivedMessageTime = m_lastRecievedMessageTime;
    times.lastKeepAliveMessageTime = m_lastKeepAliveMessageTime;
    times.open = m_socket != nullptr;
    const qint64 now = Clock::nowMSecsSinceEpoch();
    switch (ClusterWatchdog::reconnect(times, now, keepAliveSilenceMinutes)) {
    case ClusterWatchdog::Reconnect::none:
        return;
    case ClusterWatchdog::Reconnect::keepAlive:
        sendTelnet(QStringLiteral("\n"));
        // Noted even when sendTelnet() dropped the line because the socket was not connected yet.
        m_lastKeepAliveMessageTime = now;
        return;
    case ClusterWatchdog::Reconnect::closeSilent: {
        const QString text = QString::asprintf("Nothing heard from %s in %0.1f minutes", qUtf8Printable(login.host),
                                               secondsSince(m_lastRecievedMessageTime) / 60.0);
        debugLog(text);
        emit echo(text);
        // Only closes; m_socket is now null, so the next check passes open as false and the
        // watchdog decides about reopening.
        closeTelnetConnection();
        return;
    }
    case ClusterWatchdog::Reconnect::reopen: {
        const QString text = QStringLiteral("Attempting Reconnect with %1").arg(login.host);
        debugLog(text);
        emit echo(text);
        openTelnetConnection(login);
        return;
    }
    }
}
