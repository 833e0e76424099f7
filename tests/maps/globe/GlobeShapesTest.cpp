#include "maps/globe/GlobeColours.h"
#include "maps/globe/GlobeShapes.h"
#include "maps/globe/Quesa3DView.h"
#include "maps/globe/SceneGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {
constexpr double globeShapesDegree = std::numbers::pi / 180.0;

std::pair<double, double> globeShapesPlace(const QVector3D &point)
{
    const double length = point.length();
    return {std::asin(point.y() / length) / globeShapesDegree,
            std::atan2(-point.x(), -point.z()) / globeShapesDegree};
}

std::pair<double, double> globeShapesAt(const SceneEllipseData &arc, double u)
{
    return globeShapesPlace(SceneGeometry::ellipsePoint(arc, u));
}
} // namespace

TEST(GlobeShapes, placesAndSmallCirclesSitOnTheSurface)
{
    for (const auto &[latitude, longitude] : {std::pair{0.0, 0.0}, {51.5, -0.1}, {-33.9, 151.2}}) {
        const auto [lat, lon] = globeShapesPlace(GlobeShapes::surfacePoint(latitude, longitude));
        EXPECT_NEAR(lat, latitude, 1e-4);
        EXPECT_NEAR(lon, longitude, 1e-4);
        const SceneEllipseData circle = GlobeShapes::smallCircle(latitude, longitude, 0.008);
        EXPECT_NEAR(circle.origin.length(), 1.002, 1e-5);
        EXPECT_NEAR(circle.majorRadius.length(), 0.008, 1e-6);
        EXPECT_NEAR(QVector3D::dotProduct(circle.majorRadius, circle.origin), 0.0, 1e-6);
    }
}

// The rotor beam leaves the station on its azimuth: 0 due north, 90 east.
TEST(GlobeShapes, rotorBeamLeavesOnItsAzimuth)
{
    const SceneEllipseData north = GlobeShapes::rotorBeam(10.0, 20.0, 0);
    const auto [startLat, startLon] = globeShapesAt(north, north.uMin);
    EXPECT_NEAR(startLat, 10.0, 1e-3);
    EXPECT_NEAR(startLon, 20.0, 1e-3);
    EXPECT_NEAR(north.uMax - north.uMin, 0.95, 1e-6);
    const auto [northLat, northLon] = globeShapesAt(north, north.uMin + 0.01);
    EXPECT_NEAR(northLat, 13.6, 1e-3);
    EXPECT_NEAR(northLon, 20.0, 1e-3);

    const SceneEllipseData east = GlobeShapes::rotorBeam(0.0, 0.0, 90);
    const auto [eastLat, eastLon] = globeShapesAt(east, east.uMin + 0.01);
    EXPECT_NEAR(eastLat, 0.0, 1e-3);
    EXPECT_NEAR(eastLon, 3.6, 1e-3);
}

// The station path runs from the view centre to the station; a centre at
// the station gives a path of no length.
TEST(GlobeShapes, stationPathJoinsTheViewCentreToTheStation)
{
    const double station[] = {45.0, -75.0};
    const double centre[] = {-34.0, 18.0};
    double bearing = std::atan2(0, 1); // filled below
    {
        const double f1 = station[0] * globeShapesDegree, f2 = centre[0] * globeShapesDegree;
        const double dl = (centre[1] - station[1]) * globeShapesDegree;
        bearing = std::atan2(std::sin(dl) * std::cos(f2),
                             std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl))
                  / globeShapesDegree;
        if (bearing < 0)
            bearing += 360.0;
    }
    const SceneEllipseData path = GlobeShapes::stationPath(station[0], station[1], centre[0], centre[1], bearing);
    const auto [fromLat, fromLon] = globeShapesAt(path, path.uMin);
    const auto [toLat, toLon] = globeShapesAt(path, path.uMax);
    EXPECT_NEAR(fromLat, centre[0], 0.01);
    EXPECT_NEAR(fromLon, centre[1], 0.01);
    EXPECT_NEAR(toLat, station[0], 0.01);
    EXPECT_NEAR(toLon, station[1], 0.01);

    const SceneEllipseData none = GlobeShapes::stationPath(station[0], station[1], station[0], station[1], 0.0);
    EXPECT_NEAR(none.uMax - none.uMin, 0.0, 1e-4);
}

TEST(GlobeShapes, reporterPathEndsJustShortOfTheSpot)
{
    const SceneEllipseData path = GlobeShapes::reporterPath(35.0, 139.0, 52.0, 13.0);
    const auto [nearSpotLat, nearSpotLon] = globeShapesAt(path, path.uMax);
    EXPECT_NEAR(nearSpotLat, 35.0, 0.5);
    EXPECT_NEAR(nearSpotLon, 139.0, 0.5);
    const auto [nearReporterLat, nearReporterLon] = globeShapesAt(path, path.uMin);
    EXPECT_NEAR(nearReporterLat, 52.0, 1.5);
    EXPECT_NEAR(nearReporterLon, 13.0, 1.5);
}

// The grid has 11 latitude and 12 meridian circles; the terminator is the
// great circle 90 degrees from the sub-solar point, the twilight line 12
// degrees further into the night.
TEST(GlobeShapes, gridAndSunBoundaries)
{
    EXPECT_EQ(GlobeShapes::latitudeCircles().size(), 11u);
    EXPECT_EQ(GlobeShapes::meridianCircles().size(), 12u);
    const QMatrix4x4 sun = GlobeShapes::placeRotation(20.0, 30.0);
    const QVector3D sunward = GlobeShapes::direction(20.0, 30.0);
    for (double twilight : {0.0, 12.0}) {
        const SceneEllipseData boundary = GlobeShapes::sunBoundary(sun, twilight);
        for (double u : {0.0, 0.3, 0.7}) {
            const QVector3D point = SceneGeometry::ellipsePoint(boundary, u);
            const double angle = std::acos(QVector3D::dotProduct(point.normalized(), sunward)) / globeShapesDegree;
            EXPECT_NEAR(angle, 90.0 + twilight, 0.05) << twilight;
        }
    }
}

// Due south is still the near colour; a hair past it the far one.
// A shape left out as hidden must really be behind the earth: every point
// within its reach is seen through the sphere's inside. The far side's
// centre is hidden, the near side, the horizon and anything seen from
// inside the earth are not.
TEST(GlobeShapes, onlyShapesBehindTheEarthCountAsHidden)
{
    const QVector3D camera(0.0f, 0.0f, 3.0f);
    EXPECT_TRUE(GlobeShapes::hiddenByEarth(QVector3D(0.0f, 0.0f, -1.002f), 0.005f, camera));
    EXPECT_FALSE(GlobeShapes::hiddenByEarth(QVector3D(0.0f, 0.0f, 1.002f), 0.005f, camera));
    // On the horizon as seen from the camera, and a side point that lies
    // beyond it, so the earth hides it.
    const float horizon = std::acos(1.0f / 3.0f);
    EXPECT_FALSE(GlobeShapes::hiddenByEarth(QVector3D(std::sin(horizon), 0.0f, std::cos(horizon)) * 1.002f, 0.005f,
                                            camera));
    EXPECT_TRUE(GlobeShapes::hiddenByEarth(QVector3D(1.002f, 0.0f, 0.0f), 0.005f, camera));
    EXPECT_FALSE(GlobeShapes::hiddenByEarth(QVector3D(0.0f, 0.0f, -1.002f), 0.005f, QVector3D(0.0f, 0.0f, 0.5f)));

    const auto seenThroughEarth = [](const QVector3D &from, const QVector3D &to) {
        for (int step = 1; step < 2000; ++step) {
            if ((from + (to - from) * (float(step) / 2000.0f)).length() < 0.98f)
                return true;
        }
        return false;
    };
    int hidden = 0;
    int checked = 0;
    for (const float distance : {1.05f, 1.5f, 3.0f, 20.0f}) {
        const QVector3D eye = QVector3D(0.3f, -0.5f, 0.8f).normalized() * distance;
        for (int latitude = -88; latitude <= 88; latitude += 8) {
            for (int longitude = -180; longitude < 180; longitude += 9) {
                const QVector3D point = GlobeShapes::surfacePoint(latitude, longitude);
                if (!GlobeShapes::hiddenByEarth(point, 0.006f, eye))
                    continue;
                ++hidden;
                for (const QVector3D &offset : {QVector3D(0.006f, 0.0f, 0.0f), QVector3D(0.0f, -0.006f, 0.0f),
                                                QVector3D(0.0f, 0.0f, 0.006f), QVector3D(-0.0035f, 0.0035f, 0.0f)}) {
                    ++checked;
                    EXPECT_TRUE(seenThroughEarth(eye, point + offset)) << latitude << ", " << longitude << " from " << distance;
                }
            }
        }
    }
    EXPECT_GT(hidden, 1000);
    EXPECT_EQ(checked, hidden * 4);
}

TEST(GlobeShapes, stationPathColourTurnsBluePastDueSouth)
{
    const GlobeColours colours;
    EXPECT_EQ(colours.forStationBearing(0.0), colours.attributeSetPurple);
    EXPECT_EQ(colours.forStationBearing(180.0), colours.attributeSetPurple);
    EXPECT_EQ(colours.forStationBearing(180.0001), colours.attributeSetBlue);
    EXPECT_EQ(colours.forStationBearing(359.9), colours.attributeSetBlue);
}

// A pick on the texture's seam (u 0) or at the south pole's edge (v 0)
// names no place; anywhere else u and v turn into longitude and latitude.
TEST(GlobeShapes, texturePointsOnTheSeamOrThePoleAnswerNothing)
{
    double latitude = 7.0;
    double longitude = 7.0;
    EXPECT_FALSE(Quesa3DView::placeOfTexturePoint(0.0, 0.5, &latitude, &longitude));
    EXPECT_FALSE(Quesa3DView::placeOfTexturePoint(0.5, 0.0, &latitude, &longitude));
    EXPECT_EQ(latitude, 7.0);
    EXPECT_EQ(longitude, 7.0);
    ASSERT_TRUE(Quesa3DView::placeOfTexturePoint(0.75, 0.25, &latitude, &longitude));
    EXPECT_DOUBLE_EQ(latitude, -45.0);
    EXPECT_DOUBLE_EQ(longitude, 90.0);
}
