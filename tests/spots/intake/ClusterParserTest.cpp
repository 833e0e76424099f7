/*
 * Feeds cluster lines to the spot parser and checks the record that comes back, or that none does.
 * spotLine lays out a line with its fields at fixed columns, parse hands it to the parser with an
 * origin, and the manual clock sets the moment of receipt. The cases cover the shape of a line,
 * frequency, band and mode, split, spot time, damaged input and the duplicate check on parsed
 * spots.
 */
#include "tests/support/LogCapture.h"
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeClusterParserHost.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The 250 ms show which times keep fractions: received_stamp does, while the spot's own timestamp
// is cut to whole seconds.
const QDateTime kNoon(QDate(2026, 12, 14), QTime(12, 40, 10, 250), QTimeZone::utc());

// A spot line laid out as clusters send it: the spotter from column 6, the
// kHz right-aligned to column 24, the call from 26, the comment from 39, the
// time from 70 and the spotter's grid from 76.
QString spotLine(const QString &spotter, const QString &kilohertz, const QString &call, const QString &comment,
                 const QString &time = QStringLiteral("1234Z"))
{
    QString line(80, u' ');
    // Overwrites as many characters as it inserts, so later columns do not shift. A text too long
    // for its field runs into the next one, and whichever is put later wins: a comment has 31
    // columns before the time replaces its end.
    const auto put = [&line](qsizetype column, const QString &text) { line.replace(column, text.size(), text); };
    put(0, QStringLiteral("DX de "));
    put(6, spotter + u':');
    // Right-aligned by length: 14025.0 has 7 characters and starts at column 18, ending at 24.
    put(25 - kilohertz.size(), kilohertz);
    put(26, call);
    put(39, comment);
    put(70, time);
    put(76, QStringLiteral("FN20"));
    return line;
}

class ClusterParserTest : public ::testing::Test
{
protected:
    // Band numbers and mode classes come from the shared tables.
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    FakeClusterParserHost host;
    QBClusterParser parser{host};
    // The parser is not handed this clock, yet its stamps are expected to follow it.
    ManualClock clock{kNoon};

    std::shared_ptr<DXSpotObject> parse(const QString &line, qint16 origin = DXSpotObject::OriginTelnet)
    {
        return parser.parseLine(line, origin);
    }
};

TEST_F(ClusterParserTest, OrdinarySpotFillsTheRecord)
{
    const auto spot = parse(spotLine(QStringLiteral("W3LPL-@"), QStringLiteral("14025.0"), QStringLiteral("K1ABC/3"),
                                     QStringLiteral("UP 2   tnx   QSO")));
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->origin, DXSpotObject::OriginTelnet);
    EXPECT_EQ(spot->locator, 0);
    EXPECT_EQ(spot->received_stamp, kNoon);
    EXPECT_EQ(spot->dxde, QStringLiteral("W3LPL-@"));
    EXPECT_FALSE(spot->dxde_skimmer) << "only -# marks a skimmer";
    EXPECT_DOUBLE_EQ(spot->megahertz, 14.025);
    EXPECT_EQ(spot->combinedCallsign, QStringLiteral("K1ABC/3"));
    EXPECT_EQ(spot->baseCall, QStringLiteral("K1ABC"));
    EXPECT_EQ(spot->comments, QStringLiteral("UP 2 tnx QSO"));
    EXPECT_EQ(spot->band, QStringLiteral("20M"));
    EXPECT_EQ(spot->band_numeric, 12u);
    EXPECT_EQ(spot->mode, QStringLiteral("CW"));
    EXPECT_EQ(spot->native_numeric_mode, 3u);
    EXPECT_EQ(spot->mode_type, 1u);
    // UP 2 adds 2 kHz to 14.025 MHz; the sum is compared with a tolerance because it is
    // floating-point.
    EXPECT_NEAR(spot->qsx_megahertz, 14.027, 1e-9);
    EXPECT_EQ(spot->dxcluster_flags, 0u);
    // Hour and minute come from the line, 1234Z, and the second, 10, from the clock.
    EXPECT_EQ(spot->timestamp, QDateTime(kNoon.date(), QTime(12, 34, 10), QTimeZone::utc()));
}

TEST_F(ClusterParserTest, LineShapeDecidesWhatIsASpot)
{
    const QString valid =
        spotLine(QStringLiteral("W3LPL"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"), QStringLiteral("CQ"));
    // The shortest accepted line has 75 characters. The second check puts a blank where the Z
    // stood, so length decides here and the Z is not required.
    EXPECT_FALSE(parse(valid.left(74)));
    EXPECT_TRUE(parse(valid.left(74) + u' '));
    QString lower = valid;
    lower.replace(0, 6, QStringLiteral("dx de "));
    EXPECT_TRUE(parse(lower));
    EXPECT_FALSE(parse(QStringLiteral("WX de ") + valid.mid(6)));

    QString noColon = valid;
    // The spotter starts at column 6 and W3LPL has five characters, so its colon is at 11.
    noColon.replace(11, 1, u' ');
    EXPECT_FALSE(parse(noColon)) << "no colon in the spotter window";
    for (const char *kilohertz : {"0.0", "", "."})
        EXPECT_FALSE(parse(spotLine(QStringLiteral("W3LPL"), QString::fromLatin1(kilohertz), QStringLiteral("K1ABC"),
                                    QStringLiteral("CQ"))))
            << kilohertz;
    EXPECT_FALSE(parse(spotLine(QStringLiteral("W3LPL"), QStringLiteral("14025.0"), QString(), QStringLiteral("CQ"))));

    // Comment text in the flag columns sets the flags; blank leaves them.
    const auto flagged = [&](const char *flag) {
        // The flag sits in columns 65 to 67, inside the comment field. The result is used without
        // a null check, since the line is otherwise valid.
        QString line = valid;
        line.replace(65, 3, QString::fromLatin1(flag));
        return parse(line)->dxcluster_flags;
    };
    EXPECT_EQ(flagged(" + "), 1u);
    EXPECT_EQ(flagged(" - "), 2u);
    EXPECT_EQ(flagged(" = "), 3u);
    EXPECT_EQ(flagged("   "), 0u);
}

TEST_F(ClusterParserTest, SkimmerTakesItsModeAndNoSplit)
{
    // The comment's own mode, in lower case, wins over the plan for the spot's mode, while
    // native_numeric_mode still follows the plan. The QSX frequency is ignored because the spotter
    // is a skimmer.
    const auto spot = parse(spotLine(QStringLiteral("DL0ABC-#"), QStringLiteral("14150.0"), QStringLiteral("K1ABC"),
                                     QStringLiteral("cw 24 dB 22 WPM QSX 14.195")));
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->dxde, QStringLiteral("DL0ABC-#"));
    EXPECT_TRUE(spot->dxde_skimmer);
    EXPECT_EQ(spot->skimmer_mode, QStringLiteral("CW"));
    EXPECT_EQ(spot->mode, QStringLiteral("CW"));
    EXPECT_EQ(spot->native_numeric_mode, 12u) << "the radio follows the band plan's mode";
    EXPECT_EQ(spot->qsx_megahertz, 0.0);
}

TEST_F(ClusterParserTest, PhoneSpotsSplitFiveKilohertzByDefault)
{
    const auto spot = parse(
        spotLine(QStringLiteral("W3LPL"), QStringLiteral("14200.0"), QStringLiteral("K1ABC"), QStringLiteral("UP")));
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->mode, QStringLiteral("USB"));
    // UP without a number takes the phone default, so 14.200 becomes 14.205.
    EXPECT_NEAR(spot->qsx_megahertz, 14.205, 1e-9);
}

TEST_F(ClusterParserTest, FrequencyOutsideThePlanIsStillASpot)
{
    // The comment asks for a split of 2 kHz, which would give 7.027 if the band were known.
    const auto spot = parse(spotLine(QStringLiteral("W3LPL"), QStringLiteral("7025.0"), QStringLiteral("K1ABC"),
                                     QStringLiteral("UP 2")));
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->band, QStringLiteral("???"));
    EXPECT_EQ(spot->mode, QStringLiteral("???"));
    EXPECT_EQ(spot->band_numeric, 0u);
    EXPECT_EQ(spot->qsx_megahertz, 0.0) << "no band limits, no split";
}

TEST_F(ClusterParserTest, SpotTimeIsTodayAtTheLinesHourAndMinute)
{
    const auto timed = [&](const char *time) {
        return parse(spotLine(QStringLiteral("W3LPL"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"),
                              QStringLiteral("CQ"), QString::fromLatin1(time)))
            ->timestamp;
    };
    // The clock's 12:40:10.250 without its fraction.
    const QDateTime wholeSecond = kNoon.addMSecs(-250);
    EXPECT_EQ(timed("1240Z"), wholeSecond);
    EXPECT_EQ(timed("     "), wholeSecond) << "no time in the line";
    // 13:34 is 54 minutes ahead of the clock, which is within what the parser accepts.
    EXPECT_EQ(timed("1334Z"), QDateTime(kNoon.date(), QTime(13, 34, 10), QTimeZone::utc())) << "an hour ahead is kept";

    LogCapture log;
    // Just after midnight, 2359Z read as today lies almost a day ahead, so the parser logs it and
    // uses the current time instead of moving the spot to yesterday.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(0, 1), QTimeZone::utc()));
    EXPECT_EQ(timed("2359Z"), clock.now());
    EXPECT_TRUE(log.contains(QStringLiteral("Future Timestamp")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("parseDxclusterString:spot:[K1ABC     ]")));

    // The other way round, 0001Z is nearly a day old and stays as it is; it is not taken for
    // tomorrow.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(23, 59), QTimeZone::utc()));
    EXPECT_EQ(timed("0001Z"), QDateTime(QDate(2026, 12, 14), QTime(0, 1), QTimeZone::utc()));

    // The day is the clock's own, in a new year and before 1970 alike.
    clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 30, 500), QTimeZone::utc()));
    EXPECT_EQ(timed("0000Z"), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 30), QTimeZone::utc()));
    // Times before 1970 are negative counts from the epoch, where cutting the fraction toward zero
    // would give second 11 instead of 10.
    clock.set(QDateTime(QDate(1969, 12, 31), QTime(12, 40, 10, 250), QTimeZone::utc()));
    EXPECT_EQ(timed("1234Z"), QDateTime(QDate(1969, 12, 31), QTime(12, 34, 10), QTimeZone::utc()));
}

// The frequency window's digits and dots make the number, whatever else
// stands in it, up to a second dot.
TEST_F(ClusterParserTest, FrequencyIsReadFromTheWindowsDigitsAndDots)
{
    // The blank in 14 025.1 and the x in 10489.54x1 are skipped, giving 14025.1 and 10489.541,
    // while 7001.5.3 ends at its second dot as 7001.5.
    const struct
    {
        const char *window;
        double kilohertz;
    } cases[] = {{"14025.0", 14025.0}, {"14 025.1", 14025.1}, {"7001.5.3", 7001.5},
                 {"3.", 3.0},          {"10489.54x1", 10489.541}, {"1296000.25", 1296000.25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        const auto spot = parse(spotLine(QStringLiteral("W3LPL"), QString::fromLatin1(c.window), QStringLiteral("K1ABC"),
                                         QStringLiteral("CQ")));
        ASSERT_TRUE(spot);
        // Exact equality is intended: the parser must arrive at the same double as the kHz value
        // divided by 1000.
        EXPECT_EQ(spot->megahertz, c.kilohertz / 1000.0);
    }
}

TEST_F(ClusterParserTest, BadInputIsRefusedWithoutHarm)
{
    LogCapture log;
    const QString valid =
        spotLine(QStringLiteral("W3LPL"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"), QStringLiteral("CQ"));
    QString binary(10 * 1024, QChar(0));
    // The remainder stays below 0xD800, where surrogates begin, so the noise is made of single
    // UTF-16 units.
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = QChar(char16_t((i * 7919) % 0xD800));
    EXPECT_FALSE(parse(binary));
    EXPECT_FALSE(parse(QString(10 * 1024, QChar(0))));
    EXPECT_FALSE(parse(QString()));
    EXPECT_FALSE(parse(QStringLiteral("DX de")));
    QString withNul = valid;
    // The call K1ABC fills columns 26 to 30, so this replaces its last letter; column 45 below
    // lies in the comment field.
    withNul[30] = QChar(0);
    EXPECT_FALSE(parse(withNul)) << "line noise in the call";
    withNul = valid;
    withNul[45] = QChar(0);
    EXPECT_TRUE(parse(withNul)) << "noise in the comment leaves the spot";
    EXPECT_FALSE(parser.parseDxclusterString(valid, nullptr, DXSpotObject::OriginTelnet));
    // This is the only line logged in the whole test, so the refusals before it must be silent.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("qbClusterParser:parseDxclusterString:Not Initialized")});
}

TEST_F(ClusterParserTest, ParsedSpotsAreDuplicatesOfTheirRepeat)
{
    const QString line =
        spotLine(QStringLiteral("W3LPL"), QStringLiteral("14025.0"), QStringLiteral("K1ABC"), QStringLiteral("CQ"));
    const auto first = parse(line);
    clock.advanceSeconds(4);
    QString again = line;
    // The eight characters cover the old spotter, its colon and two blanks, so the columns stay
    // put. The repeat differs in spotter suffix, origin and a time four seconds later, and must
    // still count as a duplicate.
    again.replace(6, 8, QStringLiteral("W3LPL-@:"));
    const auto repeat = parse(again, DXSpotObject::OriginExternal);
    ASSERT_TRUE(first && repeat);
    EXPECT_TRUE(first->duplicatesSpot(*repeat, false));
}

} // namespace
