#pragma once

#include <QDateTime>
#include <QString>

// Parsing, formatting and calendar steps for the program's fixed date texts.
// Fixed texts are UTC with the C locale. An invalid QDateTime stands for "no
// date": parsers answer it for text that does not fit, formatters answer the
// empty text for it.

// "yyyy-MM-dd HH:mm:ss", read as UTC.
QDateTime dateFromADIFString(const QString &text);
// "yyyy-MM-ddTHH:mm:ss" followed by the text's own UTC offset ("Z", "+hh:mm" or
// "+hhmm"); text without an offset gives no date.
QDateTime dateWithClubLogString(const QString &text);
// "dd hh:mm:ss" when the interval spans at least one day, else "hh:mm:ss".
QString stringFromTimeInterval(const QDateTime &start, double intervalSeconds);
// Both ends included; an invalid date means now, an invalid start the distant
// past and an invalid end the distant future.
bool dateIsInRange(const QDateTime &date, const QDateTime &start, const QDateTime &end);
QString getUTCFormatMDHM(const QDateTime &date);   // "MM-dd HH:mm"
QString getUTCeQSLDate(const QDateTime &date);     // "yyyyMMddHHmm"
QDateTime dateFromJd(double julianDay);

// The program's own operations on a date.
class DateTimeHelpers
{
public:
    static QString adifDate(const QDateTime &date);                   // "yyyyMMdd"
    static QString adifDateNoSeconds(const QDateTime &date);          // "yyyy-MM-dd HH:mm"
    static QString adifDateSeconds(const QDateTime &date);            // "yyyy-MM-dd HH:mm:ss"
    static QString adifDateHourMinute(const QDateTime &date);         // "HH:mm"
    static QString adifDateHourMinuteSeconds(const QDateTime &date);  // "HH:mm:ss"
    static QString clusterTime(const QDateTime &date);                // "HHmm"
    // "yyyy-MM-dd HH:mm" on the computer's own clock, not UTC.
    static QString localDateTime(const QDateTime &date);

    static double fractionalJulianDate(const QDateTime &date);
    // True when now minus the date is less than the hours given (so for any
    // future date).
    static bool lessThanHours(const QDateTime &date, double hours);
    // Strictly between the two bounds.
    static bool isBetweenDate(const QDateTime &date, const QDateTime &first, const QDateTime &second);
    // To the nearest whole minute; half a minute rounds away from 2001-01-01.
    static QDateTime dateByRoundingSeconds(const QDateTime &date);

    // Local-clock steps.
    static QDateTime nextMidnight(const QDateTime &date);
    // The next moment after the date at which the local clock shows hour:minute:00.
    static QDateTime nextHour(const QDateTime &date, int hour, int minute);
    static QDateTime dateAtBreakfast(const QDateTime &date);   // 08:59:59 local, same local day

    // UTC day bounds; they leave the local-clock steps above on local time.
    static QDateTime dateAtStartOfDayUTC(const QDateTime &date);
    static QDateTime dateAtEndOfDayUTC(const QDateTime &date);

    // Now plus the fraction of the current second already gone, plus 1 ms.
    static QDateTime dateNextSecond();
};
