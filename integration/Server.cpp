/*
 * Runs one TCP peer link and keeps it findable through the discovery service. start() opens the
 * listening socket and publishes its port; the servicePublished report then starts browsing for
 * others. A peer comes in through acceptConnections, or goes out through connectToRemoteService
 * and serviceResolved, and both paths meet in connectStreams. From there streamOpened reports the
 * peer and withdraws the service, and readAvailable passes its bytes to the delegate. m_stream is
 * the single current peer; stopStreams clears it, and a peer that ends normally causes a new
 * publish.
 */
#include "integration/Server.h"

#include "platform/DebugLog.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

const QString Server::errorDomain = QStringLiteral("ServerErrorDomain");

Server::Server(ServiceDiscovery &discovery, const QString &protocolName, QObject *parent)
    : Server(discovery, QString(), QStringLiteral("_%1._tcp.").arg(protocolName), QString(), parent)
{
}

Server::Server(ServiceDiscovery &discovery, const QString &domain, const QString &protocol, const QString &name,
               QObject *parent)
    : QObject(parent)
    , m_discovery(discovery)
    , m_domain(domain)
    , m_protocol(protocol)
    , m_name(name)
{
    // Discovery is held by reference and called again in the destructor, so it must outlive this
    // object.
    m_discovery.setListener(this);
}

Server::~Server()
{
    // Released: no more reports to the owner, which may be going too.
    m_delegate = nullptr;
    stop();
    stopBrowser();
    // Another listener may have been registered since; that registration is left in place.
    if (m_discovery.listener() == this)
        m_discovery.setListener(nullptr);
}

// The entry is added only for a non-empty text, so WroteNothing without one reads
// "ServerErrorDomain 5" in ServerError::description().
ServerError Server::makeError(int code, const QString &description) const
{
    ServerError error{errorDomain, code, {}};
    if (!description.isEmpty())
        error.details.insert(QStringLiteral("description"), description);
    return error;
}

bool Server::listening() const { return m_socket && m_socket->isListening(); }

QHostAddress Server::serverAddress() const { return listening() ? m_socket->serverAddress() : QHostAddress(); }

bool Server::start(ServerError *error)
{
    if (m_socket) {
        // A start after a failed publish: the old socket gives way to the new one.
        m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    auto *socket = new QTcpServer(this);
    // Port 0 lets the system choose; the real number is read back below, before publish() needs
    // it.
    if (!socket->listen(m_openToNetwork ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost, 0)) {
        const QAbstractSocket::SocketError failure = socket->serverError();
        const bool addressFailed = failure == QAbstractSocket::AddressInUseError ||
                                   failure == QAbstractSocket::SocketAddressNotAvailableError ||
                                   failure == QAbstractSocket::SocketAccessError;
        if (error)
            *error = makeError(addressFailed ? AddressFailed : SocketFailed, socket->errorString());
        delete socket;
        return false;
    }
    m_socket = socket;
    m_port = m_socket->serverPort();
    connect(m_socket, &QTcpServer::newConnection, this, &Server::acceptConnections);
    // A false from publish() leaves error unfilled and the socket listening; the next start()
    // replaces that socket.
    return publish();
}

bool Server::publish()
{
    if (!m_discovery.publish(m_domain, m_protocol, m_name, m_port))
        return false;
    // Marks the request as taken; servicePublishFailed can still clear it.
    m_netService = true;
    return true;
}

void Server::republish() { publish(); }

void Server::stopPublishing()
{
    // Makes repeated calls harmless, as when stop() follows a streamOpened that has already
    // withdrawn the service.
    if (!m_netService)
        return;
    m_discovery.stopPublishing();
    m_netService = false;
}

void Server::stop()
{
    stopPublishing();
    if (m_socket) {
        m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    stopStreams();
    // Told last, so the delegate finds neither a listening socket nor a peer and may call start()
    // from here.
    if (m_delegate)
        m_delegate->serverStopped(this);
}

void Server::stopBrowser()
{
    m_discovery.stopBrowsing();
    m_discovery.stopResolving();
    m_browser = false;
    m_localService.reset();
    // With this cleared, a late serviceResolved matches nothing and opens no connection.
    m_currentlyResolvingService.reset();
}

void Server::acceptConnections()
{
    // Only the newest peer stays: each one replaces the one before.
    while (m_socket && m_socket->hasPendingConnections()) {
        // With three connections waiting, each is connected in turn and the third remains. The
        // delegate is called on the way and may stop the server, hence the test of m_socket in
        // every round.
        if (QTcpSocket *socket = m_socket->nextPendingConnection())
            connectStreams(socket);
    }
}

void Server::connectStreams(QTcpSocket *socket)
{
    // The current peer is dropped without a report: the delegate hears only of the new one.
    stopStreams();
    m_stream = socket;
    // An accepted socket starts as a child of the listening socket; without the new parent it
    // would be deleted along with it in start() or stop().
    socket->setParent(this);
    socket->setReadBufferSize(readLimit);
    connect(socket, &QTcpSocket::readyRead, this, &Server::readAvailable);
    connect(socket, &QTcpSocket::disconnected, this, &Server::endEncountered);
    connect(socket, &QTcpSocket::errorOccurred, this, &Server::streamError);
    // An accepted socket is already connected and will not signal it again. One made by
    // serviceResolved is still unconnected here and reports later.
    if (socket->state() == QAbstractSocket::ConnectedState)
        streamOpened();
    else
        connect(socket, &QTcpSocket::connected, this, &Server::streamOpened);
}

void Server::streamOpened()
{
    m_inputStreamReady = true;
    m_outputStreamReady = true;
    // stopStreams does not reset this flag, so after a peer has gone it is the m_stream test in
    // sendData that refuses.
    m_outputStreamHasSpace = true;
    if (m_delegate)
        m_delegate->serverRemoteConnectionComplete(this);
    // Nobody else finds the service while a peer is connected; the socket keeps listening.
    stopPublishing();
    // Bytes that arrived before readyRead was connected may bring no further signal. They are read
    // from the event loop, after the caller has finished.
    if (m_stream && m_stream->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &Server::readAvailable);
}

void Server::stopStreams()
{
    if (m_stream) {
        QTcpSocket *stream = m_stream;
        m_stream = nullptr;
        // Must come before abort(), whose disconnected signal would otherwise reach
        // endEncountered.
        stream->disconnect(this);
        stream->abort();
        // The call can come from one of this socket's own signals, so it may not be deleted on the
        // spot.
        stream->deleteLater();
    }
    m_inputStreamReady = false;
    m_outputStreamReady = false;
}

void Server::readAvailable()
{
    // The read scheduled by streamOpened can run after the peer has gone.
    if (!m_stream)
        return;
    // Everything available, in chunks of payloadSize; the socket's read buffer
    // bounds how much that can be.
    QByteArray received;
    while (m_stream->bytesAvailable() > 0) {
        // With a payload size of 128, 300 waiting bytes are read as 128, 128 and 44 and delivered
        // as one batch of 300.
        const QByteArray chunk = m_stream->read(m_payloadSize);
        if (chunk.isEmpty())
            break;
        received.append(chunk);
    }
    if (!received.isEmpty() && m_delegate)
        m_delegate->serverDidAcceptData(this, received);
}

void Server::endEncountered()
{
    // Relies on being called by a signal; a socket that is no longer the current peer is ignored.
    if (sender() != m_stream)
        return;
    // Told before the streams are closed, so peerConnected() is still true during this report,
    // unlike in streamError.
    if (m_delegate)
        m_delegate->serverLostConnection(this, std::nullopt);
    stopStreams();
    publish();
}

void Server::streamError()
{
    if (!m_stream || sender() != m_stream)
        return;
    // The peer's normal end comes as disconnected too.
    if (m_stream->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    // Code and text are copied first, because stopStreams clears m_stream.
    ServerError error{QStringLiteral("QAbstractSocket"), int(m_stream->error()), {}};
    error.details.insert(QStringLiteral("description"), m_stream->errorString());
    stopStreams();
    if (m_delegate)
        m_delegate->serverLostConnection(this, error);
    // A failed connection also ends listening: the delegate hears serverLostConnection, then
    // serverStopped, and nothing is published until the next start().
    stop();
}

bool Server::sendData(const QByteArray &data, ServerError *error)
{
    auto fail = [&](int code, const QString &description) {
        if (error)
            *error = makeError(code, description);
        return false;
    };
    if (!m_outputStreamHasSpace || !m_stream)
        return fail(NothingWritten, QStringLiteral("no space available"));
    // The limit counts bytes still queued plus the new ones: with 1,048,000 queued, 576 more are
    // accepted and 577 are refused whole.
    if (m_stream->bytesToWrite() + data.size() > writeLimit)
        return fail(NothingWritten, QStringLiteral("the peer is not reading"));
    const qint64 written = m_stream->write(data);
    if (written < 0)
        return fail(NothingWritten, m_stream->errorString());
    if (written == 0)
        return fail(WroteNothing, QString());
    // Only logged: 200 bytes are still queued in full. True means that the socket took the data,
    // not that the peer received it.
    if (written > m_payloadSize)
        debugLog(QStringLiteral("Server:data is longer than the payloadSize:sendData:len:[%1] payLoadSize:[%2]")
                     .arg(written)
                     .arg(m_payloadSize));
    return true;
}

void Server::disconnectRemoteService()
{
    m_connectedServiceName.clear();
    if (m_delegate)
        m_delegate->serverLostConnection(this, std::nullopt);
    // Aborts the connection, so bytes still queued for the peer are discarded.
    stopStreams();
    publish();
}

void Server::connectToRemoteService(const DiscoveredService &service)
{
    m_connectedServiceName = service.name;
    m_discovery.stopResolving();
    // Set before resolve() so that a report can be matched by name as soon as it comes.
    m_currentlyResolvingService = service;
    m_discovery.resolve(service);
}

// ---- Discovery reports ----

void Server::servicePublished(const QString &name)
{
    // serviceFound uses this to leave out the program's own entry. The published name is also kept
    // in m_name, so the next publish asks for it again.
    m_localService = DiscoveredService{name, m_protocol, m_domain};
    m_name = name;
    // A new browse replaces the old one.
    m_discovery.browse(m_protocol, QStringLiteral("local."));
    m_browser = true;
}

void Server::servicePublishFailed(int errorCode, const QString &description)
{
    m_netService = false;
    ServerError error{QStringLiteral("DNSServiceErrorDomain"), errorCode, {}};
    error.details.insert(QStringLiteral("description"), description);
    if (m_delegate)
        m_delegate->serverDidNotStart(this, error);
}

void Server::serviceFound(const DiscoveredService &service, bool moreComing)
{
    if (m_localService && service.name == m_localService->name)
        return;
    if (m_delegate)
        m_delegate->serviceAdded(service, moreComing);
}

void Server::serviceLost(const DiscoveredService &service, bool moreComing)
{
    if (m_currentlyResolvingService && service.name == m_currentlyResolvingService->name) {
        m_discovery.stopResolving();
        m_currentlyResolvingService.reset();
    } else if (m_localService && service.name == m_localService->name) {
        m_localService.reset();
    }
    // Also told for the program's own service, so the delegate must accept the removal of a name
    // it was never given.
    if (m_delegate)
        m_delegate->serviceRemoved(service, moreComing);
}

void Server::serviceResolved(const DiscoveredService &service, const QString &host, quint16 port)
{
    // Answers for a cancelled or replaced request are dropped; the first match ends the resolve,
    // so one request opens one connection.
    if (!m_currentlyResolvingService || service.name != m_currentlyResolvingService->name)
        return;
    m_discovery.stopResolving();
    m_currentlyResolvingService.reset();
    auto *socket = new QTcpSocket(this);
    // Connects the signals before the attempt starts. The current peer is dropped here, even if
    // the new connection then fails.
    connectStreams(socket);
    socket->connectToHost(host, port);
}

void Server::serviceResolveFailed(const DiscoveredService &service, int errorCode)
{
    Q_UNUSED(errorCode);
    // Only the resolve ends; a current peer stays, since it is replaced only once an address has
    // come.
    if (!m_currentlyResolvingService || service.name != m_currentlyResolvingService->name)
        return;
    m_discovery.stopResolving();
    m_currentlyResolvingService.reset();
}
