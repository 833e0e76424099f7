/*
 * Moves client traffic between two threads: the main thread owns the sockets and the client table,
 * the serial socket queue owns the command readers and the command table. Bytes go from clientRead
 * to handleRead on the queue, and an answer returns through sendReplyString to the main thread.
 * The two sides refer to a client by its id and not by its socket, so an answer for a client that
 * has left finds no entry and is dropped. Constructing the server opens no port; startOnPort does.
 */
#include "integration/listeners/QBDXLabServer.h"

#include "integration/listeners/DXLabRadio.h"
#include "platform/DebugLog.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

QString yesNo(bool on) { return on ? QStringLiteral("YES") : QStringLiteral("NO"); }

QString socketsText(int count, const char *verb)
{
    return QStringLiteral("%1 %2 %3").arg(count).arg(count == 1 ? QStringLiteral("socket") : QStringLiteral("sockets"),
                                                     QLatin1String(verb));
}

} // namespace

QBDXLabServer::QBDXLabServer(DXLabRadio &radio, QObject *parent)
    : QObject(parent)
    , m_radio(radio)
    , m_socketQueue(DispatchQueue::createSerial(QLatin1String(queueLabel)))
    , m_listenSocket(new QTcpServer(this))
    , m_commands(radio)
{
    m_radioConnected = m_radio.radioConnected();
    // Connected once here and not in startOnPort, so a restart doesn't make acceptClients run
    // twice for one signal.
    connect(m_listenSocket, &QTcpServer::newConnection, this, &QBDXLabServer::acceptClients);
    debugLog(QStringLiteral("QBDXLabServer init:radio_connected:%1").arg(yesNo(m_radioConnected)));
}

QBDXLabServer::~QBDXLabServer()
{
    // Stopping comes before the drain, so that the listener is closed while the last jobs run out.
    // The drain waits 30 seconds at most.
    if (m_running)
        stop();
    // Reads still queued reach into this object.
    m_socketQueue->drain(std::chrono::seconds(30));
}

// Returns only when the job is done, so jobs may capture the caller's locals by reference. On the
// main thread the job runs directly, because a sync onto its own queue would wait for itself. A
// caller must not hold up anything the main thread is waiting for.
void QBDXLabServer::onMainThread(const std::function<void()> &job)
{
    if (DispatchQueue::isMainThread())
        job();
    else
        DispatchQueue::main()->sync(job);
}

bool QBDXLabServer::startOnPort(quint16 port, bool openToNetwork)
{
    m_debug = m_radio.radioDebug();
    bool started = false;
    onMainThread([&] {
        // A listening QTcpServer refuses a second listen(), so a restart closes it first. Clients
        // already accepted stay connected.
        if (m_listenSocket->isListening())
            m_listenSocket->close();
        const QHostAddress address = openToNetwork ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
        started = m_listenSocket->listen(address, port);
        if (!started)
            debugLog(QStringLiteral("QBDXLabServer:Error starting server: %1").arg(m_listenSocket->errorString()));
    });
    // The log asks serverPort() for the number, because with port 0 the system picks a free one.
    if (started) {
        debugLog(QStringLiteral("QBDXLabServer:started on port %1, radio_connected:%2, debug:%3")
                     .arg(serverPort())
                     .arg(yesNo(m_radioConnected), yesNo(m_debug)));
        m_running = true;
    }
    return started;
}

void QBDXLabServer::stop()
{
    // A client may have keyed the transmitter; nobody is left to unkey it.
    m_radioConnected = m_radio.radioConnected();
    // Only queued, so stop() doesn't wait for the radio to leave transmit.
    if (m_radioConnected)
        m_radio.setPTTQueued(QStringLiteral("OFF"));
    onMainThread([this] {
        m_listenSocket->close();
        for (const QPointer<QTcpSocket> &client : std::as_const(m_connectedSockets)) {
            if (client)
                client->disconnectFromHost();
        }
    });
    debugLog(QStringLiteral("QBDXLabServer:Stopped:radio_connected:%1").arg(yesNo(m_radioConnected)));
    m_running = false;
}

void QBDXLabServer::disconnectAll()
{
    // The rig calls this from its own queues, which the main thread may be
    // waiting on: the drop is queued, never waited for.
    auto dropClients = [guard = QPointer<QBDXLabServer>(this)] {
        // The server may be destroyed between queuing the job and running it.
        if (!guard)
            return;
        for (const QPointer<QTcpSocket> &client : std::as_const(guard->m_connectedSockets)) {
            if (client)
                client->disconnectFromHost();
        }
    };
    // On the main thread the clients are told to close before this returns, elsewhere at some
    // later time. Unlike stop(), this leaves the listener and the transmit state alone.
    if (DispatchQueue::isMainThread())
        dropClients();
    else
        DispatchQueue::main()->async(dropClients);
}

// Gives 0 while not listening. From another thread this blocks until the main thread has run the
// job, as do the two getters below.
quint16 QBDXLabServer::serverPort() const
{
    quint16 port = 0;
    onMainThread([&] { port = m_listenSocket->serverPort(); });
    return port;
}

QHostAddress QBDXLabServer::serverAddress() const
{
    QHostAddress address;
    onMainThread([&] { address = m_listenSocket->serverAddress(); });
    return address;
}

int QBDXLabServer::clientCount() const
{
    int count = 0;
    onMainThread([&] { count = int(m_connectedSockets.size()); });
    return count;
}

void QBDXLabServer::acceptClients()
{
    // One signal can stand for several waiting connections, so all of them are taken, each checked
    // against the limit.
    while (QTcpSocket *client = m_listenSocket->nextPendingConnection()) {
        if (m_connectedSockets.size() >= maximumClients) {
            refuseClient(client);
            continue;
        }
        // Ids are counted up and not reused, so a late answer for a client that left can't reach a
        // newer one.
        const quint64 id = m_nextClientId++;
        // Qt makes the socket a child of the listening server; this object takes it over.
        client->setParent(this);
        m_connectedSockets.insert(id, client);
        connect(client, &QTcpSocket::readyRead, this, [this, id] { clientRead(id); });
        connect(client, &QTcpSocket::disconnected, this, [this, id] { clientLeft(id); });
        debugLog(QStringLiteral("QBDXLabServer:Accepted client %1:%2, %3")
                     .arg(client->peerAddress().toString())
                     .arg(client->peerPort())
                     .arg(socketsText(int(m_connectedSockets.size()), "connected")));
    }
}

void QBDXLabServer::refuseClient(QTcpSocket *client)
{
    if (!m_refusalLogged) {
        debugLog(QStringLiteral("QBDXLabServer:Refused client %1:%2, %3 already: no more until one leaves")
                     .arg(client->peerAddress().toString())
                     .arg(client->peerPort())
                     .arg(socketsText(int(m_connectedSockets.size()), "connected")));
        m_refusalLogged = true;
    }
    // The socket never entered the table and has no handlers here, so clientLeft won't clean it up
    // and it has to be deleted on the spot.
    client->abort();
    client->deleteLater();
}

void QBDXLabServer::clientRead(quint64 id)
{
    QTcpSocket *client = m_connectedSockets.value(id);
    if (!client)
        return;
    // The bytes are read here and carried by value, so the socket queue never touches the socket.
    // That queue is serial, which keeps the pieces of a cut command in order.
    const QByteArray bytes = client->readAll();
    if (!bytes.isEmpty())
        m_socketQueue->async([this, id, bytes] { handleRead(id, bytes); });
}

void QBDXLabServer::clientLeft(quint64 id)
{
    QPointer<QTcpSocket> client = m_connectedSockets.take(id);
    // A place is free again, so the next refusal is worth a log line.
    m_refusalLogged = false;
    if (client) {
        // The other side closing is the normal end, and UnknownSocketError is what a socket
        // reports when nothing went wrong; neither is logged as an error.
        const QString error = client->error() == QAbstractSocket::RemoteHostClosedError ||
                                      client->error() == QAbstractSocket::UnknownSocketError
                                  ? QString()
                                  : client->errorString();
        debugLog(error.isEmpty() ? QStringLiteral("QBDXLabServer:Client Disconnected")
                                 : QStringLiteral("QBDXLabServer:Client Disconnected:error:[%1]").arg(error));
        client->deleteLater();
    }
    debugLog(QStringLiteral("QBDXLabServer:Client Disconnected, %1").arg(socketsText(int(m_connectedSockets.size()), "remain")));
    // Erased on the socket queue because m_readers belongs to it, and behind the reads already
    // queued for this client, which still need their kept end.
    m_socketQueue->async([this, id] { m_readers.erase(id); });
}

void QBDXLabServer::handleRead(quint64 id, const QByteArray &bytes)
{
    // Asked once, so all commands of this read are treated alike even if the radio drops out
    // meanwhile.
    const bool connected = m_radio.radioConnected();
    m_radioConnected = connected;
    if (connected)
        m_commands.setMappedDataModes(m_radio.radioMappedUSBDMode(), m_radio.radioMappedLSBDMode());
    m_commands.setDebug(m_debug);

    // The first read of a client creates its reader. Bytes go through it without a radio too, so a
    // command cut between two reads is still put together when the radio returns in between.
    const DXLabCommandReader::Result read = m_readers[id].read(bytes);
    if (read.notUtf8)
        debugLog(QStringLiteral("QBDXLabServer:Error converting received data into UTF-8 String"));
    if (read.pendingDropped)
        debugLog(QStringLiteral("QBDXLabServer:unfinished command longer than %1 bytes dropped").arg(DXLabCommandReader::maxPendingBytes));
    for (const QString &command : read.commands) {
        if (m_debug || !connected)
            debugLog(QStringLiteral("QBDXLabServer:radio_connected:%1, msg:<-[%2]").arg(yesNo(connected), command.left(200)));
        // Without a radio nothing is answered; the client may ask again.
        if (!connected)
            return;
        // Set commands give no answer, so nothing is sent for them.
        if (const std::optional<QString> answer = m_commands.carryOut(command))
            sendReplyString(*answer, id);
    }
}

void QBDXLabServer::sendReplyString(const QString &answer, quint64 id)
{
    if (m_debug)
        debugLog(QStringLiteral("QBDXLabServer:->[%1]").arg(answer));
    // The client is looked up only when the job runs on the main thread, as it may have left by
    // then.
    DispatchQueue::main()->async([guard = QPointer<QBDXLabServer>(this), id, bytes = answer.toUtf8()] {
        if (!guard)
            return;
        if (QTcpSocket *client = guard->m_connectedSockets.value(id))
            client->write(bytes);
    });
}
