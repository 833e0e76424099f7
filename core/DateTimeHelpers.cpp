/*
 * Converts between QDateTime and the program's fixed texts, Julian days and intervals, and steps
 * dates along the UTC or the local calendar. The parsers match a strict pattern, then let QDate
 * and QTime reject impossible values; the fixed UTC formatters all go through formatUtc. The
 * local-clock steps find the local calendar day first, set a clock time on it and answer the
 * moment in UTC. Only the functions that ask Clock for the present depend on anything besides
 * their arguments and the computer's time zone.
 */
#include "core/DateTimeHelpers.h"

#include "platform/Clock.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr qint64 secondsPerDay = 86400;
// Julian days begin at noon, so midnight at the start of 1970 falls on a half.
constexpr double julianDayOfUnixEpoch = 2440587.5;
// 2001-01-01 00:00:00 UTC, the reference the minute rounding is measured from.
constexpr qint64 referenceDateMSecs = 978307200000LL;
// Far enough for any date the program keeps, near enough that the milliseconds
// stay exact in a double and inside what QDateTime holds.
constexpr double largestMSecsOffset = 1e15;

QString formatUtc(const QDateTime &date, const QString &format)
{
    if (!date.isValid())
        return QString();
    // Converting to UTC first lets callers pass a date in any time zone.
    return QLocale::c().toString(date.toUTC(), format);
}

int capturedInt(const QRegularExpressionMatch &match, int group)
{
    // The patterns let only ASCII digits into these groups, so the conversion cannot fail.
    return match.capturedView(group).toInt();
}

QDateTime utcDateTime(const QRegularExpressionMatch &match)
{
    // Both patterns must keep groups 1 to 6 in the order year, month, day, hour, minute, second.
    // Values that match the pattern but do not exist, such as February 30 or hour 24, are caught
    // by the validity test below.
    const QDate day(capturedInt(match, 1), capturedInt(match, 2), capturedInt(match, 3));
    const QTime time(capturedInt(match, 4), capturedInt(match, 5), capturedInt(match, 6));
    if (!day.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(day, time, Qt::UTC);
}

// Seconds east of UTC of "Z", "+hh:mm" or "+hhmm"; nothing when out of range.
std::optional<int> utcOffsetSeconds(QStringView zone)
{
    if (zone == u"Z")
        return 0;
    const int sign = zone.front() == u'-' ? -1 : 1;
    const int hours = zone.mid(1, 2).toInt();
    // Taken from the right end, so the colon may be there or not: "+05:30" and "+0530" both give
    // 19800 seconds.
    const int minutes = zone.right(2).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

QDateTime localDateTimeOn(const QDate &day, const QTime &time)
{
    // nextHour passes an hour and minute it has not checked, and relies on this test to turn a bad
    // clock time into no date.
    if (!day.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(day, time, Qt::LocalTime).toUTC();
}

} // namespace

QDateTime dateFromADIFString(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    if (text.isEmpty())
        return QDateTime();
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? utcDateTime(match) : QDateTime();
}

QDateTime dateWithClubLogString(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(Z|[+-][0-9]{2}:?[0-9]{2})$"));
    if (text.isEmpty())
        return QDateTime();
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const std::optional<int> offset = utcOffsetSeconds(match.capturedView(7));
    const QDateTime asIfUtc = utcDateTime(match);
    if (!offset || !asIfUtc.isValid())
        return QDateTime();
    // The text shows local time, which is UTC plus the offset, so the offset is taken away:
    // 12:00:00+02:00 is 10:00:00 UTC.
    return asIfUtc.addSecs(-*offset);
}

// The split is in whole UTC days, so the start does not change the answer; it is
// kept so callers state which span they mean.
QString stringFromTimeInterval(const QDateTime & /*start*/, double intervalSeconds)
{
    if (!std::isfinite(intervalSeconds))
        intervalSeconds = 0;
    // Converting a double outside the range of qint64 is undefined, so the value is clamped first;
    // here the limit counts seconds. The fraction is dropped, so 59.9 shows as 59 seconds.
    const qint64 total = static_cast<qint64>(std::clamp(intervalSeconds, -largestMSecsOffset, largestMSecsOffset));
    const qint64 days = total / secondsPerDay;
    // For 90061 seconds days is 1, and the remainders give 1 hour, 1 minute and 1 second: "01
    // 01:01:01".
    const qint64 hours = total % secondsPerDay / 3600;
    const qint64 minutes = total % 3600 / 60;
    const qint64 seconds = total % 60;
    if (days != 0)
        return QString::asprintf("%02lld %02lld:%02lld:%02lld", days, hours, minutes, seconds);
    return QString::asprintf("%02lld:%02lld:%02lld", hours, minutes, seconds);
}

bool dateIsInRange(const QDateTime &date, const QDateTime &start, const QDateTime &end)
{
    // The present is read once, so both bounds are tested against the same moment.
    const QDateTime when = date.isValid() ? date : Clock::nowUtc();
    if (start.isValid() && start > when)
        return false;
    if (end.isValid() && when > end)
        return false;
    return true;
}

QString getUTCFormatMDHM(const QDateTime &date)
{
    return formatUtc(date, QStringLiteral("MM-dd HH:mm"));
}

QString getUTCeQSLDate(const QDateTime &date)
{
    return formatUtc(date, QStringLiteral("yyyyMMddHHmm"));
}

QDateTime dateFromJd(double julianDay)
{
    const double msecs = (julianDay - julianDayOfUnixEpoch) * secondsPerDay * 1000.0;
    // Rejects NaN, infinities and far-off values before llround, whose result is unspecified when
    // it does not fit.
    if (!std::isfinite(msecs) || std::abs(msecs) > largestMSecsOffset * 100)
        return QDateTime();
    // Rounding makes up for the small error of the double arithmetic, which truncation could turn
    // into a lost millisecond. 2440588.0 is half a day after the epoch, 1970-01-01 12:00 UTC.
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs), Qt::UTC);
}

QString DateTimeHelpers::adifDate(const QDateTime &date)
{
    return formatUtc(date, QStringLiteral("yyyyMMdd"));
}

QString DateTimeHelpers::adifDateNoSeconds(const QDateTime &date)
{
    return formatUtc(date, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString DateTimeHelpers::adifDateSeconds(const QDateTime &date)
{
    return formatUtc(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DateTimeHelpers::adifDateHourMinute(const QDateTime &date)
{
    return formatUtc(date, QStringLiteral("HH:mm"));
}

QString DateTimeHelpers::adifDateHourMinuteSeconds(const QDateTime &date)
{
    return formatUtc(date, QStringLiteral("HH:mm:ss"));
}

QString DateTimeHelpers::clusterTime(const QDateTime &date)
{
    return formatUtc(date, QStringLiteral("HHmm"));
}

QString DateTimeHelpers::localDateTime(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm"));
}

double DateTimeHelpers::fractionalJulianDate(const QDateTime &date)
{
    // 0 is the answer for no date; otherwise this is the reverse of dateFromJd.
    if (!date.isValid())
        return 0;
    return date.toMSecsSinceEpoch() / 1000.0 / secondsPerDay + julianDayOfUnixEpoch;
}

bool DateTimeHelpers::lessThanHours(const QDateTime &date, double hours)
{
    if (!date.isValid())
        return false;
    const double ageMSecs = static_cast<double>(Clock::nowMSecsSinceEpoch() - date.toMSecsSinceEpoch());
    // A date exactly the given hours old no longer counts.
    return ageMSecs < hours * 3600.0 * 1000.0;
}

bool DateTimeHelpers::isBetweenDate(const QDateTime &date, const QDateTime &first, const QDateTime &second)
{
    // Unlike in dateIsInRange, a missing bound is not open but makes the answer false.
    if (!date.isValid() || !first.isValid() || !second.isValid())
        return false;
    return first < date && date < second;
}

QDateTime DateTimeHelpers::dateByRoundingSeconds(const QDateTime &date)
{
    if (!date.isValid())
        return QDateTime();
    // Dividing by a double keeps the fraction that std::round needs. 12:00:30 becomes 12:01 after
    // the reference date, but 12:00 before it, where the count of minutes is negative.
    const double minutes = (date.toMSecsSinceEpoch() - referenceDateMSecs) / 60000.0;
    const qint64 rounded = static_cast<qint64>(std::round(minutes)) * 60000;
    return QDateTime::fromMSecsSinceEpoch(referenceDateMSecs + rounded, Qt::UTC);
}

QDateTime DateTimeHelpers::nextMidnight(const QDateTime &date)
{
    if (!date.isValid())
        return QDateTime();
    // Steps by calendar day, since a local day can last 23 or 25 hours. startOfDay gives the first
    // moment that exists, which is later than 00:00 where a clock change skips midnight.
    return date.toLocalTime().date().addDays(1).startOfDay(Qt::LocalTime).toUTC();
}

QDateTime DateTimeHelpers::nextHour(const QDateTime &date, int hour, int minute)
{
    if (!date.isValid())
        return QDateTime();
    const QDate localDay = date.toLocalTime().date();
    const QTime clock(hour, minute, 0);
    const QDateTime sameDay = localDateTimeOn(localDay, clock);
    // An impossible hour or minute returns the invalid date here. A date exactly at the asked time
    // goes on to the next day, because the answer must lie after it.
    if (!sameDay.isValid() || date < sameDay)
        return sameDay;
    return localDateTimeOn(localDay.addDays(1), clock);
}

QDateTime DateTimeHelpers::dateAtBreakfast(const QDateTime &date)
{
    if (!date.isValid())
        return QDateTime();
    // The answer lies before the given date when that is later in the local day.
    return localDateTimeOn(date.toLocalTime().date(), QTime(8, 59, 59));
}

QDateTime DateTimeHelpers::dateAtStartOfDayUTC(const QDateTime &date)
{
    if (!date.isValid())
        return QDateTime();
    // The day is taken after the conversion to UTC, because the local day can differ: 01:30 on the
    // 5th at UTC+2 belongs to the 4th.
    return QDateTime(date.toUTC().date(), QTime(0, 0, 0), Qt::UTC);
}

QDateTime DateTimeHelpers::dateAtEndOfDayUTC(const QDateTime &date)
{
    if (!date.isValid())
        return QDateTime();
    return QDateTime(date.toUTC().date(), QTime(23, 59, 59), Qt::UTC);
}

QDateTime DateTimeHelpers::dateNextSecond()
{
    const QDateTime now = Clock::nowUtc();
    return now.addMSecs(now.time().msec() + 1);
}
