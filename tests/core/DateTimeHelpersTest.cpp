/*
 * Checks date helpers that parse, format, compare and step times, with most expected values
 * written in UTC. Two things outside the arguments can change a result: the process time zone,
 * which LocalZone sets for one scope, and the current time, which ManualClock fixes. Tests that
 * touch the local calendar set a zone first, so they give the same result on any machine.
 */
#include "core/DateTimeHelpers.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <ctime>

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Runs the local-clock helpers under a chosen zone and puts the old one back.
class LocalZone
{
public:
    // The old value is read in the member initialisers, before the body overwrites TZ. tzset then
    // makes the C library take up the new zone.
    explicit LocalZone(const char *zone) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        // An unset TZ and an empty one are different states, so an unset one is removed again
        // rather than written back as empty text.
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

TEST(DateTimeHelpers, ParsesAdifDateTexts)
{
    EXPECT_EQ(dateFromADIFString(QStringLiteral("2024-03-01 12:34:56")).toSecsSinceEpoch(), 1709296496);
    // The text must match in full: no part may be missing, a leading blank or a T refuses it, and
    // hour 24 or 30 February is no date.
    for (const char *text : {"", "20240301", "2024-03-01", "2024-03-01 12:34", "2024-13-01 00:00:00",
                             "2024-02-30 00:00:00", "2024-03-01 24:00:00", " 2024-03-01 12:34:56",
                             "2024-03-01T12:34:56"})
        EXPECT_FALSE(dateFromADIFString(QString::fromLatin1(text)).isValid()) << text;
}

TEST(DateTimeHelpers, AdifTextIsUtcWhateverTheLocalZone)
{
    LocalZone zone("Europe/Berlin");
    // 02:30 does not exist on the Berlin clock that night; in UTC it is an ordinary time.
    EXPECT_EQ(dateFromADIFString(QStringLiteral("2024-03-31 02:30:00")), utc(2024, 3, 31, 2, 30));
}

TEST(DateTimeHelpers, ParsesClubLogDatesWithTheirOffset)
{
    EXPECT_EQ(dateWithClubLogString(QStringLiteral("2012-11-01T00:00:00+00:00")), utc(2012, 11, 1));
    EXPECT_EQ(dateWithClubLogString(QStringLiteral("2012-11-01T00:00:00Z")), utc(2012, 11, 1));
    // The offset is subtracted: 02:00 at +0200 is 00:00 UTC, and 19:00 at -05:00 is midnight of
    // the next day. A text without an offset is refused rather than taken as UTC.
    EXPECT_EQ(dateWithClubLogString(QStringLiteral("2012-11-01T02:00:00+0200")), utc(2012, 11, 1));
    EXPECT_EQ(dateWithClubLogString(QStringLiteral("2012-10-31T19:00:00-05:00")), utc(2012, 11, 1));
    for (const char *text : {"", "2012-11-01T00:00:00", "2012-11-01 00:00:00+00:00", "2012-11-01T00:00:00+25:00"})
        EXPECT_FALSE(dateWithClubLogString(QString::fromLatin1(text)).isValid()) << text;
}

TEST(DateTimeHelpers, IntervalTexts)
{
    const QDateTime start = utc(2024, 1, 1);
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. The day part appears only when there is a
    // full day.
    EXPECT_EQ(stringFromTimeInterval(start, 90061), QStringLiteral("01 01:01:01"));
    EXPECT_EQ(stringFromTimeInterval(start, 3661), QStringLiteral("01:01:01"));
    EXPECT_EQ(stringFromTimeInterval(start, 0), QStringLiteral("00:00:00"));
    // Fractions are cut, not rounded, so the text does not jump to a full day early.
    EXPECT_EQ(stringFromTimeInterval(start, 86399.9), QStringLiteral("23:59:59"));
    EXPECT_EQ(stringFromTimeInterval(start, 100 * 86400), QStringLiteral("100 00:00:00"));
    EXPECT_EQ(stringFromTimeInterval(start, std::nan("")), QStringLiteral("00:00:00"));
}

TEST(DateTimeHelpers, RangesIncludeTheirEnds)
{
    const QDateTime start = utc(2024, 1, 1), end = utc(2024, 12, 31);
    EXPECT_TRUE(dateIsInRange(start, start, end));
    EXPECT_TRUE(dateIsInRange(end, start, end));
    EXPECT_FALSE(dateIsInRange(end.addSecs(1), start, end));
    EXPECT_FALSE(dateIsInRange(start.addSecs(-1), start, end));
    // A missing bound leaves that side open. The last case still fails because 1900 lies before
    // the start that is given.
    EXPECT_TRUE(dateIsInRange(utc(1900, 1, 1), QDateTime(), QDateTime()));
    EXPECT_TRUE(dateIsInRange(utc(1900, 1, 1), QDateTime(), end));
    EXPECT_FALSE(dateIsInRange(utc(1900, 1, 1), start, QDateTime()));

    ManualClock clock(utc(2024, 6, 1));
    EXPECT_TRUE(dateIsInRange(QDateTime(), start, end));   // no date: now
    // Now is 1 June, which lies before the start of 31 December.
    EXPECT_FALSE(dateIsInRange(QDateTime(), end, QDateTime()));

    // Unlike dateIsInRange, this check leaves out both ends.
    EXPECT_FALSE(DateTimeHelpers::isBetweenDate(start, start, end));
    EXPECT_FALSE(DateTimeHelpers::isBetweenDate(end, start, end));
    EXPECT_TRUE(DateTimeHelpers::isBetweenDate(start.addSecs(1), start, end));
}

TEST(DateTimeHelpers, FixedFormatsAreUtc)
{
    // Local and UTC hours differ by five here, so a formatter that forgot to convert would print
    // 07 instead of 12. Only localDateTime is expected to keep the local hour.
    LocalZone zone("America/New_York");
    const QDateTime when = QDateTime(QDate(2024, 3, 1), QTime(7, 4, 5), Qt::LocalTime);   // 12:04:05 UTC
    EXPECT_EQ(DateTimeHelpers::adifDate(when), QStringLiteral("20240301"));
    EXPECT_EQ(DateTimeHelpers::adifDateNoSeconds(when), QStringLiteral("2024-03-01 12:04"));
    EXPECT_EQ(DateTimeHelpers::adifDateSeconds(when), QStringLiteral("2024-03-01 12:04:05"));
    EXPECT_EQ(DateTimeHelpers::adifDateHourMinute(when), QStringLiteral("12:04"));
    EXPECT_EQ(DateTimeHelpers::adifDateHourMinuteSeconds(when), QStringLiteral("12:04:05"));
    EXPECT_EQ(DateTimeHelpers::clusterTime(when), QStringLiteral("1204"));
    EXPECT_EQ(DateTimeHelpers::localDateTime(when), QStringLiteral("2024-03-01 07:04"));
    EXPECT_EQ(getUTCFormatMDHM(when), QStringLiteral("03-01 12:04"));
    EXPECT_EQ(getUTCeQSLDate(when), QStringLiteral("202403011204"));

    // An invalid date gives empty text, not a made-up one.
    EXPECT_EQ(getUTCeQSLDate(QDateTime()), QString());
    EXPECT_EQ(getUTCFormatMDHM(QDateTime()), QString());
    EXPECT_EQ(DateTimeHelpers::adifDate(QDateTime()), QString());
}

TEST(DateTimeHelpers, JulianDates)
{
    // Julian days begin at noon, so midnight UTC ends in .5 and noon is a whole number.
    EXPECT_EQ(dateFromJd(2440587.5), utc(1970, 1, 1));
    EXPECT_EQ(dateFromJd(2451545.0), utc(2000, 1, 1, 12));
    EXPECT_DOUBLE_EQ(DateTimeHelpers::fractionalJulianDate(utc(1970, 1, 1)), 2440587.5);
    EXPECT_DOUBLE_EQ(DateTimeHelpers::fractionalJulianDate(utc(2000, 1, 1, 12)), 2451545.0);
    // NaN and values far outside the calendar must give an invalid date.
    EXPECT_FALSE(dateFromJd(std::nan("")).isValid());
    EXPECT_FALSE(dateFromJd(1e300).isValid());
}

TEST(DateTimeHelpers, AgeInHours)
{
    ManualClock clock(utc(2024, 6, 1, 12));
    const QDateTime now = clock.now();
    EXPECT_TRUE(DateTimeHelpers::lessThanHours(now.addSecs(-59 * 60), 1));
    EXPECT_FALSE(DateTimeHelpers::lessThanHours(now.addSecs(-61 * 60), 1));
    // A time in the future has a negative age and so passes any positive limit.
    EXPECT_TRUE(DateTimeHelpers::lessThanHours(now.addDays(3), 1));
    // 1.6 hours are 96 minutes, so 90 passes; a limit cut to one whole hour would refuse it.
    EXPECT_TRUE(DateTimeHelpers::lessThanHours(now.addSecs(-90 * 60), 1.6));
}

TEST(DateTimeHelpers, RoundsToTheNearestMinute)
{
    // Milliseconds do not push the value over the half: 29.9 seconds still round down.
    EXPECT_EQ(DateTimeHelpers::dateByRoundingSeconds(utc(2024, 3, 1, 12, 0, 29, 900)), utc(2024, 3, 1, 12, 0));
    EXPECT_EQ(DateTimeHelpers::dateByRoundingSeconds(utc(2024, 3, 1, 12, 0, 30)), utc(2024, 3, 1, 12, 1));
    // Before the 2001 reference, half a minute rounds towards the past.
    EXPECT_EQ(DateTimeHelpers::dateByRoundingSeconds(utc(1999, 3, 1, 12, 0, 30)), utc(1999, 3, 1, 12, 0));
    EXPECT_FALSE(DateTimeHelpers::dateByRoundingSeconds(QDateTime()).isValid());
}

TEST(DateTimeHelpers, LocalClockSteps)
{
    LocalZone zone("America/New_York");   // UTC-5 in January
    const QDateTime morning = utc(2024, 1, 10, 15);   // 10:00 local
    // The next local midnight is 00:00 on the 11th, which is 05:00 UTC.
    EXPECT_EQ(DateTimeHelpers::nextMidnight(morning), utc(2024, 1, 11, 5));
    EXPECT_EQ(DateTimeHelpers::nextHour(morning, 11, 30), utc(2024, 1, 10, 16, 30));
    // 09:00 local has already passed at 10:00, so the result is 09:00 tomorrow, 14:00 UTC.
    EXPECT_EQ(DateTimeHelpers::nextHour(morning, 9, 0), utc(2024, 1, 11, 14));
    EXPECT_EQ(DateTimeHelpers::nextHour(morning, 10, 0), utc(2024, 1, 11, 15));   // exactly now: tomorrow
    EXPECT_FALSE(DateTimeHelpers::nextHour(morning, 25, 0).isValid());
    // This gives 08:59:59 of the same local day, so the result may lie before the time passed in.
    EXPECT_EQ(DateTimeHelpers::dateAtBreakfast(morning), utc(2024, 1, 10, 13, 59, 59));
}

TEST(DateTimeHelpers, UtcDayBoundsLeaveTheLocalCalendarAlone)
{
    LocalZone zone("America/New_York");
    const QDateTime lateEvening = utc(2024, 1, 11, 3);   // 22:00 on the 10th, local
    // In UTC it is already the 11th, so the day bounds belong to that date.
    EXPECT_EQ(DateTimeHelpers::dateAtStartOfDayUTC(lateEvening), utc(2024, 1, 11));
    EXPECT_EQ(DateTimeHelpers::dateAtEndOfDayUTC(lateEvening), utc(2024, 1, 11, 23, 59, 59));
    // Breakfast is still on the local day, the 10th, after the UTC steps above.
    EXPECT_EQ(DateTimeHelpers::dateAtBreakfast(lateEvening), utc(2024, 1, 10, 13, 59, 59));
}

TEST(DateTimeHelpers, NextSecondAddsTheElapsedFraction)
{
    ManualClock clock(utc(2024, 6, 1, 12, 0, 0, 250));
    EXPECT_EQ(DateTimeHelpers::dateNextSecond(), utc(2024, 6, 1, 12, 0, 0, 501));
}

} // namespace
