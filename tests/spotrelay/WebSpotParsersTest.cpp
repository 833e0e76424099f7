// The three services' answers as web spots: order, filters, memory, bad input.

#include "spotrelay/WebSpotParsers.h"
#include "tests/support/LogCapture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Feeds made-up answers of three web services to the parsers and compares the spots that come out,
// mostly by their calls. Small builders produce the JSON objects and table rows, so each test
// spells out just the values it is about. A parser object remembers the spots it has dealt with,
// so a second parse of the same answer returns what is left over, often nothing. Tests that need a
// clean memory create a new object.
QStringList calls(const QList<WebSpot> &spots)
{
    QStringList found;
    for (const WebSpot &spot : spots)
        found.append(spot.call);
    return found;
}

// The comments go in as raw JSON, so the caller brings the quotes or passes null. The id is filled
// in first; the other values follow in a single call, so a percent sign in one of them is not
// taken for a place marker.
QByteArray potaSpot(int id, const char *activator, const char *spotter, const char *time,
                    const char *comments = "\"tnx\"")
{
    return QStringLiteral(R"({"spotId":%1,"activator":"%2","spotter":"%3","spotTime":"%4","frequency":"14074",)"
                          R"("mode":"FT8","reference":"K-0001","comments":%5,"grid6":"FN42aa","latitude":42.5,)"
                          R"("longitude":-71.25})")
        .arg(id)
        .arg(QLatin1String(activator), QLatin1String(spotter), QLatin1String(time), QLatin1String(comments))
        .toUtf8();
}

QByteArray array(const QList<QByteArray> &objects) { return '[' + objects.toList().join(',') + ']'; }

// As with the comments above, info is raw JSON and defaults to null. Both longitudes are positive
// here and come out negative.
QByteArray dxsSpot(int id, const char *dx, const char *de, const char *info = "null")
{
    return QStringLiteral(R"({"id":%1,"dx_call":"%2","de_call":"%3","info":%4,"frequency":7025.5,)"
                          R"("time":"2024-03-01T18:04:00","dx_latitude":50.0,"dx_longitude":10.0,)"
                          R"("de_latitude":40.0,"de_longitude":75.0})")
        .arg(id)
        .arg(QLatin1String(dx), QLatin1String(de), QLatin1String(info))
        .toUtf8();
}

// Builds all eight cells, since the values are told apart by their position. The spaces around
// each value are HTML entities that the parser has to strip.
QByteArray wsprRow(const char *time, const char *call, const char *reporter)
{
    return QStringLiteral("<tr><td align=left>&nbsp;%1&nbsp;</td><td align=left>&nbsp;%2&nbsp;</td>"
                          "<td align=right>&nbsp;14.097100&nbsp;</td><td align=center>&nbsp;-21&nbsp;</td>"
                          "<td align=center>&nbsp;0&nbsp;</td><td align=left>&nbsp;FN42&nbsp;</td>"
                          "<td align=right>&nbsp;+37&nbsp;</td><td align=left>&nbsp;%3&nbsp;</td></tr>")
        .arg(QLatin1String(time), QLatin1String(call), QLatin1String(reporter))
        .toUtf8();
}

// A fixed present, passed to the parser, so the age of a row does not depend on the day the test
// runs.
const QDateTime now(QDate(2024, 3, 2), QTime(12, 0), QTimeZone::utc());

} // namespace

TEST(WebSpotParsers, PotaGoesOldestFirstAndKeepsSkimmersForTheirBox)
{
    WebSpotParsers parsers;
    const QByteArray answer = array({potaSpot(3, "K3C", "W1AW", "2024-03-01T18:03:00"),
                                     potaSpot(1, "K1A", "W1AW", "2024-03-01T18:01:00"),
                                     potaSpot(2, "K2B", "W3LPL-#", "2024-03-01T18:02:00", "\"RBN 12 dB\"")});
    // The answer lists 3, 1, 2; the spots come out by age, with the skimmer's K2B held back.
    EXPECT_EQ(calls(parsers.parsePotaData(answer, false)), (QStringList{"K1A", "K3C"}));
    // The skimmer spot was not remembered: with the box on it goes, once.
    const QList<WebSpot> skimmer = parsers.parsePotaData(answer, true);
    ASSERT_EQ(calls(skimmer), QStringList{"K2B"});
    // The mode takes the place of RBN in the comment: RBN 12 dB with mode FT8 gives FT8 12 dB.
    EXPECT_EQ(skimmer.at(0).comment, QStringLiteral("FT8 12 dB"));
    // This service sends kHz as text: 14074 becomes 14.074 MHz.
    EXPECT_DOUBLE_EQ(skimmer.at(0).megahertz, 14.074);
    EXPECT_EQ(skimmer.at(0).potaRef, QStringLiteral("K-0001"));
    // The time carries no zone in the answer and is read as UTC.
    EXPECT_EQ(skimmer.at(0).timestamp, QDateTime(QDate(2024, 3, 1), QTime(18, 2), QTimeZone::utc()));
    EXPECT_TRUE(parsers.parsePotaData(answer, true).isEmpty());
}

TEST(WebSpotParsers, PotaNullsReadAsMissing)
{
    WebSpotParsers parsers;
    const QByteArray answer = R"([{"spotId":9,"activator":"K9Z","spotter":null,"spotTime":null,"frequency":null,)"
                              R"("mode":null,"reference":null,"comments":null,"grid6":null,"latitude":null}])";
    const QList<WebSpot> spots = parsers.parsePotaData(answer, false);
    // A spot with nothing but an id and a call is still handed on; the missing values stay empty,
    // unset or 0.0.
    ASSERT_EQ(spots.size(), 1);
    EXPECT_EQ(spots.at(0).spotter, QString());
    EXPECT_FALSE(spots.at(0).timestamp.has_value());
    EXPECT_FALSE(spots.at(0).latitude.has_value());
    EXPECT_DOUBLE_EQ(spots.at(0).megahertz, 0.0);
}

TEST(WebSpotParsers, RefusesAnswersOfTheWrongShape)
{
    WebSpotParsers parsers;
    LogCapture log;
    // In turn: no JSON at all, an object instead of an array, a bare null, and bytes that are not
    // valid UTF-8.
    for (const char *bad : {"<html>busy</html>", "{\"spots\":[]}", "null", "\xff\xfe"}) {
        EXPECT_TRUE(parsers.parsePotaData(bad, true).isEmpty()) << bad;
        EXPECT_TRUE(parsers.parseDxSummitData(bad, false).isEmpty()) << bad;
    }
    // An empty array has the right shape; it gives no spots and logs a count of 0 instead of the
    // shape error.
    EXPECT_TRUE(parsers.parsePotaData("[]", true).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("parsePotaData:spots is not an array")));
    EXPECT_TRUE(log.contains(QStringLiteral("parsePotaData:spots:[0]")));
    EXPECT_TRUE(log.contains(QStringLiteral("parseDxSummitData:spots is not an array")));
    EXPECT_TRUE(parsers.parseWsprnetData("<html><body>no rows</body></html>", now).isEmpty());
    // The row itself is complete, but the lone byte 0xE9 after it is not valid UTF-8, and the
    // whole page is refused.
    EXPECT_TRUE(parsers.parseWsprnetData(wsprRow("2024-03-02 11:00", "K1A", "W1AW") + "\n\xe9\n", now).isEmpty());
}

TEST(WebSpotParsers, DxSummitGoesLastFirstAndRemembersItsRejects)
{
    WebSpotParsers parsers;
    const QByteArray answer = array({dxsSpot(1, "K1A", "W1AW-@"), dxsSpot(2, "K2B", "W3LPL", "\"up 2\""),
                                     dxsSpot(3, "K3 C", "W1AW-@"), dxsSpot(4, "K4D", "W1AW-@")});
    const QList<WebSpot> exclusive = parsers.parseDxSummitData(answer, true);
    // From the last: 4 passes, 3 has a space in its call, 2 lacks the -@ ending, 1 passes.
    EXPECT_EQ(calls(exclusive), (QStringList{"K4D", "K1A"}));
    EXPECT_DOUBLE_EQ(exclusive.at(0).megahertz, 7.0255);
    // The service counts longitude with the opposite sign, so 10.0 becomes -10.0, for the spotter
    // as well.
    EXPECT_DOUBLE_EQ(*exclusive.at(0).longitude, -10.0);
    EXPECT_DOUBLE_EQ(*exclusive.at(0).deLongitude, -75.0);
    EXPECT_EQ(exclusive.at(0).comment, QString());
    // K2B was rejected by the "-@" box and stays rejected once it is off.
    EXPECT_TRUE(parsers.parseDxSummitData(answer, false).isEmpty());

    WebSpotParsers fresh;
    const QList<WebSpot> all = fresh.parseDxSummitData(answer, false);
    EXPECT_EQ(calls(all), (QStringList{"K4D", "K2B", "K1A"}));
    // A comment gets a colon in front, while a null one stays empty without it.
    EXPECT_EQ(all.at(1).comment, QStringLiteral(":up 2"));
}

TEST(WebSpotParsers, WsprnetSkipsOldAndSeenRowsAndGoesLastFirst)
{
    WebSpotParsers parsers;
    const QByteArray page = "<table>\n" + wsprRow("2024-03-02 11:58", "K1A", "W1AW") + "\n"
                            + wsprRow("2024-02-28 11:58", "K2OLD", "W1AW") + "\n"
                            + wsprRow("2024-03-02 11:50", "K3C", "DL1XYZ") + "\n"
                            + wsprRow("garbled", "K4D", "G4ABC") + "\n" + wsprRow("2024-03-02 11:50", "", "G4ABC")
                            + "\n</table>\n";
    const QList<WebSpot> spots = parsers.parseWsprnetData(page, now);
    // K2OLD is three days old and the last row has no call, so both are dropped. The garbled time
    // does not cost K4D its place; it merely has no timestamp.
    EXPECT_EQ(calls(spots), (QStringList{"K4D", "K3C", "K1A"}));
    EXPECT_EQ(spots.at(1).spotter, QStringLiteral("DL1XYZ"));
    // This service already sends MHz, so nothing is divided.
    EXPECT_DOUBLE_EQ(spots.at(1).megahertz, 14.0971);
    EXPECT_EQ(spots.at(1).comment, QStringLiteral("WSPRnet"));
    EXPECT_FALSE(spots.at(0).timestamp.has_value());
    // K4D is remembered too, although its time could not be read.
    EXPECT_TRUE(parsers.parseWsprnetData(page, now).isEmpty());
}

TEST(WebSpotParsers, HelpersKeepTheirEdges)
{
    EXPECT_EQ(WebSpotParsers::replaceString(QStringLiteral("RBN x RBN"), QStringLiteral("RBN"), QStringLiteral("CW")),
              QStringLiteral("CW x CW"));
    // An empty replacement leaves the text as it is instead of deleting the match.
    EXPECT_EQ(WebSpotParsers::replaceString(QStringLiteral("RBN"), QStringLiteral("RBN"), QString()),
              QStringLiteral("RBN"));
    EXPECT_TRUE(WebSpotParsers::legalCall(QStringLiteral("K1ABC/P")));
    EXPECT_FALSE(WebSpotParsers::legalCall(QStringLiteral("K1 ABC")));
    // A cell cut off before its end still counts, as an empty text, so the cells keep their
    // positions.
    EXPECT_EQ(WebSpotParsers::parseWsprnetLine(QStringLiteral("<tr><td>&nbsp;x&nbsp;</td><td>&nbsp;")),
              (QStringList{QStringLiteral("x"), QString()}));
}
