/*
 * Checks two text parsers: one reads hour and minute from the time column that closes a
 * 75-character spot line, the other splits a node entry into name, host and port. Both answer with
 * a bool and write through pointers, so the tests also look at what the out values hold after a
 * refusal.
 */
#include "core/ClusterParsers.h"

#include <gtest/gtest.h>

namespace {

// A spot line padded so its time stamp ends the 75-character line.
QString spotLineEndingIn(const QString &timeStamp)
{
    // A five-character stamp such as 2359Z pads the text to 70, so the stamp fills places 70 to 74
    // counted from zero.
    const QString start = u"DX de K1ABC:     14025.0  DL1XYZ       CQ CQ"_qs;
    return start.leftJustified(75 - timeStamp.size(), u' ') + timeStamp;
}

} // namespace

TEST(ClusterParsers, ReadsTheSpotTime)
{
    int hour = -1;
    int minute = -1;
    const QString line = spotLineEndingIn(u"2359Z"_qs);
    ASSERT_EQ(line.size(), 75);
    ASSERT_TRUE(ClusterParsers::clusterZulu(line, &hour, &minute));
    EXPECT_EQ(hour, 23);
    EXPECT_EQ(minute, 59);
    ASSERT_TRUE(ClusterParsers::clusterZulu(spotLineEndingIn(u"0000Z"_qs), &hour, &minute));
    EXPECT_EQ(hour, 0);
    EXPECT_EQ(minute, 0);
}

TEST(ClusterParsers, RefusesWhatIsNoTimeOfDay)
{
    const QString refused[] = {
        spotLineEndingIn(u"2460Z"_qs),
        spotLineEndingIn(u"2400Z"_qs),
        spotLineEndingIn(u"2360Z"_qs),
        spotLineEndingIn(u"2561Z"_qs),
        spotLineEndingIn(u"23a9Z"_qs),
        spotLineEndingIn(u"2359"_qs),
        // The "Z" at the fourth place of the time column: only three digits before it.
        QString(69, u' ') + u"123Z  "_qs,
        QString(70, u'x'),
        QString(),
    };
    for (const QString &line : refused) {
        // Values no case contains, set anew for each line, show that a refusal leaves both outputs
        // untouched.
        int hour = 7;
        int minute = 8;
        EXPECT_FALSE(ClusterParsers::clusterZulu(line, &hour, &minute)) << line.toStdString();
        EXPECT_EQ(hour, 7);
        EXPECT_EQ(minute, 8);
    }
    // The stamp itself is valid, so the refusal comes from the null pointers alone.
    EXPECT_FALSE(ClusterParsers::clusterZulu(spotLineEndingIn(u"2359Z"_qs), nullptr, nullptr));
}

TEST(ClusterParsers, DecomposesANodeEntry)
{
    QString name, host;
    int port = 0;
    ASSERT_TRUE(ClusterParsers::decomposeClusterName(u"N host.example.org:7300"_qs, &name, &host, &port));
    EXPECT_EQ(name, u"N"_qs);
    EXPECT_EQ(host, u"host.example.org"_qs);
    EXPECT_EQ(port, 7300);

    // Without a colon the port falls back to 23, and the word after the host is dropped.
    ASSERT_TRUE(ClusterParsers::decomposeClusterName(u"DXSpider dx.example.net Europe"_qs, &name, &host, &port));
    EXPECT_EQ(name, u"DXSpider"_qs);
    EXPECT_EQ(host, u"dx.example.net"_qs);
    EXPECT_EQ(port, 23);

    name = u"kept"_qs;
    EXPECT_FALSE(ClusterParsers::decomposeClusterName(u"noblank"_qs, &name, &host, &port));
    EXPECT_FALSE(ClusterParsers::decomposeClusterName(QString(), &name, &host, &port));
    EXPECT_EQ(name, u"kept"_qs);

    // A port too large for int is clamped to the maximum, and the entry is still accepted.
    ASSERT_TRUE(ClusterParsers::decomposeClusterName(u"N h:99999999999"_qs, &name, &host, &port));
    EXPECT_EQ(port, std::numeric_limits<int>::max());
}
