/*
 * Checks the filled outline of the night side by asking whether chosen points of the map lie
 * inside the path. The first two tests build the whole path from a sun position and a projection
 * turned to a station, then probe poles, midnight and the point under the sun. The last one closes
 * a bare path by hand to see which half of the image gets filled.
 */
#include "maps/MapProjection.h"
#include "maps/NightSideOutline.h"

#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct NightCase
{
    const char *name;
    // Degrees, positive to the north; the sign decides which pole is dark.
    double declination;
    double sunLongitude; // geographic
    double station;      // the map's turn
};

} // namespace

// The dark pole is filled and the lit one clear, the midnight meridian dark
// and the sub-solar point lit, wherever the sun stands over the turned map.
TEST(NightSideOutline, FillsTheDarkPoleAndLeavesTheSunLit)
{
    const NightCase cases[] = {
        {"June solstice, noon at Greenwich", 23.44, 0.0, 0.0},
        {"December solstice, noon at Greenwich", -23.44, 0.0, 0.0},
        {"June, sun over the date line", 23.0, 179.0, -75.0},
        {"December, sun over the Americas", -23.0, -100.0, 140.0},
        {"Spring, sun north of the equator", 5.0, 60.0, 10.0},
    };
    for (const NightCase &c : cases) {
        MapProjection projection;
        projection.setImageSize(1024.0, 512.0);
        projection.setStationLongitude(c.station);
        // The sun's longitude is handed over shifted by 180 into the range 0 to 360: -100 becomes
        // 80 and 179 becomes 359.
        const NightSideOutline::Sun sun{std::fmod(c.sunLongitude + 180.0 + 360.0, 360.0), c.declination, 1.0};
        const QPointF sunPoint = projection.latLonToPoint(c.declination, c.sunLongitude);
        const QPainterPath night = NightSideOutline::constructCoverageCirclePathForSun(projection, sun, sunPoint);
        ASSERT_FALSE(night.isEmpty()) << c.name;
        EXPECT_EQ(night.fillRule(), Qt::WindingFill);

        // With the sun 5 degrees north, night at 85 south reaches just to the sun's own meridian,
        // 60 east, which is not among the longitudes probed.
        const double darkPole = c.declination > 0.0 ? -85.0 : 85.0;
        for (double longitude : {-170.0, -90.0, 0.0, 90.0, 170.0}) {
            EXPECT_TRUE(night.contains(projection.latLonToPoint(darkPole, longitude))) << c.name << ' ' << longitude;
            EXPECT_FALSE(night.contains(projection.latLonToPoint(-darkPole, longitude))) << c.name << ' ' << longitude;
        }
        EXPECT_FALSE(night.contains(sunPoint)) << c.name;
        // Just off the midnight meridian, which may fall on the map's very edge.
        const double midnight = std::remainder(c.sunLongitude + 175.0, 360.0);
        EXPECT_TRUE(night.contains(projection.latLonToPoint(0.0, midnight))) << c.name;
        // Five degrees past midnight, at the latitude opposite the sun, which is the middle of the
        // night side. The longitude can pass 180 (175 + 10 = 185), so the projection has to accept
        // that.
        EXPECT_TRUE(night.contains(projection.latLonToPoint(-c.declination, midnight + 10.0))) << c.name;
    }
}

// At an equinox the cap's edge runs through both poles; the outline still
// leaves the day side clear and the night side filled.
TEST(NightSideOutline, EquinoxOutlinePassesNearBothPoles)
{
    const NightSideOutline::Sun sun{180.0 + 30.0, 0.01, 0.996};
    const QList<QPointF> edge = NightSideOutline::coverageCircle(sun);
    ASSERT_EQ(edge.size(), 360);
    // Each extreme starts at the opposite pole, so the first point already replaces it.
    double north = -90.0;
    double south = 90.0;
    for (const QPointF &point : edge) {
        north = std::max(north, point.y());
        south = std::min(south, point.y());
    }
    EXPECT_GT(north, 89.0);
    EXPECT_LT(south, -89.0);

    MapProjection projection;
    projection.setImageSize(2048.0, 1024.0);
    projection.setStationLongitude(0.0);
    const QPointF sunPoint = projection.latLonToPoint(0.01, 30.0);
    const QPainterPath night = NightSideOutline::constructCoverageCirclePathForSun(projection, sun, sunPoint);
    EXPECT_FALSE(night.contains(sunPoint));
    // The sun stands at 30 east, so -150 is midnight; -120 lies 150 degrees from the sun and 60
    // only 30 degrees.
    EXPECT_TRUE(night.contains(projection.latLonToPoint(0.0, -150.0)));
    EXPECT_TRUE(night.contains(projection.latLonToPoint(45.0, -120.0)));
    EXPECT_FALSE(night.contains(projection.latLonToPoint(45.0, 60.0)));
}

// The curve is cut down to its end point halfway up a 400 by 200 image, at the left edge for north
// and at the right edge for south. Since y grows downwards, the northern half is the one with
// small y.
TEST(NightSideOutline, CloseSunCurveRunsRoundTheDarkPole)
{
    QPainterPath north;
    north.moveTo(0.0, 100.0);
    NightSideOutline::closeSunCurve(north, true, 100.0, 400.0, 200.0);
    EXPECT_TRUE(north.contains(QPointF(200.0, 20.0)));
    EXPECT_FALSE(north.contains(QPointF(200.0, 180.0)));

    QPainterPath south;
    south.moveTo(400.0, 100.0);
    NightSideOutline::closeSunCurve(south, false, 100.0, 400.0, 200.0);
    EXPECT_TRUE(south.contains(QPointF(200.0, 180.0)));
    EXPECT_FALSE(south.contains(QPointF(200.0, 20.0)));
}
