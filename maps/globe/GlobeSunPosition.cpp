#include "maps/globe/GlobeSunPosition.h"

#include "maps/globe/SceneGeometry.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double radiansPerDegree = std::numbers::pi / 180.0;
constexpr double unixEpochJulianDate = 2440587.5;
constexpr double msecsPerDay = 86400000.0;

double wrapped(double value, double range)
{
    return value - range * std::floor(value / range);
}
} // namespace

double GlobeSunPosition::julianDate(qint64 msecsSinceEpoch)
{
    return unixEpochJulianDate + double(msecsSinceEpoch) / msecsPerDay;
}

void GlobeSunPosition::declinationAndRightAscension(double jd, double *declination, double *rightAscension)
{
    const double n = jd - 2451545.0;
    const double meanLongitude = wrapped(280.460 + 0.9856474 * n, 360.0);
    const double meanAnomaly = wrapped(357.528 + 0.9856003 * n, 360.0) * radiansPerDegree;
    const double eclipticLongitude
        = (meanLongitude + 1.915 * std::sin(meanAnomaly) + 0.020 * std::sin(2.0 * meanAnomaly)) * radiansPerDegree;
    const double obliquity = (23.439 - 0.0000004 * n) * radiansPerDegree;
    *declination = std::asin(std::sin(obliquity) * std::sin(eclipticLongitude)) / radiansPerDegree;
    *rightAscension = wrapped(std::atan2(std::cos(obliquity) * std::sin(eclipticLongitude), std::cos(eclipticLongitude))
                                  / radiansPerDegree,
                              360.0);
}

double GlobeSunPosition::siderealHours(double jd)
{
    const double midnight = std::floor(jd + 0.5) - 0.5;
    const double t = (midnight - 2415020.0) / 36525.0;
    const double g = 6.6460656 + 2400.051262 * t + 0.00002581 * t * t
                     + (jd + 0.5 - std::floor(jd + 0.5)) * 24.0 * 1.002737908;
    return wrapped(g, 24.0);
}

void GlobeSunPosition::subSolarPoint(double jd, double *latitude, double *longitude)
{
    double declination = 0.0;
    double rightAscension = 0.0;
    declinationAndRightAscension(jd, &declination, &rightAscension);
    *latitude = declination;
    *longitude = wrapped(rightAscension - 15.0 * siderealHours(jd) + 180.0, 360.0) - 180.0;
}

QMatrix4x4 GlobeSunPosition::surfaceRotation(double latitude, double longitude)
{
    return SceneGeometry::rotateAboutPoint(QVector3D(), float(-latitude * radiansPerDegree),
                                           float((longitude + 180.0) * radiansPerDegree), 0.0f);
}
