/*
 * Checks how a raw HamCall reply becomes a record and then a filled spot. The first tests hand
 * bytes straight to the record's parser, the next pass whole replies to hamCallSentData, and the
 * last group sends real requests to a local Python server. stationLine and replyWith build the
 * tagged bytes that the parsing tests share. Tests that need a client build their own fixture, so
 * the stored count, the not-found set and the status lines start fresh. The online tests need the
 * server running before the host's site is set, because the address carries its port.
 */
#include "tests/lookup/CallbookClientFixture.h"

#include "lookup/HamCallRecord.h"

#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

// A station line: each tag byte followed by its value.
QByteArray stationLine(std::initializer_list<std::pair<unsigned char, QByteArray>> fields)
{
    // No separator or newline is written, because the next tag byte is what ends a value. {0xB5,
    // "K1ABC"}, {0xB8, "ANN"} gives ten bytes: B5, the five of the call, B8, the three of the
    // name. Callers add the line break where they need one.
    QByteArray line;
    for (const auto &[tag, value] : fields)
        line += char(tag) + value;
    return line;
}

// The return value of the parse and the record are separate results: a test that cares whether the
// parse went through passes answer, the others look at the record alone.
HamCallRecord parsed(const QByteArray &reply, const QString &call = QStringLiteral("K1ABC"), bool *answer = nullptr)
{
    HamCallRecord record;
    const bool read = record.parseHamCallBuffer(reply, call);
    if (answer)
        *answer = read;
    return record;
}

// ---- The reply's form ----

TEST(HamCallRecord, MarkupEntitiesAndBracesAreCleanedBeforeTheLineIsRead)
{
    // Entities are removed, not decoded, so "A&amp;B" becomes "AB". Braces take their contents
    // with them: an unclosed one removes the rest of the line, a stray closing one removes what
    // stands before it. Spaces around a removed part stay, which is why "K1ABC {note} end" keeps
    // two.
    const std::pair<const char *, const char *> cases[] = {
        {"<b>K1ABC</b> NOT <i>FOUND</i>", "K1ABC NOT FOUND"},
        {"A&amp;B &nbsp;C", "AB C"},
        {"K1ABC {note} end", "K1ABC  end"},
        {"K1ABC {unclosed", "K1ABC "},
        {"stray} K1ABC", " K1ABC"},
        {"a > b <c", "a > b <c"},          // nothing to remove: no pass changes it
        {"x & y", "x & y"},
        {"<<b>i>K1ABC", "K1ABC"},          // the inner tag first, then the one it hid
    };
    for (const auto &[line, clean] : cases)
        EXPECT_EQ(HamCallRecord::cleanLine(line), QByteArray(clean)) << line;
}

TEST(HamCallRecord, TheCallsLineAnswersAndErrorsEndTheParse)
{
    bool answer = false;
    // The line names the call in lower case and inside markup, so it matches only if the markup is
    // removed first and case is ignored. A not-found line still counts as a parsed reply: the
    // parse returns true and call_NotFound carries the bad news.
    HamCallRecord notFound = parsed("HamCall\n<font>k1abc</font> <b>not found</b>\n", QStringLiteral("K1ABC"), &answer);
    EXPECT_TRUE(answer);
    EXPECT_TRUE(notFound.call_NotFound);

    // The error word is matched in any case and ends the parse although a usable station line
    // follows it. An empty reply fails in the same way. The literal is split after \xb8 because
    // the A of ANN is a hex digit and would otherwise be read as part of the escape.
    for (const QByteArray &reply : {QByteArray("Invalid login: eRrOr\nK1ABC\xb8" "ANN\n"), QByteArray()}) {
        parsed(reply, QStringLiteral("K1ABC"), &answer);
        EXPECT_FALSE(answer) << reply.constData();
    }

    // A reply that names the call nowhere reads as a record with no answer.
    const HamCallRecord nothing = parsed("HamCall\nW9XYZ\xb8" "BOB\n", QStringLiteral("K1ABC"), &answer);
    // The return value is true here as well, so a caller must look at callAnswered to tell a
    // station that was found from a reply about some other call.
    EXPECT_TRUE(answer);
    EXPECT_FALSE(nothing.callAnswered);
    EXPECT_TRUE(nothing.first_name.isEmpty());
}

TEST(HamCallRecord, TagsFillTheRecordAndTheirComments)
{
    // The mark 0xB7 comes three times and its first letter decides: "A" gives "International",
    // "CW1AW CLUB" gives "Club:" followed by the whole value with its leading C, and "Y" gives
    // nothing. The two dates arrive as eight digits and are stored with dashes, 19800115 as
    // 1980-01-15.
    const QByteArray line = stationLine({{0xB5, "K1ABC"},
                                         {0xB7, "A"},
                                         {0xB7, "CW1AW CLUB"},
                                         {0xB8, "ANN"},
                                         {0xBA, "SMITH"},
                                         {0xC0, "CT"},
                                         {0xC2, "19800115"},
                                         {0xC4, "20300401"},
                                         {0xB7, "Y"},          // an unknown mark adds nothing
                                         {0xBD, "ignored"},
                                         {0xFB, "5"},
                                         {0xFD, "NA"}});
    const HamCallRecord record = parsed("HamCall\n" + line + "\n");
    EXPECT_TRUE(record.callAnswered);
    EXPECT_EQ(record.call, QStringLiteral("K1ABC"));
    EXPECT_EQ(record.first_name, QStringLiteral("ANN"));
    EXPECT_EQ(record.last_name, QStringLiteral("SMITH"));
    EXPECT_EQ(record.state, QStringLiteral("CT"));
    EXPECT_EQ(record.dob, QStringLiteral("1980-01-15"));
    EXPECT_EQ(record.dex, QStringLiteral("2030-04-01"));
    // One string collects the marks and the expiry date, joined by a comma and a space. The date
    // of birth is kept in dob but is not part of it.
    EXPECT_EQ(record.comments, QStringLiteral("International, Club:CW1AW CLUB, Expires:2030-04-01"));
    EXPECT_EQ(record.cq, QStringLiteral("5"));
    EXPECT_EQ(record.continent, QStringLiteral("NA"));

    // Expires alone; a date too short for both marks kept as sent.
    const HamCallRecord alone = parsed(stationLine({{0xB5, "K1ABC"}, {0xC4, "20300401"}, {0xC2, "1980"}}));
    // With nothing before it, the expiry text gets no leading separator.
    EXPECT_EQ(alone.comments, QStringLiteral("Expires:2030-04-01"));
    EXPECT_EQ(alone.dob, QStringLiteral("1980"));
}

TEST(HamCallRecord, BadBytesNeitherCutTheReplyNorEnterAValue)
{
    // A NUL before the station line does not end the reply; bytes 128 to 180
    // are dropped from a value.
    QByteArray reply("HamCall\0raw\n", 12);
    // 0x80 and 0xb4 are 128 and 180, the two ends of the range that is dropped from a value, so
    // both limits are tried at once.
    reply += stationLine({{0xB5, "K1ABC"}, {0xB8, "AN\x80N\xb4"}});
    // Two bytes from the end is the position of the last N, so the NUL lands inside the first
    // name: AN, 0x80, NUL, N, 0xb4. The expected ANN shows that the NUL is dropped too and does
    // not end the value.
    reply.insert(reply.size() - 2, '\0');
    EXPECT_EQ(parsed(reply).first_name, QStringLiteral("ANN"));

    // A 70 KB line is skipped unread, the station line after it still read.
    LogCapture log;
    // The long line holds both the call and the word "error". Had it been read, it would have
    // ended the parse before the station line, so the name found below proves that it was passed
    // over.
    const QByteArray huge = QByteArray(70 * 1024, '<') + "K1ABC error";
    const HamCallRecord record = parsed(huge + "\n" + stationLine({{0xB5, "K1ABC"}, {0xB8, "ANN"}}));
    EXPECT_EQ(record.longLinesSkipped, 1);
    EXPECT_EQ(record.first_name, QStringLiteral("ANN"));

    // The result is the index of the first tag byte: A and B are plain, the tag stands at 2. Empty
    // input gives 0, which is also its length, so a caller can cut at the result without a special
    // case.
    EXPECT_EQ(HamCallRecord::scanForToken("AB\xb5" "C", 4), 2);
    EXPECT_EQ(HamCallRecord::scanForToken("", 0), 0);
}

// ---- The parse entry ----

QByteArray replyWith(std::initializer_list<std::pair<unsigned char, QByteArray>> fields)
{
    // The first line does not name the call, so the parser has to go past it to the station line.
    // The closing newline makes this a complete line, unlike the bare result of stationLine.
    return "HamCall raw lookup\n" + stationLine(fields) + "\n";
}

TEST(HamCallSentData, NamesSplitJoinAndStayWhole)
{
    // The expected names are plain pointers, so the byte arrays they point into must outlive the
    // table. That is why the 30-character name is a local variable declared before it and not a
    // temporary.
    struct Case
    {
        const char *name;
        QByteArray reply;
        const char *first;
        const char *last;
    };
    const QByteArray forty(40, 'N');
    const QByteArray thirty(30, 'L');
    // A last name of 40 characters with no first name is cut in the middle, 20 for each field,
    // while one of 30 stays whole in the last name. A middle name joins the first after a comma,
    // and a suffix follows the last name after a space.
    const Case cases[] = {
        {"40 characters, no first name", replyWith({{0xB5, "K1ABC"}, {0xBA, forty}}), "NNNNNNNNNNNNNNNNNNNN",
         "NNNNNNNNNNNNNNNNNNNN"},
        {"30 characters stay whole", replyWith({{0xB5, "K1ABC"}, {0xBA, thirty}}), "", thirty.constData()},
        {"middle name and suffix", replyWith({{0xB5, "K1ABC"}, {0xB8, "ANN"}, {0xB9, "MAE"}, {0xBA, "SMITH"},
                                              {0xBB, "JR"}}),
         "ANN, MAE", "SMITH JR"},
    };
    for (const Case &c : cases) {
        // Each case gets its own client and host, so a name or a not-found mark left by one reply
        // cannot help the next one pass.
        CallbookClientFixture f;
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        EXPECT_TRUE(f.hamCall->hamCallSentData(spot, c.reply, QStringLiteral("K1ABC"), false)) << c.name;
        EXPECT_EQ(spot->spot_qso->first_name(), QLatin1String(c.first)) << c.name;
        EXPECT_EQ(spot->spot_qso->last_name(), QLatin1String(c.last)) << c.name;
    }
}

TEST(HamCallSentData, AddressZonesCommentsAndPage)
{
    CallbookClientFixture f;
    f.includeComments = true;
    // The class (0xB6) stands early in the line but third in the expected comments, after the
    // expiry date and the previous call. The comment order is therefore set by the client and not
    // by the order of the tags.
    const QByteArray reply = replyWith({{0xB5, "K1ABC"}, {0xB6, "E"}, {0xB8, "ANN"}, {0xBA, "SMITH"},
                                        {0xC0, "CT"}, {0xC2, "19800115"}, {0xC4, "20300401"}, {0xCC, "WN1ABC"},
                                        {0xFB, "4,5"}, {0xFC, "8"}, {0xD0, "W1QSL"}});
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // The contact starts with a state and a zone of its own, so the checks below can tell a value
    // that is kept from one that is filled in. The reply's CT still reaches ext_val_3, although
    // state stays MA.
    spot->spot_qso->setState(QStringLiteral("MA"));
    spot->spot_qso->setCq_zone(QStringLiteral("5"));
    EXPECT_TRUE(f.hamCall->hamCallSentData(spot, reply, QStringLiteral("K1ABC"), true));
    const QSOObject &q = *spot->spot_qso;
    EXPECT_EQ(q.ext_val_3(), QStringLiteral("CT"));
    EXPECT_EQ(q.state(), QStringLiteral("MA"));   // the contact's own state stays
    EXPECT_EQ(q.cq_zone(), QStringLiteral("5"));  // "4,5" is no one zone
    EXPECT_EQ(q.itu(), QStringLiteral("8"));
    EXPECT_EQ(q.comments(),
              QStringLiteral("Expires:2030-04-01, Previous:WN1ABC, Class:E, DOB:1980-01-15"));
    EXPECT_EQ(q.url(), QStringLiteral("https://hamcall.net/call?callsign=K1ABC"));
    EXPECT_EQ(q.qsl_via(), QStringLiteral("W1QSL"));
    // The route is written to the spot as well as to its contact, and the two must agree.
    EXPECT_EQ(spot->qsl_via, QStringLiteral("W1QSL"));
    // The last argument of hamCallSentData decides this count: true hands the spot to the host
    // once, while the same reply passed with false further down leaves it at 0.
    EXPECT_EQ(f.host.stored, 1);

    // Without comments, a state for a contact that had none.
    CallbookClientFixture plain;
    const auto other = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    EXPECT_TRUE(plain.hamCall->hamCallSentData(other, reply, QStringLiteral("K1ABC"), false));
    EXPECT_EQ(other->spot_qso->state(), QStringLiteral("CT"));
    EXPECT_TRUE(other->spot_qso->comments().isEmpty());
    EXPECT_EQ(plain.host.stored, 0);
}

TEST(HamCallSentData, PositionFromCoordinatesThenGrid)
{
    struct Case
    {
        const char *name;
        QByteArray lat, lon, grid;
        const char *qsoGrid;
        qint16 locator;
    };
    // Coordinates win over the grid when they are usable, and the locator tells which was taken:
    // 11 for coordinates, 12 for the grid, 0 for neither. Longitude -72.68 plus 180 is 107.32,
    // giving F, 3 and p; latitude 41.71 plus 90 is 131.71, giving N, 1 and r, so FN31pr. Latitude
    // 95 lies beyond the pole, and ZZ99 is no place because the first two letters run from A to R.
    const Case cases[] = {
        {"coordinates", "41.71", "-72.68", "FN31", "FN31pr", 11},
        {"0 and 0 fall back to the grid", "0", "0", "FN42", "FN42", 12},
        {"out of range falls back", "95", "10", "FN42", "FN42", 12},
        {"a grid that names no place changes nothing", "", "", "ZZ99", "", 0},
        {"a zero grid is none", "", "", "AA00", "", 0},
    };
    for (const Case &c : cases) {
        CallbookClientFixture f;
        const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
        // The call succeeds in all five cases: a reply without a usable position is still an
        // answer for the station.
        EXPECT_TRUE(f.hamCall->hamCallSentData(
            spot, replyWith({{0xB5, "K1ABC"}, {0xC8, c.lat}, {0xC9, c.lon}, {0xCA, c.grid}}),
            QStringLiteral("K1ABC"), false))
            << c.name;
        EXPECT_EQ(spot->spot_qso->grid(), QLatin1String(c.qsoGrid)) << c.name;
        EXPECT_EQ(spot->locator, c.locator) << c.name;
    }

    // A portable station keeps its place.
    CallbookClientFixture f;
    const auto portable = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // The reply's grid is where the station is registered, not where a portable station is
    // operating, so FN42 must not be taken over.
    portable->portable = true;
    f.hamCall->hamCallSentData(portable, replyWith({{0xB5, "K1ABC"}, {0xCA, "FN42"}}), QStringLiteral("K1ABC"),
                               false);
    EXPECT_TRUE(portable->spot_qso->grid().isEmpty());
}

TEST(HamCallSentData, RefusedRepliesKeepTheClusterCommentsAndTellWhy)
{
    CallbookClientFixture f;
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    spot->spot_qso->setComments(QStringLiteral("CQ DX"));
    // The refusal is added after the text already in the contact. Nothing in this reply names the
    // call, so the word ERROR alone leads to the authentication note.
    EXPECT_FALSE(f.hamCall->hamCallSentData(spot, "ERROR: bad password\n", QStringLiteral("K1ABC"), true));
    EXPECT_EQ(spot->spot_qso->comments(),
              QStringLiteral("CQ DX, Authentication Error, check HamCall username and password in Prefs"));

    const auto unknown = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // Unlike a refused login, this marks the call as unknown for later lookups. The contact had no
    // comments, so the note stands alone with no separator before it.
    EXPECT_FALSE(f.hamCall->hamCallSentData(unknown, "<b>K1ABC</b> NOT FOUND\n", QStringLiteral("K1ABC"), true));
    EXPECT_TRUE(f.notFound.contains(QStringLiteral("K1ABC")));
    EXPECT_EQ(unknown->spot_qso->comments(), QStringLiteral("K1ABC Not Found on HamCall"));

    // No line names the call: no answer, and it is not marked unknown.
    LogCapture log;
    const auto silent = LookupFixture::spotFor(QStringLiteral("W1AW"));
    EXPECT_FALSE(f.hamCall->hamCallSentData(silent, "HamCall\nnothing here\n", QStringLiteral("W1AW"), true));
    EXPECT_FALSE(f.notFound.contains(QStringLiteral("W1AW")));
    EXPECT_TRUE(log.contains(QStringLiteral("hamCallSentData: no line answers call:[W1AW]")));
    // Display was asked for in all three calls, yet a reply without a station hands nothing to the
    // host from here.
    EXPECT_EQ(f.host.stored, 0);
}

TEST(HamCallRequest, TheAddressCarriesTheEncodedAccount)
{
    CallbookClientFixture f;
    // The site has no scheme and ends in a slash. The address must gain https and still have a
    // single slash before "call".
    f.host.site = QStringLiteral("callbook.example.org/");
    // Encoding keeps the account inside its own parameters: the & and = of the password become %26
    // and %3D and cannot begin a new one, and the space becomes %20. The slash of K1ABC/P may stay
    // as it is within a query.
    EXPECT_EQ(f.hamCall->requestUrl(QStringLiteral("K1ABC/P"), QStringLiteral("ann smith"), QStringLiteral("p&w=1"))
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://callbook.example.org/call?username=ann%20smith&password=p%26w%3D1&rawlookup=1"
                             "&callsign=K1ABC/P&program=Vellumar_V1.2"));
}

// ---- Through the local HamCall ----

class HamCallOnline : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp keeps the test body from running, so a server that did not start
    // is reported here and not as a timeout later. The scheme is written out because a bare site
    // name would be asked over https.
    void SetUp() override
    {
        server = std::make_unique<PythonTestServer>(QStringLiteral("lookup/fake_hamcall_tarnlic_server.py"));
        ASSERT_TRUE(server->isRunning());
        f.host.site = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
        f.host.primary = LookupService::HamCall;
    }
    // The false argument keeps the cache out, so the answer has to come from the server.
    void lookUp(const LookupHost::SpotRecord &spot)
    {
        f.lookups.dispatcher().doLookupToLogObjectFromSpot(spot, LookupService::HamCall, false,
                                                           FollowUp::interactive, QSORecord());
    }
    // Members are destroyed in reverse order, so the server declared first outlives the fixture
    // and its client.
    std::unique_ptr<PythonTestServer> server;
    CallbookClientFixture f;
};

TEST_F(HamCallOnline, AStationIsShownCachedAndReadBackAlike)
{
    f.host.accountPassword = QStringLiteral("secret"); // the fake's account
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    lookUp(spot);
    const QString path = f.cachePath(LookupService::HamCall, QStringLiteral("K1ABC"));
    // The cache file and the hand-over to the host are separate results of one lookup, so both are
    // waited for before the spot is read.
    ASSERT_TRUE(TestWait::until([&] { return QFile::exists(path) && f.host.stored == 1; }));
    EXPECT_EQ(spot->spot_qso->first_name(), QStringLiteral("ANN"));
    EXPECT_EQ(spot->spot_qso->grid(), QStringLiteral("FN31pr"));
    EXPECT_EQ(spot->locator, 11);

    const auto cached = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    // This reads the file just written, with a limit of 60 days. The cached bytes go through
    // parsing again, so the names and grids of the two spots must come out equal.
    EXPECT_TRUE(f.lookups.dispatcher().cacheOnlyHamCallFromSpot(cached, QStringLiteral("K1ABC"), 60.0, false));
    EXPECT_EQ(cached->spot_qso->first_name(), spot->spot_qso->first_name());
    EXPECT_EQ(cached->spot_qso->city(), QStringLiteral("HARTFORD"));
    EXPECT_EQ(cached->spot_qso->grid(), spot->spot_qso->grid());
}

TEST_F(HamCallOnline, ARefusedLoginIsToldAndNothingIsCached)
{
    LogCapture log;
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    spot->spot_qso->setComments(QStringLiteral("CQ DX"));
    lookUp(spot);
    // No account password is set in this test, so the server refuses the login. The status line is
    // the sign that the lookup has run to its end.
    ASSERT_TRUE(TestWait::until([&] { return !f.statusLines.isEmpty(); }));
    EXPECT_EQ(f.statusLines.last(), QStringLiteral("K1ABC NOT found"));
    EXPECT_TRUE(spot->spot_qso->comments().endsWith(QLatin1String(HamCallClient::authenticationNote)));
    // A complete lookup hands the spot on even after a refusal, so the user sees the note. This
    // differs from calling hamCallSentData directly, where the count stays 0.
    EXPECT_EQ(f.host.stored, 1);
    EXPECT_FALSE(QFile::exists(f.cachePath(LookupService::HamCall, QStringLiteral("K1ABC"))));
    // The request address carries the password as a parameter, so log lines that show the address
    // must have it taken out.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
}

TEST_F(HamCallOnline, ATransportErrorCompletesTheSpotWithoutThePassword)
{
    LogCapture log;
    // No server is expected on this port, so the request fails in transport and there is no reply
    // to parse.
    f.host.site = QStringLiteral("http://127.0.0.1:1");
    const auto spot = LookupFixture::spotFor(QStringLiteral("K1ABC"));
    lookUp(spot);
    ASSERT_TRUE(TestWait::until([&] { return f.host.stored == 1 && !f.host.notifications.isEmpty(); }));
    EXPECT_EQ(f.statusLines.size(), 1);
    EXPECT_TRUE(spot->spot_qso->comments().startsWith(QLatin1String("HamCall:")));
    EXPECT_EQ(f.host.displayed, 0);
    // This proves that the address was logged at all. Without it, the search for the password
    // below would also pass on an empty log.
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("lookupHamCallFromSpot:urlString:[")));
    for (const QString &line : log.lines() + f.host.notifications + f.statusLines)
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << line.toStdString();
}

} // namespace
