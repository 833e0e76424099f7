#include "log/exchange/CallNumberTable.h"

#include <gtest/gtest.h>

namespace {

// Calls are one whatever their case, kept packed (up to 16 ASCII characters)
// or as texts (longer, or outside ASCII): pairs that are one call get one
// number, pairs that are not get two, on either side of the packing's limits.
TEST(CallNumberTableTest, CallsAreOneWhateverTheirCaseAndLength)
{
    const struct
    {
        QString first;
        QString second;
        bool same;
    } cases[] = {
        {QStringLiteral("W1AW"), QStringLiteral("w1aw"), true},
        {QStringLiteral("W1AW"), QStringLiteral("W1AW/P"), false},
        {QStringLiteral("W1AW"), QStringLiteral("W1AW "), false},
        {QStringLiteral("VP2E/W1ABCDEFGHI"), QStringLiteral("vp2e/w1abcdefghi"), true}, // 16: packed
        {QStringLiteral("VP2E/W1ABCDEFGHIJ"), QStringLiteral("vp2e/w1abcdefghij"), true}, // 17: a text
        {QStringLiteral("VP2E/W1ABCDEFGHIJ"), QStringLiteral("VP2E/W1ABCDEFGHIK"), false},
        {QStringLiteral("VP2E/W1ABCDEFGHI"), QStringLiteral("VP2E/W1ABCDEFGHIJ"), false},
        {QStringLiteral("ABCDEFGHI"), QStringLiteral("ABCDEFGHJ"), false}, // the last of the first word
        {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("ABCDEFGHIK"), false}, // the first of the second
        {QStringLiteral("DL1ÄBC"), QStringLiteral("dl1äbc"), true},
        {QStringLiteral("DL1ÄBC"), QStringLiteral("DL1ABC"), false},
        // Upper case outside ASCII may end inside it: one call with its upper case.
        {QStringLiteral("\u0131ABC"), QStringLiteral("IABC"), true},
        {QStringLiteral("W1A\u00DF"), QStringLiteral("w1ass"), true},
        {QStringLiteral("W1A\u00DF"), QStringLiteral("W1AS"), false},
        {QStringLiteral("A"), QString(QChar(u'A')) + QChar(0), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.first + QStringLiteral(" | ") + c.second).toStdString());
        CallNumberTable table;
        EXPECT_EQ(table.find(c.first), CallNumberTable::none);
        const int first = table.insert(c.first);
        EXPECT_EQ(table.find(c.second) == first, c.same);
        EXPECT_EQ(table.insert(c.second) == first, c.same);
        EXPECT_EQ(table.size(), c.same ? 1 : 2);
        EXPECT_EQ(table.find(c.first), first);
    }
}

// Numbers count from 0 in the order first met and stay as the table grows;
// a call never inserted is not found, an empty one neither.
TEST(CallNumberTableTest, NumbersStayWhileTheTableGrows)
{
    CallNumberTable table;
    EXPECT_TRUE(table.isEmpty());
    QStringList calls;
    for (int station = 0; station < 5000; ++station) {
        calls.append(station % 3 ? QStringLiteral("K%1XY").arg(station)
                                 : QStringLiteral("VERYLONGPREFIX/K%1XY").arg(station));
        ASSERT_EQ(table.insert(calls.last()), station);
    }
    for (int station = 0; station < calls.size(); ++station) {
        ASSERT_EQ(table.find(calls.at(station).toLower()), station);
        ASSERT_EQ(table.insert(calls.at(station)), station);
    }
    EXPECT_EQ(table.size(), 5000);
    EXPECT_EQ(table.find(QStringLiteral("K5000XY")), CallNumberTable::none);
    EXPECT_EQ(table.find(QStringLiteral("VERYLONGPREFIX/K5001XY")), CallNumberTable::none);
    EXPECT_EQ(table.find(QString()), CallNumberTable::none);
}

} // namespace
