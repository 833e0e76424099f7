/*
 * Follows a spot from a raw cluster line to the point where it is stored, looked up, labelled or
 * tuned to. ClusterSpotHandOff parses and validates the line, sets the window colour and says
 * whether the line was taken; ClusterSpotIntake then enriches the spot on a serial queue and
 * finishes it in a main-thread step. Tests enter through offer() for the whole path, or through
 * queueSpot() with a spot from spotOf() to leave out the hand-off. The work goes on after both
 * calls return, so results are read after finished() or a queue drain.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "records/QSOObject.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterSpotHandOff.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/cluster/FakeClusterIntakeHost.h"
#include "tests/spots/intake/FakeClusterParserHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QTimeZone>
#include <future>
#include <gtest/gtest.h>

namespace {

class HandOffTestSession : public NullClusterControl
{
public:
    QString telnetCallSign() const override { return node; }
    void flashClusterActivityBulb() override { ++flashes; }
    QString node;
    // Atomic, so the test can read the count whichever thread flashes the bulb.
    std::atomic<int> flashes{0};
};

// A spot line in the columns clusters send: kHz right-aligned to column 24,
// the call from 26, the comment from 39, the time from 70.
QString handOffSpotLine(const QString &spotter, const QString &call, const QString &kilohertz = QStringLiteral("14025.0"),
                        const QString &comment = QStringLiteral("CQ"))
{
    // Starts with 80 blanks and overwrites in place, so each field keeps its column and the line
    // its length, as long as the texts fit. An empty call just leaves its columns blank.
    QString line(80, u' ');
    const auto put = [&line](qsizetype column, const QString &text) { line.replace(column, text.size(), text); };
    put(0, QStringLiteral("DX de %1:").arg(spotter));
    // "14025.0" has seven characters, so it starts at column 17 and ends just before column 24.
    put(24 - kilohertz.size(), kilohertz);
    put(26, call);
    put(39, comment);
    put(70, QStringLiteral("1234Z"));
    return line;
}

class ClusterSpotHandOffTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    void SetUp() override
    {
        // With the automatic steps off, a spot is simply stored and labelled. Each test turns on
        // only what it examines.
        settings.autoLookup.set(false);
        settings.autoTune.set(false);
        settings.autoLookupSkimmerSpots.set(false);
        settings.bandOpenings.set(false);
        intake.start();
    }

    // Taken and dropped are separate answers: a line that is refused for its form leaves both
    // false, while a skimmer spot refused in a flood sets dropped.
    struct Offer
    {
        bool taken = false;
        bool dropped = false;
        QString colour;
    };
    Offer offer(const QString &line)
    {
        // The colour goes in empty, so whatever comes back was set by the hand-off.
        ClusterDisplayLine display{QLatin1Char('\n') + line, ClusterDisplayLine::Kind::received, QString()};
        Offer result;
        result.taken = handOff.handleSpotString(line, display, result.dropped);
        result.colour = display.colour;
        return result;
    }
    // Waits until the main-thread step has finished the spots.
    bool finished(qsizetype spots)
    {
        // Both conditions are needed: the host's count shows that the expected spots arrived, and
        // the zero shows that no other is still on its way.
        return TestWait::until([&] { return host.finished() >= spots && intake.spots_queued() == 0; });
    }
    // A parsed, validated spot for the enrichment and main-thread step.
    std::shared_ptr<DXSpotObject> spotOf(const QString &spotter, const QString &call)
    {
        // Does the parsing and validation by hand, so that a test can change fields before it
        // queues the spot. The check is an EXPECT because ASSERT cannot be used in a function that
        // returns a value; a null spot stops at the && and is not dereferenced.
        auto spot = parser.parseLine(handOffSpotLine(spotter, call), DXSpotObject::OriginTelnet);
        EXPECT_TRUE(spot && intake.validateAndFillInSpot(*spot));
        return spot;
    }

    // Time moves only when a test advances it, which makes the spot rate exact. The start is six
    // minutes after the "1234Z" written into the spot lines.
    ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(12, 40), QTimeZone::utc())};
    FakeClusterParserHost parserHost;
    QBClusterParser parser{parserHost};
    ClusterSettings settings;
    FakeClusterIntakeHost host;
    HandOffTestSession session;
    // The queue is serial, so spots are enriched in the order they were queued and the tests can
    // rely on positions in the host's lists. It also lets a test block or drain the work. The
    // intake is declared after the host, settings and session it is built from, and before the
    // hand-off that uses it.
    ClusterSpotIntake intake{host, settings, session, DispatchQueue::createSerial(QStringLiteral("test.worked"))};
    ClusterSpotHandOff handOff{parser, intake, session};
};

TEST_F(ClusterSpotHandOffTest, SpotReachesTheStoreWithTheNodeAsSourceOnlyWhileLoggedIn)
{
    ASSERT_TRUE(offer(handOffSpotLine(QStringLiteral("W3LPL"), QStringLiteral("K1ABC"))).taken);
    session.node = QStringLiteral("FAKE-1");
    handOff.sessionLoggedIn();
    ASSERT_TRUE(offer(handOffSpotLine(QStringLiteral("W3LPL"), QStringLiteral("K1ABD"))).taken);
    // The node name stays set after the logout, yet the third spot's source is "telnet" again: the
    // source follows the login state, not the name alone.
    handOff.sessionLoggedOut();
    ASSERT_TRUE(offer(handOffSpotLine(QStringLiteral("W3LPL"), QStringLiteral("K1ABE"))).taken);
    ASSERT_TRUE(finished(3));

    ASSERT_EQ(host.stored.size(), 3);
    EXPECT_EQ(host.stored[0]->source, QStringLiteral("telnet"));
    EXPECT_EQ(host.stored[1]->source, QStringLiteral("FAKE-1"));
    EXPECT_EQ(host.stored[2]->source, QStringLiteral("telnet"));
    EXPECT_EQ(host.stored[0]->reporting_dxcc_id, 291) << "the spotter's entity";
    EXPECT_FALSE(host.displayed[0]) << "the map does not follow spots";
    EXPECT_EQ(host.labelled.size(), 3) << "so each gets its band-map label";
    EXPECT_EQ(host.cacheOnly(), (QStringList{QStringLiteral("K1ABC"), QStringLiteral("K1ABD"), QStringLiteral("K1ABE")}))
        << "no automatic lookup follows: cached data only";
    // At least one and not three, so the test does not depend on a flash for each spot.
    EXPECT_GE(session.flashes.load(), 1);
}

TEST_F(ClusterSpotHandOffTest, RefusedLinesGoNoFurther)
{
    LogCapture log;
    // Cut to 74 columns, one short of the length at which the router offers a line. The hand-off
    // refuses it as well, but not as a dropped skimmer spot.
    const Offer fragment = offer(handOffSpotLine(QStringLiteral("W3LPL"), QStringLiteral("K1ABC")).left(74));
    EXPECT_FALSE(fragment.taken);
    EXPECT_FALSE(fragment.dropped);
    const Offer noCall = offer(handOffSpotLine(QStringLiteral("W3LPL"), QString()));
    EXPECT_FALSE(noCall.taken);
    // Drained before the counts are read, so that a spot queued by mistake would have gone through
    // its enrichment by then.
    intake.workedSpotQueue()->drain();
    EXPECT_EQ(host.finished(), 0);
    EXPECT_EQ(intake.spots_queued(), 0);
}

// The window line's colour by the entity's status.
TEST_F(ClusterSpotHandOffTest, WindowLineColours)
{
    struct Case
    {
        QString call;
        quint32 status;
        QColor colour;
    };
    // The first two rows share status 0 but differ in colour, so the grey depends on the call and
    // not on the status.
    const Case cases[] = {
        {QStringLiteral("XX9ABC"), 0, QColor(Qt::darkGray)},
        {QStringLiteral("K1ABC"), 0, host.unConfirmedColor()},
        {QStringLiteral("K1ABC"), 1, host.workedColor()},
        {QStringLiteral("K1ABC"), 2, host.confirmedColor()},
    };
    for (const Case &c : cases) {
        // The status is set before the offer because the colour is decided during that call, not
        // in the later main-thread step.
        host.dxccStatus = c.status;
        EXPECT_EQ(offer(handOffSpotLine(QStringLiteral("W3LPL"), c.call)).colour, c.colour.name()) << c.call.toStdString();
    }
    // All four are waited for, so the grey line was taken like the others.
    ASSERT_TRUE(finished(4));
}

// 59 spots in flight: a skimmer spot still passes; 60: it is dropped with
// the log line; an ordinary spotter's spot passes at any count.
TEST_F(ClusterSpotHandOffTest, SkimmerFloodRule)
{
    LogCapture log;
    // The enrichment waits behind a gate, so the count moves only here.
    std::promise<void> gate;
    // The first job on the serial queue waits, which holds back everything queued after it. If an
    // assertion ends the test early, the destroyed promise makes the future ready, so the queue
    // does not stay blocked.
    intake.workedSpotQueue()->async([opened = gate.get_future().share()] { opened.wait(); });
    for (int i = 0; i < ClusterSpotIntake::floodLimit - 1; ++i)
        intake.processSpotInBackground(spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABC")));
    ASSERT_EQ(intake.spots_queued(), 59);
    const QString skimmed = handOffSpotLine(QStringLiteral("DL8LAS-#"), QStringLiteral("K2XYZ"));
    // An offered spot is counted only when the queue gets to it, so behind the gate this one
    // leaves the count at 59. processSpotInBackground, called directly, counts at once, and the
    // next call makes it 60.
    EXPECT_TRUE(offer(skimmed).taken);
    intake.processSpotInBackground(spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABC")));
    ASSERT_EQ(intake.spots_queued(), 60);

    const Offer dropped = offer(skimmed);
    EXPECT_FALSE(dropped.taken);
    EXPECT_TRUE(dropped.dropped);
    EXPECT_TRUE(log.contains(QStringLiteral("cluster flood: 60 spots_queued, dropped spot: [K2XYZ] DX de [DL8LAS-#]")));
    const Offer ordinary = offer(handOffSpotLine(QStringLiteral("W3LPL"), QStringLiteral("K2XYZ")));
    EXPECT_TRUE(ordinary.taken);
    EXPECT_FALSE(ordinary.dropped);
    gate.set_value();
    // The 60 spots counted directly, plus the skimmer spot taken at 59 and the ordinary one. The
    // dropped spot is not among them.
    ASSERT_TRUE(finished(62));
}

TEST_F(ClusterSpotHandOffTest, UdpReportSendsTheQsxFrequencyAsTransmit)
{
    auto plain = spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABC"));
    auto split = spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABD"));
    // Set by hand on the parsed spot. The line's 14025.0 kHz stays the receive frequency, 14.025
    // MHz, and only the transmit side of the report changes to 14.030.
    split->qsx_megahertz = 14.030;
    intake.queueSpot(plain);
    intake.queueSpot(split);
    ASSERT_TRUE(finished(2));
    ASSERT_EQ(host.udpReports.size(), 2);
    EXPECT_DOUBLE_EQ(host.udpReports[0].tx, host.udpReports[0].rx);
    EXPECT_DOUBLE_EQ(host.udpReports[1].rx, 14.025);
    EXPECT_DOUBLE_EQ(host.udpReports[1].tx, 14.030);
}

// Automatic lookup on, a qualifying skimmer spot, skimmer box off: neither a
// lookup nor the cache-only step; stored without display, no label, no tune.
TEST_F(ClusterSpotHandOffTest, AutoLookupLeavesSkimmerSpotsAlone)
{
    settings.autoLookup.set(true);
    settings.autoTune.set(true);
    intake.queueSpot(spotOf(QStringLiteral("DL8LAS-#"), QStringLiteral("K1ABC")));
    intake.queueSpot(spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABD")));
    ASSERT_TRUE(finished(2));
    EXPECT_TRUE(host.cacheOnly().isEmpty());
    // Only one spot is stored directly, because the ordinary one goes to the lookup instead. Since
    // finished(2) succeeded, a spot handed to the lookup counts as finished too.
    ASSERT_EQ(host.stored.size(), 1);
    EXPECT_EQ(host.stored[0]->combinedCallsign, QStringLiteral("K1ABC"));
    EXPECT_FALSE(host.displayed[0]);
    EXPECT_TRUE(host.labelled.isEmpty());
    ASSERT_EQ(host.lookups.size(), 1) << "the ordinary spot is looked up";
    EXPECT_TRUE(host.lookupsCachedAndDelayed);
    ASSERT_EQ(host.tuned.size(), 1);
    EXPECT_EQ(host.tuned[0]->combinedCallsign, QStringLiteral("K1ABD"));
    EXPECT_EQ(host.mainStatus, QStringLiteral("DXCluster has auto-tuned to K1ABD"));
}

// While data files update, automatic lookup gives way to direct storage
// with the band-map label, and the enrichment still skips the cache.
TEST_F(ClusterSpotHandOffTest, DataFileUpdateStoresAndLabels)
{
    settings.autoLookup.set(true);
    host.updating = true;
    intake.queueSpot(spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABC")));
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(host.cacheOnly().isEmpty());
    EXPECT_TRUE(host.lookups.isEmpty());
    // A spot that goes to the lookup gets no label in this step, as the test above shows, so the
    // label here confirms direct storage.
    EXPECT_EQ(host.labelled.size(), 1);
}

TEST_F(ClusterSpotHandOffTest, AutoTuneSkipsWsjtxAndZeroFrequency)
{
    settings.autoTune.set(true);
    // Origin and frequency are changed after validation, so these values reach the tuning decision
    // without the parser or the validation having seen them.
    auto wsjt = spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABC"));
    wsjt->origin = DXSpotObject::OriginWSJTX;
    auto silent = spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABD"));
    silent->megahertz = 0.0;
    auto ordinary = spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABE"));
    for (const auto &spot : {wsjt, silent, ordinary})
        intake.queueSpot(spot);
    ASSERT_TRUE(finished(3));
    ASSERT_EQ(host.tuned.size(), 1);
    // Compares pointers: the host is given the very object that was queued, not a copy.
    EXPECT_EQ(host.tuned[0], ordinary);
}

TEST_F(ClusterSpotHandOffTest, SpotThatDoesNotQualifyIsStoredQuietly)
{
    settings.autoTune.set(true);
    host.qualifies = false;
    // Following and automatic tuning are both on, so the missing display and tuning can only come
    // from the spot not qualifying.
    host.follow = true;
    intake.queueSpot(spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABC")));
    ASSERT_TRUE(finished(1));
    EXPECT_FALSE(host.displayed[0]);
    EXPECT_EQ(host.alarmChecks, 0);
    EXPECT_TRUE(host.udpReports.isEmpty() && host.labelled.isEmpty() && host.tuned.isEmpty());
}

// LoTW user on a "=" (flag 3) line, no eQSL AG member: LoTW once, then eQSL.
TEST_F(ClusterSpotHandOffTest, EnrichmentMarksRoutesAndFellowUsers)
{
    host.lotwUsers = {QStringLiteral("K1ABC")};
    // Holds both the spotted call and the spotter, which are marked in separate fields of the
    // spot.
    host.fellowUsers = std::make_shared<QSet<QString>>(QSet<QString>{QStringLiteral("K1ABC"), QStringLiteral("W3LPL")});
    auto spot = spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABC"));
    spot->dxcluster_flags = 3;
    intake.queueSpot(spot);
    // The intake writes to the same object the test holds, so its fields are read only after the
    // work has ended.
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(spot->qsl_via, QStringLiteral("LoTW, eQSL"));
    EXPECT_TRUE(spot->lotw);
    EXPECT_FALSE(spot->eqsl_ag);
    EXPECT_TRUE(spot->vlmr_customer);
    EXPECT_TRUE(spot->dxde_vlmr_customer);
}

TEST_F(ClusterSpotHandOffTest, ShuttingDownDropsSpotsBeforeTheyCount)
{
    LogCapture log;
    host.stopping = true;
    intake.queueSpot(spotOf(QStringLiteral("W3LPL"), QStringLiteral("K1ABC")));
    // The refusal happens on the queue, so without the drain the log line might not be there yet.
    intake.workedSpotQueue()->drain();
    EXPECT_EQ(intake.spots_queued(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("DXCluster:processSpotInBackground:applicationTerminating")));
}

// 30 validated spots in a 3-second sample are 10.0 per second; the count
// starts again at 0.
TEST_F(ClusterSpotHandOffTest, SpotRateOverASample)
{
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(offer(handOffSpotLine(QStringLiteral("W3LPL"), QStringLiteral("K1ABC"))).taken);
    clock.advanceSeconds(3.0);
    // The rate can be sampled before the spots are finished, because validated spots are counted
    // during the offer: 30 / 3.0 = 10.0. The second sample calls the intake directly and finds no
    // new spots, so 0 / 3.0 = 0.0.
    handOff.sampleSpotProcessing();
    EXPECT_DOUBLE_EQ(intake.spots_per_second(), 10.0);
    clock.advanceSeconds(3.0);
    intake.sampleSpotProcessingBlock();
    EXPECT_DOUBLE_EQ(intake.spots_per_second(), 0.0);
    // Lets the spots in flight finish before the fixture that they use is destroyed.
    ASSERT_TRUE(finished(30));
}

} // namespace
