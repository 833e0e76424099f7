/*
 * Tests how spots handed in from outside, as raw "DX de" lines or as key/value dictionaries, are
 * checked, read and stored. The fixture joins an ExternalSpotIntake to a parser, a started
 * ClusterSpotIntake and fake hosts. A line goes through the external queue and then the
 * worked-spot queue, and an accepted spot ends in the host's stored list. The helpers wait for
 * that work, since a check made too early could miss its result. Refused input shows itself by a
 * log line or by a stored list that does not grow.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "records/QSOObject.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/ExternalSpotIntake.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/cluster/FakeClusterIntakeHost.h"
#include "tests/spots/intake/FakeClusterParserHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Lays the fields out at fixed columns of an 80 character line. The time fills columns 70 to 74,
// so 75 characters is the shortest length that keeps it whole.
QString externalSpotLine(const QString &call, const QString &comment = QStringLiteral("CQ"))
{
    QString line(80, u' ');
    // As many characters are replaced as the text has, so the line stays 80 long and later columns
    // do not shift. An empty text changes nothing, which leaves its field blank. A comment of more
    // than 31 characters would run into column 70 and be partly overwritten by the time.
    const auto put = [&line](qsizetype column, const QString &text) { line.replace(column, text.size(), text); };
    put(0, QStringLiteral("DX de W3LPL:"));
    put(17, QStringLiteral("14025.0"));
    put(26, call);
    put(39, comment);
    put(70, QStringLiteral("1234Z"));
    return line;
}

// Call and frequency are enough for a dictionary to be accepted; the tests add or remove keys from
// this base.
QVariantMap externalDictionary(const QString &call = QStringLiteral("K1ABC"), double megahertz = 14.074)
{
    return {{QStringLiteral("combinedCallsign"), call}, {QStringLiteral("megahertz"), megahertz}};
}

class ExternalSpotIntakeTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so the tables are ready when the first spot is
    // read.
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    void SetUp() override
    {
        // With automatic lookup and tuning off, a lookup recorded by the host comes from the
        // dictionary's own flag.
        settings.autoLookup.set(false);
        settings.autoTune.set(false);
        // An intake that has not been started refuses lines and dictionaries alike, so this has to
        // come before any spot.
        intake.start();
    }

    ExternalSpotIntake::Outputs outputs()
    {
        ExternalSpotIntake::Outputs o;
        // Ignores case, and answers a null string for an unlisted host; the source then stays as
        // it was given.
        o.nodeCallForHost = [](const QString &host) {
            return host.compare(QLatin1String("dx.example.org"), Qt::CaseInsensitive) == 0 ? QStringLiteral("FAKE-1")
                                                                                         : QString();
        };
        o.showStatus = [this](const QString &text) { statusLines.append(text); };
        return o;
    }
    // The one stored spot of the dictionary, or null when it was refused.
    std::shared_ptr<DXSpotObject> take(const QVariantMap &dictionary)
    {
        // A test may call this several times on the same host, so last() alone would return an
        // earlier spot after a refusal. Growth of the list is what tells the two apart.
        const qsizetype before = host.stored.size();
        external.processExternalClusterSpot(dictionary);
        // The second drain waits for work that the first round itself put on the queue.
        intake.workedSpotQueue()->drain();
        intake.workedSpotQueue()->drain();
        if (!TestWait::until([&] { return intake.spots_queued() == 0; }))
            return nullptr;
        // The final step belongs to the main thread, so its pending events are delivered before
        // the list is read.
        QCoreApplication::processEvents();
        return host.stored.size() > before ? host.stored.last() : nullptr;
    }
    void line(const QString &text, const QVariant &source = QVariant())
    {
        // An invalid variant leaves the "source" key out altogether, which is how the tests reach
        // the default source name.
        QVariantMap map{{QStringLiteral("line"), text}};
        if (source.isValid())
            map.insert(QStringLiteral("source"), source);
        external.processExternalClusterLine(map);
        // The external queue feeds the worked-spot queue, so it is drained first; in the other
        // order the spot could arrive after the wait.
        queue->drain();
        intake.workedSpotQueue()->drain();
        intake.workedSpotQueue()->drain();
    }
    bool stored(qsizetype spots)
    {
        // Waits for the count and for an empty intake, so no spot is still under way when the list
        // is examined.
        return TestWait::until([&] { return host.stored.size() >= spots && intake.spots_queued() == 0; });
    }

    // The order of these members matters: external is built last from parser, intake, queue and
    // outputs(), whose callback writes to statusLines. They are destroyed in reverse, so external
    // goes before the things it uses.
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(12, 40), QTimeZone::utc())};
    FakeClusterParserHost parserHost;
    QBClusterParser parser{parserHost};
    ClusterSettings settings;
    FakeClusterIntakeHost host;
    NullClusterControl session;
    ClusterSpotIntake intake{host, settings, session, DispatchQueue::createSerial(QStringLiteral("test.worked"))};
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::createSerial(QStringLiteral("test.external"));
    QStringList statusLines;
    ExternalSpotIntake external{parser, intake, queue, outputs()};
};

// ---- Lines ----

TEST_F(ExternalSpotIntakeTest, LineLengthsAndShapes)
{
    LogCapture log;
    const QString spot = externalSpotLine(QStringLiteral("K1ABC"));
    // 80 characters plus 175 blanks make 255, the longest line accepted; the next call adds one
    // more blank and is refused for its length.
    line(spot + QString(255 - spot.size(), u' '));
    ASSERT_TRUE(stored(1)) << "255 characters pass";
    line(spot + QString(256 - spot.size(), u' '));
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterLine:invalid clusterLine length 256 characters")));
    line(QString());
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterLine:invalid clusterLine length 0 characters")));
    line(QString(10000, u'x'));
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterLine:invalid clusterLine length 10000 characters")));
    // 74 characters cut off the "Z" at the end of the time, one short of the minimum of 75.
    line(spot.left(74));
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterLine:clusterLine shorter than 75 characters [")));
    // Long enough at 82 characters, but "DX de" now begins at column 2 instead of column 0.
    line(QStringLiteral("XX") + spot);
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterLine:clusterLine missing \"DX de\"")));
    // A blank call field passes the length and prefix checks, so this one is refused by the
    // parser.
    line(externalSpotLine(QString()));
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterLine:parse failed:[DX de W3LPL:")));
    // A map without a "line" key must not add a spot either; the count below stays at the one
    // accepted line.
    external.processExternalClusterLine({{QStringLiteral("source"), QStringLiteral("Script")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(host.stored.size(), 1);
    EXPECT_EQ(host.stored[0]->origin, DXSpotObject::OriginExternal);
    EXPECT_TRUE(TestWait::until([&] { return statusLines.size() == 1; })) << "the accepted line is shown";
}

TEST_F(ExternalSpotIntakeTest, LineSourceNamesTheNodeOfAListedHost)
{
    // Three cases of source: a listed host in other letter case becomes its node call, an unlisted
    // name is kept, and a missing one becomes "external".
    line(externalSpotLine(QStringLiteral("K1ABC")), QStringLiteral("DX.EXAMPLE.ORG"));
    line(externalSpotLine(QStringLiteral("K1ABD")), QStringLiteral("relay"));
    line(externalSpotLine(QStringLiteral("K1ABE")));
    ASSERT_TRUE(stored(3));
    EXPECT_EQ(host.stored[0]->source, QStringLiteral("FAKE-1"));
    EXPECT_EQ(host.stored[1]->source, QStringLiteral("relay"));
    EXPECT_EQ(host.stored[2]->source, QStringLiteral("external"));
}

TEST_F(ExternalSpotIntakeTest, NothingIsTakenBeforeTheStartOrWhileShuttingDown)
{
    LogCapture log;
    // This intake shares the fixture's host and settings but is never started, so the refusals
    // below come from its state and not from the input.
    ClusterSpotIntake unstarted{host, settings, session, DispatchQueue::createSerial(QStringLiteral("test.idle"))};
    ExternalSpotIntake idle{parser, unstarted, queue, outputs()};
    idle.processExternalClusterLine({{QStringLiteral("line"), externalSpotLine(QStringLiteral("K1ABC"))}});
    idle.processExternalClusterSpot(externalDictionary());
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterLine:parser not started yet can't process:[DX de")));
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterSpot:parser not started yet can't process spot:[K1ABC]")));
    // The fixture's intake has been started, so shutting down is reported with a message of its
    // own, "no longer running".
    host.stopping = true;
    external.processExternalClusterSpot(externalDictionary());
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterSpot:parser no longer running:[K1ABC]")));
}

// ---- Dictionaries ----

TEST_F(ExternalSpotIntakeTest, DictionaryOriginFrequencyAndCall)
{
    LogCapture log;
    QVariantMap wsjt = externalDictionary();
    wsjt.insert(QStringLiteral("wsjt_spot"), true);
    ASSERT_TRUE(take(wsjt));
    EXPECT_EQ(host.stored.last()->origin, DXSpotObject::OriginWSJTX);
    QVariantMap notWsjt = externalDictionary();
    // The flag's value decides, not its presence: false still gives an external origin.
    notWsjt.insert(QStringLiteral("wsjt_spot"), false);
    ASSERT_TRUE(take(notWsjt));
    EXPECT_EQ(host.stored.last()->origin, DXSpotObject::OriginExternal);
    EXPECT_EQ(host.stored.last()->source, QStringLiteral("externalclusterspot"));

    // The lower limit is inclusive: 0.0001 passes and 0.00009 is refused, logged in exponent form
    // as 9e-05.
    EXPECT_TRUE(take(externalDictionary(QStringLiteral("K1ABC"), 0.0001))) << "0.0001 MHz is accepted";
    EXPECT_FALSE(take(externalDictionary(QStringLiteral("K1ABC"), 0.00009)));
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterSpot:K1ABC kSpotKeyMHz is 9e-05  source:[externalclusterspot]")));
    // The fake host accepts no call that begins "XX", so the refusal here comes from the call
    // check.
    EXPECT_FALSE(take(externalDictionary(QStringLiteral("XX1"))));
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterSpot:invalid call sign:[XX1] source:[externalclusterspot]")));
}

// Missing keys, values of the wrong type, a NUL, texts over 255 characters
// and positions off the globe: refused or left aside, with the log line.
TEST_F(ExternalSpotIntakeTest, BadDictionariesAreRefusedWithTheirLogLine)
{
    LogCapture log;
    QVariantMap noFrequency = externalDictionary();
    noFrequency.remove(QStringLiteral("megahertz"));
    // Types are not converted: the number 42 is no call, and the text "14.074" is no frequency
    // although it could be read as one. QStringLiteral takes its length from the literal, so the
    // call with the NUL reaches the intake whole and is not cut to "K1A".
    const QVariantMap refused[] = {
        {},
        noFrequency,
        {{QStringLiteral("combinedCallsign"), 42}, {QStringLiteral("megahertz"), 14.074}},
        {{QStringLiteral("combinedCallsign"), QStringLiteral("K1ABC")}, {QStringLiteral("megahertz"), QStringLiteral("14.074")}},
        {{QStringLiteral("combinedCallsign"), QStringLiteral("K1A\0BC")}, {QStringLiteral("megahertz"), 14.074}},
        {{QStringLiteral("combinedCallsign"), QStringLiteral("K1ABC")}, {QStringLiteral("megahertz"), 14.074},
         {QStringLiteral("comments"), QString(256, u'x')}},
        {{QStringLiteral("combinedCallsign"), QStringLiteral("K1ABC")}, {QStringLiteral("megahertz"), 14.074},
         {QStringLiteral("timestamp"), QStringLiteral("yesterday")}},
    };
    for (const QVariantMap &dictionary : refused)
        EXPECT_FALSE(take(dictionary));
    // One message for each of the seven dictionaries shows that they were refused at this check
    // and not at a later one.
    EXPECT_EQ(log.count(QStringLiteral("processExternalClusterSpot:insufficient spot info:[")), 7);

    // A bad position does not refuse the spot. Latitude 91 makes the pair unusable, so the grid
    // that was given stays; a usable pair would have replaced it.
    QVariantMap offGlobe = externalDictionary();
    offGlobe.insert(QStringLiteral("grid"), QStringLiteral("FN42"));
    offGlobe.insert(QStringLiteral("latitude"), 91.0);
    offGlobe.insert(QStringLiteral("longitude"), 10.0);
    const auto spot = take(offGlobe);
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->grid, QStringLiteral("FN42")) << "a latitude beyond 90 counts as absent";
}

TEST_F(ExternalSpotIntakeTest, GridPositionAndPositionSource)
{
    LogCapture log;
    // An invalid grid is dropped with a log line, but the spot itself is still stored, with no
    // grid and a locator of 0.
    QVariantMap zero = externalDictionary();
    zero.insert(QStringLiteral("grid"), QStringLiteral("JJ00"));
    const auto noGrid = take(zero);
    ASSERT_TRUE(noGrid);
    EXPECT_TRUE(log.contains(QStringLiteral("processExternalClusterSpot:K1ABC    invalid grid:[JJ00]")));
    EXPECT_TRUE(noGrid->grid.isEmpty());
    EXPECT_EQ(noGrid->locator, 0);

    // The position wins over the grid on the spot: 51.5, -0.1 lies in IO91wm. The spot's QSO keeps
    // the grid as given. FN42 covers latitudes 42 to 43, so its centre of 42.5 is within 0.6 of
    // 43.0, while 51.5 would fail.
    QVariantMap both = externalDictionary();
    both.insert(QStringLiteral("grid"), QStringLiteral("FN42"));
    both.insert(QStringLiteral("latitude"), 51.5);
    both.insert(QStringLiteral("longitude"), -0.1);
    const auto placed = take(both);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->grid, QStringLiteral("IO91wm"));
    EXPECT_EQ(placed->spotQSO().grid(), QStringLiteral("FN42"));
    EXPECT_NEAR(placed->spotQSO().latitude(), 43.0, 0.6);
    EXPECT_EQ(placed->locator, 17);

    QVariantMap wsjt = externalDictionary();
    wsjt.insert(QStringLiteral("grid"), QStringLiteral("FN42"));
    // The flag is given as the number 1 here and counts like true. With a grid it yields locator
    // 16 instead of 17.
    wsjt.insert(QStringLiteral("wsjt_spot"), 1);
    EXPECT_EQ(take(wsjt)->locator, 16);
    // The park reference takes precedence over the flag, which is still set in this copy: the
    // locator becomes 15.
    QVariantMap park = wsjt;
    park.insert(QStringLiteral("pota_ref"), QStringLiteral("US-1234"));
    EXPECT_EQ(take(park)->locator, 15);

    // Until now the fake's grid was empty and its geolocation changed nothing. From here on it
    // supplies a grid to a spot that comes without one.
    host.geolocatedGrid = QStringLiteral("EM12");
    EXPECT_EQ(take(externalDictionary())->locator, 17) << "a grid from the geolocation data is labelled too";
    // A "grid" key with an empty text is not the same as no key: the locator stays the one the
    // fake host writes, not 17.
    QVariantMap empty = externalDictionary();
    empty.insert(QStringLiteral("grid"), QString());
    EXPECT_EQ(take(empty)->locator, FakeClusterIntakeHost::geolocatedLocator)
        << "no geolocation while reading; the enrichment's own keeps its source";
}

TEST_F(ExternalSpotIntakeTest, SpotterPlace)
{
    // The lower case grid matches the station's own FN42, so the station's exact coordinates are
    // used. The centre of the square would be 42.5, -71.0.
    QVariantMap own = externalDictionary();
    own.insert(QStringLiteral("dxde_grid"), QStringLiteral("fn42"));
    const auto fromOwn = take(own);
    ASSERT_TRUE(fromOwn);
    EXPECT_DOUBLE_EQ(fromOwn->reportingLatitude, 42.36) << "the station's own position, not the grid's centre";
    EXPECT_DOUBLE_EQ(fromOwn->reportingLongitude, -71.06);

    // A latitude without its longitude is no position, so the spotter's latitude stays at 0.
    QVariantMap onlyLatitude = externalDictionary();
    onlyLatitude.insert(QStringLiteral("de_latitude"), 10.0);
    EXPECT_DOUBLE_EQ(take(onlyLatitude)->reportingLatitude, 0.0);
}

TEST_F(ExternalSpotIntakeTest, CommentsAreSearchedWithoutTheirDxsTags)
{
    // The stored comment keeps its tags, while the search still finds "UP 2" between them: 14.025
    // MHz plus 2 kHz gives 14.027.
    QVariantMap tagged = externalDictionary(QStringLiteral("K1ABC"), 14.025);
    tagged.insert(QStringLiteral("comments"), QStringLiteral("dxs: UP 2 dxs:"));
    const auto spot = take(tagged);
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->comments, QStringLiteral("dxs: UP 2 dxs:"));
    EXPECT_NEAR(spot->qsx_megahertz, 14.027, 1e-9);

    // The same comment from a spotter whose call ends in "-#" yields no QSX, so the skimmer test
    // has to come before the comment's reading is used.
    QVariantMap skimmed = tagged;
    skimmed.insert(QStringLiteral("dxde_call"), QStringLiteral("DL8LAS-#"));
    const auto fromSkimmer = take(skimmed);
    ASSERT_TRUE(fromSkimmer);
    EXPECT_TRUE(fromSkimmer->dxde_skimmer);
    EXPECT_EQ(fromSkimmer->qsx_megahertz, 0.0) << "a skimmer's comment holds no QSX";
}

TEST_F(ExternalSpotIntakeTest, LookupFlagAsksACachedDelayedLookupAfterEnrichment)
{
    // The spot is both stored and looked up, although SetUp() turned automatic lookup off.
    QVariantMap asking = externalDictionary();
    asking.insert(QStringLiteral("lookup"), true);
    ASSERT_TRUE(take(asking));
    ASSERT_TRUE(TestWait::until([&] { return host.lookups.size() == 1; }));
    EXPECT_TRUE(host.lookupsCachedAndDelayed);
}

TEST_F(ExternalSpotIntakeTest, StatusTexts)
{
    // The expected texts are 73 characters long: the comment begins at column 33 and is padded to
    // 34 characters, here 2 plus 32 blanks, and " 1234Z" follows. The frequency is shown in kHz,
    // 14.074 MHz as 14074.0.
    DXSpotObject spot;
    spot.loadSpotWithCall(QStringLiteral("K1ABC"));
    spot.dxde = QStringLiteral("W3LPL");
    spot.megahertz = 14.074;
    spot.mode = QStringLiteral("FT8");
    spot.comments = QStringLiteral("CQ");
    spot.timestamp = QDateTime(QDate(2026, 12, 14), QTime(12, 34), QTimeZone::utc());
    EXPECT_EQ(ExternalSpotIntake::dictionaryStatusText(spot, QString()),
              QStringLiteral("DX de: W3LPL    14074.0 K1ABC    CQ") + QString(32, u' ') + QStringLiteral(" 1234Z"));
    // With this origin the colon moves behind the spotter's call, and the mode plus the message
    // passed in replace the comment. "FT8 CQ K1ABC FN42" has 17 characters, so 17 blanks fill the
    // field to 34.
    spot.origin = DXSpotObject::OriginWSJTX;
    EXPECT_EQ(ExternalSpotIntake::dictionaryStatusText(spot, QStringLiteral("CQ K1ABC FN42")),
              QStringLiteral("DX de W3LPL:    14074.0 K1ABC    FT8 CQ K1ABC FN42") + QString(17, u' ')
                  + QStringLiteral(" 1234Z"));
}

} // namespace
