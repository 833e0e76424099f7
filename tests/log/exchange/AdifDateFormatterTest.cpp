/*
 * Checks that the ADIF date and time formatters convert to UTC before writing, so that the two
 * texts of one moment belong to the same day.
 */
#include "log/exchange/AdifDateFormatter.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

TEST(AdifDateFormatterTest, WritesUtcDateAndTime)
{
    const AdifDateFormatter date = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter time = AdifDateFormatter::createADIFTimeFormatter();
    // 23:30 in New York on 31 Dec is already the next day in UTC.
    const QDateTime local(QDate(2023, 12, 31), QTime(23, 30, 5),
                          QTimeZone(QByteArrayLiteral("America/New_York")));
    // New York is five hours behind UTC in winter, so 23:30:05 becomes 04:30:05.
    EXPECT_EQ(date.stringFromDate(local), QStringLiteral("20240101"));
    EXPECT_EQ(time.stringFromDate(local), QStringLiteral("043005"));

    // Lies before 1970, and its 999 milliseconds are cut off, not rounded up to 41 seconds.
    const QDateTime early(QDate(1969, 7, 20), QTime(20, 17, 40, 999), Qt::UTC);
    EXPECT_EQ(date.stringFromDate(early), QStringLiteral("19690720"));
    EXPECT_EQ(time.bytesFromDate(early), QByteArray("201740"));
    EXPECT_EQ(date.stringFromDate(QDateTime()), QString());
}

} // namespace
