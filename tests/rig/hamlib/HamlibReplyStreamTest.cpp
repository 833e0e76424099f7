/*
 * Checks how bytes read from the daemon's socket become finished report blocks. takeLines() turns
 * each read into whole lines, and composeReports() gathers those lines until a block is complete.
 * An unfinished line or block stays in the stream object between calls, so one connection needs
 * one stream, fed in the order the bytes arrived.
 */
#include "rig/hamlib/HamlibReplyStream.h"

#include <gtest/gtest.h>

namespace {

// Both steps run for each read and add to one list, so a block that starts in one read and ends in
// the next appears once, when its status arrives.
QList<HamlibReport> composeReads(HamlibReplyStream &stream, const QList<QByteArray> &reads)
{
    QList<HamlibReport> reports;
    for (const QByteArray &read : reads)
        stream.composeReports(stream.takeLines(read), reports);
    return reports;
}

} // namespace

// TCP may cut the daemon's stream anywhere: each cut must give the same blocks
// as the whole stream in one read.
TEST(HamlibReplyStream, BlocksSurviveAnyCutBetweenReads)
{
    const QByteArray whole = "get_vfo_info: VFOA\nFreq: 14074000\nMode: USB\nRPRT 0\nget_ptt:\nPTT: 0\nRPRT 0\n";
    // The cut runs from 1 to size - 1, so neither part is empty, and it also falls inside "RPRT 0"
    // and right before a line end. Each cut gets a new stream so that nothing is left over from
    // the one before.
    for (qsizetype cut = 1; cut < whole.size(); ++cut) {
        HamlibReplyStream stream(QStringLiteral("rigctld"));
        const QList<HamlibReport> reports = composeReads(stream, {whole.left(cut), whole.mid(cut)});
        ASSERT_EQ(reports.size(), 2) << "cut at " << cut;
        EXPECT_EQ(reports[0].command, QStringLiteral("get_vfo_info: VFOA"));
        EXPECT_EQ(reports[0].responses, (QStringList{QStringLiteral("Freq: 14074000"), QStringLiteral("Mode: USB")}));
        EXPECT_EQ(reports[0].status, QStringLiteral("RPRT 0"));
        EXPECT_EQ(reports[1].responses, QStringList{QStringLiteral("PTT: 0")}) << "cut at " << cut;
    }
}

// Five replies in one read give only three blocks. The two bare "RPRT 0" lines answer setting
// commands, follow no echo and are passed over, while "Split: 0RPRT 0" has to come apart into a
// data line and a status.
TEST(HamlibReplyStream, GluedStatusSettingAnswersAndCheckVfo)
{
    HamlibReplyStream stream(QStringLiteral("rigctld"));
    const QList<HamlibReport> reports = composeReads(
        stream, {"RPRT 0\nChkVFO: 0\nget_split_vfo:\nSplit: 0RPRT 0\n\nRPRT 0\nget_trn:\nRPRT -18\n"});
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].command, QStringLiteral("chk_vfo:")) << "chk_vfo's one line has neither echo nor status";
    EXPECT_EQ(reports[0].responses, QStringList{QStringLiteral("ChkVFO: 0")});
    EXPECT_EQ(reports[1].responses, QStringList{QStringLiteral("Split: 0")});
    EXPECT_EQ(reports[1].status, QStringLiteral("RPRT 0"));
    EXPECT_EQ(reports[2].command, QStringLiteral("get_trn:"));
    // The number is taken from "RPRT -18" with its sign; hamlibErrorText() has no text of its own
    // for it and gives the general one.
    EXPECT_EQ(reports[2].resultCode(), -18);
    EXPECT_EQ(hamlibErrorText(reports[2].resultCode()), QStringLiteral("Unknown Hamlib Error"));
}

TEST(HamlibReplyStream, OverlongLinesAreDroppedWithAMessage)
{
    HamlibReplyStream stream(QStringLiteral("rigctld"));
    QStringList problems;
    // 1 << 20 is 1,048,576 bytes with no line end, so the first read must be dropped before any
    // end of line is seen.
    const QByteArray mebibyte(1 << 20, 'x');
    EXPECT_TRUE(stream.takeLines(mebibyte, &problems).isEmpty());
    // The line end closes the overlong run, so the next read starts on a fresh line. This read
    // gives no line either and adds the second message.
    EXPECT_TRUE(stream.takeLines(mebibyte + "\n", &problems).isEmpty());
    EXPECT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems.join(QLatin1Char(' ')).startsWith(QStringLiteral("rigctld:dropped")));
    const QList<HamlibReport> reports = composeReads(stream, {"get_freq:\nFrequency: 7000000\nRPRT 0\n"});
    ASSERT_EQ(reports.size(), 1) << "reading goes on";
    EXPECT_EQ(reports[0].responses, QStringList{QStringLiteral("Frequency: 7000000")});
}

// A reply of ten thousand lines, also one that never ends, keeps only its
// first lines: the block still closes on its status and the next is whole.
TEST(HamlibReplyStream, AnOverlongReplyKeepsItsFirstLinesAndNamesTheCut)
{
    HamlibReplyStream stream(QStringLiteral("rigctld"));
    QByteArray flood = "get_rig_info:\n";
    for (int i = 0; i < 10000; ++i)
        flood += "Line" + QByteArray::number(i) + "\n";
    QList<HamlibReport> reports;
    QStringList problems;
    stream.composeReports(stream.takeLines(flood), reports, &problems);
    // No status has come yet, so the block stays open however many lines were fed.
    EXPECT_TRUE(reports.isEmpty());
    stream.composeReports(stream.takeLines("RPRT 0\nget_ptt:\nPTT: 0\nRPRT 0\n"), reports, &problems);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].responses.size(), HamlibReplyStream::mostDataLines);
    // Counting starts at Line0, so 128 kept lines end with Line127, and 10000 - 128 = 9872 are
    // dropped.
    EXPECT_EQ(reports[0].responses.last(), QStringLiteral("Line127"));
    EXPECT_EQ(reports[0].status, QStringLiteral("RPRT 0"));
    EXPECT_EQ(reports[1].responses, QStringList{QStringLiteral("PTT: 0")});
    // The whole cut gives one message with the total, not one for each dropped line.
    EXPECT_EQ(problems, QStringList{QStringLiteral("rigctld:cut the reply to [get_rig_info:] at 128 lines, dropped 9872")});
}
