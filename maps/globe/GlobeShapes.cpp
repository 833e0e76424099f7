/*
 * Computes the circles and arcs drawn on the globe, as ellipses given by an origin and two radius
 * vectors, and tests whether the earth hides a point. The earth is the unit sphere about the
 * origin, with y through the north pole. Paths and beams start from greatCircle, which lays a full
 * circle through a place, and are then cut to length by shapesArcBetween. The cuts are fractions
 * of a full turn, counted from majorRadius, so arcParameter and distanceParameter return that unit
 * as well.
 */
#include "maps/globe/GlobeShapes.h"

#include "core/GreatCircle.h"
#include "maps/globe/GlobeSunPosition.h"
#include "maps/globe/SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double shapesTwoPi = 2.0 * std::numbers::pi;
constexpr double shapesRadiansPerDegree = std::numbers::pi / 180.0;
// The sun's parallax at one astronomical unit: the lit cap is a hair larger
// than a half.
const double shapesSunParallax = std::numbers::pi / 2.0 - std::acos(4.263508852625166e-05);

SceneEllipseData shapesArcBetween(SceneEllipseData arc, double uMin, double uMax)
{
    arc.uMin = float(uMin);
    arc.uMax = float(uMax);
    return arc;
}
} // namespace

QMatrix4x4 GlobeShapes::placeRotation(double latitude, double longitude)
{
    return GlobeSunPosition::surfaceRotation(latitude, longitude);
}

// The height counts from the earth's centre, not from the ground: 1 lies on the unit sphere, 0 at
// the centre.
QVector3D GlobeShapes::surfacePoint(double latitude, double longitude, double height)
{
    return placeRotation(latitude, longitude).map(QVector3D(0.0f, 0.0f, float(height)));
}

QVector3D GlobeShapes::direction(double latitude, double longitude)
{
    return surfacePoint(latitude, longitude, 1.0).normalized();
}

// The circle is flat and touches the sphere of surfaceHeight at its centre, so its rim stands
// higher than its middle. The radius is in earth radii, not degrees.
SceneEllipseData GlobeShapes::smallCircle(double latitude, double longitude, double radius)
{
    const QMatrix4x4 turn = placeRotation(latitude, longitude);
    SceneEllipseData circle;
    circle.origin = turn.map(QVector3D(0.0f, 0.0f, surfaceHeight));
    circle.majorRadius = turn.mapVector(QVector3D(0.0f, float(radius), 0.0f));
    circle.minorRadius = turn.mapVector(QVector3D(float(radius), 0.0f, 0.0f));
    return circle;
}

bool GlobeShapes::hiddenByEarth(const QVector3D &point, float reach, const QVector3D &camera)
{
    // The drawn sphere's facets lie a little inside the true one; a sight
    // line that comes this close to the centre meets them for certain.
    constexpr float surelyInside = 0.98f;
    if (camera.length() <= 1.0f)
        return false;
    const QVector3D sight = point - camera;
    const float lengthSquared = QVector3D::dotProduct(sight, sight);
    // Written as a negation so that NaN coordinates also end here and count as not hidden.
    if (!(lengthSquared > 0.0f))
        return false;
    // The place along the sight line nearest the earth's centre, 0 at the camera and 1 at the
    // point. From a camera at (0, 0, 3), the far point (0, 0, -1) gives 12 / 16 = 0.75 and a line
    // through the centre, so it is hidden; the near point (0, 0, 1) gives 6 / 4 = 1.5 and is not.
    const float nearest = -QVector3D::dotProduct(camera, sight) / lengthSquared;
    // The line is nearest the centre at or beyond the point: nothing lies
    // between them.
    if (!(nearest < 0.99f) || nearest <= 0.0f)
        return false;
    // A point within reach of this one has its sight line within reach of
    // this one's all the way.
    return (camera + sight * nearest).length() + reach < surelyInside;
}

SceneEllipseData GlobeShapes::greatCircle(double latitude, double longitude, double theta)
{
    const QVector3D axis = direction(latitude, longitude);
    const QMatrix4x4 toMeridian = SceneGeometry::rotateAboutPoint(QVector3D(), 0.0f,
                                                                  float((longitude + 180.0) * shapesRadiansPerDegree), 0.0f);
    // Turning about the place's own axis leaves the place where it is, so whatever theta (radians)
    // is, the circle passes through it at the same parameter, arcParameter of its latitude. The
    // path methods depend on this.
    const QMatrix4x4 turn = SceneGeometry::rotateAboutAxis(QVector3D(), axis, float(theta));
    SceneEllipseData arc;
    arc.origin = QVector3D();
    arc.majorRadius = turn.mapVector(QVector3D(0.0f, surfaceHeight, 0.0f));
    arc.minorRadius = turn.mapVector(toMeridian.mapVector(QVector3D(0.0f, 0.0f, surfaceHeight)));
    return arc;
}

// The angle from the north pole as a fraction of a turn: 0 at the pole, 0.25 at the equator, and
// for latitude 30 an angle of 60 degrees, 0.1667.
double GlobeShapes::arcParameter(double latitude)
{
    return std::acos(std::clamp(std::sin(latitude * shapesRadiansPerDegree), -1.0, 1.0)) / shapesTwoPi;
}

double GlobeShapes::distanceParameter(const QVector3D &from, const QVector3D &to)
{
    // Both vectors must have length 1. Rounding can push the dot product of equal directions just
    // past 1, where acos would give NaN, hence the clamp. The result runs from 0 to 0.5 for
    // opposite places.
    return std::acos(std::clamp(double(QVector3D::dotProduct(from, to)), -1.0, 1.0)) / shapesTwoPi;
}

SceneEllipseData GlobeShapes::stationPath(double stationLatitude, double stationLongitude, double centreLatitude,
                                          double centreLongitude, double bearing)
{
    const double uA = arcParameter(stationLatitude);
    const double d = distanceParameter(direction(stationLatitude, stationLongitude),
                                       direction(centreLatitude, centreLongitude));
    // Falling parameters lead from the station along the bearing. From latitude 30 to a centre a
    // quarter turn away the arc runs from 0.1667 - 0.25 = -0.0833 to 0.1667; a negative start just
    // lies beyond majorRadius.
    return shapesArcBetween(greatCircle(stationLatitude, stationLongitude, -bearing * shapesRadiansPerDegree), uA - d, uA);
}

SceneEllipseData GlobeShapes::rotorBeam(double stationLatitude, double stationLongitude, int azimuth)
{
    const double uA = arcParameter(stationLatitude);
    // The beam follows rising parameters, the opposite way to stationPath, so the half turn in 180
    // - azimuth makes azimuth 0 point north. It stops 0.05 of a turn, 18 degrees, before closing
    // on the station.
    return shapesArcBetween(greatCircle(stationLatitude, stationLongitude, (180.0 - azimuth) * shapesRadiansPerDegree), uA,
                      uA + 0.95);
}

SceneEllipseData GlobeShapes::reporterPath(double spotLatitude, double spotLongitude, double reporterLatitude,
                                           double reporterLongitude)
{
    double bearing = 0.0;
    double distance = 0.0;
    // Longitude goes before latitude here, unlike in this class's own methods.
    bearing_Distance(bearing, distance, spotLongitude, spotLatitude, reporterLongitude, reporterLatitude);
    const double uA = arcParameter(spotLatitude);
    const double d
        = distanceParameter(direction(spotLatitude, spotLongitude), direction(reporterLatitude, reporterLongitude));
    // Both ends are trimmed: 0.003 of a turn (1.08 degrees) at the reporter and 0.0005 (0.18
    // degrees) at the spot.
    return shapesArcBetween(greatCircle(spotLatitude, spotLongitude, -bearing * shapesRadiansPerDegree), uA - d + 0.003,
                      uA - 0.0005);
}

std::vector<SceneEllipseData> GlobeShapes::latitudeCircles()
{
    std::vector<SceneEllipseData> circles;
    for (int latitude = -75; latitude <= 75; latitude += 15) {
        const double phi = latitude * shapesRadiansPerDegree;
        SceneEllipseData circle;
        circle.origin = QVector3D(0.0f, float(std::sin(phi)), 0.0f);
        // The extra 0.0005 lifts the line off the surface. At latitude 60 the circle sits at y
        // 0.866 with radius 0.5005.
        circle.majorRadius = QVector3D(float(std::cos(phi) + 0.0005), 0.0f, 0.0f);
        circle.minorRadius = QVector3D(0.0f, 0.0f, float(std::cos(phi) + 0.0005));
        circles.push_back(circle);
    }
    return circles;
}

std::vector<SceneEllipseData> GlobeShapes::meridianCircles()
{
    std::vector<SceneEllipseData> circles;
    // Each circle covers a meridian and the one opposite, so 165 is the last; 180 would draw 0
    // again.
    for (int longitude = 0; longitude <= 165; longitude += 15) {
        QMatrix4x4 turn;
        turn.rotate(float(longitude), 0.0f, 1.0f, 0.0f);
        SceneEllipseData circle;
        circle.majorRadius = QVector3D(0.0f, gridRadius, 0.0f);
        circle.minorRadius = turn.mapVector(QVector3D(0.0f, 0.0f, gridRadius));
        circles.push_back(circle);
    }
    return circles;
}

SceneEllipseData GlobeShapes::sunBoundary(const QMatrix4x4 &sun, double twilightDegrees)
{
    // Twilight degrees push the circle's plane toward negative z of the sun's frame and shrink it:
    // 18 gives a of about -0.314, an origin at -0.309 and a radius of 0.9516.
    const double a = shapesSunParallax - twilightDegrees * shapesRadiansPerDegree;
    SceneEllipseData boundary;
    boundary.origin = sun.map(QVector3D(0.0f, 0.0f, float(std::sin(a))));
    boundary.majorRadius = sun.mapVector(QVector3D(0.0f, float(std::cos(a) + 0.0005), 0.0f));
    boundary.minorRadius = sun.mapVector(QVector3D(float(std::cos(a) + 0.0005), 0.0f, 0.0f));
    return boundary;
}
