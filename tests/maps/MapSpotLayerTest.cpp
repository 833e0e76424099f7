/*
 * Checks what is drawn for a spot on the map: the marker for its locator, its age class, the great
 * circle path to it and the arrow at the start of that path. Paths are computed in degrees and
 * turned into pixels by a projection, which is where lines must be broken at the map's edge. The
 * drawing tests use a map centred on Greenwich, so that edge is the date line.
 */
#include "maps/MapProjection.h"
#include "maps/MapSpotLayer.h"
#include "records/DXSpotObject.h"

#include <gtest/gtest.h>

TEST(MapSpotLayer, MarkersAndAgeClasses)
{
    using M = MapSpotLayer::Marker;
    const std::pair<int, M> markers[] = {{1, M::Circle}, {17, M::Circle}, {4, M::Cross}, {6, M::X}, {7, M::Z},
                                         {12, M::Box},   {2, M::None},    {0, M::None},  {18, M::None}};
    for (auto [locator, marker] : markers)
        EXPECT_EQ(MapSpotLayer::markerForLocator(locator), marker) << locator;
    // Each limit belongs to the younger class: 1800 is still Recent and 300 is already Fresh.
    EXPECT_EQ(MapSpotLayer::ageClass(1801), MapSpotLayer::Age::Old);
    EXPECT_EQ(MapSpotLayer::ageClass(1800), MapSpotLayer::Age::Recent);
    EXPECT_EQ(MapSpotLayer::ageClass(300), MapSpotLayer::Age::Fresh);
}

TEST(MapSpotLayer, PathsEndAtTheSpotAndBreakAtTheDateLine)
{
    // A path needs two different ends; a spot at the start gives no points.
    EXPECT_TRUE(MapSpotLayer::greatCirclePoints(42.0, -71.0, 42.0, -71.0).isEmpty());
    const auto points = MapSpotLayer::greatCirclePoints(42.0, -71.0, 35.6, 139.7);
    ASSERT_GE(points.size(), 3);
    // The path has to close on the spot itself and not on the last regular step before it.
    EXPECT_NEAR(points.last().latitude, 35.6, 1e-9);
    EXPECT_NEAR(points.last().longitude, 139.7, 1e-9);

    MapProjection projection;
    projection.setImageSize(2048, 1024);
    projection.setStationLongitude(0.0);
    // Boston to Tokyo over the pole crosses the date line on a Greenwich map.
    const auto parts = MapSpotLayer::polylines(projection, points, 2048);
    EXPECT_EQ(parts.size(), 2);

    EXPECT_EQ(MapSpotLayer::rotorBearingPoints(42.0, -71.0, 45.0).size(), 478);
}

TEST(MapSpotLayer, PropagationArrowPointsFromTheSpotterTowardItsPath)
{
    MapProjection projection;
    projection.setImageSize(2048, 1024);
    projection.setStationLongitude(0.0);
    const MapSpotLayer::GeoPoint spotter{42.0, -71.0};
    const MapSpotLayer::GeoPoint first{42.0, -69.0};
    const QPainterPath arrow = MapSpotLayer::propagationArrow(projection, spotter, first, 2048);
    // Two degrees of longitude are 2 * 2048 / 360 = 11.4 pixels, longer than the head of 6, so the
    // rest is a thin line starting at the spotter.
    const QPointF from = projection.latLonToPoint(42.0, -71.0);
    const QPointF tip = projection.latLonToPoint(42.0, -69.0);
    // No tail: a head 9 wide and 6 long whose point is the path's first point.
    const QRectF bounds = arrow.boundingRect();
    EXPECT_NEAR(bounds.left(), from.x(), 1e-3);
    EXPECT_NEAR(bounds.right(), tip.x(), 1e-3);
    EXPECT_NEAR(bounds.height(), 9.0, 1e-3);
    // Three pixels behind the tip the head is 2.25 wide on either side, so 1 pixel off the axis is
    // inside. Near the spotter there is only the line, which encloses no area.
    EXPECT_TRUE(arrow.contains(QPointF(tip.x() - 3.0, tip.y() + 1.0)));
    EXPECT_FALSE(arrow.contains(QPointF(from.x() + 1.0, from.y() + 1.0)));

    // A first step across the date line would draw across the whole map.
    EXPECT_TRUE(MapSpotLayer::propagationArrow(projection, {10.0, 179.5}, {10.0, -179.5}, 2048).isEmpty());
}
