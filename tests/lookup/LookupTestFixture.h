/*
 * Runs the callbook lookups without the real program or any online callbook. LookupFixture joins a
 * CallbookLookups to FakeLookupHost, which answers with fixed or test-set values and records what
 * it is told to show, and registers one FakeCallbookClient for each service in the cache search
 * order. A test sets the host's fields and a client's baseUrl, starts a lookup, then reads the
 * host's counters and the shared list of services whose replies were parsed. Cached replies lie in
 * a temporary folder that goes away with the fixture.
 */
#pragma once

#include "log/entry/LookupControllerResources.h"
#include "lookup/CallbookClient.h"
#include "lookup/CallbookLookups.h"
#include "lookup/LookupHost.h"
#include "lookup/ReplyCache.h"
#include "platform/URLSession.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <atomic>
#include <map>
#include <mutex>

// The program as the lookups see it: settings, cache folders and what was
// shown, all recorded for the tests.
class FakeLookupHost : public LookupHost
{
public:
    explicit FakeLookupHost(QString cacheRoot) : m_cacheRoot(std::move(cacheRoot)) {}

    qint64 primary = LookupService::QrzXml;
    qint64 secondary = LookupService::None;
    bool useCacheNoCallbook = false;
    // Reported cache file counts by service. A service missing from the map reports 5, so a test
    // that wants an empty cache must enter 0 itself; the files really in the folder aren't
    // counted.
    std::map<qint64, quint64> fileCounts;
    QString activeCall;
    QString dxdeTitle;
    std::optional<Position> geoloc;

    // What was shown, on the main thread.
    QStringList callFields, notes, queueTexts, notifications;
    int beeps = 0;
    // Atomic because a test polls these from its own thread while lookup work may raise them on
    // another.
    std::atomic<int> stored{0}, displayed{0}, endedWithoutAnswer{0}, answered{0};
    std::atomic<int> lastFollowUp{-1}; // the kind the last follow-up report carried

    qint64 primaryServiceIndex() const override { return primary; }
    qint64 secondaryServiceIndex() const override { return secondary; }
    QString username(qint64) const override { return QStringLiteral("k1abc"); }
    QString password(qint64) const override { return QStringLiteral("hunter2"); }
    bool includeCwop() const override { return false; }
    bool suggestCq() const override { return true; }
    bool suggestItu() const override { return true; }
    bool useCacheWithNoCallbook() const override { return useCacheNoCallbook; }
    QString serviceHost(qint64) const override { return QString(); }
    QString replyCacheFolder(qint64 service) const override
    {
        return m_cacheRoot + QStringLiteral("/%1/").arg(service);
    }
    quint64 replyCacheFileCount(qint64 service) const override
    {
        const auto found = fileCounts.find(service);
        return found == fileCounts.end() ? 5 : found->second;
    }
    bool isFellowUser(const QString &) override { return false; }
    QString skccNumber(const QString &) override { return QString(); }
    quint64 getCWop(const QString &) override { return cwopNotFound; }
    DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override
    {
        // A call starting with a capital X stands for one with no known entity: X1ABC returns null
        // before the spot is touched. Any other call, K1ABC say, is loaded into the spot and gets
        // the same entity, with CQ zone 5 and ITU zone 8.
        if (call.startsWith(QLatin1Char('X')))
            return nullptr;
        spot.loadSpotWithCall(call);
        auto entity = std::make_shared<dxcc>();
        entity->dxccEntity = QStringLiteral("United States");
        entity->dxccCode = QStringLiteral("291");
        entity->cqZone = QStringLiteral("5");
        entity->ituZone = QStringLiteral("8");
        return entity;
    }
    QString cqZoneForGrid(const QString &) override { return QString(); }
    QString ituZoneForGrid(const QString &) override { return QString(); }
    std::optional<Position> geolocPosition(const QString &) override { return geoloc; }
    std::optional<Position> geolocBestMatchPosition(const QString &) override { return std::nullopt; }
    std::optional<Position> bearingPosition(const QString &) override { return std::nullopt; }
    bool fastGeoLocateSpot(DXSpotObject &, const QString &, const QString &, const QString &,
                           const QString &) override
    {
        return false;
    }
    int modeStringToNum(const QString &) override { return 0; }
    double stationLatitude() const override { return 41.0; }
    double stationLongitude() const override { return -72.0; }
    double calculateDistanceFromMe(double, double) override { return 1234.0; }
    void reverseGeolocateStateSynchronous(DXSpotObject &) override {}
    QString cachedCounty(const QString &) override { return QString(); }
    void completeDisplayAndStoreSpot(const SpotRecord &) override { ++stored; }
    void displaySpotOnScreen(const SpotRecord &) override { ++displayed; }
    void stopProgressAnimation() override {}
    void startProgressAnimation() override {}
    void setCallFields(const QString &call) override { callFields.append(call); }
    void setNotesFields(const QString &text) override { notes.append(text); }
    void clearLogFields() override {}
    void showLocalTime(const QString &) override {}
    void showLookupQueue(const QString &text) override { queueTexts.append(text); }
    void showRoundTrip(const QString &) override {}
    void showStatus(const QString &) override {}
    void stopPictureProgress() override {}
    void beep() override { ++beeps; }
    void showNotification(const QString &title, const QString &text) override
    {
        notifications.append(title + QLatin1Char('|') + text);
    }
    void showPreviousContacts() override {}
    QString activeCallSign() const override { return activeCall; }
    double panelMegahertz() const override { return 14.025; }
    QString panelBand() const override { return QStringLiteral("20M"); }
    QString panelMode() const override { return QStringLiteral("CW"); }
    QString dxdeButtonTitle() const override { return dxdeTitle; }
    void followUpAnswered(const QSORecord &, const QSOObject &, FollowUp followUp) override
    {
        // The kind is stored before the count goes up, here and in followUpEndedWithoutAnswer, so
        // a test that waits for the count then reads the kind that belongs to it.
        lastFollowUp = int(followUp);
        ++answered;
    }
    void followUpEndedWithoutAnswer(FollowUp followUp) override
    {
        lastFollowUp = int(followUp);
        ++endedWithoutAnswer;
    }

private:
    QString m_cacheRoot;
};

// A callbook whose replies are "<station>…<grid>G</grid>…" or "<notfound/>",
// served by tests/lookup/fake_callbook_server.py under the path the test picks.
class FakeCallbookClient : public CallbookClient
{
public:
    FakeCallbookClient(LookupDispatcher &dispatcher, qint64 service, std::shared_ptr<QStringList> asked)
        : CallbookClient(dispatcher)
        , m_service(service)
        , m_asked(std::move(asked))
    {
    }

    QString baseUrl;   // "http://127.0.0.1:port/station"
    std::atomic<int> requests{0};

    qint64 serviceIndex() const override { return m_service; }
    QString entryName() const override { return QStringLiteral("lookupFakeFromSpot"); }
    QString commentTag() const override { return QStringLiteral("Fake"); }
    QUrl requestUrl(const QString &call, const QString &username, const QString &password) const override
    {
        // Counts URLs built, not replies. The override is const, hence the cast; it is valid
        // because LookupFixture creates the clients as non-const objects.
        ++const_cast<FakeCallbookClient *>(this)->requests;
        QUrl url(baseUrl);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("callsign"), call);
        query.addQueryItem(QStringLiteral("username"), username);
        query.addQueryItem(QStringLiteral("password"), password);
        url.setQuery(query);
        return url;
    }
    bool parseReply(const SpotRecord &spot, const QByteArray &reply, const QString &call, bool display) override
    {
        {
            std::lock_guard lock(m_mutex);
            // Noted before the reply is judged, so not-found and malformed replies count as asked
            // too. The fixture's clients share one list, which shows the order across services.
            m_asked->append(LookupService::callBookIndexToName(m_service));
        }
        if (reply.contains("<notfound/>")) {
            // Not found is an answer of its own: the call is remembered and a note is sent,
            // whereas a malformed reply below returns false and leaves neither.
            dispatcher().callsNotFound().insert(call);
            dispatcher().serviceNote(*spot, QStringLiteral("Not Found"), LookupService::callBookIndexToName(m_service));
            return false;
        }
        const qsizetype at = reply.indexOf("<grid>");
        if (!reply.startsWith("<station>") || at < 0)
            return false;
        // The 6 is the length of the opening grid tag. When that tag comes straight after the
        // 9-character station tag, the text starts at 15; for FN31 the closing tag is at 19, so 19
        // - 9 - 6 = 4 characters are taken.
        const QString grid = QString::fromLatin1(reply.mid(at + 6, reply.indexOf("</grid>") - at - 6));
        spot->spot_qso->setGrid(grid);
        spot->spot_qso->setFirst_name(QStringLiteral("Ann"));
        if (display)
            dispatcher().host().completeDisplayAndStoreSpot(spot);
        return true;
    }

private:
    qint64 m_service;
    std::shared_ptr<QStringList> m_asked;
    std::mutex m_mutex;
};

// The subsystem over a fake host, a short-limit session and one fake client
// for each online callbook.
struct LookupFixture
{
    // Members are built in this order and destroyed in reverse, and the order matters: host needs
    // the folder's path, and lookups takes host, queue and the addresses of session and notFound.
    // The folder, built first, outlives everything that uses it.
    QTemporaryDir folder;
    FakeLookupHost host{folder.path()};
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_lookup_test_queue"));
    // Short enough that the stalled-server cases end soon, long enough for
    // a local fake to answer on a busy machine.
    static constexpr std::chrono::milliseconds requestLimit{2500};
    URLSession session;
    SharedTextSet notFound;
    CallbookLookups lookups{host, LookupDispatcher::Resources{queue, &session, &notFound}};
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();
    // Plain pointers for the tests to reach the clients. The dispatcher owns them, so they are
    // good only while lookups is alive.
    std::map<qint64, FakeCallbookClient *> clients;

    // A case about a stall alone may shorten the idle limit further.
    explicit LookupFixture(std::chrono::milliseconds idleLimit = requestLimit)
        : session(QStringLiteral("lookup-test"),
                  URLSession::Configuration{idleLimit, idleLimit + std::chrono::milliseconds(1000)})
    {
        // The raw pointer is kept before the move empties client. The folders are made here
        // because cacheReply opens its file without creating a missing directory.
        for (qint64 service : LookupService::cacheSearchOrder) {
            auto client = std::make_unique<FakeCallbookClient>(lookups.dispatcher(), service, asked);
            clients[service] = client.get();
            lookups.dispatcher().addClient(std::move(client));
            QDir().mkpath(host.replyCacheFolder(service));
        }
    }
    // An empty block run with sync on a serial queue returns after the blocks queued before it, so
    // they finish while host, session and lookups still exist.
    ~LookupFixture() { queue->sync([] {}); }

    // A reply file for the call, modified ageDays ago.
    QString cacheReply(qint64 service, const QString &call, const QByteArray &body, double ageDays = 1.0)
    {
        const QString path = ReplyCache::filePath(host.replyCacheFolder(service), call, service);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(body);
        // Flushed before the time is set; bytes still in the buffer would be written at close and
        // move the modification time to now. An age of 0.5 days then puts the file 43200 seconds
        // back.
        file.flush();
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(qint64(-ageDays * 86400.0)),
                         QFileDevice::FileModificationTime);
        file.close();
        return path;
    }
    static LookupHost::SpotRecord spotFor(const QString &call)
    {
        // Static, so tests built on another fixture can use it too. The QSO object is set here
        // because parseReply writes through spot_qso.
        auto spot = std::make_shared<DXSpotObject>();
        spot->spot_qso = std::make_shared<QSOObject>();
        spot->loadSpotWithCall(call);
        return spot;
    }
};
