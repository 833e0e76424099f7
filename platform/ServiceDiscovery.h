#pragma once

#include <QString>
#include <QtGlobal>

// A network service found by browsing, or the one this program publishes.
struct DiscoveredService
{
    QString name;
    QString type;
    QString domain;

    bool operator==(const DiscoveredService &other) const = default;
};

// What the discovery reports; every report arrives on the thread that made the
// discovery (the main thread), from its event loop.
class ServiceDiscoveryListener
{
public:
    virtual ~ServiceDiscoveryListener() = default;

    // The published service is on the network under this (perhaps changed) name.
    virtual void servicePublished(const QString &name) = 0;
    // Publishing failed (no daemon, a name conflict, ...): the service is not on
    // the network. The code is the discovery library's own.
    virtual void servicePublishFailed(int errorCode, const QString &description) = 0;
    virtual void serviceFound(const DiscoveredService &service, bool moreComing) = 0;
    virtual void serviceLost(const DiscoveredService &service, bool moreComing) = 0;
    virtual void serviceResolved(const DiscoveredService &service, const QString &host, quint16 port) = 0;
    virtual void serviceResolveFailed(const DiscoveredService &service, int errorCode) = 0;
};

// Publishing, browsing and resolving DNS-SD (Bonjour) services: one published
// service, one browse and one resolution at a time. Starting one of them again
// replaces the earlier one. The program's implementation is
// DnsSdServiceDiscovery; tests hand a fake.
class ServiceDiscovery
{
public:
    virtual ~ServiceDiscovery() = default;

    void setListener(ServiceDiscoveryListener *listener) { m_listener = listener; }
    ServiceDiscoveryListener *listener() const { return m_listener; }

    // The type is "_name._tcp." (the trailing dot may be left out); an empty
    // domain or name lets the system choose. False when the request could not
    // even be made; a failure found later comes as servicePublishFailed.
    virtual bool publish(const QString &domain, const QString &type, const QString &name, quint16 port) = 0;
    virtual void stopPublishing() = 0;
    virtual void browse(const QString &type, const QString &domain) = 0;
    virtual void stopBrowsing() = 0;
    virtual void resolve(const DiscoveredService &service) = 0;
    virtual void stopResolving() = 0;

private:
    ServiceDiscoveryListener *m_listener = nullptr;
};
