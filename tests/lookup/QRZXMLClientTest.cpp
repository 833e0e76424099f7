#include "tests/lookup/LookupTestFixture.h"

#include "lookup/QRZRecord.h"
#include "lookup/QRZReplyParser.h"
#include "lookup/QRZXMLClient.h"

#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

// The program as the QRZ client sees it; the fields as the page would show them.
class FakeQRZHost : public QRZHost
{
public:
    QString serverBase; // "http://127.0.0.1:port/"
    // Addresses in the order they were opened. The account test clears the list before a run and
    // takes its first entry as the sign that the run has got that far.
    QStringList opened;
    // Keeps the last text shown per field. Reading an absent field through operator[] inserts an
    // empty string, so a field that was not shown reads as empty. No lock guards the map, which is
    // why the tests read it after draining the main queue.
    std::map<Field, QString> fields;

    // Returns a copy made under the lock, so a caller's string stays intact when another thread
    // replaces the stored key.
    QString sessionKey() const override
    {
        std::lock_guard lock(m_mutex);
        return m_key;
    }
    void setSessionKey(const QString &key) override
    {
        std::lock_guard lock(m_mutex);
        m_key = key;
    }
    bool includeComments() const override { return true; }
    QString agentString() const override { return QStringLiteral("Vellumar_V1.2"); }
    // This and makerSiteUrl append without adding a separator, so serverBase has to end in a
    // slash: a base ending in "8000/" gives "8000/xml/".
    QString xmlServiceBase() const override { return serverBase + QStringLiteral("xml/"); }
    QString webSiteBase() const override { return QStringLiteral("https://www.qrz.test/"); }
    QString makerSiteUrl(const QString &relativePath) const override { return serverBase + relativePath; }
    void showField(Field field, const QString &text) override { fields[field] = text; }
    void openUrlWithString(const QString &address) override { opened.append(address); }

private:
    // Mutable because the const getter has to lock it too.
    mutable std::mutex m_mutex;
    QString m_key;
};

// Puts a body into the reply envelope. The body goes in unescaped and unchecked, so a test can
// pass broken markup or stray bytes through it.
QByteArray database(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><QRZDatabase version=\"1.34\">" + body + "</QRZDatabase>";
}

// A successful reply for K1ABC, the call that parse() assumes by default. It also hands out KEY1,
// so a host without a session key may gain one from it.
QByteArray station(const QByteArray &fields)
{
    return database("<Callsign><call>K1ABC</call>" + fields + "</Callsign><Session><Key>KEY1</Key></Session>");
}

// Runs what the client has queued for the main queue. Without it an assertion could read the
// host's fields before the queued update has reached them.
void drainMainQueue()
{
    DispatchQueue::main()->drain();
}

// The QRZ client over the lookup fixture, in place of its fake QRZ client.
struct QRZFixture : LookupFixture
{
    FakeQRZHost qrzHost;
    // Borrowed pointer: the dispatcher owns the client, and this one stays usable as long as the
    // dispatcher keeps it.
    QRZXMLClient *client = nullptr;

    explicit QRZFixture(std::chrono::milliseconds idleLimit = requestLimit) : LookupFixture(idleLimit)
    {
        auto made = std::make_unique<QRZXMLClient>(lookups.dispatcher(), lookups.results(), qrzHost);
        // Has to come before the move, after which the unique_ptr is null.
        client = made.get();
        lookups.dispatcher().addClient(std::move(made));
    }
    // Feeds a reply straight to the parser, with no request behind it, and returns the parser's
    // verdict. The queue is drained before returning, so callers can check the host's fields and
    // counters at once.
    bool parse(const LookupHost::SpotRecord &spot, const QByteArray &reply, const QString &call = "K1ABC")
    {
        const bool found = client->parseReply(spot, reply, call, true);
        drainMainQueue();
        return found;
    }
};

} // namespace

// ---- Records ----

TEST(QRZRecords, TheReaderFillsBothRecordsAndTheRatingFollowsTheGeoloc)
{
    EXPECT_EQ(QRZRecord::modelClassDescription().childElements().size(), 47);
    // The element is named "class", a reserved word in C++, so its setter has to carry another
    // name and the reader needs this explicit mapping.
    EXPECT_EQ(QRZRecord::modelClassDescription().setterMethodsAndChildElementNames().value("class"),
              QStringLiteral("setLicense_class"));

    // One reply's position fields, the entity the spot is already known to have, and the rating
    // expected. Rating 0 means that the position is not to be used.
    struct Case
    {
        const char *geoloc, *lat, *lon, *grid, *dxcc;
        qint32 spotEntity, rating;
    };
    // The zero rows mark the limits. Latitude 95 lies beyond the pole, and 0/0 counts as no
    // position even with a grid beside it. JJ00aa is the square touching 0/0 and is turned down as
    // well. A "dxcc" position needs the reply's entity to match the spot's, so 230 against 227
    // fails, and entity 291 fails even when it matches. "User" fails because the source names are
    // compared with regard to case.
    const Case cases[] = {
        {"user", "41.7", "-72.7", "", "", 291, 1},  {"user", "0", "0", "FN31", "", 291, 0},
        {"geocode", "95", "10", "", "", 291, 0},    {"grid", "", "", "FN31pr", "", 291, 3},
        {"grid", "", "", "JJ00aa", "", 291, 0},     {"zip", "", "", "FN31", "", 291, 4},
        {"state", "41", "-72", "", "", 291, 5},     {"dxcc", "41", "-72", "", "291", 291, 0},
        {"dxcc", "48", "11", "", "230", 230, 6},    {"dxcc", "48", "11", "", "230", 227, 0},
        {"dxcc", "48", "11", "", "", 230, 0},       {"none", "48", "11", "", "", 230, 0},
        {"", "48", "11", "", "", 230, 0},           {"User", "48", "11", "", "", 230, 0},
    };
    for (const Case &c : cases) {
        QRZRecord record;
        record.geoloc = QString::fromLatin1(c.geoloc);
        record.lat = QString::fromLatin1(c.lat);
        record.lon = QString::fromLatin1(c.lon);
        record.grid = QString::fromLatin1(c.grid);
        record.dxcc = QString::fromLatin1(c.dxcc);
        EXPECT_EQ(record.checkGeolocValidity(QStringLiteral("K1ABC"), c.spotEntity, true), c.rating)
            << c.geoloc << " " << c.lat << " " << c.grid << " " << c.dxcc;
    }
}

// ---- Field mapping ----

TEST(QRZMapping, NamesZeroValuesAndQslRoutes)
{
    struct Case
    {
        QByteArray fields;
        QString firstName;
    };
    // A nickname gets quotation marks unless it already comes in quotes or brackets, so Bud
    // becomes "Bud" while (Bud) stays as it is. The first name is recapitalised: JOHN and john
    // both give John.
    const Case names[] = {{"<nickname>Bud</nickname>", "\"Bud\""},
                          {"<fname>JOHN</fname><nickname>Bud</nickname>", "John \"Bud\""},
                          {"<fname>john</fname><nickname>(Bud)</nickname>", "John (Bud)"},
                          {"<nickname>\"Bud\"</nickname>", "\"Bud\""}};
    for (const Case &c : names) {
        // A new fixture and spot for each row, so that a name set by one reply cannot show up in
        // the next result.
        QRZFixture f;
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_TRUE(f.parse(spot, station(c.fields)));
        EXPECT_EQ(spot->spot_qso->first_name(), c.firstName) << c.fields.constData();
    }

    QRZFixture f;
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // Values set before the reply arrives. They show that a "0" in the reply is taken as no value
    // and does not overwrite what is there.
    spot->spot_qso->setCq_zone(QStringLiteral("5"));
    spot->spot_qso->setCounty(QStringLiteral("Hartford"));
    ASSERT_TRUE(f.parse(spot, station("<county>0</county><cqzone>0</cqzone><ituzone>0</ituzone><iota>0</iota>"
                                      "<born>0000</born><eqsl>Y</eqsl><lotw>1</lotw><url>0</url>")));
    EXPECT_EQ(spot->spot_qso->cq_zone(), QStringLiteral("5"));
    EXPECT_EQ(spot->spot_qso->county(), QStringLiteral("Hartford"));
    EXPECT_TRUE(spot->spot_qso->itu().isEmpty());
    EXPECT_TRUE(spot->spot_qso->iota().isEmpty());
    EXPECT_FALSE(spot->spot_qso->comments().contains(QStringLiteral("Born")));
    // Both spellings of yes count, "Y" for eQSL and "1" for LoTW. The contact lists the two
    // routes, while the spot's own field names LoTW alone.
    EXPECT_EQ(spot->spot_qso->qsl_via(), QStringLiteral("eQSL, LoTW"));
    EXPECT_EQ(spot->qsl_via, QStringLiteral("LoTW"));
    // A url of "0" is no address either, so the link is built from the web site base, "db/" and
    // the call.
    EXPECT_EQ(spot->spot_qso->url(), QStringLiteral("https://www.qrz.test/db/K1ABC"));
}

TEST(QRZMapping, TheCityLineIsSplitIntoCityStateAndZip)
{
    struct Case
    {
        QByteArray fields;
        QString city, state, zip;
    };
    // The line is split according to the country, whose name is matched without regard to case.
    // The Canadian postal code loses its inner space, K1A 0B1 becoming K1A0B1. A United States
    // line may lack the state or the zip, and what is missing stays empty. In the last row the
    // reply has a zip of its own and no country, so the line stays whole as the city.
    const Case cases[] = {
        {"<addr2>Ottawa, ON K1A 0B1</addr2><country>cAnAdA</country>", "Ottawa", "ON", "K1A0B1"},
        {"<addr2>Newington 06111</addr2><country>United States</country>", "Newington", "", "06111"},
        {"<addr2>New Haven</addr2><country>United States</country>", "New Haven", "", ""},
        {"<addr2>Newington 06111</addr2><zip>06001</zip>", "Newington 06111", "", "06001"},
    };
    for (const Case &c : cases) {
        QRZFixture f;
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        ASSERT_TRUE(f.parse(spot, station(c.fields)));
        EXPECT_EQ(spot->spot_qso->city(), c.city) << c.fields.constData();
        EXPECT_EQ(spot->spot_qso->state(), c.state) << c.fields.constData();
        EXPECT_EQ(spot->spot_qso->zip(), c.zip) << c.fields.constData();
    }
}

TEST(QRZMapping, ThePositionIsTakenOnlyAsFarAsItsRatingAllows)
{
    struct Case
    {
        const char *name;
        QByteArray fields;
        qint16 locatorBefore;
        qint32 entity;
        qint16 locator;
        QString grid;
        double latitude;
    };
    // The locator tells where the spot's position came from. Entity 291 rates 0, so the locator,
    // grid and latitude stay untouched although the reply has all of them. With entity 230 the
    // position is taken and the locator becomes 11. A spot that starts with 15 keeps it, and
    // neither grid nor latitude is filled in from the reply.
    const Case cases[] = {
        {"entity too large", "<geoloc>dxcc</geoloc><dxcc>291</dxcc><lat>39.8</lat><lon>-98.5</lon><grid>EM19</grid>",
         0, 291, 0, "", 0.0},
        {"entity small enough", "<geoloc>dxcc</geoloc><dxcc>230</dxcc><lat>51.0</lat><lon>10.0</lon><grid>JO51</grid>",
         0, 230, 11, "JO51", 51.0},
        {"grid only", "<geoloc>grid</geoloc><lat>0</lat><lon>0</lon><grid>FN31pr</grid>", 0, 291, 12, "FN31pr",
         41.729166},
        {"park keeps its place", "<geoloc>user</geoloc><lat>41.7</lat><lon>-72.7</lon><grid>FN31pr</grid>", 15, 291,
         15, "", 0.0},
    };
    for (const Case &c : cases) {
        QRZFixture f;
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        spot->locator = c.locatorBefore;
        spot->dxcc_id = c.entity;
        ASSERT_TRUE(f.parse(spot, station(c.fields))) << c.name;
        EXPECT_EQ(spot->locator, c.locator) << c.name;
        EXPECT_EQ(spot->spot_qso->grid(), c.grid) << c.name;
        // For the grid-only row the latitude is the centre of FN31pr: N gives 40, the digit 1 adds
        // 1, r adds 17 times 2.5 minutes, and half a step more makes 41.7292.
        EXPECT_NEAR(spot->spot_qso->latitude(), c.latitude, 0.01) << c.name;
    }

    // A decoder's four-character grid is refined from the reply's position.
    QRZFixture f;
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    spot->locator = 16;
    spot->grid = QStringLiteral("FN31");
    // The position lies in subsquare pr. Latitude 41.714 is 42.84 minutes above 41, which is step
    // 17 of 2.5 minutes, or r. Longitude -72.727 is 76.4 minutes east of -74, which is step 15 of
    // 5 minutes, or p. The locator stays 16, since the grid became finer but its source did not
    // change.
    ASSERT_TRUE(f.parse(spot, station("<geoloc>user</geoloc><lat>41.714</lat><lon>-72.727</lon><grid>FN31</grid>")));
    EXPECT_EQ(spot->locator, 16);
    EXPECT_EQ(spot->spot_qso->grid(), QStringLiteral("FN31pr"));
}

// ---- Session rules and refused replies ----

TEST(QRZParse, TheSessionKeepsDropsOrReportsTheKey)
{
    {
        QRZFixture f;
        // With a key already held, the different key in the reply is ignored, while the session's
        // count, expiry and time are still shown.
        f.qrzHost.setSessionKey(QStringLiteral("KEEP"));
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_TRUE(f.parse(spot, database("<Callsign><call>K1ABC</call></Callsign><Session><Key>OTHER</Key>"
                                           "<Count>77</Count><SubExp>2031</SubExp><GMTime>now</GMTime></Session>")));
        EXPECT_EQ(f.qrzHost.sessionKey(), QStringLiteral("KEEP"));
        EXPECT_EQ(f.qrzHost.fields[QRZHost::Field::lookups], QStringLiteral("77"));
        EXPECT_EQ(f.qrzHost.fields[QRZHost::Field::expires], QStringLiteral("2031"));
        EXPECT_EQ(f.qrzHost.fields[QRZHost::Field::gmt], QStringLiteral("now"));
        EXPECT_EQ(f.host.stored, 1);
    }
    {
        QRZFixture f;
        LogCapture log;
        // A timeout clears the key, so the next lookup has to log in again. The call must not
        // enter the not-found list, because the service gave no answer about the station itself.
        f.qrzHost.setSessionKey(QStringLiteral("OLD"));
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_FALSE(f.parse(spot, database("<Session><Error>Session Timeout</Error></Session>")));
        EXPECT_TRUE(f.qrzHost.sessionKey().isEmpty());
        EXPECT_EQ(f.qrzHost.fields[QRZHost::Field::key], QStringLiteral("Expired"));
        EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("qrzSentData:Session Key Reset")));
        EXPECT_FALSE(f.notFound.contains(QStringLiteral("K1ABC")));
    }
    {
        QRZFixture f;
        // "Not found" is an answer about the call and not about the session: the key survives, the
        // call is remembered as unknown, and the spot's comment says which service did not know
        // it.
        f.qrzHost.setSessionKey(QStringLiteral("KEEP"));
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_FALSE(f.parse(spot, database("<Session><Error>Not found: K1ABC</Error></Session>")));
        EXPECT_EQ(f.qrzHost.sessionKey(), QStringLiteral("KEEP"));
        EXPECT_TRUE(f.notFound.contains(QStringLiteral("K1ABC")));
        EXPECT_TRUE(spot->spot_qso->comments().contains(QStringLiteral("Not found: K1ABC on QRZXML")));
    }
}

TEST(QRZParse, BadRepliesAreRefusedWithAClearMessage)
{
    QByteArray large = database("<Session><Message>");
    // Adds 10,485,760 bytes after the closing tag, so the reply is oversized and also not well
    // formed.
    large.append(QByteArray(10 * 1024 * 1024, 'x'));
    // The web page yields a message built from its 403 title. The cut reply ends inside the root's
    // start tag: the XML declaration takes 38 characters and the tag 28, so 60 stops just after
    // the opening quote of the version. The last reply declares UTF-8 but contains the byte 0xFF,
    // which cannot occur in UTF-8.
    const std::pair<const char *, QByteArray> cases[] = {
        {"403 Access Forbidden to /xml/current/",
         "<!DOCTYPE HTML PUBLIC><html><title>403 Forbidden</title></html>"},
        {"", "this is no XML"},
        {"", database("<Callsign><call>K1ABC</call>").left(60)},
        {"", large},
        {"not UTF-8", database("<Callsign><call>K1ABC</call><name>M\xFC\xFFller</name></Callsign>")},
    };
    for (const auto &[error, reply] : cases) {
        QRZFixture f;
        LogCapture log;
        f.qrzHost.setSessionKey(QStringLiteral("KEEP"));
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_FALSE(f.parse(spot, reply)) << error;
        // None of these replies says anything about the session, so the key has to outlast them.
        // Dropping it would cost a needless login on the next lookup.
        EXPECT_EQ(f.qrzHost.sessionKey(), QStringLiteral("KEEP"));
        EXPECT_FALSE(f.qrzHost.fields[QRZHost::Field::error].isEmpty()) << error;
        EXPECT_TRUE(f.qrzHost.fields[QRZHost::Field::error].contains(QString::fromLatin1(error))) << error;
        // A refused reply still completes its lookup, so the host's store count rises just as it
        // does for a good one.
        EXPECT_EQ(f.host.stored, 1);
    }
}

// ---- The client against the fake service ----

class QRZOnline : public ::testing::Test
{
protected:
    // GoogleTest skips the test body after a fatal failure here, so no lookup starts without a
    // server. The base address can be set only once the server's port is known.
    void SetUp() override
    {
        server = std::make_unique<PythonTestServer>(QStringLiteral("lookup/fake_qrz_server.py"));
        ASSERT_TRUE(server->isRunning());
        f.qrzHost.serverBase = QStringLiteral("http://127.0.0.1:%1/").arg(server->port());
    }
    // Fetches the server's own request log, one path per line in order of arrival. The log request
    // itself is not in the list, so the sizes compared in the tests count the client's requests
    // alone.
    QStringList asked()
    {
        QStringList paths;
        URLSession::Reply got;
        std::atomic<bool> done{false};
        f.session.dataTask(QNetworkRequest(QUrl(f.qrzHost.serverBase + QStringLiteral("log"))),
                           [&](const URLSession::Reply &reply) {
                               // The reply is stored before the flag is set. The atomic flag then
                               // makes it visible to the waiting thread, so swapping these two
                               // lines would allow reading a half-written reply.
                               got = reply;
                               done = true;
                           });
        TestWait::until([&] { return done.load(); });
        for (const QString &line : QString::fromUtf8(got.data).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            paths.append(line);
        return paths;
    }
    void lookUp(const QString &call, FollowUp followUp = FollowUp::interactive, const QSORecord &qso = QSORecord())
    {
        lookUpIn(f, call, followUp, qso);
    }
    void lookUpIn(QRZFixture &fixture, const QString &call, FollowUp followUp = FollowUp::interactive,
                  const QSORecord &qso = QSORecord())
    {
        // The assignment inside the argument keeps the spot for the assertions that follow. A
        // further lookup replaces it, so a test sees its latest spot, whichever fixture that ran
        // in.
        fixture.lookups.dispatcher().doLookupToLogObjectFromSpot(spot = LookupFixture::spotFor(call),
                                                                 LookupService::QrzXml, false, followUp, qso);
    }
    // Declared before the fixture and therefore destroyed after it, so the server is still there
    // while the fixture's session shuts down.
    std::unique_ptr<PythonTestServer> server;
    QRZFixture f;
    LookupHost::SpotRecord spot;
};

TEST_F(QRZOnline, TheFirstLookupAsksForAKeyOnceThenTheStation)
{
    LogCapture log;
    lookUp(QStringLiteral("K1ABC"));
    const QString cached = ReplyCache::filePath(f.host.replyCacheFolder(2), QStringLiteral("K1ABC"), 2);
    // The cache file is the sign that the station reply has been handled. The login reply alone
    // does not create it.
    ASSERT_TRUE(TestWait::until([&] { return QFile::exists(cached); }));
    const QStringList paths = asked();
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0], QStringLiteral("/xml/current/?username=k1abc;password=hunter2;agent=Vellumar_V1.2"));
    EXPECT_EQ(paths[1], QStringLiteral("/xml/current/?s=KEY1;callsign=K1ABC"));
    // Two requests went out but one is counted: the login for the key does not count as a lookup.
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 1u);
    EXPECT_EQ(spot->spot_qso->first_name(), QStringLiteral("Ann"));
    EXPECT_EQ(spot->spot_qso->grid(), QStringLiteral("FN31pr"));
    drainMainQueue();
    EXPECT_EQ(f.qrzHost.fields[QRZHost::Field::version], QStringLiteral("1.34"));
    EXPECT_EQ(f.qrzHost.fields[QRZHost::Field::lookups], QStringLiteral("1234"));
    // Both the password and the session key travel in the request addresses, so a log line that
    // quoted an address unmasked would give them away.
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("KEY1"))) << line.toStdString();
    }
}

TEST_F(QRZOnline, AnExpiredKeyIsDroppedAndTheNextLookupAsksAnew)
{
    // A key the server does not know makes it answer that the session has ended, without a login
    // request first.
    f.qrzHost.setSessionKey(QStringLiteral("STALE"));
    lookUp(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return f.host.stored == 1; }));
    EXPECT_TRUE(f.qrzHost.sessionKey().isEmpty());
    EXPECT_FALSE(QFile::exists(ReplyCache::filePath(f.host.replyCacheFolder(2), QStringLiteral("K1ABC"), 2)));

    lookUp(QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return f.host.stored == 2; }));
    const QStringList paths = asked();
    // One request with the stale key, then a login and a station request from the second lookup.
    // The first lookup does not retry by itself, or the log would be longer.
    ASSERT_EQ(paths.size(), 3);
    EXPECT_TRUE(paths[1].contains(QStringLiteral("username=")));
    EXPECT_EQ(f.qrzHost.sessionKey(), QStringLiteral("KEY1"));
}

TEST_F(QRZOnline, APortableCallIsAskedWholeThenItsBaseCallOnce)
{
    auto qso = std::make_shared<QSOObject>();
    lookUp(QStringLiteral("W1AW/4"), FollowUp::qsoUpdate, qso);
    ASSERT_TRUE(TestWait::until([&] { return f.host.answered == 1; }));
    const QStringList paths = asked();
    // Login, the whole call, then the base call. The last two count as lookups, and the reply is
    // cached under W1AW, the call that was actually found.
    ASSERT_EQ(paths.size(), 3);
    EXPECT_TRUE(paths[1].endsWith(QStringLiteral("callsign=W1AW/4")));
    EXPECT_TRUE(paths[2].endsWith(QStringLiteral("callsign=W1AW")));
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 2u);
    EXPECT_FALSE(f.notFound.contains(QStringLiteral("W1AW/4")));
    EXPECT_TRUE(QFile::exists(ReplyCache::filePath(f.host.replyCacheFolder(2), QStringLiteral("W1AW"), 2)));
    // The update of a logged contact reports back as one, not as the portable
    // form it ran under (whose number the caller gives contacts from other programs).
    EXPECT_EQ(f.host.lastFollowUp, int(FollowUp::qsoUpdate));

    lookUp(QStringLiteral("W1AW/4"), FollowUp::portableQsoUpdate, qso);
    ASSERT_TRUE(TestWait::until([&] { return f.host.answered == 2; }));
    EXPECT_EQ(f.host.lastFollowUp, int(FollowUp::portableQsoUpdate));
}

TEST_F(QRZOnline, ARefusalPageOrAStallCachesNothingAndFallsBack)
{
    f.host.secondary = LookupService::HamQTH;
    f.clients[LookupService::HamQTH]->baseUrl = f.qrzHost.serverBase + QStringLiteral("other");
    lookUp(QStringLiteral("FORBID"));
    ASSERT_TRUE(TestWait::until([&] { return f.clients[LookupService::HamQTH]->requests == 1; }));
    drainMainQueue();
    EXPECT_EQ(f.qrzHost.fields[QRZHost::Field::error], QStringLiteral("403 Access Forbidden to /xml/current/"));
    // The login worked before the page was refused, so its key stays valid and can be reused
    // below.
    EXPECT_EQ(f.qrzHost.sessionKey(), QStringLiteral("KEY1"));
    EXPECT_FALSE(QFile::exists(ReplyCache::filePath(f.host.replyCacheFolder(2), QStringLiteral("FORBID"), 2)));

    // The stall, on a session whose short idle limit gives up on it soon (the
    // service answers after 20 s), with the key the service handed out above.
    QRZFixture stalled(std::chrono::milliseconds(300));
    stalled.qrzHost.serverBase = f.qrzHost.serverBase;
    // With the key in place the stalled request is the station's own and not a login.
    stalled.qrzHost.setSessionKey(f.qrzHost.sessionKey());
    stalled.host.secondary = LookupService::HamQTH;
    stalled.clients[LookupService::HamQTH]->baseUrl = f.clients[LookupService::HamQTH]->baseUrl;
    lookUpIn(stalled, QStringLiteral("STALL"));
    ASSERT_TRUE(TestWait::until([&] { return stalled.clients[LookupService::HamQTH]->requests == 1; }));

    // Without a secondary service the stalled lookup ends with its note.
    stalled.host.secondary = LookupService::None;
    // Taken before the second lookup starts, because the first one on this fixture may already
    // have raised the count.
    const int displayed = stalled.host.displayed;
    lookUpIn(stalled, QStringLiteral("STALL"));
    ASSERT_TRUE(TestWait::until([&] { return stalled.host.displayed > displayed; }));
    EXPECT_TRUE(spot->spot_qso->comments().contains(QStringLiteral("QRZXML:")));
}

TEST_F(QRZOnline, AKeyRefusedShowsTheServicesErrorAndTheSpotAsItIs)
{
    const auto refused = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // Calls the client directly, since going through the dispatcher would use the fixture's own
    // account data.
    f.client->lookupFromSpot(refused, QStringLiteral("K1ABC"), QStringLiteral("k1abc"), QStringLiteral("wrong"),
                             FollowUp::interactive, QSORecord());
    ASSERT_TRUE(TestWait::until([&] { return f.host.displayed == 1; }));
    drainMainQueue();
    EXPECT_TRUE(f.qrzHost.sessionKey().isEmpty());
    EXPECT_EQ(f.qrzHost.fields[QRZHost::Field::error], QStringLiteral("Username/password incorrect"));
    ASSERT_EQ(f.host.notifications.size(), 1);
    EXPECT_TRUE(f.host.notifications.first().contains(QStringLiteral("QRZ XML Key")));
    // The refused login is the sole request: without a key the station is not asked for, and no
    // lookup is counted.
    EXPECT_EQ(asked().size(), 1);
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 0u);
}

TEST_F(QRZOnline, ACallThatWouldChangeTheQueryIsNeverSent)
{
    // With a key already held, no login is needed, so an empty request log proves that the station
    // query was held back.
    f.qrzHost.setSessionKey(QStringLiteral("KEY1"));
    LogCapture log;
    // Query parameters are separated by semicolons, so this call, put in as it is, would add a
    // second "s" parameter after the real key. The lookup still ends by displaying the spot.
    f.client->lookupFromSpot(LookupFixture::spotFor(QStringLiteral("K1ABC")), QStringLiteral("K1ABC;s=X"),
                             QStringLiteral("k1abc"), QStringLiteral("hunter2"), FollowUp::reporter, QSORecord());
    ASSERT_TRUE(TestWait::until([&] { return f.host.displayed == 1; }));
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(f.lookups.dispatcher().internetLookups(), 0u);
}

TEST_F(QRZOnline, TheAccountTestOpensOnlyTheServicesOwnPages)
{
    const QString base = f.qrzHost.serverBase;
    struct Case
    {
        QString list;
        QStringList opened;
    };
    // The prefix in front of the file name makes the server return a different list each time. An
    // empty list and a missing one both lead to the same standard page on the web site.
    const Case cases[] = {
        {QStringLiteral("list2/"),
         {QStringLiteral("https://www.qrz.test/xcheck?u=1"), QStringLiteral("https://www.qrz.test/page/xcheck")}},
        {QStringLiteral("empty/"), {QStringLiteral("https://www.qrz.test/xcheck")}},
        {QStringLiteral("missing/"), {QStringLiteral("https://www.qrz.test/xcheck")}},
    };
    for (const Case &c : cases) {
        f.qrzHost.opened.clear();
        f.qrzHost.serverBase = base + c.list;
        f.client->testQRZAccount();
        ASSERT_TRUE(TestWait::until([&] { return !f.qrzHost.opened.isEmpty(); })) << c.list.toStdString();
        // The wait ends with the first page opened. Draining afterwards lets the second one arrive
        // before the whole list is compared, order included.
        drainMainQueue();
        EXPECT_EQ(f.qrzHost.opened, c.opened) << c.list.toStdString();
    }
}
