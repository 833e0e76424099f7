#pragma once

#include "integration/PeerServerControl.h"
#include "integration/PeerServerHost.h"
#include "integration/ServerDelegate.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <memory>

class ServiceDiscovery;

// The delegate's side of the peer protocol with the companion programs
// (Vellumar HD, Rigwatch): starting and restarting the transport (Server),
// the radio and lookup reports sent to the connected peer, and the tune, queue
// and bump commands received from it. Messages are UTF-8 text, every field
// followed by "|". The peer is not authenticated, so each command is carried
// out only with a well-formed number the radio can tune, and every change it
// makes is logged and shown in the status line.
class PeerServerController : public QObject, public PeerServerControl, private ServerDelegate
{
    Q_OBJECT

public:
    static const QString protocolName;
    static const QString vellumarClient;
    static const QString vellumarHdConnected;
    static const QString rigwatchConnected;
    // The first bytes of a message that is not UTF-8 go to the log.
    static constexpr int loggedBytesLimit = 128;
    // A message cut by a read waits for its rest up to this length.
    static constexpr qsizetype maxPendingChars = 1024;

    PeerServerController(PeerServerHost &host, ServiceDiscovery &discovery, QObject *parent = nullptr);
    ~PeerServerController() override;

    // PeerServerControl: callable from any thread; the work runs on the main thread.
    bool running() const override { return m_serverRunning.load(); }
    void restartServerTimer() override;
    bool connected() const override { return m_isConnectedToService.load(); }
    void disconnectRemoteService() override;
    void stopServer() override;
    void radioReport(double megahertz, const QString &band, const QString &mode, const QString &power,
                     bool debug) override;
    void lookupReport(const QString &call, const QString &time, double megahertz, const QString &firstName,
                      const QString &entityName, const QString &beam) override;

    void startServer();
    // The allow box was clicked (the setting is saved by its binding).
    void allowBonjourClicked(bool on);
    void sendServerData(const QByteArray &data);

    // The texts of the messages to the peer.
    static QString radioReportText(double megahertz, const QString &band, const QString &mode,
                                   const QString &power);
    static QString lookupReportText(const QString &call, const QString &time, double megahertz,
                                    const QString &firstName, const QString &entityName, const QString &beam);

    Server *server() const { return m_server.get(); }
    QList<DiscoveredService> services() const { return m_services; }
    QString clientType() const { return m_clientType; }
    double lastRadioFrequency() const { return m_lastRadioFrequency; }
    int startBonjourFailures() const { return m_startBonjourFailures; }

private:
    // ServerDelegate
    void serverRemoteConnectionComplete(Server *server) override;
    void serverStopped(Server *server) override;
    void serverDidNotStart(Server *server, const ServerError &error) override;
    void serverDidAcceptData(Server *server, const QByteArray &data) override;
    void serverLostConnection(Server *server, const std::optional<ServerError> &error) override;
    void serviceAdded(const DiscoveredService &service, bool moreComing) override;
    void serviceRemoved(const DiscoveredService &service, bool moreComing) override;

    struct Client
    {
        QString word;
        QString clientType;
        QString program;
    };
    void carryOut(const Client &client, const QString &command, const QString &value);
    void stopServerOnMainThread();
    void disconnectOnMainThread();
    void setClientType(const QString &type);
    void publishState();

    PeerServerHost &m_host;
    ServiceDiscovery &m_discovery;
    std::unique_ptr<Server> m_server;
    QList<DiscoveredService> m_services;
    std::atomic<bool> m_isConnectedToService{false};
    std::atomic<bool> m_serverRunning{false};
    int m_startBonjourFailures = 0;
    double m_lastRadioFrequency = 0.0;
    QString m_clientType;
    // The unfinished end of the last read.
    QString m_pendingText;
};
