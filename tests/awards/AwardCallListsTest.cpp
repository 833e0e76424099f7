#include "awards/AwardCallLists.h"

#include <gtest/gtest.h>

// Each row keeps each call once, in the order first counted, whatever its
// length or characters: short ASCII calls compare by their packed key, the
// rest by hash and text.
TEST(AwardCallLists, EachRowKeepsEachCallOnceInFirstOrder)
{
    const QStringList calls{QStringLiteral("K1ABC"),        QStringLiteral("k1abc"),
                            QStringLiteral("K1ABD"),        QStringLiteral("W1AW/123456"), // past nine characters
                            QStringLiteral("W1AW/123457"),  QStringLiteral("DL\u00C41AB"),  // not ASCII
                            QStringLiteral("DL\u00C41AC"),  QString(QChar(0)) + QStringLiteral("K1ABC"),
                            QStringLiteral("K1ABC2345"),    QStringLiteral("K1ABC2346"),
                            QString(),                      QStringLiteral("A")};
    AwardCallLists lists(2);
    QStringList first;
    QStringList second;
    for (int round = 0; round < 3; ++round) {
        for (const QString &call : calls)
            lists.addOnce(0, first, call);
    }
    lists.addOnce(1, second, calls.at(2));
    EXPECT_EQ(first, calls);
    EXPECT_EQ(second, QStringList{calls.at(2)});

    lists.addRow();
    QStringList third;
    lists.addOnce(2, third, calls.at(0));
    lists.addOnce(2, third, calls.at(0));
    EXPECT_EQ(third, QStringList{calls.at(0)});
}

TEST(AwardCallLists, PackedKeysTellCallsApart)
{
    EXPECT_TRUE(AwardCallLists::isExactKey(AwardCallLists::keyOf(QStringLiteral("K1ABC2345"))));
    EXPECT_FALSE(AwardCallLists::isExactKey(AwardCallLists::keyOf(QStringLiteral("K1ABC23456"))));
    EXPECT_FALSE(AwardCallLists::isExactKey(AwardCallLists::keyOf(QStringLiteral("DL\u00C41AB"))));
    EXPECT_NE(AwardCallLists::keyOf(QStringLiteral("A")), AwardCallLists::keyOf(QStringLiteral("AA")));
    EXPECT_NE(AwardCallLists::keyOf(QStringLiteral("K1ABC")), AwardCallLists::keyOf(QStringLiteral("K1ABD")));
}
