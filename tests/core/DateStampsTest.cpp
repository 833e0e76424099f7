/*
 * Checks a time stamp made for file names and a parser for day-first date texts that are read as
 * UTC. The stamp takes its time from the clock the test replaces, while the parser depends on its
 * text alone.
 */
#include "core/DateStamps.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(DateStampsTest, DebugTimeStampIsLocalTimeInFileNameForm)
{
    const QDateTime when(QDate(2021, 3, 5), QTime(14, 32, 7), Qt::UTC);
    // debugTimeStamp gets no time passed in; it picks up this clock.
    ManualClock clock(when);
    EXPECT_EQ(debugTimeStamp(), when.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    EXPECT_EQ(debugTimeStamp().size(), 15);
}

TEST(DateStampsTest, SotaDateAndTimeReadsBothFormsAsUtc)
{
    const QDateTime expected(QDate(2021, 3, 5), QTime(14, 32), Qt::UTC);
    struct Case
    {
        const char *text;
        QDateTime date;
    };
    // Two-digit years fall into two centuries: 99 gives 1999, 49 gives 2049.
    const Case cases[] = {
        {"05/03/21 1432", expected},
        {"05/03/2021 14:32", expected},
        {"05/03/2021 1432", expected},
        {"31/12/99 2359", QDateTime(QDate(1999, 12, 31), QTime(23, 59), Qt::UTC)},
        {"01/01/49 0000", QDateTime(QDate(2049, 1, 1), QTime(0, 0), Qt::UTC)},
        {"2021-03-05", QDateTime()},
        {"05/03/21", QDateTime()},
        {"31/02/2021 10:00", QDateTime()},
        {"05/03/21 2561", QDateTime()},
        {"", QDateTime()},
    };
    for (const Case &c : cases) {
        const QDateTime parsed = sotaDateAndTime(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.isValid(), c.date.isValid()) << c.text;
        if (c.date.isValid()) {
            EXPECT_EQ(parsed, c.date) << c.text;
            // Equal QDateTime values may differ in time spec, so UTC is checked separately.
            EXPECT_EQ(parsed.timeSpec(), Qt::UTC) << c.text;
        }
    }
}
