/*
 * Works out spot markers, age classes and path geometry without drawing. Paths are first computed
 * as latitude and longitude in degrees, then polylines projects them and cuts them where they
 * wrap, so the same points serve any view width or turn of the map. The functions keep no state
 * between calls.
 */
#include "maps/MapSpotLayer.h"

#include "core/GreatCircle.h"
#include "core/widgets/ArrowPath.h"
#include "maps/MapProjection.h"
#include "records/DXSpotObject.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double degrees = 180.0 / M_PI;
constexpr double radians = M_PI / 180.0;
} // namespace

MapSpotLayer::Marker MapSpotLayer::markerForLocator(int locator)
{
    switch (locator) {
    case 1: case 10: case 11: case 14: case 16: case 17: return Marker::Circle;
    case 3: case 4: case 5: return Marker::Cross;
    case 6: return Marker::X;
    case 7: return Marker::Z;
    case 9: case 12: return Marker::Box;
    // Values not listed, such as 2, 8 or a negative one, get no marker.
    default: return Marker::None;
    }
}

MapSpotLayer::Age MapSpotLayer::ageClass(double ageSeconds)
{
    // The limits are exclusive: exactly 1800 seconds is still Recent and exactly 300 is Fresh, as
    // is a negative age.
    if (ageSeconds > 1800.0)
        return Age::Old;
    if (ageSeconds > 300.0)
        return Age::Recent;
    return Age::Fresh;
}

QList<MapSpotLayer::GeoPoint> MapSpotLayer::greatCirclePoints(double latitude1, double longitude1, double latitude2,
                                                              double longitude2)
{
    const double phi1 = latitude1 * radians;
    const double phi2 = latitude2 * radians;
    const double cosine = std::sin(phi1) * std::sin(phi2)
                          + std::cos(phi1) * std::cos(phi2) * std::cos((longitude2 - longitude1) * radians);
    // Rounding can push the cosine just past 1 for nearly equal places, where acos would give NaN.
    const double d = std::acos(std::clamp(cosine, -1.0, 1.0));
    // Written as a negation so that a NaN distance also returns empty.
    if (!(d > 0.0))
        return {};
    // A quarter of the globe, 1.57 radians, gives n = 62: 61 inner points and the far end. The
    // start is not in the list.
    const int n = std::max(3, int(40.0 * d));
    QList<GeoPoint> points;
    points.reserve(n);
    for (int k = 1; k < n; ++k) {
        GeoPoint p{};
        intermediatePointOnGreatCircle(p.latitude, p.longitude, longitude1 * radians, phi1, longitude2 * radians,
                                       phi2, d, double(k) / n);
        points.append(p);
    }
    points.append({latitude2, longitude2});
    return points;
}

QList<MapSpotLayer::GeoPoint> MapSpotLayer::rotorBearingPoints(double latitude, double longitude, double azimuthDegrees)
{
    // The fraction of a degree is dropped: 45.9 is drawn as 45.
    const double theta = std::trunc(azimuthDegrees) * radians;
    const double phi1 = latitude * radians;
    const double lambda1 = longitude * radians;
    // These are the cosine and sine of D in radians, so the three must change together. The sine
    // is negative because the arc is longer than half a turn.
    const double cosD = 0.9531007888287781;
    const double sinD = -0.3026530791747556;
    const double D = 5.9757102495683565;
    const double phi2 = std::asin(std::sin(phi1) * cosD + std::cos(phi1) * sinD * std::cos(theta));
    const double lambda2 = lambda1 + std::atan2(std::sin(theta) * sinD * std::cos(phi1), cosD - std::sin(phi1) * std::sin(phi2));
    QList<GeoPoint> points;
    points.reserve(478);
    for (int k = 1; k <= 477; ++k) {
        GeoPoint p{};
        // Passing D, rather than the short distance between the two ends, sends the points the
        // long way round.
        intermediatePointOnGreatCircle(p.latitude, p.longitude, lambda1, phi1, lambda2, phi2, D, k / 478.0);
        points.append(p);
    }
    double endLongitude = lambda2 * degrees;
    // Brings the longitude back to -180…180, since adding the angle to the station's longitude can
    // leave that range.
    endLongitude = std::remainder(endLongitude, 360.0);
    points.append({phi2 * degrees, endLongitude});
    return points;
}

QList<QList<QPointF>> MapSpotLayer::polylines(const MapProjection &projection, const QList<GeoPoint> &points,
                                              double viewWidth)
{
    QList<QList<QPointF>> parts;
    for (const GeoPoint &point : points) {
        const QPointF p = projection.latLonToPoint(point.latitude, point.longitude, viewWidth);
        // The empty test must come first, because last() needs an element. At one pixel per degree
        // in a 360 wide view, going from 358 to 2 is a step of 356, above the limit of 340, and
        // starts a new part.
        if (parts.isEmpty() || projection.isWrapStep(p.x() - parts.last().last().x(), viewWidth))
            parts.append(QList<QPointF>{});
        parts.last().append(p);
    }
    return parts;
}

QPainterPath MapSpotLayer::propagationArrow(const MapProjection &projection, const GeoPoint &spotter,
                                            const GeoPoint &firstPathPoint, double viewWidth)
{
    const QPointF from = projection.latLonToPoint(spotter.latitude, spotter.longitude, viewWidth);
    const QPointF toward = projection.latLonToPoint(firstPathPoint.latitude, firstPathPoint.longitude, viewWidth);
    if (projection.isWrapStep(toward.x() - from.x(), viewWidth))
        return {};
    return bezierPathWithArrowFromPoint(from, toward, 0.0, 9.0, 6.0);
}
