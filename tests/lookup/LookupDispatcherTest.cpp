/*
 * Covers the path of a lookup from the entry points through the dispatcher to the reply cache, the
 * clients and the results in a spot. The dispatcher decides whether a cached reply, a remembered
 * not-found or a request answers, and keeps the counts that most checks here read. Cache tests
 * plant files of a chosen age and watch which clients are asked; the LookupFrame tests send
 * requests to a local server whose mode is part of the address. Fixtures are built inside the
 * tests, often anew in each pass, because counts and marks add up within one. Where work runs on a
 * queue, a test waits for an effect before it checks the rest.
 */
#include "tests/lookup/LookupTestFixture.h"

#include "lookup/LookupEntryPoints.h"

#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

// The same bytes serve as the body of cached files and as the expected content of a file written
// after a live lookup.
const QByteArray stationReply = "<station><name>Ann</name><grid>FN31pr</grid></station>";

TEST(LookupReplyCache, ACallCachedForAnyServiceAnswersInTheFixedOrder)
{
    LookupFixture f;
    f.host.primary = LookupService::QRZCQ;
    f.host.secondary = LookupService::Tarnlic;
    // Every service holds an unusable reply: each is asked once, in order.
    for (qint64 service : LookupService::cacheSearchOrder)
        f.cacheReply(service, QStringLiteral("K1ABC"), "<garbage/>");
    // An unusable reply does not end the search. The call fails only after the five services have
    // been tried.
    EXPECT_FALSE(f.lookups.dispatcher().cacheOnlyLookupFromSpot(LookupFixture::spotFor(QStringLiteral("K1ABC")),
                                                                QStringLiteral("K1ABC"), 60.0, false,
                                                                FollowUp::interactive, QSORecord()));
    // The primary and secondary services come first and are not asked again when the rest follow.
    EXPECT_EQ(*f.asked, (QStringList{"QRZCQ", "Tarnlic", "QRZ XML", "HamCall", "HamQTH"}));

    // A reply only HamQTH holds answers although neither service is HamQTH.
    f.cacheReply(LookupService::HamQTH, QStringLiteral("K1ABC"), stationReply);
    // The other four services still hold their unusable replies, so the search has to go past them
    // to reach the one good file, which is last in the order.
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    EXPECT_TRUE(f.lookups.dispatcher().cacheOnlyLookupFromSpot(spot, QStringLiteral("K1ABC"), 60.0, false,
                                                               FollowUp::interactive, QSORecord()));
    EXPECT_EQ(spot->spot_qso->grid(), QStringLiteral("FN31pr"));
}

// The folder index in front of the file check: a reply written after a miss
// is found at once.
TEST(LookupReplyCache, AReplyWrittenAfterAMissIsFoundAtOnce)
{
    LookupFixture f;
    const QString path = ReplyCache::filePath(f.host.replyCacheFolder(2), QStringLiteral("W1AW"), 2);
    // The miss has to come first: it makes the cache look at the folder while the file is absent,
    // which is the state the write must then overcome.
    ASSERT_FALSE(ReplyCache::readFresh(path, 60.0));
    ASSERT_TRUE(ReplyCache::write(path, stationReply));
    EXPECT_EQ(ReplyCache::readFresh(path, 60.0), stationReply);
}

TEST(LookupReplyCache, FreshnessSizeAndFileNames)
{
    struct Case
    {
        const char *name;
        double ageDays;
        QByteArray body;
        quint64 folderFiles;
        double askedAge;
        bool hit;
    };
    // The age limit comes from the caller, so a reply of 1800 days is fresh against 1825 but would
    // not be against 60. The folder count is checked apart from the file: with a count of 1 a good
    // reply of one day is not read. The last body is a valid station followed by 10 MB of spaces,
    // so its size alone makes it a miss.
    const Case cases[] = {
        {"59 days answers a panel lookup", 59.0, stationReply, 5, 60.0, true},
        {"61 days does not", 61.0, stationReply, 5, 60.0, false},
        {"1800 days answers with no callbook", 1800.0, stationReply, 5, 1825.0, true},
        {"an empty file misses", 1.0, QByteArray(), 5, 60.0, false},
        {"a folder of one file is never read", 1.0, stationReply, 1, 60.0, false},
        {"10 MB is no reply", 1.0, stationReply + QByteArray(10 * 1024 * 1024, ' '), 5, 60.0, false},
    };
    for (const Case &c : cases) {
        LookupFixture f;
        f.host.fileCounts[LookupService::QrzXml] = c.folderFiles;
        // The other services' folders are reported as empty, so the hit or miss can come from the
        // one planted file alone.
        for (qint64 other : {LookupService::HamCall, LookupService::HamQTH, LookupService::QRZCQ,
                             LookupService::Tarnlic})
            f.host.fileCounts[other] = 0;
        f.cacheReply(LookupService::QrzXml, QStringLiteral("K1ABC"), c.body, c.ageDays);
        EXPECT_EQ(f.lookups.dispatcher().cacheOnlyLookupFromSpot(LookupFixture::spotFor(QStringLiteral("K1ABC")),
                                                                 QStringLiteral("K1ABC"), c.askedAge, false,
                                                                 FollowUp::interactive, QSORecord()),
                  c.hit)
            << c.name;
    }

    // Calls of outside input never name a file, inside the folder or out of it.
    LookupFixture f;
    LogCapture log;
    // The literal with the NUL keeps its full length, because QStringLiteral takes the size from
    // the array and does not stop at the first zero. The other calls try a parent folder, a path
    // that leaves the cache folder, and a name of 300 characters.
    for (const QString &call : {QStringLiteral(".."), QStringLiteral("../../etc/passwd"), QStringLiteral("K1\0ABC"),
                                QString(300, QLatin1Char('K'))}) {
        EXPECT_TRUE(ReplyCache::filePath(f.host.replyCacheFolder(2), call, 2).isEmpty()) << call.size();
        EXPECT_FALSE(f.lookups.dispatcher().cacheOnlyLookupFromSpot(LookupFixture::spotFor(QStringLiteral("K1ABC")),
                                                                    call, 60.0, false, FollowUp::interactive,
                                                                    QSORecord()));
    }
    // One log line for each refused call. With no file name there is nothing to read, so no client
    // is asked either.
    EXPECT_EQ(log.count(QStringLiteral("cacheOnlyLookupFromSpot:")), 4);
    EXPECT_TRUE(f.asked->isEmpty());
    // A valid call keeps its name.
    EXPECT_TRUE(ReplyCache::filePath(QStringLiteral("/c/"), QStringLiteral("K1ABC"), 3) == QStringLiteral("/c/K1ABC.dat"));
}

TEST(LookupDispatch, NoCallbookAnswersFromOldRepliesOnlyWhenAllowed)
{
    for (const bool allowed : {false, true}) {
        LookupFixture f;
        f.host.primary = LookupService::None;
        f.host.useCacheNoCallbook = allowed;
        // At 1800 days the reply is far older than the 60 days of a panel lookup, so a hit also
        // shows that the longer limit is in use.
        f.cacheReply(LookupService::QrzXml, QStringLiteral("K1ABC"), stationReply, 1800.0);
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        // The cache argument is false in both passes, so the host's useCacheNoCallbook alone
        // decides whether the old reply may answer.
        f.lookups.dispatcher().doLookupToLogObjectFromSpot(spot, LookupService::None, false, FollowUp::interactive,
                                                           QSORecord());
        EXPECT_EQ(spot->spot_qso->grid().isEmpty(), !allowed);
        EXPECT_EQ(f.lookups.dispatcher().cachedLookups(), allowed ? 1u : 0u);
        // The country comes from the call itself and not from a callbook, so it is filled in both
        // passes.
        EXPECT_EQ(spot->spot_qso->dxcc_country(), QStringLiteral("United States"));
        EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 0u);
    }
    // 18 belongs to no callbook and still has to give a name that can be shown.
    EXPECT_EQ(LookupService::callBookIndexToName(18), QStringLiteral("Unknown"));
    EXPECT_EQ(LookupService::callBookIndexToName(5), QStringLiteral("QRZCQ"));
}

TEST(LookupDispatch, AnUnknownEntityEndsWithItsNote)
{
    LookupFixture f;
    f.lookups.dispatcher().doLookupToLogObjectFromSpot(LookupFixture::spotFor(QStringLiteral("XX1XX")),
                                                       LookupService::QrzXml, true, FollowUp::interactive,
                                                       QSORecord());
    // The lookup may use the cache and names a real callbook, so it is the unknown prefix that
    // stops it, before a request is counted.
    ASSERT_TRUE(TestWait::until([&] { return !f.host.notes.isEmpty(); }));
    EXPECT_EQ(f.host.notes.last(), QStringLiteral("Invalid Prefix or DXCC"));
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 0u);
}

TEST(LookupDispatch, AFollowUpNoCallbookCanAnswerEndsAtOnce)
{
    // A follow-up holds its logged contact until it reports an end; when no
    // callbook can answer, that end comes from the call itself, exactly once.
    struct Case
    {
        const char *name;
        const char *call;
        qint64 service;
        bool allowCache;
        bool knownNotFound;
        bool cached;
        int answered;
        int ended;
    };
    // In each row answered and ended add up to 1: a follow-up gets either an answer or an end. The
    // row for the known unknown call allows the cache, because the not-found mark is respected
    // only then. The rows that skip the cache show that the end does not depend on the cache
    // having been searched.
    const Case cases[] = {
        {"no callbook, caches allowed", "K1ABC", LookupService::None, true, false, false, 0, 1},
        {"no callbook, caches skipped", "K1ABC", LookupService::None, false, false, false, 0, 1},
        {"no callbook, a cached reply answers", "K1ABC", LookupService::None, true, false, true, 1, 0},
        {"a callbook with no online service", "K1ABC", LookupService::QrzCd, false, false, false, 0, 1},
        {"a service number no callbook has", "K1ABC", 18, false, false, false, 0, 1},
        {"a call known to be unknown", "K1ABC", LookupService::QrzXml, true, true, false, 0, 1},
        {"an unknown entity", "XX1XX", LookupService::QrzXml, true, false, false, 0, 1},
        {"no call at all", "", LookupService::QrzXml, true, false, false, 0, 1},
    };
    for (const FollowUp followUp : {FollowUp::qsoUpdate, FollowUp::portableQsoUpdate, FollowUp::interactive}) {
        // An interactive lookup holds no logged contact, so the same cases must report neither an
        // answer nor an end for it.
        const bool isFollowUp = followUp != FollowUp::interactive;
        for (const Case &c : cases) {
            LookupFixture f;
            f.host.primary = c.service;
            if (c.knownNotFound)
                f.notFound.insert(QStringLiteral("K1ABC"));
            if (c.cached)
                f.cacheReply(LookupService::QrzXml, QStringLiteral("K1ABC"), stationReply);
            f.lookups.dispatcher().doLookupToLogObjectFromSpot(LookupFixture::spotFor(QString::fromLatin1(c.call)),
                                                               c.service, c.allowCache, followUp,
                                                               std::make_shared<QSOObject>());
            // There is no wait before these checks: the end has to be reported before the
            // dispatcher call returns. The exact count also catches an end that is reported twice.
            EXPECT_EQ(f.host.endedWithoutAnswer, isFollowUp ? c.ended : 0) << c.name << " " << int(followUp);
            EXPECT_EQ(f.host.answered, isFollowUp ? c.answered : 0) << c.name << " " << int(followUp);
            EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 0u) << c.name;
        }
    }
}

// ---- The client frame against the local callbook ----

class LookupFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<PythonTestServer>(QStringLiteral("lookup/fake_callbook_server.py"));
        ASSERT_TRUE(server->isRunning());
    }
    // The first part of the path selects how the server answers, so one server can serve several
    // clients in different modes at once.
    QString base(const char *mode) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server->port()).arg(QLatin1String(mode));
    }
    std::unique_ptr<PythonTestServer> server;
};

TEST_F(LookupFrame, AStationIsParsedShownAndCachedAfterwards)
{
    LookupFixture f;
    f.clients[LookupService::QrzXml]->baseUrl = base("station");
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    f.lookups.dispatcher().doLookupToLogObjectFromSpot(spot, LookupService::QrzXml, false, FollowUp::interactive,
                                                       QSORecord());
    const QString path = ReplyCache::filePath(f.host.replyCacheFolder(2), QStringLiteral("K1ABC"), 2);
    // The file is written once the reply has been read as a station, so its existence is also the
    // sign that the spot can be checked.
    ASSERT_TRUE(TestWait::until([&] { return QFile::exists(path); }));
    EXPECT_EQ(spot->spot_qso->grid(), QStringLiteral("FN31pr"));
    QFile cached(path);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The cache keeps the reply byte for byte, so a later read parses the same input as the live
    // lookup did.
    EXPECT_EQ(cached.readAll(), stationReply);
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 1u);
}

TEST_F(LookupFrame, NotFoundIsRememberedAndNeverCached)
{
    LookupFixture f;
    f.clients[LookupService::QrzXml]->baseUrl = base("notfound");
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    f.lookups.dispatcher().doLookupToLogObjectFromSpot(spot, LookupService::QrzXml, false, FollowUp::interactive,
                                                       QSORecord());
    // The mark is waited for first, then the note and the missing file are checked. A cached
    // not-found would otherwise hide a station that registers later.
    ASSERT_TRUE(TestWait::until([&] { return f.notFound.contains(QStringLiteral("K1ABC")); }));
    EXPECT_TRUE(spot->spot_qso->comments().contains(QStringLiteral("K1ABC Not Found on QRZ XML")));
    EXPECT_FALSE(QFile::exists(ReplyCache::filePath(f.host.replyCacheFolder(2), QStringLiteral("K1ABC"), 2)));

    // With the cache allowed the call is not asked again; without, it is.
    f.lookups.dispatcher().doLookupToLogObjectFromSpot(LookupFixture::spotFor(QStringLiteral("K1ABC")),
                                                       LookupService::QrzXml, true, FollowUp::interactive,
                                                       QSORecord());
    EXPECT_EQ(f.clients[LookupService::QrzXml]->requests, 1);
    f.lookups.dispatcher().doLookupToLogObjectFromSpot(LookupFixture::spotFor(QStringLiteral("K1ABC")),
                                                       LookupService::QrzXml, false, FollowUp::interactive,
                                                       QSORecord());
    // Requests are counted within the dispatcher call, so both counts can be read without waiting.
    // Skipping the cache also skips the not-found mark.
    EXPECT_EQ(f.clients[LookupService::QrzXml]->requests, 2);
}

TEST_F(LookupFrame, TransportErrorsAreReportedWithoutSecretsAndFallBackOnce)
{
    struct Case
    {
        const char *mode;
        qint64 secondary;
        int secondaryRequests;
    };
    // A stalled request and an error status; secondary set, the same
    // service, or none.
    const Case cases[] = {{"stall", LookupService::HamQTH, 1},
                          {"error", LookupService::HamQTH, 1},
                          {"error", LookupService::QrzXml, 0},
                          {"error", LookupService::None, 0}};
    for (const Case &c : cases) {
        // The stall ends on a short idle limit (the fake answers after 20 s).
        const bool stall = QByteArray(c.mode) == "stall";
        // The short limit is for the stalled case only; the others keep the fixture's usual one,
        // so a slow machine does not turn them into timeouts.
        LookupFixture f(stall ? std::chrono::milliseconds(300) : LookupFixture::requestLimit);
        LogCapture log;
        f.host.secondary = c.secondary;
        f.clients[LookupService::QrzXml]->baseUrl = base(c.mode);
        // The secondary service fails too, so each request made adds one error. A further attempt
        // after it would show in the counts.
        f.clients[LookupService::HamQTH]->baseUrl = base("error");
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        f.lookups.dispatcher().doLookupToLogObjectFromSpot(spot, LookupService::QrzXml, false,
                                                           FollowUp::interactive, QSORecord());
        // With HamQTH as secondary this is 2, one error for each service. With the same service or
        // none it is 1.
        const int expectedErrors = 1 + c.secondaryRequests;
        ASSERT_TRUE(TestWait::until([&] { return f.host.notifications.size() == expectedErrors; })) << c.mode;
        // Lets the work already queued finish before the requests are counted, so an extra
        // fallback would have had its chance to show.
        f.queue->sync([] {});
        TestWait::until([&] { return f.host.displayed == expectedErrors; });
        EXPECT_EQ(f.clients[LookupService::HamQTH]->requests, c.secondaryRequests) << c.mode;
        EXPECT_TRUE(f.host.notifications.first().startsWith(QStringLiteral("Vellumar Lookup Error|Error number: 1")));
        for (const QString &line : log.lines() + f.host.notifications)
            EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
        EXPECT_EQ(f.lookups.dispatcher().connectionErrors(), expectedErrors);
    }
}

TEST_F(LookupFrame, AQsoUpdateIsCountedWhateverTheAnswer)
{
    for (const char *mode : {"station", "notfound", "error"}) {
        LookupFixture f;
        f.clients[LookupService::QrzXml]->baseUrl = base(mode);
        auto qso = std::make_shared<QSOObject>();
        f.lookups.dispatcher().doLookupToLogObjectFromSpot(LookupFixture::spotFor(QStringLiteral("K1ABC")),
                                                           LookupService::QrzXml, false, FollowUp::qsoUpdate, qso);
        // Waiting for the sum to be 1 accepts either outcome, so each mode reaches the check
        // below, which tells them apart.
        ASSERT_TRUE(TestWait::until([&] { return f.host.answered + f.host.endedWithoutAnswer == 1; })) << mode;
        // Not found is an answer from the callbook and counts as one. Of the three modes, only the
        // error leaves the contact without one.
        EXPECT_EQ(f.host.answered, QByteArray(mode) == "error" ? 0 : 1) << mode;
    }
}

// ---- Entry points ----

TEST(LookupEntryPoints, InvalidBaseCallsBeepAndLookNothingUp)
{
    // Three ways for a call to be invalid: a prefix that begins with Q, digits without a letter,
    // and a character that no call contains.
    for (const char *call : {"QA1ABC", "12345", "K1A#C"}) {
        LookupFixture f;
        f.host.activeCall = QString::fromLatin1(call);
        f.lookups.entryPoints().lookupCallSign(true);
        EXPECT_EQ(f.host.beeps, 1) << call;
        EXPECT_EQ(f.host.notes, QStringList{QStringLiteral("Invalid Base Call sign")}) << call;
        EXPECT_EQ(f.host.stored, 0) << call;
    }
}

TEST(LookupEntryPoints, TheTypedCallSkipsTheCacheTheDXdeButtonUsesIt)
{
    LookupFixture f;
    f.host.primary = LookupService::Tarnlic;
    // The reply is stored under a service other than the primary. The typed call must pass it by,
    // while the button may use it, since the cache is searched across services.
    f.cacheReply(LookupService::QrzXml, QStringLiteral("K1ABC"), stationReply);
    f.clients[LookupService::Tarnlic]->baseUrl = QStringLiteral("http://127.0.0.1:9/none");

    f.host.activeCall = QStringLiteral("K1ABC");
    f.lookups.entryPoints().lookupThisCall(QStringLiteral("K1ABC"));
    // The request need not succeed. That it was made at all shows that the cached reply was not
    // used.
    ASSERT_TRUE(TestWait::until([&] { return f.clients[LookupService::Tarnlic]->requests == 1; }));
    EXPECT_EQ(f.lookups.dispatcher().cachedLookups(), 0u);

    // The spaces around the call must be removed before it is looked up. The cached count rises
    // without a wait, and the request count stays at 1.
    f.host.dxdeTitle = QStringLiteral("  K1ABC ");
    f.lookups.entryPoints().lookupDXde();
    EXPECT_EQ(f.lookups.dispatcher().cachedLookups(), 1u);
    EXPECT_EQ(f.clients[LookupService::Tarnlic]->requests, 1);

    // The first two are labels the button can show instead of a call, and the third is too short
    // to be one. Each gives a beep and no lookup.
    for (const char *title : {"Lookup", "Log It", "K"}) {
        f.host.dxdeTitle = QString::fromLatin1(title);
        f.lookups.entryPoints().lookupDXde();
    }
    EXPECT_EQ(f.host.beeps, 3);
    EXPECT_EQ(f.lookups.dispatcher().cachedLookups(), 1u);
}

TEST(LookupEntryPoints, DelayedLookupsCountTheQueueUpAndBackToZero)
{
    LookupFixture f;
    f.host.primary = LookupService::None;
    // A fixed draw of 0 replaces the random source, so the delays do not vary from run to run.
    f.lookups.entryPoints().setRandomSource([] { return quint32(0); });
    // Held until all three are queued.
    f.queue->async([] {});
    for (const char *call : {"K1ABC", "K2ABC", "K3ABC"})
        f.lookups.entryPoints().delayedLookup(LookupFixture::spotFor(QString::fromLatin1(call)), true);
    // Three texts come from counting up as the spots are queued and three from counting down as
    // they finish, hence six.
    ASSERT_TRUE(TestWait::until([&] { return f.host.queueTexts.size() == 6; }));
    EXPECT_EQ(f.host.queueTexts.mid(0, 3), (QStringList{"Lookup Queue: 1", "Lookup Queue: 2", "Lookup Queue: 3"}));
    EXPECT_EQ(f.host.queueTexts.last(), QStringLiteral("Lookup Queue: 0"));
    EXPECT_EQ(f.lookups.entryPoints().lookupQueueSize(), 0);
    // An undelayed lookup never counts below zero.
    f.lookups.entryPoints().lookupSpot(LookupFixture::spotFor(QStringLiteral("K4ABC")), true);
    // This lookup was not added to the queue count, so finishing it must leave the count at 0 and
    // not take it to -1.
    ASSERT_TRUE(TestWait::until([&] { return f.host.queueTexts.size() == 7; }));
    EXPECT_EQ(f.host.queueTexts.last(), QStringLiteral("Lookup Queue: 0"));
}

TEST(LookupEntryPoints, ASpotHandedInIsFilledAsACopyAndReportersStayOutOfThePanel)
{
    LookupFixture f;
    f.host.primary = LookupService::None;
    const auto stored = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    f.lookups.entryPoints().lookupSpot(stored, true);
    ASSERT_TRUE(TestWait::until([&] { return f.host.stored == 1; }));
    // The filled copy is what the host stored. The caller's spot has no country, so code that
    // still holds it does not see it change while a lookup runs.
    EXPECT_TRUE(stored->spot_qso->dxcc_country().isEmpty());

    DXSpotObject spotted;
    spotted.dxde = QStringLiteral("W1AW");
    f.lookups.entryPoints().delayedLookupReporter(spotted);
    // A reporter's lookup leaves no trace among the call fields that could be waited for. The
    // typed call does, so it serves as the signal before W1AW is checked for.
    f.lookups.entryPoints().lookupThisCall(QStringLiteral("K5ABC"));
    ASSERT_TRUE(TestWait::until([&] { return f.host.callFields.contains(QStringLiteral("K5ABC")); }));
    EXPECT_FALSE(f.host.callFields.contains(QStringLiteral("W1AW")));
}

// ---- Results in spots ----

TEST(LookupResults, ACallbookGridRefinesOnlyTheSquareItBeginsWith)
{
    LookupFixture f;
    DXSpotObject spot;
    spot.grid = QStringLiteral("FN31");
    spot.latitude = 41.5;
    spot.longitude = -73.0;
    // FN42ab does not begin with FN31, so it is refused. The contact still receives the spot's own
    // grid and position, which is what the next two checks read.
    EXPECT_FALSE(f.lookups.results().upgradeGrid(spot, QStringLiteral("FN42ab"), 42.0, -71.9));
    EXPECT_EQ(spot.spot_qso->grid(), QStringLiteral("FN31"));
    EXPECT_DOUBLE_EQ(spot.spot_qso->latitude(), 41.5);
    // An equal grid adds no precision, so it counts as no upgrade although it begins with the same
    // square.
    EXPECT_FALSE(f.lookups.results().upgradeGrid(spot, QStringLiteral("FN31"), 41.0, -72.0));
    // FN31pr extends FN31. The new grid and its position go to both the spot and its contact.
    EXPECT_TRUE(f.lookups.results().upgradeGrid(spot, QStringLiteral("FN31pr"), 41.73, -72.71));
    EXPECT_EQ(spot.grid, QStringLiteral("FN31pr"));
    EXPECT_DOUBLE_EQ(spot.longitude, -72.71);
    EXPECT_DOUBLE_EQ(spot.spot_qso->latitude(), 41.73);

    DXSpotObject noGrid;
    // Any grid begins with an empty one, so a spot without a grid needs this case of its own to be
    // refused.
    EXPECT_FALSE(f.lookups.results().upgradeGrid(noGrid, QStringLiteral("FN31pr"), 41.73, -72.71));
    EXPECT_TRUE(noGrid.grid.isEmpty());

    // A record with only a longitude moves only that.
    DXSpotObject loaded;
    loaded.latitude = 10.0;
    loaded.spot_qso = std::make_shared<QSOObject>();
    loaded.spot_qso->setLongitude(12.5);
    // The contact has no latitude, so the spot keeps its 10.0. Copying both values together would
    // have lost it.
    f.lookups.results().loadSpotFromQSO(loaded);
    EXPECT_DOUBLE_EQ(loaded.latitude, 10.0);
    EXPECT_DOUBLE_EQ(loaded.longitude, 12.5);
}

TEST(LookupResults, AReporterKnownOnlyFromACachedGridGetsItsCentre)
{
    LookupFixture f;
    // The file is 1000 days old, well beyond the 60 days of a panel lookup, and still places the
    // reporter. It is stored under the plain call, without the ending the spot carries.
    f.cacheReply(LookupService::QrzXml, QStringLiteral("SM5ABC"), "<station><grid>JO62</grid></station>", 1000.0);
    DXSpotObject spot;
    spot.origin = DXSpotObject::OriginTelnet;
    spot.dxde = QStringLiteral("SM5ABC-#");
    spot.dxde_skimmer = true;
    EXPECT_TRUE(f.lookups.results().geolocateReporter(spot));
    // J is the tenth letter, so 9 x 20 - 180 is 0, and 6 x 2 more gives 12; half of the two-degree
    // square makes 13. O gives 14 x 10 - 90, which is 50, plus 2 and half a degree makes 52.5.
    EXPECT_DOUBLE_EQ(spot.reportingLatitude, 52.5);
    EXPECT_DOUBLE_EQ(spot.reportingLongitude, 13.0);
    EXPECT_EQ(spot.reportingGrid.left(4), QStringLiteral("JO62"));
    EXPECT_DOUBLE_EQ(spot.reportersDistanceFromMe, 1234.0);

    // Known already: not looked up again; a schedule spot is ignored.
    f.asked->clear();
    // The spot now carries the reporter's position, so the call succeeds again without asking a
    // client.
    EXPECT_TRUE(f.lookups.results().geolocateReporter(spot));
    EXPECT_TRUE(f.asked->isEmpty());
    DXSpotObject schedule;
    schedule.origin = DXSpotObject::OriginSchedule;
    schedule.dxde = QStringLiteral("SM5ABC");
    // A cached reply for this call exists, so a lookup would have asked a client. The list staying
    // empty shows that the spot's origin stopped it.
    f.lookups.entryPoints().lookUpReporter(schedule);
    EXPECT_TRUE(f.asked->isEmpty());
}

} // namespace
