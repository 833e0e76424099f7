/*
 * Finds sunrise and sunset for a calendar day at a place by repeated approximation. forDay turns
 * noon of that day in the given zone into minutes since the Unix epoch, and horizonCrossing starts
 * from there once for each event. Each round takes the sun's position at the last estimate, finds
 * the meridian transit and the half-day length, and moves the estimate. Instants stay in epoch
 * minutes until toWholeSecond turns them into UTC date-times.
 */
#include "core/SunTimes.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kZenithDegrees = 90.833;
constexpr double kMinutesPerDay = 1440.0;
constexpr double kMSecsPerMinute = 60000.0;
constexpr double kUnixEpochJulianDay = 2440587.5;
constexpr double kJ2000JulianDay = 2451545.0;
constexpr int kRefinements = 4;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

double normalisedDegrees(double value)
{
    // fmod keeps the sign of its argument, so -30 stays -30 here and becomes 330 below.
    value = std::fmod(value, 360.0);
    return value < 0.0 ? value + 360.0 : value;
}

struct SolarPosition
{
    double declination;      // radians
    double equationOfTime;   // minutes
};

// Declination and equation of time at an instant given in minutes since the
// Unix epoch.
SolarPosition solarPosition(double minutesSinceEpoch)
{
    const double julianDay = minutesSinceEpoch / kMinutesPerDay + kUnixEpochJulianDay;
    // Julian centuries from J2000, negative before it: the Unix epoch gives -10957.5 / 36525 =
    // -0.3.
    const double t = (julianDay - kJ2000JulianDay) / 36525.0;

    const double meanLongitude = normalisedDegrees(280.46646 + t * (36000.76983 + t * 0.0003032));
    const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = radians(meanAnomaly);
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t))
                          + std::sin(2.0 * m) * (0.019993 - 0.000101 * t) + std::sin(3.0 * m) * 0.000289;
    const double omega = radians(125.04 - 1934.136 * t);
    const double apparentLongitude = radians(meanLongitude + centre - 0.00569 - 0.00478 * std::sin(omega));
    // Nested minutes and seconds of arc: at t = 0 this is 23 degrees 26' 21.448", about 23.4393
    // degrees.
    const double meanObliquity = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = radians(meanObliquity + 0.00256 * std::cos(omega));

    const double y = std::pow(std::tan(obliquity / 2.0), 2.0);
    const double l0 = radians(meanLongitude);
    const double equation = y * std::sin(2.0 * l0) - 2.0 * eccentricity * std::sin(m)
                            + 4.0 * eccentricity * y * std::sin(m) * std::cos(2.0 * l0)
                            - 0.5 * y * y * std::sin(4.0 * l0) - 1.25 * eccentricity * eccentricity * std::sin(2.0 * m);
    // The equation is an angle in radians; a full turn takes 1440 minutes, hence 4 minutes for
    // each degree.
    return {std::asin(std::sin(obliquity) * std::sin(apparentLongitude)), 4.0 * degrees(equation)};
}

// The moment of the local meridian transit nearest to an instant (minutes
// since the epoch).
double transitNear(double minutes, double longitude, double equationOfTime)
{
    const double dayStart = std::floor(minutes / kMinutesPerDay) * kMinutesPerDay;
    // East longitude is positive: at 15 degrees the transit comes 60 minutes before 12:00 UTC.
    double transit = dayStart + 720.0 - 4.0 * longitude - equationOfTime;
    // The UTC day may not be the one wanted. Noon at UTC+13 is 23:00 UTC, minute 1380; longitude
    // 180 gives a transit near 0, and 1380 / 1440 rounds to 1, which moves it to 1440.
    transit += std::round((minutes - transit) / kMinutesPerDay) * kMinutesPerDay;
    return transit;
}

// Minutes from transit to the horizon crossing, or nothing when the sun stays
// above or below the horizon all day.
std::optional<double> halfDayMinutes(double latitude, double declination)
{
    const double phi = radians(latitude);
    const double cosHourAngle = std::cos(radians(kZenithDegrees)) / (std::cos(phi) * std::cos(declination))
                                - std::tan(phi) * std::tan(declination);
    // Below -1 the sun stays up and above 1 it stays down; acos would give NaN for both. With
    // latitude and declination 0 the angle is 90.833 degrees, about 363.3 minutes.
    if (!std::isfinite(cosHourAngle) || cosHourAngle < -1.0 || cosHourAngle > 1.0)
        return std::nullopt;
    return 4.0 * degrees(std::acos(cosHourAngle));
}

// Refines a rise (sign -1) or set (sign +1) from the sun's position at the
// moment found in the previous round.
std::optional<double> horizonCrossing(double localNoon, double latitude, double longitude, double sign)
{
    double moment = localNoon;
    double transit = localNoon;
    for (int round = 0; round < kRefinements; ++round) {
        const SolarPosition sun = solarPosition(moment);
        // Anchored on the previous transit and not on the crossing, which can lie almost 12 hours
        // away and could pull the search to a neighbouring day.
        transit = transitNear(round == 0 ? localNoon : transit, longitude, sun.equationOfTime);
        const std::optional<double> half = halfDayMinutes(latitude, sun.declination);
        if (!half)
            return std::nullopt;
        moment = transit + sign * *half;
    }
    return moment;
}

std::optional<QDateTime> toWholeSecond(std::optional<double> minutes)
{
    if (!minutes)
        return std::nullopt;
    const qint64 seconds = std::llround(*minutes * 60.0);
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

} // namespace

SunTimes SunTimes::forDay(const QDate &date, double latitude, double longitude, const QTimeZone &zone)
{
    SunTimes times;
    // Bad input leaves the times as constructed. Longitude needs no range check, as transitNear
    // takes out whole days.
    if (!date.isValid() || !std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90.0)
        return times;
    // The zone only decides which transit belongs to the date; the results are in UTC.
    const QDateTime noon(date, QTime(12, 0), zone.isValid() ? zone : QTimeZone::utc());
    const double localNoon = double(noon.toMSecsSinceEpoch()) / kMSecsPerMinute;
    times.sunrise = toWholeSecond(horizonCrossing(localNoon, latitude, longitude, -1.0));
    times.sunset = toWholeSecond(horizonCrossing(localNoon, latitude, longitude, +1.0));
    return times;
}
