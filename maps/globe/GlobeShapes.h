#pragma once

#include "maps/globe/SceneTypes.h"

#include <QMatrix4x4>
#include <vector>

// Where the globe's lines and markers lie: everything is placed by R(φ, λ),
// the turn that carries (0, 0, r) to latitude φ, longitude λ (degrees) at
// height r. Surface shapes sit at 1.002 so the earth does not hide them;
// the grid at 1.0005. Pure geometry, any thread.
class GlobeShapes
{
public:
    static constexpr float surfaceHeight = 1.002f;
    static constexpr float gridRadius = 1.0005f;
    static constexpr double siteCircleRadius = 0.008;
    static constexpr double spotCircleRadius = 0.0035;
    static constexpr int noRotor = 2147483647;

    static QMatrix4x4 placeRotation(double latitude, double longitude);
    static QVector3D surfacePoint(double latitude, double longitude, double height = surfaceHeight);
    // The unit vector toward a place.
    static QVector3D direction(double latitude, double longitude);

    static SceneEllipseData smallCircle(double latitude, double longitude, double radius);
    // Whether the earth (the unit sphere drawn as facets) hides every point
    // within reach of point from a camera outside it: the sight line passes
    // well inside the sphere before it gets there. Such shapes need no draw.
    static bool hiddenByEarth(const QVector3D &point, float reach, const QVector3D &camera);

    // The great circle through a place heading at angle theta (radians),
    // with the place at u = arcParameter; u grows southward at theta 0.
    static SceneEllipseData greatCircle(double latitude, double longitude, double theta);
    static double arcParameter(double latitude);
    // The angle between two places as a fraction of a full turn.
    static double distanceParameter(const QVector3D &from, const QVector3D &to);

    // From the view centre back to the station along the shorter way.
    static SceneEllipseData stationPath(double stationLatitude, double stationLongitude, double centreLatitude,
                                        double centreLongitude, double bearing);
    // From the station toward the rotor's azimuth (degrees) for 0.95 turn.
    static SceneEllipseData rotorBeam(double stationLatitude, double stationLongitude, int azimuth);
    // From just after the reporter to just before the spot.
    static SceneEllipseData reporterPath(double spotLatitude, double spotLongitude, double reporterLatitude,
                                         double reporterLongitude);

    // The grid, every 15 degrees.
    static std::vector<SceneEllipseData> latitudeCircles();
    static std::vector<SceneEllipseData> meridianCircles();

    // The day's edge seen from the sun (sun turns (0, 0, 1) to the
    // sub-solar point): the terminator at twilightDegrees 0, the twilight
    // boundary at 12.
    static SceneEllipseData sunBoundary(const QMatrix4x4 &sun, double twilightDegrees);
};
