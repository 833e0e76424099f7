/*
 * Checks QRZCQClient in two ways. Some tests run a whole lookup against a local scripted server,
 * then poll with TestWait until the host or the status fields show the outcome; the others hand a
 * reply straight to qrzCQSentData and check its result and the spot. Both depend on the session
 * key held by the account, which a login sets and a session error clears. Each test builds its own
 * fixture, so no key carries over to the next.
 */
#include "tests/lookup/CallbookAccountFixture.h"

#include "lookup/QRZCQClient.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

using Field = CallbookAccountHost::StatusField;
using QRZCQFixture = CallbookAccountFixture<QRZCQClient>;

// Returned without a named local, so C++17 builds the fixture directly in the caller and needs no
// copy or move of it.
QRZCQFixture fixture() { return QRZCQFixture(QStringLiteral("lookup/fake_qrzcq_server.py"), LookupService::QRZCQ); }

QByteArray qrzCQReply(const QByteArray &inner) { return "<?xml version=\"1.0\"?><QRZCQDatabase>" + inner + "</QRZCQDatabase>"; }

TEST(QRZCQClient, ATypedCallLogsInThenFillsTheEntryPanel)
{
    auto f = fixture();
    ASSERT_TRUE(f.server.isRunning());
    f.serve("ok");
    LogCapture log;
    const auto spot = f.lookUp(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return f.host.stored == 1; }));
    const QSOObject &qso = *spot->spot_qso;
    EXPECT_EQ(qso.first_name(), QStringLiteral("Ann"));
    EXPECT_EQ(qso.last_name(), QStringLiteral("Bee"));
    // A bare "&" parses; an escaped one reads as the character.
    EXPECT_EQ(qso.street(), QStringLiteral("Smith & Sons & Co"));
    EXPECT_EQ(qso.qsl_via(), QStringLiteral("eQSL, LoTW"));
    EXPECT_EQ(qso.url(), QStringLiteral("https://www.qrzcq.com/call/K1ABC"));
    EXPECT_EQ(qso.cq_zone(), QStringLiteral("5"));
    EXPECT_TRUE(qso.county().isEmpty());
    // A latitude beyond 90 falls back to the locator, which sets no position.
    EXPECT_EQ(qso.grid(), QStringLiteral("FN31pr"));
    // 12 marks a position taken from the locator; one taken from the coordinates leaves 11, as the
    // table in RecordFieldsAndPositions shows.
    EXPECT_EQ(spot->locator, 12);
    EXPECT_EQ(qso.latitude(), 0.0);
    // The login counts as well as the lookup.
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 2u);
    // A stored record says nothing about the status fields, so they get a wait of their own. The
    // checks after it don't wait and need their fields filled by the time the count shows.
    ASSERT_TRUE(TestWait::until([&] { return f.account.shown(Field::qrzCQLookupsTextField) == "13"; }));
    EXPECT_EQ(f.account.shown(Field::qrzCQKeyTextField), QStringLiteral("key-1"));
    EXPECT_EQ(f.account.shown(Field::qrzCQExpiresTextField), QStringLiteral("2027-01-01"));
    EXPECT_FALSE(f.account.shown(Field::qrzCQGMTTextField).isEmpty());
    EXPECT_EQ(f.account.shown(Field::qrzCQVersionTextField), QStringLiteral("0.5"));
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("key-1"))) << line.toStdString();
    }
}

TEST(QRZCQClient, ARefusedLoginIsShownAndReportedWithoutFallback)
{
    auto f = fixture();
    f.serve("loginerror");
    // A second callbook is set so that a fallback could happen. The single internet lookup counted
    // at the end is the login, so neither the call nor the second service was asked for.
    f.host.secondary = LookupService::HamQTH;
    f.lookUp(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return f.host.displayed == 1; }));
    // The error's notice was queued for the main queue before the spot was shown.
    DispatchQueue::main()->drain();
    EXPECT_EQ(f.account.shown(Field::qrzCQErrorTextField), QStringLiteral("Username or password wrong"));
    ASSERT_EQ(f.host.notifications.size(), 1);
    EXPECT_TRUE(f.host.notifications.first().contains(QStringLiteral("QRZCQ XML Key")));
    EXPECT_EQ(f.host.stored, 0);
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 1u);
}

TEST(QRZCQClient, SessionErrorsDropTheKeyButNotFoundDoesNot)
{
    auto f = fixture();
    f.serve("ok");
    // The lookup starts with a key already held, and the refusal must clear it. The next lookup
    // then has to log in again, which is why key-1 is there after the not-found reply.
    f.account.setSessionKey(LookupService::QRZCQ, QStringLiteral("stale"));
    const auto refused = f.lookUp(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return f.account.shown(Field::qrzCQKeyTextField) == "Expired"; }));
    EXPECT_TRUE(f.account.sessionKey(LookupService::QRZCQ).isEmpty());
    EXPECT_EQ(f.account.shown(Field::qrzCQErrorTextField), QStringLiteral("Invalid session key"));

    f.lookUp(QStringLiteral("NOONE"));
    ASSERT_TRUE(TestWait::until([&] { return f.notFound.contains(QStringLiteral("NOONE")); }));
    EXPECT_EQ(f.account.sessionKey(LookupService::QRZCQ), QStringLiteral("key-1"));
    // Lets work already on the queue finish; otherwise a missing cache file could just mean that
    // it hadn't been written yet.
    f.queue->sync([] {});
    EXPECT_FALSE(QFile::exists(ReplyCache::filePath(f.host.replyCacheFolder(LookupService::QRZCQ),
                                                    QStringLiteral("NOONE"), LookupService::QRZCQ)));
}

TEST(QRZCQClient, AStationBeforeTheSessionIsAppliedAndTheSessionIgnored)
{
    auto f = fixture();
    f.account.setSessionKey(LookupService::QRZCQ, QStringLiteral("key-1"));
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    EXPECT_TRUE(f.client->qrzCQSentData(
        spot,
        qrzCQReply("<Callsign><name>Ann</name></Callsign><Session><Key>key-2</Key><Error>Expired</Error></Session>"),
        QStringLiteral("K1ABC"), false));
    EXPECT_EQ(spot->spot_qso->first_name(), QStringLiteral("Ann"));
    EXPECT_EQ(f.account.sessionKey(LookupService::QRZCQ), QStringLiteral("key-1"));
    // The status field takes the reply's key even though the account still holds key-1, so the key
    // shown and the key held differ here.
    ASSERT_TRUE(TestWait::until([&] { return f.account.shown(Field::qrzCQKeyTextField) == "key-2"; }));
}

TEST(QRZCQClient, RecordFieldsAndPositions)
{
    struct Case
    {
        const char *name;
        QByteArray station;
        bool portable;
        qint16 locator;
        QString firstName, lastName, grid;
        qint16 locatorAfter;
    };
    // Up to four words split after the first, so Ann B C D gives Ann and B C D, while five stay
    // whole. Coordinates in range give the grid themselves, 41.71 and -72.73 making FN31pr with
    // 11, while 0, 0 leaves it to the locator, JO62 with 12.
    const Case cases[] = {
        {"one word", "<name>Ann</name>", false, 0, "Ann", "", "", 0},
        {"four words", "<name>Ann B C D</name>", false, 0, "Ann", "B C D", "", 0},
        {"five words go whole into the last name", "<name>A B C D E</name>", false, 0, "", "A B C D E", "", 0},
        {"a position in range", "<latitude>41.71N</latitude><longitude>-72.73</longitude>", false, 0, "", "",
         "FN31pr", 11},
        {"0, 0 falls back to the locator", "<latitude>0</latitude><longitude>0</longitude><locator>JO62</locator>",
         false, 0, "", "", "JO62", 12},
        {"a zero locator is ignored", "<locator>JJ00</locator>", false, 0, "", "", "", 0},
        {"a portable spot keeps its position", "<locator>JO62</locator>", true, 0, "", "", "", 0},
        {"a summit keeps its position", "<locator>JO62</locator>", false, 14, "", "", "", 14},
        {"a park keeps its position", "<locator>JO62</locator>", false, 15, "", "", "", 15},
    };
    auto f = fixture();
    for (const Case &c : cases) {
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        spot->portable = c.portable;
        spot->locator = c.locator;
        EXPECT_TRUE(f.client->qrzCQSentData(spot, qrzCQReply("<Callsign>" + c.station + "</Callsign>"),
                                            QStringLiteral("K1ABC"), false))
            << c.name;
        const QSOObject &qso = *spot->spot_qso;
        EXPECT_EQ(qso.first_name(), c.firstName) << c.name;
        EXPECT_EQ(qso.last_name(), c.lastName) << c.name;
        EXPECT_EQ(qso.grid(), c.grid) << c.name;
        EXPECT_EQ(spot->locator, c.locatorAfter) << c.name;
    }
    // Zones and IOTA of "0" are none; QSL flags take only "1" and "Y".
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    EXPECT_TRUE(f.client->qrzCQSentData(
        spot,
        qrzCQReply("<Callsign><itu>0</itu><cq>0</cq><iota>0</iota><county>0</county><bqsl>Y</bqsl><mqsl>y</mqsl>"
                   "<manager>W1AW</manager><bmanager>w1aw</bmanager></Callsign>"),
        QStringLiteral("K1ABC"), false));
    EXPECT_TRUE(spot->spot_qso->iota().isEmpty());
    EXPECT_TRUE(spot->spot_qso->county().isEmpty());
    // A lower-case y in mqsl adds nothing. The two managers differ only in case, so W1AW is listed
    // once, followed by bQSL.
    EXPECT_EQ(spot->spot_qso->qsl_via(), QStringLiteral("W1AW, bQSL"));
}

TEST(QRZCQClient, BadRepliesGiveNoRecordAndALogLine)
{
    auto f = fixture();
    // The cut at 60 bytes falls inside the closing name tag. The 10000-letter name and the reply
    // padded past 10 MiB are well-formed XML, so it is their size that gets them refused; the last
    // reply has bytes that can't occur in UTF-8.
    const QByteArray cases[] = {
        "this is no XML",
        qrzCQReply("<Callsign><name>Ann</name>").left(60),
        qrzCQReply("<Callsign><name>" + QByteArray(10000, 'A') + "</name></Callsign>"),
        qrzCQReply("<Callsign><name>Ann</name></Callsign>" + QByteArray(10 * 1024 * 1024, ' ')),
        qrzCQReply("<Callsign><name>Ann \xff\xfe</name></Callsign>"),
    };
    for (const QByteArray &reply : cases) {
        // A new capture for each reply, so one reply's error line can't satisfy the check for the
        // next.
        LogCapture log;
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_FALSE(f.client->qrzCQSentData(spot, reply, QStringLiteral("K1ABC"), true)) << reply.left(40).data();
        EXPECT_TRUE(log.contains(QStringLiteral("qrzCQSentData:parse error:"))) << reply.left(40).data();
        EXPECT_TRUE(spot->spot_qso->first_name().isEmpty());
    }
    // Each call passed display as true, so the spot is still stored although the reply gave no
    // record: five replies, five counts.
    EXPECT_EQ(f.host.stored, int(std::size(cases)));
    // Valid UTF-8 beyond ASCII reads as its characters.
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // The bytes c3 b6 are U+00F6 in UTF-8; reading them one by one would give two characters
    // instead.
    EXPECT_TRUE(f.client->qrzCQSentData(spot, qrzCQReply("<Callsign><name>J\xc3\xb6rg</name></Callsign>"),
                                        QStringLiteral("K1ABC"), false));
    EXPECT_EQ(spot->spot_qso->first_name(), QStringLiteral("J\u00f6rg"));
}

} // namespace
