/*
 * Turns a moment into the rotation that points the globe's front at the sun: milliseconds become a
 * Julian date, the shared almanac gives the sub-solar point for that date, and the point becomes a
 * matrix.
 */
#include "maps/globe/GlobeSunPosition.h"

#include "core/SolarPosition.h"
#include "maps/globe/SceneGeometry.h"

#include <numbers>

namespace {
constexpr double sunRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double sunUnixEpochJulianDate = 2440587.5;
constexpr double sunMsecsPerDay = 86400000.0;
} // namespace

double GlobeSunPosition::julianDate(qint64 msecsSinceEpoch)
{
    return sunUnixEpochJulianDate + double(msecsSinceEpoch) / sunMsecsPerDay;
}

void GlobeSunPosition::subSolarPoint(double jd, double *latitude, double *longitude)
{
    const SolarPosition::SubSolarPoint point = SolarPosition::subSolarPoint(jd);
    *latitude = point.declination;
    *longitude = point.longitudeFrom180 - 180.0;
}

QMatrix4x4 GlobeSunPosition::sunRotation(double jd)
{
    double latitude = 0.0;
    double longitude = 0.0;
    subSolarPoint(jd, &latitude, &longitude);
    return surfaceRotation(latitude, longitude);
}

QMatrix4x4 GlobeSunPosition::surfaceRotation(double latitude, double longitude)
{
    // Latitude 0, longitude 0 gives a plain half turn about y, which carries the front point (0,
    // 0, 1) to −z.
    return SceneGeometry::rotateAboutPoint(QVector3D(), float(-latitude * sunRadiansPerDegree),
                                           float((longitude + 180.0) * sunRadiansPerDegree), 0.0f);
}
