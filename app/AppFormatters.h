#pragma once

#include "core/QBMegahertzFormatter.h"

#include <QCalendar>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

// The delegate's shared number formatters and calendars, made once at
// waking: distances as whole numbers with thousands groups ("12,346"),
// kHz in decimal style with "." as the decimal separator ("14,074.5"), MHz
// without the 1 Hz digit, and the Gregorian calendar in UTC and in the
// local time zone. Texts do not follow the desktop's number locale, so a log
// line or a table reads the same on every machine.
class AppFormatters
{
public:
    AppFormatters();

    // Rounded half to even, like the platform's number formatter.
    static QString formatDistance(double distance);
    // Up to three decimals, no trailing zeros.
    static QString formatKHz(double kilohertz);
    const QBMegahertzFormatter &megahertzFormatter() const { return m_megahertzFormatter; }

    const QCalendar &gregorian() const { return m_gregorian; }
    const QTimeZone &utcZone() const { return m_utc; }
    const QTimeZone &localZone() const { return m_local; }
    // The calendar date of a moment in UTC, or in the local time zone.
    QDate dateInUTC(const QDateTime &moment) const;
    QDate dateInLocalTime(const QDateTime &moment) const;

private:
    QBMegahertzFormatter m_megahertzFormatter;
    QCalendar m_gregorian;
    QTimeZone m_utc;
    QTimeZone m_local;
};
