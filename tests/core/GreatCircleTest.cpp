/*
 * Checks great-circle bearings, distances and points along a path on a sphere. Angles go in as
 * longitude before latitude, in degrees for bearings and distances but in radians for intermediate
 * points, whose results come back in degrees.
 */
#include "core/GreatCircle.h"
#include "core/FootprintPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

namespace {

struct Path
{
    double lon1, lat1, lon2, lat2;
    double bearing;
    double distanceKm;
};

TEST(GreatCircle, BearingAndDistance)
{
    // A quarter of the circumference, the distance for 90 degrees of arc.
    const double quarter = std::numbers::pi * earthRadiusKm / 2;
    // The due south case spans 42 - 10 = 32 degrees at about 111.195 km each. Opposite points have
    // no single shortest path; 90 is the bearing expected there.
    const Path cases[] = {
        {0, 0, 90, 0, 90, quarter},
        {0, 0, -90, 0, 270, quarter},
        {10, 20, 10, 20, 0, 0},
        {0, 0, 0, 90, 0, quarter},
        {-71, 42, -71, 10, 180, 32 * 111.19492664455873},   // due south: 180, never -180
        {0, 0, 180, 0, 90, 2 * quarter},
    };
    for (const auto &c : cases) {
        // No valid result is negative, so an output left unwritten is noticed.
        double bearing = -1, distance = -1;
        bearing_Distance(bearing, distance, c.lon1, c.lat1, c.lon2, c.lat2);
        EXPECT_NEAR(bearing, c.bearing, 1e-9);
        EXPECT_NEAR(distance, c.distanceKm, 1e-6);
        EXPECT_GE(bearing, 0);
        EXPECT_LT(bearing, 360);
    }
    double bearing = 0, distance = 0;
    bearing_Distance(bearing, distance, 0, 0, 90, 0);
    EXPECT_NEAR(distance, 10007.54, 0.005);
}

TEST(GreatCircle, LongPathTurnsAroundIntoTheCompassRange)
{
    // Add 180 and wrap into 0 to 360: -200 gives -20, so 340, and 540 gives 720, so 0.
    const struct { double bearing, reverse; } cases[] = {{359.0, 179.0}, {90.0, 270.0}, {350.0, 170.0}, {180.0, 0.0},
                                                         {-10.0, 170.0}, {-200.0, 340.0}, {540.0, 0.0}};
    for (const auto &each : cases)
        EXPECT_DOUBLE_EQ(longPathBearing(each.bearing), each.reverse) << each.bearing;
}

TEST(GreatCircle, BearingBetweenKnownCities)
{
    // Boston to London sets out at about 53 degrees.
    EXPECT_NEAR(bearingBetween(-71.06, 42.36, -0.13, 51.51), 53.1, 0.1);
    // A hair west of the meridian: still in range, never negative.
    EXPECT_NEAR(bearingBetween(0, 0, -1e-9, -10), 180, 1e-6);
    // The raw angle is a tiny negative number, which must wrap to just under 360.
    EXPECT_LT(bearingBetween(0, 0, -1e-9, 10), 360);
}

TEST(GreatCircle, IntermediatePointsLieOnThePath)
{
    const double r = degreesToRadians;
    double latitude = -1, longitude = -1;
    // The outputs take latitude first, the reverse of the input order.
    intermediatePointOnGreatCircle(latitude, longitude, 0, 0, 90 * r, 0, 90 * r, 0.5);
    EXPECT_NEAR(latitude, 0, 1e-9);
    EXPECT_NEAR(longitude, 45, 1e-9);

    intermediatePointOnGreatCircle(latitude, longitude, 0, 0, 0, 90 * r, 90 * r, 1.0 / 3);
    EXPECT_NEAR(latitude, 30, 1e-9);
    EXPECT_NEAR(longitude, 0, 1e-9);

    // Fraction 0 gives back the start point, in degrees.
    intermediatePointOnGreatCircle(latitude, longitude, 10 * r, 20 * r, 30 * r, 40 * r, 0.4, 0);
    EXPECT_NEAR(latitude, 20, 1e-9);
    EXPECT_NEAR(longitude, 10, 1e-9);
}

TEST(GreatCircle, FootprintPointsSortByX)
{
    std::vector<FootprintPoint> points{{3, 0}, {-1, 5}, {2, 1}};
    std::sort(points.begin(), points.end(), FootprintPoint::compareByX);
    EXPECT_EQ(points[0].x, -1);
    EXPECT_EQ(points[1].x, 2);
    EXPECT_EQ(points[2].x, 3);
}

} // namespace
