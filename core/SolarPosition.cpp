/*
 * Computes the sun's position for a Julian day and the point on Earth it stands over. Time becomes
 * centuries from 1900, meanElements evaluates the orbit's polynomials there, and sunpos solves
 * Kepler's equation and turns the ecliptic longitude into right ascension and declination.
 * subSolarPoint then subtracts the sidereal time to get a longitude. The methods share no state,
 * so they can be called in any order.
 */
#include "core/SolarPosition.h"

#include <cmath>

namespace {
constexpr double sunposDegreesPerRadian = 57.29577951308232;
constexpr double sunposRadiansPerDegree = 0.017453292519943295;
constexpr double sunposEpoch1900 = 2415020.0;
constexpr double sunposOneArcSecond = 4.84813681109536e-6; // radians
} // namespace

double SolarPosition::reduceDegrees(double degrees)
{
    // Rounding down, not toward zero, lifts negative angles too: -30 gives floor -1 and so 330.
    return degrees - 360.0 * std::floor(degrees / 360.0);
}

double SolarPosition::reduceHours(double hours)
{
    return hours - 24.0 * std::floor(hours / 24.0);
}

SolarPosition::MeanElements SolarPosition::meanElements(double julianDay)
{
    MeanElements m;
    // JD 2451545.0 lies 36525 days after the epoch, so t is exactly 1 there.
    const double t = (julianDay - sunposEpoch1900) / 36525.0;
    m.t = t;
    m.meanAnomaly = reduceDegrees(358.47583 + 35999.04975 * t - 0.00015 * t * t - 0.0000033 * t * t * t);
    m.eccentricity = 0.01675104 - 0.0000418 * t - 0.000000126 * t * t;
    m.meanLongitude = reduceDegrees(279.69668 + 36000.76892 * t + 0.0003025 * t * t);
    m.obliquity = 23.452294 - 0.0130125 * t - 0.00000164 * t * t + 0.000000503 * t * t * t;
    return m;
}

SolarPosition::Sun SolarPosition::sunpos(double julianDay)
{
    const MeanElements m = meanElements(julianDay);
    const double e = m.eccentricity;
    const double meanAnomaly = m.meanAnomaly * sunposRadiansPerDegree;

    // Kepler's equation by Newton's method, to one arc second.
    Sun sun;
    double eccentricAnomaly = meanAnomaly;
    for (;;) {
        const double step = (eccentricAnomaly - e * std::sin(eccentricAnomaly) - meanAnomaly)
                            / (1.0 - e * std::cos(eccentricAnomaly));
        eccentricAnomaly -= step;
        ++sun.keplerRounds;
        if (std::fabs(step) < sunposOneArcSecond)
            break;
    }
    const double trueAnomaly = reduceDegrees(
        2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(eccentricAnomaly / 2.0)) * sunposDegreesPerRadian);
    // Not reduced: 359.5 plus a difference of 1.9 stays 361.4, which the sines and cosines below
    // accept.
    const double longitude = m.meanLongitude + trueAnomaly - m.meanAnomaly;
    sun.eclipticLongitude = longitude;
    sun.radiusVector = 1.0000002 * (1.0 - e * e) / (1.0 + e * std::cos(trueAnomaly * sunposRadiansPerDegree));

    const double obliquity = m.obliquity * sunposRadiansPerDegree;
    const double lambda = longitude * sunposRadiansPerDegree;
    sun.rightAscension = reduceDegrees(
        std::atan2(std::cos(obliquity) * std::sin(lambda), std::cos(lambda)) * sunposDegreesPerRadian);
    sun.declination = std::asin(std::sin(obliquity) * std::sin(lambda)) * sunposDegreesPerRadian;
    return sun;
}

double SolarPosition::greenwichSiderealTime(double julianDay)
{
    // Julian days begin at noon. For 2451545.25 the preceding midnight is 2451544.5 and
    // universalTime is 18 hours.
    const double midnight = std::floor(julianDay + 0.5) - 0.5;
    const double t = (midnight - sunposEpoch1900) / 36525.0;
    const double universalTime = (julianDay + 0.5 - std::floor(julianDay + 0.5)) * 24.0;
    return reduceHours(6.6460656 + 2400.051262 * t + 0.00002581 * t * t + 1.002737908 * universalTime);
}

SolarPosition::SubSolarPoint SolarPosition::subSolarPoint(double julianDay)
{
    const Sun sun = sunpos(julianDay);
    SubSolarPoint point;
    point.declination = sun.declination;
    point.radiusVector = sun.radiusVector;
    // Fifteen degrees per sidereal hour: right ascension 100 at 5 hours gives 100 - 75 - 180 =
    // -155, reduced to 205, which is 25 degrees east plus 180.
    point.longitudeFrom180 = reduceDegrees(sun.rightAscension - 15.0 * greenwichSiderealTime(julianDay) - 180.0);
    return point;
}
