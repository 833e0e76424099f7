/*
 * Works out when the sun rises and sets at a place on one UTC day, and builds a status record with
 * a countdown from it. timesForDate runs the series in one pass: day number, solar position at
 * local noon, hour angle, transit, then two UTC moments. sunriseAndSetForDate calls it and
 * compares the result with the clock. Angles are held in degrees, so the helpers convert at each
 * sine and cosine.
 */
#include "core/SunriseAndSunset.h"

#include "platform/Clock.h"

#include <QTimeZone>

#include <cmath>

namespace {
constexpr double sunriseRadiansPerDegree = 0.017453292519943295;
constexpr double sunriseDegreesPerRadian = 57.29577951308232;

double sunriseReduce360(double x) { return x - 360.0 * std::floor(x / 360.0); }
double sunriseRev180(double x) { return x - 360.0 * std::floor(x / 360.0 + 0.5); }
double sunriseSin(double x) { return std::sin(x * sunriseRadiansPerDegree); }
double sunriseCos(double x) { return std::cos(x * sunriseRadiansPerDegree); }

// Days from 2000 January 0.0 UT, in the integer arithmetic the series expects.
long sunriseDayNumber(int y, int m, int d)
{
    // The divisions must truncate. (m + 9) / 12 is 1 from March on, which brings the leap day in
    // only after February: 1 January 2000 gives 1 and 1 March 2000 gives 61.
    return 367L * y - (7L * (y + (m + 9) / 12)) / 4 + (275L * m) / 9 + d - 730530L;
}

QDateTime sunriseAtHours(const QDate &day, double hours)
{
    const QDateTime midnight(day, QTime(0, 0), QTimeZone::utc());
    return midnight.addMSecs(qint64(std::llround(hours * 3600000.0)));
}
} // namespace

SunriseAndSunset::Times SunriseAndSunset::timesForDate(const QDateTime &date, double latitude, double longitude)
{
    const QDate day = date.toTimeZone(QTimeZone::utc()).date();
    // Noon comes earlier in UTC towards the east: at 90 degrees east the half day shrinks to 0.25,
    // which is 06:00 UTC.
    const double d = double(sunriseDayNumber(day.year(), day.month(), day.day())) + 0.5 - longitude / 360.0;

    // The sun's position at local noon.
    const double meanAnomaly = sunriseReduce360(356.047 + 0.9856002585 * d);
    const double perihelion = 282.9404 + 0.0000470935 * d;
    const double e = 0.016709 - 0.000000001151 * d;
    // One correction step replaces an iterative solution of Kepler's equation, which is enough for
    // so small an e. The conversion factor keeps the result in degrees.
    const double eccentric = meanAnomaly + e * sunriseDegreesPerRadian * sunriseSin(meanAnomaly) * (1.0 + e * sunriseCos(meanAnomaly));
    const double xv = sunriseCos(eccentric) - e;
    const double yv = std::sqrt(1.0 - e * e) * sunriseSin(eccentric);
    const double r = std::sqrt(xv * xv + yv * yv);
    double sunLongitude = std::atan2(yv, xv) * sunriseDegreesPerRadian + perihelion;
    if (sunLongitude >= 360.0)
        sunLongitude -= 360.0;

    const double obliquity = 23.4393 - 0.0000003563 * d;
    const double x = r * sunriseCos(sunLongitude);
    const double y = r * sunriseSin(sunLongitude);
    const double rightAscension = std::atan2(y * sunriseCos(obliquity), x) * sunriseDegreesPerRadian;
    const double declination
        = std::atan2(y * sunriseSin(obliquity), std::sqrt(x * x + std::pow(y * sunriseCos(obliquity), 2.0))) * sunriseDegreesPerRadian;

    // The hour angle of the upper limb on the horizon.
    const double altitude = -35.0 / 60.0 - 0.2666 / r;
    const double cosT = (sunriseSin(altitude) - sunriseSin(latitude) * sunriseSin(declination)) / (sunriseCos(latitude) * sunriseCos(declination));
    double halfArc;
    // acos has no value outside -1 to 1, so both polar cases are taken out first. Otherwise 15
    // degrees make an hour: cosT = 0 is 90 degrees, a half arc of 6 hours.
    if (cosT >= 1.0)
        halfArc = 0.0; // the sun stays down
    else if (cosT <= -1.0)
        halfArc = 12.0; // the sun stays up
    else
        halfArc = std::acos(cosT) * sunriseDegreesPerRadian / 15.0;

    // Both constants are the sums of those in meanAnomaly and perihelion, the first with 180
    // degrees added, so they must change together.
    const double gmst0 = sunriseReduce360(818.9874 + 0.985647352 * d);
    const double localSidereal = sunriseReduce360(gmst0 + 180.0 + longitude);
    // A sidereal time 15 degrees ahead of the right ascension means the sun passed an hour before
    // 12:00 UTC, so transit is 11. The wrap keeps that offset within half a turn.
    const double transit = 12.0 - sunriseRev180(localSidereal - rightAscension) / 15.0;

    Times times;
    times.transitHours = transit;
    times.halfArcHours = halfArc;
    times.sunrise = sunriseAtHours(day, transit - halfArc);
    times.sunset = sunriseAtHours(day, transit + halfArc);
    if (times.sunset < times.sunrise)
        times.sunset = times.sunset.addDays(1);
    return times;
}

QVariantMap SunriseAndSunset::sunriseAndSetForDate(const QDateTime &date, double latitude, double longitude)
{
    const Times times = timesForDate(date, latitude, longitude);
    QDateTime now = Clock::nowUtc();
    // A daylight period running past midnight UTC began on the day before.
    if (now < times.sunrise)
        now = now.addDays(1);
    const bool light = times.sunrise <= now && now <= times.sunset;
    const QDateTime next = light ? times.sunset : times.sunrise;
    qint64 seconds = now.secsTo(next);
    // With sunrise at 06:00 and the clock at 20:00 the gap is -14 hours; the added day makes it
    // 10, using this day's sunrise time for the next one.
    if (seconds < 0)
        seconds += 86400;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds - 3600 * hours) / 60;
    const QString format = light ? QStringLiteral("%1:%2 to Sunset") : QStringLiteral("%1:%2 to Sunrise");

    QVariantMap result;
    result.insert(QStringLiteral("sunrise"), times.sunrise);
    result.insert(QStringLiteral("sunset"), times.sunset);
    result.insert(QStringLiteral("daylight"), light ? QStringLiteral("Light") : QStringLiteral("Dark"));
    result.insert(QStringLiteral("next_event"),
                  format.arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0')));
    return result;
}
