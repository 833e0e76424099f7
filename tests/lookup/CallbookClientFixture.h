/*
 * Puts real HamCall and Tarnlic clients on one lookup subsystem over a fake host whose site and
 * password a test can change. The dispatcher owns both clients, and the fixture keeps plain
 * pointers for tests to use.
 */
#pragma once

#include "lookup/HamCallClient.h"
#include "lookup/TarnlicClient.h"
#include "tests/lookup/LookupTestFixture.h"

// The fake program with a site setting for every callbook.
class SiteLookupHost : public FakeLookupHost
{
public:
    using FakeLookupHost::FakeLookupHost;
    QString site;
    QString accountPassword = QStringLiteral("hunter2");
    // The service number is ignored, so both clients get the same site.
    QString serviceHost(qint64) const override { return site; }
    QString password(qint64) const override { return accountPassword; }
};

// The lookups with the real HamCall and Tarnlic clients over the fake program.
struct CallbookClientFixture
{
    QTemporaryDir folder;
    SiteLookupHost host{folder.path()};
    DispatchQueuePtr queue =
        DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_lookup_callbook_test_queue"));
    URLSession session{QStringLiteral("callbook-test"),
                       URLSession::Configuration{std::chrono::seconds(10), std::chrono::seconds(15), QByteArray()}};
    SharedTextSet notFound;
    // Holds pointers to the session and the not-found set, so it is declared after them and
    // destroyed before them.
    CallbookLookups lookups{host, LookupDispatcher::Resources{queue, &session, &notFound}};
    bool includeComments = false;
    QStringList statusLines;
    HamCallClient *hamCall = nullptr;
    TarnlicClient *tarnlic = nullptr;

    CallbookClientFixture()
    {
        auto ham = std::make_unique<HamCallClient>(
            lookups.dispatcher(), lookups.results(),
            HamCallClient::Settings{[this] { return includeComments; }, QStringLiteral("Vellumar_V1.2"),
                                    [this](const QString &text) { statusLines.append(text); }});
        // The pointer is taken before the move, which leaves ham null.
        hamCall = ham.get();
        lookups.dispatcher().addClient(std::move(ham));
        auto tarn = std::make_unique<TarnlicClient>(lookups.dispatcher(), lookups.results());
        tarnlic = tarn.get();
        lookups.dispatcher().addClient(std::move(tarn));
        for (qint64 service : {LookupService::HamCall, LookupService::Tarnlic})
            QDir().mkpath(host.replyCacheFolder(service));
    }
    // The empty block waits for work queued earlier on the serial queue, which may still use the
    // members.
    ~CallbookClientFixture() { queue->sync([] {}); }

    QString cachePath(qint64 service, const QString &call) const
    {
        return ReplyCache::filePath(host.replyCacheFolder(service), call, service);
    }
};
