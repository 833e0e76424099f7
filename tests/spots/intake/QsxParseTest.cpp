/*
 * Feeds spot comments to parseQSX and single numbers to parseSplitValue, and compares the
 * listening frequency they give in MHz. The qsx helper turns the parser's bool and output argument
 * into an optional, so a refused comment cannot be mistaken for a frequency. Its defaults describe
 * a CW spot on 20M; tests override the spot, split or limits to reach the band edges.
 */
#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeClusterParserHost.h"

#include <gtest/gtest.h>

namespace {

constexpr double kSpot = 14.025;
constexpr double kLower = 14.000;
constexpr double kUpper = 14.350;
// The split used when a comment gives a direction but no usable number: "UP" at 14.025 means
// 14.026 with this one and 14.030 with the phone split.
constexpr double kCwSplit = 0.001;
constexpr double kPhoneSplit = 0.005;

std::optional<double> qsx(const QBClusterParser &parser, const char *comment, double spot = kSpot,
                          double split = kCwSplit, double lower = kLower, double upper = kUpper)
{
    // No valid frequency is negative, so a parser that reports success without writing a result
    // fails the comparison.
    double result = -1.0;
    if (!parser.parseQSX(QString::fromLatin1(comment), spot, lower, upper, split, &result))
        return std::nullopt;
    return result;
}

TEST(QsxParse, CommentsGiveTheListeningFrequency)
{
    const FakeClusterParserHost host;
    const QBClusterParser parser(host);
    // A number can be an offset or a frequency: "QSX 195" is 14.025 + 0.195 = 14.220, while "QSX
    // 14195" is 14.195. "UP 73", "UP 59" and "UP 599" use the default split, since those numbers
    // are greetings and signal reports. So does "UP 400", because 14.425 lies above the band.
    const struct
    {
        const char *comment;
        double expected;
    } cases[] = {
        {"UP 2", 14.027},          {"UP2", 14.027},          {"2UP", 14.027},
        {"up 10", 14.035},         {"10UP", 14.035},         {"5 UP", 14.030},
        {"DOWN 2", 14.023},        {"DWN 2", 14.023},        {"2DWN", 14.023},
        {"DOWN2", 14.023},         {"UP", 14.026},           {"WENT DOWN", 14.024},
        {"QSX 14.195", 14.195},    {"QSX 14195", 14.195},    {"QSX 195", 14.220},
        {"listening 14.040", 14.040}, {"SPLIT 3", 14.028},   {"UP 73", 14.026},
        {"UP 59", 14.026},         {"UP 599", 14.026},       {"UP 400", 14.026},
        {"UP 1500 HZ", 14.0265},   {"7.5 UP", 14.026},       {"6.5 UP", 14.0315},
        {"QSX 14.195.5", 14.195},  {"tnx QSO, QSX:14.040!", 14.040},
    };
    for (const auto &c : cases) {
        const std::optional<double> result = qsx(parser, c.comment);
        ASSERT_TRUE(result.has_value()) << c.comment;
        EXPECT_NEAR(*result, c.expected, 1e-9) << c.comment;
    }
    EXPECT_NEAR(*qsx(parser, "UP", kSpot, kPhoneSplit), 14.030, 1e-9);
}

TEST(QsxParse, CommentsWithoutASplitGiveNothing)
{
    const FakeClusterParserHost host;
    const QBClusterParser parser(host);
    // A direction word is not enough by itself: "WENT DOWN" yields the default split above, but
    // these phrases must yield nothing.
    for (const char *comment : {"PILE UP", "SET UP", "MOVED UP", "MOVED DOWN", "QSX", "TNX FB QSO", "",
                                "PILEUP"}) {
        EXPECT_FALSE(qsx(parser, comment).has_value()) << comment;
    }
}

TEST(QsxParse, EveryResultStaysInsideTheBand)
{
    // Following a split outside the band would put the transmitter there.
    const FakeClusterParserHost host;
    const QBClusterParser parser(host);
    // The refused results would be 13.985, 13.9995 and 14.3505 MHz, all outside 14.000 to 14.350.
    EXPECT_FALSE(qsx(parser, "DOWN20", 14.005).has_value());
    EXPECT_FALSE(qsx(parser, "DOWN", 14.0005).has_value());
    EXPECT_FALSE(qsx(parser, "CQ UP", 14.3495).has_value());
    EXPECT_FALSE(qsx(parser, "UP", kSpot, kCwSplit, 0.0, 0.0).has_value()) << "a band without limits";
    // The default for "UP" would be 14.3505 and is refused; "DOWN 2" then gives 14.3495 - 0.002 =
    // 14.3475.
    const std::optional<double> later = qsx(parser, "UP DOWN 2", 14.3495);
    ASSERT_TRUE(later.has_value()) << "the parse goes on past a refused default";
    EXPECT_NEAR(*later, 14.3475, 1e-9);
}

TEST(QsxParse, OneValueIsAnOffsetOrAnAbsoluteFrequency)
{
    const FakeClusterParserHost host;
    const QBClusterParser parser(host);
    double result = 0.0;
    // The first flag is the direction, true for up, and the second says the number is in hertz. So
    // "2" with both false goes 2 kHz down, and "500" in hertz goes 0.5 kHz down to 14.0245.
    EXPECT_TRUE(parser.parseSplitValue(u"2", kSpot, false, false, &result));
    EXPECT_NEAR(result, 14.023, 1e-9);
    EXPECT_TRUE(parser.parseSplitValue(u"14200", kSpot, false, false, &result));
    EXPECT_NEAR(result, 14.200, 1e-9) << "an absolute frequency in kHz ignores the direction";
    EXPECT_TRUE(parser.parseSplitValue(u"500", kSpot, false, true, &result));
    EXPECT_NEAR(result, 14.0245, 1e-9);
    for (const char16_t *bad : {u"", u"73", u"59", u"599", u"2k", u"0", u"."}) {
        EXPECT_FALSE(parser.parseSplitValue(bad, kSpot, true, false, &result)) << QString::fromUtf16(bad).toStdString();
    }
    // A missing output pointer must be answered with false even though the value itself is good.
    EXPECT_FALSE(parser.parseSplitValue(u"2", kSpot, true, false, nullptr));
}

} // namespace
