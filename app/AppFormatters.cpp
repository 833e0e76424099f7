/*
 * Turns numbers into fixed US English text and moments into calendar dates. Both number formatters
 * round first and let the locale add the grouping; a value that is not finite gives an empty
 * string.
 */
#include "app/AppFormatters.h"

#include <QLocale>
#include <cfenv>
#include <cmath>

namespace {

const QLocale &groupingLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// 2.5 gives 2 and 3.5 gives 4. The caller's rounding mode is put back afterwards.
double roundHalfEven(double value)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}

} // namespace

AppFormatters::AppFormatters()
    : m_gregorian(QCalendar::System::Gregorian)
    , m_utc(QTimeZone::utc())
    , m_local(QTimeZone::systemTimeZone())
{
    m_megahertzFormatter.setShowHz(false);
}

QString AppFormatters::formatDistance(double distance)
{
    if (!std::isfinite(distance))
        return QString();
    return groupingLocale().toString(roundHalfEven(distance), 'f', 0);
}

QString AppFormatters::formatKHz(double kilohertz)
{
    if (!std::isfinite(kilohertz))
        return QString();
    QString text = groupingLocale().toString(roundHalfEven(kilohertz * 1000.0) / 1000.0, 'f', 3);
    // Three decimals are always present, so trimming stops at the point: 14074 goes from
    // "14,074.000" through "14,074." to "14,074", and zeros before the point are kept.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QDate AppFormatters::dateInUTC(const QDateTime &moment) const
{
    return moment.toTimeZone(m_utc).date();
}

QDate AppFormatters::dateInLocalTime(const QDateTime &moment) const
{
    return moment.toTimeZone(m_local).date();
}
