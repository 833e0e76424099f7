#include "core/DateStamps.h"

#include "platform/Clock.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace {

// Qt reads "yy" as 19yy; date formatters elsewhere put two-digit years in the
// century window starting 1950, which is what the SOTA files mean.
QDate withTwoDigitYearWindow(QDate date)
{
    if (date.isValid() && date.year() < 1950)
        return date.addYears(100);
    return date;
}

// Reads the date and the time separately so the local zone (and its summer
// time gaps) never touches a UTC value.
QDateTime parseUtc(const QString &text, const QString &dateFormat, const QString &timeFormat, bool twoDigitYear)
{
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return QDateTime();
    QDate date = QDate::fromString(text.left(space), dateFormat);
    const QTime time = QTime::fromString(text.mid(space + 1), timeFormat);
    if (twoDigitYear)
        date = withTwoDigitYearWindow(date);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QString debugTimeStamp()
{
    return QLocale::c().toString(Clock::nowUtc().toLocalTime(), QStringLiteral("yyyyMMdd_HHmmss"));
}

QDateTime sotaDateAndTime(const QString &text)
{
    const QDateTime shortForm = parseUtc(text, QStringLiteral("dd/MM/yy"), QStringLiteral("HHmm"), true);
    if (shortForm.isValid())
        return shortForm;
    // The first form also takes a four-digit year: the SOTA exports write
    // "dd/MM/yyyy" with "HHmm".
    const QDateTime fullYear = parseUtc(text, QStringLiteral("dd/MM/yyyy"), QStringLiteral("HHmm"), false);
    if (fullYear.isValid())
        return fullYear;
    return parseUtc(text, QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm"), false);
}
