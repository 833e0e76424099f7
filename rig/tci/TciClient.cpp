/*
 * Keeps one WebSocket to a TCI server, queues the texts it receives and sends commands to it.
 * Socket signals run on this object's thread; the poll collects the queue with takeMessages, and
 * other threads may wait for the connection or send. The named lock guards the queue, while
 * m_stateMutex guards the address text and orders state changes for waiters. A connection goes
 * from Connecting to Connected or Closed, and its end is reported at most once.
 */
#include "rig/tci/TciClient.h"

#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "rig/tci/TciText.h"

#include <QThread>
#include <QWebSocket>

TciClient::TciClient(QObject *parent) : QObject(parent), m_lock(std::make_unique<NamedLock>(QStringLiteral("sunSDRMessageLock")))
{
}

// The signals are cut before abort, which could otherwise call back into an object that is being
// destroyed.
TciClient::~TciClient()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QString TciClient::url() const
{
    std::lock_guard lock(m_stateMutex);
    return m_urlText;
}

// The state is atomic, yet it is stored under the mutex: a waiter that has just checked it and is
// about to sleep would otherwise miss the notification. Notifying after the unlock lets the woken
// thread take the mutex at once.
void TciClient::setState(State state)
{
    {
        std::lock_guard lock(m_stateMutex);
        m_state.store(state);
    }
    m_stateChanged.notify_all();
}

void TciClient::openSunSDRRadio(const QString &url)
{
    if (url.trimmed().isEmpty()) {
        debugLog(QStringLiteral("openSunSDR:start:missing url"));
        return;
    }
    debugLog(QStringLiteral("openSunSDR:start:url:[%1]").arg(url));
    // No socket exists yet, so nothing appends meanwhile.
    m_messages.clear();
    m_bytesSinceOpen.store(0);
    // The old socket is silenced before it is aborted, so its end is not reported as that of the
    // new connection. deleteLater is used because this call may come from one of its own signals.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_url = QUrl(url.trimmed());
    {
        std::lock_guard lock(m_stateMutex);
        m_urlText = url.trimmed();
    }
    // Cleared before anything can fail, or the new connection's first failure would be swallowed.
    m_disconnectReported = false;
    setState(State::Connecting);
    // Each handler compares this pointer with m_socket, so a late signal from a replaced socket is
    // ignored.
    QWebSocket *socket = m_socket;
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket == m_socket)
            websocketDidConnect();
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_socket)
            websocketDidDisconnect(socket->errorString());
    });
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, socket](QAbstractSocket::SocketError) {
        // A refused or failed connection may end without a disconnect.
        if (socket == m_socket && socket->state() == QAbstractSocket::UnconnectedState)
            websocketDidDisconnect(socket->errorString());
    });
    connect(socket, &QWebSocket::textMessageReceived, this, &TciClient::didReceiveMessage);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &TciClient::didReceiveData);
    debugLog(QStringLiteral("openSunSDR:connect:url:[%1]").arg(url));
    // Checked after the state is Connecting, so a bad address ends like a failed connection: the
    // state becomes Closed, waiters wake and disconnected is emitted.
    if (!m_url.isValid() || (m_url.scheme() != QLatin1String("ws") && m_url.scheme() != QLatin1String("wss"))) {
        websocketDidDisconnect(tr("%1 is not a WebSocket URL").arg(url));
        return;
    }
    socket->open(m_url);
}

// Flag and state are set before close(), because the disconnected signal that follows has to find
// them. When already closed, the state is set again, which also wakes waiters.
void TciClient::closeSunSDRRadio()
{
    if (!m_socket || m_state.load() == State::Closed) {
        debugLog(QStringLiteral("closeSunSDR:Already Closed"));
        setState(State::Closed);
        return;
    }
    debugLog(QStringLiteral("closeSunSDR:disconnect"));
    // The close asked for is no failure: nothing is reported for it.
    m_disconnectReported = true;
    setState(State::Closed);
    m_socket->close();
}

void TciClient::websocketDidConnect()
{
    debugLog(QStringLiteral("websocketDidConnect:websocket is connected:[%1]").arg(m_url.toString()));
    setState(State::Connected);
    emit connected(m_url.toString());
}

// A failure can arrive through both the error and the disconnected signal; the flag lets the first
// through and drops the second.
void TciClient::websocketDidDisconnect(const QString &error)
{
    if (m_disconnectReported)
        return;
    m_disconnectReported = true;
    debugLog(QStringLiteral("websocketDidDisconnect:websocket is disconnected:error: %1").arg(error));
    setState(State::Closed);
    emit disconnected(error);
}

// A text that is too long or empty, or that cannot get the lock in time, is dropped; one of
// exactly maxMessageLength is kept.
void TciClient::didReceiveMessage(const QString &message)
{
    if (message.size() > maxMessageLength) {
        debugLog(QStringLiteral("didReceiveMessage:message of %1 characters dropped").arg(message.size()));
        return;
    }
    if (debug())
        debugLog(QStringLiteral("websocket:didReceiveMessage:<-[%1]").arg(message));
    if (message.isEmpty()) {
        debugLog(QStringLiteral("didReceiveMessage:null message"));
        return;
    }
    if (!m_lock->lock("didReceiveMessage", lockDeadline)) {
        debugLog(QStringLiteral("didReceiveMessage:failed to lock"));
        return;
    }
    m_messages.emplace_back(message);
    m_lock->unlock();
}

// The radio's audio and IQ streams are not used.
void TciClient::didReceiveData(const QByteArray &data)
{
    debugLog(QStringLiteral("websocket:didReceiveData:%1 bytes").arg(data.size()));
}

// nullopt means the lock was not obtained and the messages stay queued for the next call; an empty
// vector means nothing has arrived. Messages keep their order of arrival.
std::optional<std::vector<SunSDRMessage>> TciClient::takeMessages()
{
    if (!m_lock->lock("getRadioReport", lockDeadline)) {
        debugLog(QStringLiteral("getRadioReport:_sunSDRLock failed to lock"));
        return std::nullopt;
    }
    std::vector<SunSDRMessage> taken;
    // Swapping holds the lock only for a moment and leaves the queue empty.
    taken.swap(m_messages);
    m_lock->unlock();
    return taken;
}

// Returns at once unless the state is Connecting, and false when the limit passes first. Called on
// this object's own thread it would use up the limit, since the socket's signals need that
// thread's event loop.
bool TciClient::waitForConnection(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_stateMutex);
    m_stateChanged.wait_for(lock, limit, [this] { return m_state.load() != State::Connecting; });
    return m_state.load() == State::Connected;
}

// True means the text was accepted, not that it reached the server: from another thread it is only
// queued, and writeFrame may still drop it.
bool TciClient::sendWebSocketMessage(const QString &name, const QString &args)
{
    if (!webSocketConnected()) {
        debugLog(QStringLiteral("sendWebSocketMessage:->key:[%1] args:[%2] Error - Socket is not connected").arg(name, args));
        return false;
    }
    const std::optional<QString> text = TciText::formatMessage(name, args);
    if (!text) {
        // Percent encoding keeps control characters from being written raw into the log.
        debugLog(QStringLiteral("sendWebSocketMessage:->key:[%1] args:[%2] Error - refused: a \";\" or a control "
                                "character would break the message")
                     .arg(name, QString::fromLatin1(args.toUtf8().toPercentEncoding(" ,:=!?'()[]/"))));
        return false;
    }
    // The socket may be used only on the thread it lives on, so other threads hand the text over.
    // The lambda holds its own copy, as the local one is gone by then.
    if (QThread::currentThread() == thread()) {
        writeFrame(*text);
        return true;
    }
    QMetaObject::invokeMethod(this, [this, frame = *text] { writeFrame(frame); }, Qt::QueuedConnection);
    return true;
}

// Checks the connection again, because it can close between the queueing and this call.
void TciClient::writeFrame(const QString &text)
{
    if (!m_socket || !webSocketConnected()) {
        debugLog(QStringLiteral("sendWebSocketMessage:->[%1] Error - Socket is not connected").arg(text));
        return;
    }
    if (debug())
        debugLog(QStringLiteral("sendWebSocketMessage:->[%1] [%2]").arg(m_version.load()).arg(text));
    m_socket->sendTextMessage(text);
}
