/*
 * Turns an instant into ADIF date or time digits with integer arithmetic on its milliseconds since
 * the epoch. The instant is split into a day number and a rest; the pattern fixed at creation
 * decides which of the two is written, and the text form only wraps the byte form.
 */
#include "log/exchange/AdifDateFormatter.h"

#include "log/exchange/AdifDayLength.h"

#include <QDate>

namespace {

constexpr qint64 julianDayOfUnixEpoch = 2440588;

// Writes value with at least `width` digits, zero-padded.
void appendDigits(QByteArray &out, qint64 value, int width)
{
    char digits[24];
    // Digits come out lowest first, so they are buffered and then copied backwards. The do loop
    // runs once even for 0, which gives "0" before padding. Values must not be negative.
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int pad = count; pad < width; ++pad)
        out.append('0');
    while (count > 0)
        out.append(digits[--count]);
}

// C++ division rounds towards zero, which would put instants before 1970 in the wrong day: -1 ms /
// 86400000 is 0 with remainder -1, corrected here to day -1. The divisor must be positive.
qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

AdifDateFormatter::AdifDateFormatter(Pattern pattern)
    : m_pattern(pattern)
{
}

AdifDateFormatter AdifDateFormatter::createADIFDateFormatter()
{
    return AdifDateFormatter(Pattern::Date);
}

AdifDateFormatter AdifDateFormatter::createADIFTimeFormatter()
{
    return AdifDateFormatter(Pattern::Time);
}

QByteArray AdifDateFormatter::bytesFromDate(const QDateTime &instant) const
{
    QByteArray out;
    if (!instant.isValid())
        return out;
    // Working from the count since the epoch keeps this free of time-zone
    // conversions, which are costly when a whole log is written.
    const qint64 milliseconds = instant.toMSecsSinceEpoch();
    const qint64 day = floorDivide(milliseconds, millisecondsPerDay);
    if (m_pattern == Pattern::Date) {
        const QDate date = QDate::fromJulianDay(day + julianDayOfUnixEpoch);
        // Years before the common era are negative in QDate and have no four-digit form, so they
        // give empty bytes.
        if (date.year() < 0)
            return out;
        out.reserve(8);
        appendDigits(out, date.year(), 4);
        appendDigits(out, date.month(), 2);
        appendDigits(out, date.day(), 2);
    } else {
        // As day was rounded down, the rest is never negative: -1 ms leaves 86399999, second
        // 86399, written as 235959. Fractions of a second are dropped.
        const qint64 secondOfDay = (milliseconds - day * millisecondsPerDay) / 1000;
        out.reserve(6);
        appendDigits(out, secondOfDay / 3600, 2);
        appendDigits(out, secondOfDay / 60 % 60, 2);
        appendDigits(out, secondOfDay % 60, 2);
    }
    return out;
}

QString AdifDateFormatter::stringFromDate(const QDateTime &instant) const
{
    return QString::fromLatin1(bytesFromDate(instant));
}
