/*
 * Works out the border between day and night and turns it into a fillable path on the map.
 * coverageCircle computes 360 points around the spot beneath the sun, and buildSunShadowOnPath
 * projects them, detects jumps across the map's side edges and closes the shape along the edges.
 * The sines and cosines come from one static table, filled at first use.
 */
#include "maps/NightSideOutline.h"

#include "maps/MapProjection.h"

#include <cmath>

namespace {
constexpr double nightRadiansPerDegree = 0.017453292519943295;
constexpr double nightDegreesPerRadian = 57.29577951308232;
constexpr double earthRadiusKmForCap = 6378.16;
constexpr double kilometresPerAstronomicalUnit = 149597870.7;

std::array<std::pair<double, double>, 360> &mutableSinCosTable()
{
    static std::array<std::pair<double, double>, 360> table{};
    return table;
}
} // namespace

void NightSideOutline::fillSinCosTable()
{
    for (int degree = 0; degree < 360; ++degree) {
        const double radians = degree * nightRadiansPerDegree;
        mutableSinCosTable()[std::size_t(degree)] = {std::sin(radians), std::cos(radians)};
    }
}

// The table starts zeroed, and the sine of 90 degrees is 1 once filled, so a zero there means it
// is still empty.
const std::array<std::pair<double, double>, 360> &NightSideOutline::sinCosTable()
{
    if (mutableSinCosTable()[90].first == 0.0)
        fillSinCosTable();
    return mutableSinCosTable();
}

// Points hold west longitude in x and latitude in y, in degrees. At a radiusVector of 1 the cap's
// radius c is about 89.998 degrees.
QList<QPointF> NightSideOutline::coverageCircle(const Sun &sun)
{
    // An offset of 200 gives 380 and wraps to 20 east, which becomes -20 west; 200 east becomes
    // 160 west.
    double longitude = sun.longitudeFrom180 + 180.0;
    if (longitude > 360.0)
        longitude -= 360.0;
    const double westLongitude = (longitude > 180.0 ? 360.0 - longitude : -longitude) * nightRadiansPerDegree;
    // The cap seen from the sun's distance: just under a quarter circle.
    const double c = std::acos(earthRadiusKmForCap
                               / (sun.radiusVector * kilometresPerAstronomicalUnit + earthRadiusKmForCap));
    const double delta = sun.declination * nightRadiansPerDegree;

    QList<QPointF> points;
    points.reserve(360);
    for (const auto &[sinTheta, cosTheta] : sinCosTable()) {
        const double latitude = std::asin(std::sin(delta) * std::cos(c) + std::cos(delta) * std::sin(c) * cosTheta);
        // a and u are the point's components in the equatorial plane, u along the sun's meridian
        // and a a quarter turn west of it. Turning both by westLongitude before atan2 keeps the
        // right quadrant.
        const double a = sinTheta * std::sin(c);
        const double u = std::cos(c) * std::cos(delta) - std::sin(delta) * std::sin(c) * cosTheta;
        const double west = std::atan2(u * std::sin(westLongitude) + a * std::cos(westLongitude),
                                       u * std::cos(westLongitude) - a * std::sin(westLongitude));
        points.append(QPointF(west * nightDegreesPerRadian, latitude * nightDegreesPerRadian));
    }
    return points;
}

QPainterPath NightSideOutline::constructCoverageCirclePathForSun(const MapProjection &projection, const Sun &sun,
                                                                 QPointF sunPoint)
{
    QPainterPath path;
    // The fill rule must be set before the path is built, because the contains test there depends
    // on it.
    path.setFillRule(Qt::WindingFill);
    buildSunShadowOnPath(path, coverageCircle(sun), sun.declination * nightRadiansPerDegree,
                         0.9 * projection.width(), projection, sunPoint);
    return path;
}

void NightSideOutline::buildSunShadowOnPath(QPainterPath &path, const QList<QPointF> &points, double slat,
                                            double lenLimit, const MapProjection &projection, QPointF sunPoint)
{
    if (points.isEmpty())
        return;
    // Only the sign of slat matters; a declination of exactly zero counts as south.
    const bool north = slat > 0.0;
    const double width = projection.width();
    const double height = projection.height();
    // The projection is given east longitude, so the sign is turned: 160 west becomes -160.
    const auto project = [&](const QPointF &point) {
        double east = -point.x();
        if (east < -180.0)
            east += 360.0;
        return projection.latLonToPoint(point.y(), east);
    };
    const auto distance = [](QPointF a, QPointF b) {
        return float(std::hypot(float(a.x() - b.x()), float(a.y() - b.y())));
    };

    const QPointF first = project(points.first());
    path.moveTo(first);
    QPointF previous = first;
    bool crossed = false;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF next = project(points.at(i));
        // Neighbouring points normally lie close together, so a step of nine tenths of the width
        // means the curve left one side and came back on the other. At width 1000, a step of 995
        // is a jump.
        if (distance(previous, next) < lenLimit) {
            path.lineTo(next);
        } else if (!crossed) {
            crossed = true;
            closeSunCurve(path, north, next.y(), width, height);
        } else if (north) {
            path.lineTo(first.x(), height);
            path.lineTo(0.0, height);
        }
        previous = next;
    }
    const QPointF last = previous;
    // The test has to run before closing lines are added; it treats the open outline as joined
    // from its last point to its first.
    if (path.contains(sunPoint)) {
        // The outline surrounds the day side: the night is everything else.
        path.lineTo(last.x(), height);
        // Under the winding fill the order of these corners matters: a frame running the same way
        // as the outline would fill the enclosed day too.
        path.lineTo(width, height);
        path.lineTo(width, 0.0);
        path.lineTo(0.0, 0.0);
        path.lineTo(0.0, height);
        path.lineTo(first.x(), height);
    } else if (distance(last, first) < lenLimit) {
        path.lineTo(first);
    } else if (!crossed) {
        // The sole jump lies between the last point and the first, so the loop never met it.
        closeSunCurve(path, north, last.y(), width, height);
    }
}

// With the sun north the shape closes along y = 0, otherwise along y = height. For width 1000 and
// y 200, north gives (1000,200), (1000,0), (0,0), (0,200), and the curve goes on from the left
// edge.
void NightSideOutline::closeSunCurve(QPainterPath &path, bool north, double y, double width, double height)
{
    if (north) {
        path.lineTo(width, y);
        path.lineTo(width, 0.0);
        path.lineTo(0.0, 0.0);
        path.lineTo(0.0, y);
    } else {
        path.lineTo(0.0, y);
        path.lineTo(0.0, height);
        path.lineTo(width, height);
        path.lineTo(width, y);
    }
}
