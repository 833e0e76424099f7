/*
 * Computes bearings, distances and path points on a sphere. The bearing and distance functions
 * take degrees and convert them inside, while the intermediate point works on radians and converts
 * only its result.
 */
#include "core/GreatCircle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double bearingBetween(double lon1, double lat1, double lon2, double lat2)
{
    const double phi1 = lat1 * degreesToRadians;
    const double phi2 = lat2 * degreesToRadians;
    // The difference needs no wrapping at the date line: 179 to -179 gives -358 degrees, whose
    // sine and cosine equal those of 2.
    const double deltaLambda = (lon2 - lon1) * degreesToRadians;

    const double y = std::sin(deltaLambda) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(deltaLambda);
    double bearing = std::fmod(std::atan2(y, x), 2 * std::numbers::pi);
    // atan2 gives -180 to 180 degrees. Going due west along the equator gives -90, which becomes
    // 270.
    if (bearing < 0)
        bearing += 2 * std::numbers::pi;
    // A tiny negative angle would round up to exactly 2*pi above.
    if (bearing >= 2 * std::numbers::pi)
        bearing = 0;
    return bearing / degreesToRadians;
}

void bearing_Distance(double &bearing, double &distance, double lon1, double lat1, double lon2,
                      double lat2)
{
    bearing = bearingBetween(lon1, lat1, lon2, lat2);

    const double phi1 = lat1 * degreesToRadians;
    const double phi2 = lat2 * degreesToRadians;
    const double halfDeltaPhi = (phi2 - phi1) / 2;
    const double halfDeltaLambda = (lon2 - lon1) * degreesToRadians / 2;
    // The haversine term runs from 0 for equal points to 1 for opposite ones. Points a quarter
    // turn apart give 0.5, hence an angle of pi/2 and about 10,007.5 km.
    const double a = std::sin(halfDeltaPhi) * std::sin(halfDeltaPhi)
                     + std::cos(phi1) * std::cos(phi2) * std::sin(halfDeltaLambda) * std::sin(halfDeltaLambda);
    // Rounding can push a just past 1 for antipodal points.
    distance = 2 * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0))) * earthRadiusKm;
}

void intermediatePointOnGreatCircle(double &latitude, double &longitude, double lon1, double lat1,
                                    double lon2, double lat2, double d, double f)
{
    // The weights of the two end points: f = 0 gives 1 and 0, f = 1 gives 0 and 1. They divide by
    // sin(d), so d must not be pi either; opposite points have no single path between them.
    const double a = std::sin((1 - f) * d) / std::sin(d);
    const double b = std::sin(f * d) / std::sin(d);
    const double x = a * std::cos(lat1) * std::cos(lon1) + b * std::cos(lat2) * std::cos(lon2);
    const double y = a * std::cos(lat1) * std::sin(lon1) + b * std::cos(lat2) * std::sin(lon2);
    const double z = a * std::sin(lat1) + b * std::sin(lat2);
    latitude = std::atan2(z, std::sqrt(x * x + y * y)) / degreesToRadians;
    longitude = std::atan2(y, x) / degreesToRadians;
}

double longPathBearing(double bearing)
{
    // fmod keeps the sign of its input: 270 gives 90 directly, while -200 gives -20 and needs the
    // correction to 340.
    double reverse = std::fmod(bearing + 180.0, 360.0);
    if (reverse < 0)
        reverse += 360.0;
    return reverse;
}
