#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <optional>

// Sunrise and sunset of one civil day at one place, from the low-precision
// solar position of the NOAA solar calculator (after Meeus, Astronomical
// Algorithms): good to about a minute between the polar circles. Rise and set
// are the moments the sun's upper limb touches a sea-level horizon, with the
// usual 34 arc-minutes of refraction (a zenith distance of 90.833 degrees).
class SunTimes
{
public:
    // The sunrise and sunset around local noon of the day in the zone, at a
    // latitude and longitude in degrees (north and east positive). A day on
    // which the sun never rises or never sets has neither.
    static SunTimes forDay(const QDate &date, double latitude, double longitude, const QTimeZone &zone);

    // UTC, rounded to the whole second.
    std::optional<QDateTime> sunrise;
    std::optional<QDateTime> sunset;
};
