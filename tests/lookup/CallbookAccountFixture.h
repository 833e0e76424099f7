#pragma once

#include "tests/lookup/LookupTestFixture.h"
#include "tests/support/PythonTestServer.h"

#include "lookup/CallbookAccountHost.h"

#include <QHash>

// The accounts as the clients that log in see them: keys and status fields
// recorded for the tests.
class FakeAccountHost : public CallbookAccountHost
{
public:
    bool comments = false;
    QHash<int, QString> status; // main thread

    QString sessionKey(qint64 service) const override
    {
        std::lock_guard lock(m_mutex);
        return m_keys.value(service);
    }
    void setSessionKey(qint64 service, const QString &key) override
    {
        std::lock_guard lock(m_mutex);
        m_keys.insert(service, key);
    }
    bool includeComments() const override { return comments; }
    QString agentString() const override { return QStringLiteral("Vellumar_V3.1.4"); }
    void showStatus(StatusField field, const QString &text) override { status.insert(int(field), text); }
    QString shown(StatusField field) const { return status.value(int(field)); }

private:
    mutable std::mutex m_mutex;
    QHash<qint64, QString> m_keys;
};

// A lookup host whose callbook requests go to a local stand-in.
class HostedLookupHost : public FakeLookupHost
{
public:
    using FakeLookupHost::FakeLookupHost;
    QString root;
    QString serviceHost(qint64) const override { return root; }
};

// The subsystem over the fake host with one real client of the service.
template<typename Client>
struct CallbookAccountFixture
{
    explicit CallbookAccountFixture(const QString &serverScript, qint64 service)
        : server(serverScript)
    {
        host.primary = service;
        auto made = std::make_unique<Client>(lookups.dispatcher(), lookups.results(), account);
        client = made.get();
        lookups.dispatcher().addClient(std::move(made));
        QDir().mkpath(host.replyCacheFolder(service));
    }
    ~CallbookAccountFixture() { queue->sync([] {}); }

    void serve(const char *mode) { host.root = QStringLiteral("http://127.0.0.1:%1/%2").arg(server.port()).arg(mode); }
    // A typed call looked up as the panel does it, without the cache.
    LookupHost::SpotRecord lookUp(const QString &call)
    {
        auto spot = LookupFixture::spotFor(call);
        lookups.dispatcher().doLookupToLogObjectFromSpot(spot, host.primary, false, FollowUp::interactive,
                                                         QSORecord());
        return spot;
    }

    PythonTestServer server;
    QTemporaryDir folder;
    HostedLookupHost host{folder.path()};
    FakeAccountHost account;
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_lookup_test_queue"));
    // Short enough that the stalled-server cases end soon, long enough for
    // a local fake to answer on a busy machine.
    URLSession session{QStringLiteral("lookup-test"),
                       URLSession::Configuration{std::chrono::milliseconds(2500), std::chrono::milliseconds(3500)}};
    SharedTextSet notFound;
    CallbookLookups lookups{host, LookupDispatcher::Resources{queue, &session, &notFound}};
    Client *client = nullptr;
};
