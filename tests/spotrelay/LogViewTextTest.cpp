// The log view loses whole lines from its top, never part of one.

#include "spotrelay/LogViewText.h"

#include <gtest/gtest.h>

TEST(LogViewText, RemovesWholeLinesFromTheTopPastTheLimit)
{
    QString text = QStringLiteral("first\nsecond\nthird");
    EXPECT_EQ(LogViewText::removeStartLinesUntil(text, 11), 13);
    EXPECT_EQ(text, QStringLiteral("third"));

    QString short_ = QStringLiteral("a\nb");
    EXPECT_EQ(LogViewText::removeStartLinesUntil(short_, 3), 0);

    // A single line longer than the limit stays.
    QString longLine = QString(LogViewText::maximumCharacters + 10, QLatin1Char('x'));
    QString withHead = QStringLiteral("head\n") + longLine;
    EXPECT_EQ(LogViewText::removeStartLinesUntil(withHead), 5);
    EXPECT_EQ(withHead, longLine);
}
