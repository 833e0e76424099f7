// What contestwatch shows of a datagram.

#include "tools/contestwatch/ContestDisplay.h"

#include <gtest/gtest.h>

TEST(ContestDisplay, ShowsTheLastDatagramUnderItsArrivalTime)
{
    ContestDisplay display;
    const QDateTime arrived = QDateTime::fromString(QStringLiteral("2024-03-01T18:04:00Z"), Qt::ISODate);
    display.messsageReceived(QStringLiteral("<RadioInfo/>"), arrived);
    EXPECT_EQ(display.statusField(), QStringLiteral("2024-03-01 18:04:00 +0000\n\n<RadioInfo/>"));
    // Text that does not parse as XML is shown as it came, and it replaces the earlier datagram:
    // one second later gives 18:04:01.
    display.messsageReceived(QStringLiteral("<not xml"), arrived.addSecs(1));
    EXPECT_EQ(display.statusField(), QStringLiteral("2024-03-01 18:04:01 +0000\n\n<not xml"));
    // An empty message leaves neither time nor text, only this fixed word, spelled with three s.
    display.messsageReceived(QString(), arrived);
    EXPECT_EQ(display.statusField(), QStringLiteral("messsageReceived"));
}
