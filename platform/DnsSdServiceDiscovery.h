#pragma once

#include "platform/ServiceDiscovery.h"

#include <QObject>
#include <memory>
#include <vector>

// ServiceDiscovery over the system's DNS-SD library (on Linux Avahi's dns_sd
// compatibility library). Each request's socket is watched by the event loop of
// the thread that made the discovery, so its answers arrive there and nothing
// ever waits on the daemon. Without a running daemon a publish fails at once;
// that failure is reported from the event loop like any later one.
class DnsSdServiceDiscovery : public QObject, public ServiceDiscovery
{
    Q_OBJECT

public:
    explicit DnsSdServiceDiscovery(QObject *parent = nullptr);
    ~DnsSdServiceDiscovery() override;

    bool publish(const QString &domain, const QString &type, const QString &name, quint16 port) override;
    void stopPublishing() override;
    void browse(const QString &type, const QString &domain) override;
    void stopBrowsing() override;
    void resolve(const DiscoveredService &service) override;
    void stopResolving() override;

    // One request to the daemon and the watch on its socket.
    class Request;

private:
    friend class Request;
    void reportPublishFailed(int errorCode);
    void reportResolveFailed(const DiscoveredService &service, int errorCode);
    // Stops a request's answers now and releases it from the event loop, never
    // inside one of its own callbacks.
    void retire(std::unique_ptr<Request> &request);

    std::vector<std::unique_ptr<Request>> m_retired;
    std::unique_ptr<Request> m_registration;
    std::unique_ptr<Request> m_browser;
    std::unique_ptr<Request> m_resolution;
    DiscoveredService m_resolving;
};
