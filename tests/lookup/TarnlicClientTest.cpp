/*
 * Checks how a Tarnlic reply turns into contact data, first by handing XML straight to
 * tarnlicSentData, then by a lookup over HTTP against a Python server on this machine. The direct
 * tests build a new fixture and spot for every table row, so the stored count and the not-found
 * list start afresh. The online tests go through the dispatcher and must wait for the stored count
 * or a file to appear before they read the spot, because the answer arrives later.
 */
#include "tests/lookup/CallbookClientFixture.h"

#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

// The data goes in unescaped, so a row can pass several elements at once or plain filler.
QByteArray reply(const QByteArray &data)
{
    return "<?xml version=\"1.0\"?><reply><data>" + data + "</data></reply>";
}

// ---- The parse entry ----

TEST(TarnlicSentData, RecordsFillNameAddressAndCountry)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        const char *first, *last, *street, *country;
    };
    // In the third row street2 alone is joined to the street the contact already has, "1 Elm St"
    // giving "1 Elm St, Suite 4". In the fourth, street1 replaces that street first, giving "225
    // Main St, Box 1".
    const Case cases[] = {
        {"name alone is the first name", "<call>W1AW</call><name>ARRL HQ</name>", "ARRL HQ", "Kept", "", "USA"},
        {"first name alone leaves the last", "<first_name>Ann</first_name><name>x</name>", "Ann", "Kept", "", "USA"},
        {"street2 without street1 is appended", "<street2>Suite 4</street2><country>Canada</country>", "", "Kept",
         "1 Elm St, Suite 4", "Canada"},
        {"both streets", "<street1>225 Main St</street1><street2>Box 1</street2>", "", "Kept", "225 Main St, Box 1",
         "USA"},
    };
    for (const Case &c : cases) {
        CallbookClientFixture f;
        const auto spot = LookupFixture::spotFor(QStringLiteral("W1AW"));
        // No row sends a last name, so this value has to survive the parse, even where a name or
        // first name is filled in.
        spot->spot_qso->setLast_name(QStringLiteral("Kept"));
        spot->spot_qso->setStreet(QStringLiteral("1 Elm St"));
        // Rows that expect no street start without one. The others start with "1 Elm St", which
        // shows whether the reply adds to it or replaces it.
        if (QByteArray(c.street).isEmpty())
            spot->spot_qso->setStreet(QString());
        // With true as the last argument the host counts one store; the call with false further
        // down leaves the count at 0.
        EXPECT_TRUE(f.tarnlic->tarnlicSentData(spot, reply(c.data), QStringLiteral("W1AW"), true)) << c.name;
        const QSOObject &q = *spot->spot_qso;
        EXPECT_EQ(q.first_name(), QLatin1String(c.first)) << c.name;
        EXPECT_EQ(q.last_name(), QLatin1String(c.last)) << c.name;
        EXPECT_EQ(q.street(), QLatin1String(c.street)) << c.name;
        EXPECT_EQ(q.postal_country(), QLatin1String(c.country)) << c.name;
        EXPECT_EQ(f.host.stored, 1) << c.name;
    }

    // The page is the asked call's, not the record's; the state fills the
    // contact's only when it had none.
    CallbookClientFixture f;
    const auto spot = LookupFixture::spotFor(QStringLiteral("W1AW"));
    spot->spot_qso->setState(QStringLiteral("MA"));
    f.host.site = QStringLiteral("http://tarnlic.test");
    EXPECT_TRUE(f.tarnlic->tarnlicSentData(spot, reply("<call>W1AW/4</call><state>CT</state>"),
                                           QStringLiteral("W1AW"), false));
    EXPECT_EQ(spot->spot_qso->url(), QStringLiteral("http://tarnlic.test/perl/ulsquery.pl?callsign=W1AW&detailed=yes"));
    // The reply's state is kept in ext_val_3 even when the contact's own state, here MA, stays as
    // it was.
    EXPECT_EQ(spot->spot_qso->ext_val_3(), QStringLiteral("CT"));
    EXPECT_EQ(spot->spot_qso->state(), QStringLiteral("MA"));
    EXPECT_EQ(f.host.stored, 0);
}

TEST(TarnlicSentData, PositionFromLatAndLongThenGrid)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        const char *grid;
        qint16 locator;
        double latitude;
    };
    // The locator number tells where the position came from: 11 for the lat and long pair, 12 for
    // the grid, 0 for neither. A position from a grid is the middle of its square: FN42 covers
    // latitudes 42 to 43, hence 42.5. In the first row the pair wins over the grid sent with it,
    // and the contact's grid is worked out from the pair as FN31pr.
    const Case cases[] = {
        {"lat and long", "<lat>41.71</lat><long>-72.68</long><grid>FN42</grid>", "FN31pr", 11, 41.71},
        {"a \"lon\" element is no longitude", "<lat>41.71</lat><lon>-72.68</lon><grid>FN42</grid>", "FN42", 12, 42.5},
        {"0 and 0 fall back to the grid", "<lat>0</lat><long>0</long><grid>FN42</grid>", "FN42", 12, 42.5},
        {"AA00 is no grid", "<grid>AA00</grid>", "", 0, 0.0},
        {"JJ00 is no grid", "<grid>JJ00</grid>", "", 0, 0.0},
    };
    for (const Case &c : cases) {
        CallbookClientFixture f;
        const auto spot = LookupFixture::spotFor(QStringLiteral("W1AW"));
        EXPECT_TRUE(f.tarnlic->tarnlicSentData(spot, reply(c.data), QStringLiteral("W1AW"), false)) << c.name;
        EXPECT_EQ(spot->spot_qso->grid(), QLatin1String(c.grid)) << c.name;
        EXPECT_EQ(spot->locator, c.locator) << c.name;
        EXPECT_NEAR(spot->spot_qso->latitude(), c.latitude, 0.01) << c.name;
    }
}

TEST(TarnlicSentData, RefusalsAndRepliesWithoutARecordAreNotFound)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        const char *comment;
        bool logged;
    };
    // Only the refusal is answered with a comment that names Tarnlic. An empty but well-formed
    // document is an ordinary miss and logs nothing, while broken XML is logged as a parse error.
    // The last row is well formed too, but its 10,485,760 bytes of filler are expected to end in
    // the same log line.
    const Case cases[] = {
        {"the refusal in capitals", "SORRY, YOUR REQUEST FOR CALLSIGN W1XX FAILED", "W1XX Not Found on Tarnlic",
         false},
        {"an empty document", "<?xml version=\"1.0\"?><reply/>", "W1XX Not Found", false},
        {"no XML at all", "<html><body>busy</p>", "W1XX Not Found", true},
        {"10 MB", reply(QByteArray(10 * 1024 * 1024, 'x')), "W1XX Not Found", true},
    };
    for (const Case &c : cases) {
        CallbookClientFixture f;
        LogCapture log;
        const auto spot = LookupFixture::spotFor(QStringLiteral("W1XX"));
        EXPECT_FALSE(f.tarnlic->tarnlicSentData(spot, c.body, QStringLiteral("W1XX"), true)) << c.name;
        EXPECT_EQ(spot->spot_qso->comments(), QLatin1String(c.comment)) << c.name;
        EXPECT_TRUE(f.notFound.contains(QStringLiteral("W1XX"))) << c.name;
        // A miss is stored as well, so the not-found comment is not lost with the failed parse.
        EXPECT_EQ(f.host.stored, 1) << c.name;
        EXPECT_EQ(log.contains(QStringLiteral("tarnlicSentData:parse error:[")), c.logged) << c.name;
        // The bound keeps a reply from being copied whole into the log, which matters most for the
        // 10 MB row.
        for (const QString &line : log.lines())
            EXPECT_LT(line.size(), 4000) << c.name;
    }
}

// ---- Through the local Tarnlic ----

class TarnlicOnline : public ::testing::Test
{
protected:
    // The port is known only once the server runs, so the site is set after that check. If the
    // check fails, googletest skips the test body.
    void SetUp() override
    {
        server = std::make_unique<PythonTestServer>(QStringLiteral("lookup/fake_hamcall_tarnlic_server.py"));
        ASSERT_TRUE(server->isRunning());
        f.host.site = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
        f.host.primary = LookupService::Tarnlic;
    }
    // Starts the lookup without waiting for its outcome; the tests wait on the host's stored count
    // afterwards.
    void lookUp(const LookupHost::SpotRecord &spot)
    {
        f.lookups.dispatcher().doLookupToLogObjectFromSpot(spot, LookupService::Tarnlic, false,
                                                           FollowUp::interactive, QSORecord());
    }
    // Members are destroyed in reverse order, so the fixture goes first, while the server it talks
    // to still exists.
    std::unique_ptr<PythonTestServer> server;
    CallbookClientFixture f;
};

TEST_F(TarnlicOnline, AStationIsShownAndCached)
{
    const auto spot = LookupFixture::spotFor(QStringLiteral("W1AW"));
    lookUp(spot);
    const QString path = f.cachePath(LookupService::Tarnlic, QStringLiteral("W1AW"));
    // Both signs are awaited together, so the test does not depend on whether the file or the
    // store comes first.
    ASSERT_TRUE(TestWait::until([&] { return QFile::exists(path) && f.host.stored == 1; }));
    EXPECT_EQ(spot->spot_qso->first_name(), QStringLiteral("ARRL HQ"));
    EXPECT_EQ(spot->spot_qso->city(), QStringLiteral("Newington"));
    EXPECT_EQ(spot->spot_qso->grid(), QStringLiteral("FN31pr"));
    EXPECT_TRUE(path.endsWith(QLatin1String("W1AW.xml")));
}

TEST_F(TarnlicOnline, ARefusalIsNotCachedAndFallsBackOnce)
{
    f.host.secondary = LookupService::HamCall;
    f.host.accountPassword = QStringLiteral("secret");
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // Two stores are expected from this one call: the first for the refusal by Tarnlic, the second
    // for the HamCall answer.
    lookUp(spot);
    // HamCall knows the call that Tarnlic refused.
    ASSERT_TRUE(TestWait::until([&] { return f.host.stored == 2; }));
    // The empty block lets work already waiting on the queue run before the name and the cache
    // files are checked.
    f.queue->sync([] {});
    ASSERT_TRUE(TestWait::until([&] { return spot->spot_qso->first_name() == QLatin1String("ANN"); }));
    EXPECT_FALSE(QFile::exists(f.cachePath(LookupService::Tarnlic, QStringLiteral("K1ABC"))));
    EXPECT_TRUE(QFile::exists(f.cachePath(LookupService::HamCall, QStringLiteral("K1ABC"))));
    // One lookup for each service; a second fallback would raise the count to 3.
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 2u);
}

} // namespace
