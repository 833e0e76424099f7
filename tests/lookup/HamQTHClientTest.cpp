/*
 * Runs the HamQTH client through login, lookup, expiry and reading of its XML replies. Tests of
 * the session go through lookUp and a local server whose behaviour is picked with serve, while
 * tests of single fields hand a reply straight to hamQTHSentXMLData. The session key lives in the
 * account and is shared by successive lookups of one fixture: a lookup without a key logs in
 * first, one with a key uses it. Results reach the host and the status fields asynchronously, so
 * the server tests wait for a visible effect before they check the rest.
 */
#include "tests/lookup/CallbookAccountFixture.h"

#include "lookup/HamQTHClient.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

using Field = CallbookAccountHost::StatusField;
using HamQTHFixture = CallbookAccountFixture<HamQTHClient>;

// Callers pass only the inside of the root element. The wrapper in front of it is 43 bytes long,
// which matters to the tests that cut a reply at a fixed length.
QByteArray hamQTHReply(const QByteArray &inner)
{
    return "<?xml version=\"1.0\"?><HamQTH version=\"2.8\">" + inner + "</HamQTH>";
}

// The fixture is built directly in the caller's variable, without a copy or a move, so it can be
// returned by value even though it owns a running server.
HamQTHFixture fixture() { return HamQTHFixture(QStringLiteral("lookup/fake_hamqth_server.py"), LookupService::HamQTH); }

TEST(HamQTHClient, ATypedCallLogsInOnceThenFillsTheEntryPanel)
{
    HamQTHFixture f(QStringLiteral("lookup/fake_hamqth_server.py"), LookupService::HamQTH);
    ASSERT_TRUE(f.server.isRunning());
    f.serve("ok");
    LogCapture log;
    const auto spot = f.lookUp(QStringLiteral("K1ABC"));
    // The host's count is the sign that the contact is filled. The status fields and the cache
    // file may come later, so they have waits of their own below.
    ASSERT_TRUE(TestWait::until([&] { return f.host.stored == 1; }));
    const QSOObject &qso = *spot->spot_qso;
    EXPECT_EQ(qso.first_name(), QStringLiteral("AB"));
    EXPECT_EQ(qso.last_name(), QStringLiteral("CD"));
    EXPECT_EQ(qso.qsl_via(), QStringLiteral("MailQSL, eQSL, LoTW"));
    EXPECT_EQ(qso.url(), QStringLiteral("https://www.hamqth.com/K1ABC"));
    EXPECT_EQ(qso.cq_zone(), QStringLiteral("5"));
    EXPECT_NE(qso.itu(), QStringLiteral("0")); // "0" is no zone
    // A position of 0, 0 is none: the grid places the station.
    EXPECT_EQ(qso.grid(), QStringLiteral("FN31pr"));
    // 12 marks a position taken from the grid. The centre of FN31pr lies at 40 + 1 + 17.5/24,
    // about 41.73 degrees north, within the tolerance of the next check.
    EXPECT_EQ(spot->locator, 12);
    EXPECT_NEAR(qso.latitude(), 41.7, 0.1);
    // The login is not counted, the lookup is.
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 1u);
    EXPECT_EQ(f.account.sessionKey(LookupService::HamQTH), QStringLiteral("sess-1"));
    ASSERT_TRUE(TestWait::until([&] { return f.account.shown(Field::hamQTHKeyTextField) == "sess-1"; }));
    EXPECT_EQ(f.account.shown(Field::hamQTHVersionTextField), QStringLiteral("2.8"));
    ASSERT_TRUE(TestWait::until([&] {
        return QFile::exists(ReplyCache::filePath(f.host.replyCacheFolder(LookupService::HamQTH),
                                                  QStringLiteral("K1ABC"), LookupService::HamQTH));
    }));
    // Neither the password nor the session id reaches the log.
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("sess-1"))) << line.toStdString();
    }
}

TEST(HamQTHClient, ARefusedLoginIsShownAndReportedWithoutFallback)
{
    auto f = fixture();
    f.serve("loginerror");
    // A second service is set so that a fallback would be possible. The lookup count of 0 below
    // shows that a refused login leads neither to a station query nor to a lookup on QRZCQ.
    f.host.secondary = LookupService::QRZCQ;
    const auto spot = f.lookUp(QStringLiteral("K1ABC"));
    // The spot is displayed even though the login failed, but it is not stored, so the displayed
    // count is the one to wait for.
    ASSERT_TRUE(TestWait::until([&] { return f.host.displayed == 1; }));
    // The error's notice was queued for the main queue before the spot was shown.
    DispatchQueue::main()->drain();
    EXPECT_EQ(f.account.shown(Field::hamQTHErrorTextField), QStringLiteral("Wrong user name or password"));
    ASSERT_EQ(f.host.notifications.size(), 1);
    EXPECT_TRUE(f.host.notifications.first().contains(QStringLiteral("HamQTH Key")));
    EXPECT_TRUE(spot->spot_qso->first_name().isEmpty());
    EXPECT_EQ(f.host.stored, 0);
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 0u);
    EXPECT_TRUE(f.account.sessionKey(LookupService::HamQTH).isEmpty());
}

TEST(HamQTHClient, AnExpiredSessionIsDroppedAndTheNextLookupLogsIn)
{
    auto f = fixture();
    f.serve("ok");
    // With a key present the client does not log in first, so the server's refusal of the key is
    // what this lookup meets.
    f.account.setSessionKey(LookupService::HamQTH, QStringLiteral("stale"));
    const auto first = f.lookUp(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return f.account.shown(Field::hamQTHKeyTextField) == "Expired"; }));
    EXPECT_TRUE(f.account.sessionKey(LookupService::HamQTH).isEmpty());
    // The lookup that meets the expiry is not repeated with a new key. It ends without a record,
    // and clearing the key is what makes the next lookup log in.
    EXPECT_TRUE(first->spot_qso->first_name().isEmpty());
    EXPECT_TRUE(f.account.shown(Field::hamQTHErrorTextField).contains(QStringLiteral("Session does not exist")));

    const auto second = f.lookUp(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return !second->spot_qso->first_name().isEmpty(); }));
    EXPECT_EQ(f.account.sessionKey(LookupService::HamQTH), QStringLiteral("sess-1"));
    // Both station queries are counted, the one refused for its session included. The login
    // between them is not.
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 2u);
}

TEST(HamQTHClient, NotFoundInAnyCaseIsRememberedAndNoted)
{
    auto f = fixture();
    for (const char *error : {"Callsign not found", "Callsign NOT FOUND"}) {
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        // The mark left by the first spelling has to go, or the second pass would find it already
        // set and prove nothing.
        f.notFound.remove(QStringLiteral("K1ABC"));
        EXPECT_FALSE(f.client->hamQTHSentXMLData(
            spot, hamQTHReply(QByteArray("<session><error>") + error + "</error></session>"), QStringLiteral("K1ABC"),
            false));
        EXPECT_TRUE(f.notFound.contains(QStringLiteral("K1ABC"))) << error;
        EXPECT_TRUE(spot->spot_qso->comments().contains(QStringLiteral("HamQTH"))) << error;
    }
    // A not-found answer fills nothing and so never reaches the cache.
    auto live = fixture();
    live.serve("ok");
    live.lookUp(QStringLiteral("NOONE"));
    ASSERT_TRUE(TestWait::until([&] { return live.notFound.contains(QStringLiteral("NOONE")); }));
    // An empty block on the lookup queue lets the work queued before it finish, so a file that is
    // still missing was not merely late.
    live.queue->sync([] {});
    EXPECT_FALSE(QFile::exists(ReplyCache::filePath(live.host.replyCacheFolder(LookupService::HamQTH),
                                                    QStringLiteral("NOONE"), LookupService::HamQTH)));
}

TEST(HamQTHClient, RecordFieldsAndPositions)
{
    struct Case
    {
        const char *name;
        QByteArray search;
        bool portable;
        qint16 locator;
        QString firstName, lastName, qslVia, grid;
        qint16 locatorAfter;
    };
    // A longitude of 200 is out of range, so the grid is used, with its field letters raised:
    // jo62qm becomes JO62qm. JJ00aa is the square that 0, 0 falls in, so it is treated as no
    // position, like the zeros themselves. The portable flag and the locators 14 and 15 mark spots
    // whose position is better than the callbook's, and both grid and locator must come through
    // unchanged.
    const Case cases[] = {
        {"nick equal to the whole name stays in both", "<nick>AB</nick><adr_name>AB</adr_name>", false, 0, "AB", "AB",
         "", "", 0},
        {"lower-case y adds nothing; a route is not repeated",
         "<qsl_via>LoTW</qsl_via><qsl>y</qsl><eqsl>0</eqsl><lotw>1</lotw>", false, 0, "", "", "LoTW", "", 0},
        {"a position in range is used", "<latitude>41.71</latitude><longitude>-72.73</longitude><grid>JO62</grid>",
         false, 0, "", "", "", "FN31pr", 11},
        {"a longitude beyond 180 falls back to the grid",
         "<latitude>41.7</latitude><longitude>200</longitude><grid>jo62qm</grid>", false, 0, "", "", "", "JO62qm", 12},
        {"a zero grid is ignored", "<grid>JJ00aa</grid>", false, 0, "", "", "", "", 0},
        {"a portable spot keeps its position", "<grid>JO62</grid>", true, 0, "", "", "", "", 0},
        {"a summit keeps its position", "<grid>JO62</grid>", false, 14, "", "", "", "", 14},
        {"a park keeps its position", "<grid>JO62</grid>", false, 15, "", "", "", "", 15},
    };
    auto f = fixture();
    for (const Case &c : cases) {
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        spot->portable = c.portable;
        spot->locator = c.locator;
        // The return value is true even where the record fills none of the checked fields: a
        // search element that can be read counts as an answer.
        EXPECT_TRUE(f.client->hamQTHSentXMLData(spot, hamQTHReply("<search>" + c.search + "</search>"),
                                                QStringLiteral("K1ABC"), false))
            << c.name;
        const QSOObject &qso = *spot->spot_qso;
        EXPECT_EQ(qso.first_name(), c.firstName) << c.name;
        EXPECT_EQ(qso.last_name(), c.lastName) << c.name;
        EXPECT_EQ(qso.qsl_via(), c.qslVia) << c.name;
        EXPECT_EQ(qso.grid(), c.grid) << c.name;
        EXPECT_EQ(spot->locator, c.locatorAfter) << c.name;
    }
    EXPECT_EQ(f.host.stored, 0); // display off: a quiet read shows nothing
}

TEST(HamQTHClient, ExtrasBecomeCommentsOnlyWhenAskedFor)
{
    auto f = fixture();
    // The birth year of zeros stands for no value, so "Born:" must be missing even when comments
    // are on. The qth differs from the city here, which is what allows it to become a comment.
    const QByteArray reply = hamQTHReply("<search><qth>Hilltop</qth><adr_city>Springfield</adr_city>"
                                         "<birth_year>0000</birth_year><lic_year>1990</lic_year><dok>A01</dok>"
                                         "<continent>NA</continent></search>");
    for (bool comments : {false, true}) {
        f.account.comments = comments;
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_TRUE(f.client->hamQTHSentXMLData(spot, reply, QStringLiteral("K1ABC"), false));
        const QString text = spot->spot_qso->comments();
        // The expectation follows the setting: the same reply must give the text in the second
        // pass and leave it out in the first.
        EXPECT_EQ(text.contains(QStringLiteral("QTH:Hilltop")), comments) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Lic:1990")), comments) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("DOK:A01")), comments) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Born:"))) << text.toStdString();
        // The continent is data for the spot and not an extra, so it is set in both passes.
        EXPECT_EQ(spot->continent, QStringLiteral("NA"));
    }
    // A qth that is the city adds nothing.
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // Comments are still on from the last pass of the loop, so the missing text comes from qth and
    // city being equal and not from the setting.
    EXPECT_TRUE(f.client->hamQTHSentXMLData(
        spot, hamQTHReply("<search><qth>Springfield</qth><adr_city>Springfield</adr_city></search>"),
        QStringLiteral("K1ABC"), false));
    EXPECT_FALSE(spot->spot_qso->comments().contains(QStringLiteral("QTH:")));
}

TEST(HamQTHClient, BadRepliesGiveNoRecordAndALogLine)
{
    auto f = fixture();
    // The second reply is cut after 60 bytes, just behind "AB<", in the middle of a closing tag.
    // The third has a field of 10000 characters, and the fourth is a well-formed record made
    // larger than 10 MB by spaces. The last is cut inside "</session>", after the session id has
    // been read in full, so the id is at hand when the error is logged.
    const QByteArray cases[] = {
        "this is no XML",
        hamQTHReply("<search><nick>AB</nick>").left(60),
        hamQTHReply("<search><nick>" + QByteArray(10000, 'A') + "</nick></search>"),
        hamQTHReply("<search><nick>AB</nick></search>" + QByteArray(10 * 1024 * 1024, ' ')),
        hamQTHReply("<session><session_id>sess-9</session_id></session><search><nick>A</nick></search>").left(90),
    };
    for (const QByteArray &reply : cases) {
        // The capture is made anew in each pass, so each bad reply has to write its own parse
        // error.
        LogCapture log;
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_FALSE(f.client->hamQTHSentXMLData(spot, reply, QStringLiteral("K1ABC"), true)) << reply.left(40).data();
        EXPECT_TRUE(log.contains(QStringLiteral("hamQTHSentXMLData:parse error:"))) << reply.left(40).data();
        EXPECT_FALSE(log.contains(QStringLiteral("sess-9")));
        // Some of these replies break off after a name was already read. A record must not be half
        // applied, so the contact stays empty.
        EXPECT_TRUE(spot->spot_qso->first_name().isEmpty());
    }
    // With display on the spot is handed on even without a record.
    EXPECT_EQ(f.host.stored, int(std::size(cases)));
}

} // namespace
