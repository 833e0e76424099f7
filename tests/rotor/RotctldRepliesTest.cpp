/*
 * Feeds rotctld output to the parser as it might arrive from a socket and checks the result. Reads
 * pass through takeLines(), which yields complete lines, then composeRotReports(), which gathers
 * lines into a report up to its RPRT status, and finally parseRotctlReports(), which draws
 * azimuth, model, failures and messages from the reports. Both the RotctldReplies object and the
 * limits carry state from call to call.
 */
#include "rotor/RotctldReplies.h"

#include <gtest/gtest.h>

namespace {

QList<HamlibReport> rotctldRepliesCompose(RotctldReplies &replies, const QList<QByteArray> &reads)
{
    QList<HamlibReport> reports;
    // One replies object serves all the reads, because a line or block cut off in one read is
    // completed by the next.
    for (const QByteArray &read : reads)
        replies.composeRotReports(replies.takeLines(read), reports);
    return reports;
}

} // namespace

TEST(RotctldReplies, PositionBlocksWhateverTheReadsLookLike)
{
    const struct {
        const char *name;
        QList<QByteArray> reads;
    } cases[] = {
        {"one read", {"get_pos:\nAzimuth: 123.000000\nElevation: 0.000000\nRPRT 0\n"}},
        {"a stray status first", {"RPRT 0\nget_pos:\nAzimuth: 123.000000\nElevation: 0.000000\nRPRT 0\n"}},
        {"cut inside a line", {"get_pos:\nAzim", "uth: 123.000000\nElevation: 0.000000\nRPRT 0\n"}},
        {"cut between lines", {"get_pos:\nAzimuth: 123.000000\n", "Elevation: 0.000000\nRPRT 0\n"}},
        {"a byte at a time", [] {
             QList<QByteArray> bytes;
             // The first line ends in a carriage return and newline; the carriage return must go,
             // or the command would not equal get_pos: below.
             for (char each : QByteArray("get_pos:\r\nAzimuth: 123.000000\nElevation: 0.000000\nRPRT 0\n"))
                 bytes.append(QByteArray(1, each));
             return bytes;
         }()},
    };
    for (const auto &each : cases) {
        RotctldReplies replies;
        RotctldLimits limits;
        const QList<HamlibReport> reports = rotctldRepliesCompose(replies, each.reads);
        ASSERT_EQ(reports.size(), 1) << each.name;
        EXPECT_EQ(reports[0].command, QStringLiteral("get_pos:")) << each.name;
        EXPECT_EQ(reports[0].status, QStringLiteral("RPRT 0")) << each.name;
        const RotctldOutcome outcome = RotctldReplies::parseRotctlReports(reports, limits, QString());
        ASSERT_TRUE(outcome.azimuth) << each.name;
        EXPECT_EQ(*outcome.azimuth, 123.0) << each.name;
        EXPECT_EQ(outcome.readBackFailures, 0) << each.name;
    }
}

TEST(RotctldReplies, FailuresAndBadInputAreCountedOrReported)
{
    RotctldReplies replies;
    RotctldLimits limits;
    // Four blocks: a timed-out position request, a refused move, an azimuth that is no number with
    // a status lacking its code, and a good position with an extra line. The refused move is
    // reported as a problem but is not a read-back failure, hence 2 and not 3.
    QList<HamlibReport> reports = rotctldRepliesCompose(
        replies, {"get_pos:\nRPRT -5\n", "set_pos: 10.0 0.0\nRPRT -17\n", "get_pos:\nAzimuth: north\nRPRT\n",
                  "get_pos:\nAzimuth: 1.0\nWind: 7\nRPRT 0\n"});
    ASSERT_EQ(reports.size(), 4);
    const RotctldOutcome outcome = RotctldReplies::parseRotctlReports(reports, limits, QStringLiteral("Dummy rotator"));
    EXPECT_EQ(outcome.readBackFailures, 2) << "the failed request and the unreadable azimuth";
    ASSERT_TRUE(outcome.azimuth);
    EXPECT_EQ(*outcome.azimuth, 1.0) << "the good block after them still counts";
    EXPECT_EQ(outcome.problems.size(), 3) << outcome.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outcome.problems.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("rotor_name:[Dummy rotator] command:[set_pos: 10.0 0.0] hamLibError: -17 "
                                             "Argument out of domain of func")));
    EXPECT_TRUE(outcome.debugLines.join(QLatin1Char('\n')).contains(QStringLiteral("unrecognized response:Wind: 7")));

    QStringList problems;
    // One byte over the limit and no newline. The text must be discarded as well, or the next read
    // would come back as a line starting with x.
    EXPECT_TRUE(replies.takeLines(QByteArray(RotctldReplies::longestLine + 1, 'x'), &problems).isEmpty());
    EXPECT_EQ(problems.size(), 1) << "an endless line is dropped with a message";
    EXPECT_EQ(replies.takeLines("get_info:\n"), QStringList{QStringLiteral("get_info:")}) << "and reading goes on";
}

TEST(RotctldReplies, DummyModelTurnsAroundSouth)
{
    RotctldLimits limits;
    // Before a model is known, headings above 360 are held at 360.
    EXPECT_EQ(limits.gotoAzimuth(400.0), 360.0);
    RotctldReplies replies;
    const QList<HamlibReport> reports = rotctldRepliesCompose(replies, {"get_info:\nInfo: Dummy rotator\nRPRT 0\n"});
    // Parsing the model name also changes limits: this model takes -180 to 180, with 0 at compass
    // south.
    const RotctldOutcome outcome = RotctldReplies::parseRotctlReports(reports, limits, QString());
    ASSERT_TRUE(outcome.modelName);
    EXPECT_EQ(*outcome.modelName, QStringLiteral("Dummy rotator"));
    // Sent is compass minus 180, so 350 becomes 170 and 10 becomes -170; the way back adds 180,
    // turning -90 into 90.
    const struct { double compass, sent; } gotos[] = {{90, -90}, {10, -170}, {350, 170}, {180, 0}, {0, -180}};
    for (const auto &each : gotos)
        EXPECT_EQ(limits.gotoAzimuth(each.compass), each.sent) << each.compass;
    EXPECT_EQ(limits.compassAzimuth(-90.0), 90.0);
    // Without the reset, the next rotator would be sent this model's shifted headings.
    limits.reset();
    EXPECT_EQ(limits.gotoAzimuth(90.0), 90.0);
}

TEST(RotctldReplies, HamlibErrorTexts)
{
    EXPECT_EQ(hamlibErrorText(0), QStringLiteral("No error, operation completed successfully"));
    EXPECT_EQ(hamlibErrorText(-5), QStringLiteral("Communication timed out"));
    EXPECT_EQ(hamlibErrorText(-17), QStringLiteral("Argument out of domain of func"));
    // One past the last code with a text of its own, so it gets the general message.
    EXPECT_EQ(hamlibErrorText(-18), QStringLiteral("Unknown Hamlib Error"));
    HamlibReport report;
    bool valid = false;
    // A report whose status was never filled in counts as a valid 0, unlike an RPRT that lacks its
    // number.
    EXPECT_EQ(report.resultCode(&valid), 0);
    EXPECT_TRUE(valid);
    report.status = QStringLiteral("RPRT");
    report.resultCode(&valid);
    EXPECT_FALSE(valid);
}
