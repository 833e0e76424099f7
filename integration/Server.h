#pragma once

#include "integration/ServerDelegate.h"
#include "platform/ServiceDiscovery.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The peer transport: listens on a TCP port the system chooses (every IPv4
// interface), publishes the port as a DNS-SD service of its type, browses for
// other services of that type, keeps one peer at a time (a newer connection
// replaces the current peer) and hands every batch of received bytes to its
// delegate. It knows nothing of the messages. Everything runs on the main
// thread's event loop.
//
// A peer is an unauthenticated network client, so what it can make the program
// hold is bounded: the socket's read buffer (readLimit) and the bytes queued
// for a peer that does not read (writeLimit).
class Server : public QObject, private ServiceDiscoveryListener
{
    Q_OBJECT

public:
    enum ErrorCode { AddressFailed = 1, SocketFailed = 3, NothingWritten = 4, WroteNothing = 5 };
    static const QString errorDomain;
    static constexpr qint64 readLimit = 64 * 1024;
    static constexpr qint64 writeLimit = 1024 * 1024;

    // The type "_<protocol>._tcp.", empty domain and name.
    Server(ServiceDiscovery &discovery, const QString &protocolName, QObject *parent = nullptr);
    Server(ServiceDiscovery &discovery, const QString &domain, const QString &protocol, const QString &name,
           QObject *parent = nullptr);
    ~Server() override;

    // Listens and publishes; false with codes 1 or 3 when it cannot listen.
    bool start(ServerError *error);
    // Peers may tune the radio, so the socket takes only this computer's own
    // connections unless the operator opens it to the network. Read at start.
    void setOpenToNetwork(bool open) { m_openToNetwork = open; }
    bool openToNetwork() const { return m_openToNetwork; }
    // Stops publishing, closes the socket and the peer, tells serverStopped.
    void stop();
    void stopBrowser();
    // Sends once (no retry of a short write); false with codes 4 or 5.
    bool sendData(const QByteArray &data, ServerError *error);
    // Drops the current peer and publishes again.
    void disconnectRemoteService();
    void republish();
    void connectToRemoteService(const DiscoveredService &service);

    QString domain() const { return m_domain; }
    QString protocol() const { return m_protocol; }
    QString name() const { return m_name; }
    QString connectedServiceName() const { return m_connectedServiceName; }
    quint16 port() const { return m_port; }
    quint8 payloadSize() const { return m_payloadSize; }
    bool inputStreamReady() const { return m_inputStreamReady; }
    bool outputStreamReady() const { return m_outputStreamReady; }
    bool outputStreamHasSpace() const { return m_outputStreamHasSpace; }
    bool published() const { return m_netService; }
    bool listening() const;
    // The address the socket listens on (null while it does not).
    QHostAddress serverAddress() const;
    bool peerConnected() const { return m_inputStreamReady && m_outputStreamReady; }
    std::optional<DiscoveredService> localService() const { return m_localService; }
    std::optional<DiscoveredService> currentlyResolvingService() const { return m_currentlyResolvingService; }
    ServerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ServerDelegate *delegate) { m_delegate = delegate; }

private:
    bool publish();
    void stopPublishing();
    void stopStreams();
    void connectStreams(QTcpSocket *socket);
    void streamOpened();
    void acceptConnections();
    void readAvailable();
    void endEncountered();
    void streamError();
    ServerError makeError(int code, const QString &description = QString()) const;

    // ServiceDiscoveryListener
    void servicePublished(const QString &name) override;
    void servicePublishFailed(int errorCode, const QString &description) override;
    void serviceFound(const DiscoveredService &service, bool moreComing) override;
    void serviceLost(const DiscoveredService &service, bool moreComing) override;
    void serviceResolved(const DiscoveredService &service, const QString &host, quint16 port) override;
    void serviceResolveFailed(const DiscoveredService &service, int errorCode) override;

    ServiceDiscovery &m_discovery;
    QString m_domain;
    QString m_protocol;
    QString m_name;
    QString m_connectedServiceName;
    quint16 m_port = 0;
    quint8 m_payloadSize = 128;
    bool m_openToNetwork = false;
    QTcpServer *m_socket = nullptr;
    bool m_netService = false;
    QPointer<QTcpSocket> m_stream;
    bool m_inputStreamReady = false;
    bool m_outputStreamReady = false;
    bool m_outputStreamHasSpace = false;
    ServerDelegate *m_delegate = nullptr;
    bool m_browser = false;
    std::optional<DiscoveredService> m_currentlyResolvingService;
    std::optional<DiscoveredService> m_localService;
};
