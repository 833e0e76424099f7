#pragma once

#include "platform/ServiceDiscovery.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <optional>

class Server;

// An error of the peer transport: "ServerErrorDomain" with the codes of
// Server::ErrorCode, or the discovery's own for a publish that failed.
struct ServerError
{
    QString domain;
    int code = 0;
    // What the failing part said (its description under "description").
    QVariantMap details;

    QString description() const
    {
        const QString text = details.value(QStringLiteral("description")).toString();
        return QStringLiteral("%1 %2%3").arg(domain).arg(code).arg(text.isEmpty() ? QString() : QStringLiteral(": ") + text);
    }
};

// What the peer transport tells its owner, all on the main thread.
class ServerDelegate
{
public:
    virtual ~ServerDelegate() = default;

    virtual void serverRemoteConnectionComplete(Server *server) = 0;
    virtual void serverStopped(Server *server) = 0;
    // Publishing failed; the socket still listens.
    virtual void serverDidNotStart(Server *server, const ServerError &error) = 0;
    // One batch of received bytes; messages are not framed here.
    virtual void serverDidAcceptData(Server *server, const QByteArray &data) = 0;
    // The peer left (no error) or its connection failed.
    virtual void serverLostConnection(Server *server, const std::optional<ServerError> &error) = 0;
    virtual void serviceAdded(const DiscoveredService &service, bool moreComing) = 0;
    virtual void serviceRemoved(const DiscoveredService &service, bool moreComing) = 0;
};
