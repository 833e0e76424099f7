/*
 * Checks the steps that put the world map on screen with the station in the middle. A resolution
 * index selects a picture and its size, the projection turns the station's longitude into a pixel
 * offset, and the composite redraws the picture shifted by that offset with the cut-off part
 * brought back at the left. Most expected numbers follow from the map's width covering 360
 * degrees. The limits on spot counts and the marker shapes are checked at the end.
 */
#include "maps/MapComposite.h"
#include "maps/MapImageTable.h"
#include "maps/MapMarkers.h"
#include "maps/MapProjection.h"
#include "maps/MapSettings.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

QString shippedPictures() { return QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files"); }

// Builds the projection from the table's own sizes, so the index sets the scale: index 1 gives
// 2048 pixels for 360 degrees, index 2 gives 4096.
MapProjection projectionAt(int index, double stationLongitude)
{
    const MapImageTable::Choice choice = MapImageTable::choiceForIndex(index);
    MapProjection projection;
    projection.setImageSize(choice.width, choice.height);
    projection.setStationLongitude(stationLongitude);
    return projection;
}

} // namespace

TEST(MapImageTable, ChoicesByResolutionIndex)
{
    struct Case
    {
        int index;
        const char *name;
        double width, height, gridFont, countryFont;
    };
    // Indexes outside 0 to 3 fall back to the small picture. They differ from index 0 only in the
    // grid font, 10 instead of 7.
    const Case cases[] = {{-1, "map_1024", 1024, 512, 10, 9}, {0, "map_1024", 1024, 512, 7, 9},
                          {1, "map_2048", 2048, 1024, 7, 11}, {2, "map_4096", 4096, 2048, 7.5, 13},
                          {3, "map_8192", 8192, 4096, 13, 15}, {4, "map_1024", 1024, 512, 10, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const MapImageTable::Choice choice = MapImageTable::choiceForIndex(c.index);
        EXPECT_EQ(choice.name, QString::fromLatin1(c.name));
        EXPECT_EQ(choice.width, c.width);
        EXPECT_EQ(choice.height, c.height);
        EXPECT_EQ(choice.gridFontSize, c.gridFont);
        EXPECT_EQ(choice.countryFontSize, c.countryFont);
    }
}

TEST(MapImageTable, ShippedPicturesLoadAtTheTablesSize)
{
    // No selection loads the small picture; the 4096 picture does not ship and
    // is scaled from the 2048 one.
    EXPECT_EQ(MapImageTable::loadImage(shippedPictures(), MapImageTable::choiceForIndex(-1)).size(), QSize(1024, 512));
    EXPECT_EQ(MapImageTable::loadImage(shippedPictures(), MapImageTable::choiceForIndex(1)).size(), QSize(2048, 1024));
    EXPECT_EQ(MapImageTable::loadImage(shippedPictures(), MapImageTable::choiceForIndex(2)).size(), QSize(4096, 2048));
    // A folder without the picture gives a null image, not a blank one of the table's size.
    EXPECT_TRUE(MapImageTable::loadImage(QStringLiteral("/nonexistent"), MapImageTable::choiceForIndex(0)).isNull());
}

TEST(MapProjection, StationMeridianLiesInTheMiddle)
{
    // The focus is the station's longitude with its sign turned. The offset is 4096 * 75 / 360 =
    // 853.33, and 75° W lies at 1194.67 on the unturned picture, so the sum is 2048, the middle.
    const MapProjection west = projectionAt(2, -75.0);
    EXPECT_DOUBLE_EQ(west.focusLongitude(), 75.0);
    EXPECT_NEAR(west.offsetPixels(), 853.33, 0.005);
    EXPECT_NEAR(west.latLonToPoint(0.0, -75.0).x(), 2048.0, 0.01);

    // Greenwich needs no turn: the picture is drawn once.
    const MapProjection greenwich = projectionAt(1, 0.0);
    EXPECT_EQ(greenwich.offsetPixels(), 0.0);
    EXPECT_EQ(MapComposite::drawPositions(greenwich.offsetPixels(), 2048.0).size(), 1);

    // The formula turns a station on the date line by half the map.
    EXPECT_DOUBLE_EQ(projectionAt(1, 180.0).focusLongitude(), 180.0);
}

TEST(MapProjection, DateLineWrapsAtTheEdges)
{
    const MapProjection greenwich = projectionAt(1, 0.0);
    EXPECT_DOUBLE_EQ(greenwich.latLonToPoint(0.0, 180.0).x(), 2048.0); // exactly the width, not wrapped
    const MapProjection west = projectionAt(1, -75.0);
    // The offset here is 2048 * 75 / 360 = 426.67. The date line would land at 2048 + 426.67, past
    // the right edge, so the width is taken off and the offset itself remains.
    EXPECT_NEAR(west.latLonToPoint(0.0, 180.0).x(), west.offsetPixels(), 0.01);
    // A step of 2000 on a map 2048 wide means that a line left at one edge and came back at the
    // other; a step of 100 is ordinary drawing.
    EXPECT_TRUE(west.isWrapStep(2000.0, 2048.0));
    EXPECT_FALSE(west.isWrapStep(100.0, 2048.0));
}

TEST(MapProjection, PointsGoBackToThePositions)
{
    const MapProjection west = projectionAt(2, -75.0);
    double latitude = 0.0;
    double longitude = 0.0;
    // The left edge of a map turned for a station at 75° W is 105° E.
    west.pointToLatLon(QPointF(0.0, 1024.0), 2048.0, &latitude, &longitude);
    // The picture starts at -180, and 75 degrees further west is -255, which comes back into range
    // as 105. The y of 1024 is half the height of 2048, the equator.
    EXPECT_NEAR(longitude, 105.0, 1e-9);
    EXPECT_NEAR(latitude, 0.0, 1e-9);
    // With this offset the second position runs past the right edge and is wrapped, so the way
    // back is tested with and without a wrap.
    for (auto [lat, lon] : {std::pair{42.5, -71.25}, std::pair{-33.9, 151.2}, std::pair{64.1, -21.9}}) {
        west.pointToLatLon(west.latLonToPoint(lat, lon), 2048.0, &latitude, &longitude);
        EXPECT_NEAR(latitude, lat, 0.01);
        EXPECT_NEAR(longitude, lon, 0.01);
    }
}

TEST(MapComposite, TheRightPartComesBackInAtTheLeft)
{
    // Left half red, right half blue.
    QImage map(400, 200, QImage::Format_RGB32);
    map.fill(Qt::red);
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            map.setPixelColor(x, y, Qt::blue);
    // The picture is drawn at 100 and again at -300. Column 110 then shows picture column 10,
    // which is red, while column 50 shows 350 and column 350 shows 250, both blue.
    const QImage composite = MapComposite::build(map, 100.0, QSizeF(400, 200));
    ASSERT_EQ(composite.size(), QSize(400, 200));
    EXPECT_EQ(composite.pixelColor(110, 50), QColor(Qt::red));  // the picture's left edge, moved right
    EXPECT_EQ(composite.pixelColor(50, 50), QColor(Qt::blue));  // its right end, wrapped
    EXPECT_EQ(composite.pixelColor(350, 50), QColor(Qt::blue));

    // The second position is the first less the width, 100 - 400, and fills the strip left free at
    // the left.
    EXPECT_EQ(MapComposite::drawPositions(100.0, 400.0), (QList<double>{100.0, -300.0}));
}

TEST(MapComposite, RefusalsNameTheirCause)
{
    QImage map(400, 200, QImage::Format_RGB32);
    // One string serves the three calls, so every refusal has to replace the text of the one
    // before.
    QString error;
    EXPECT_TRUE(MapComposite::build(map, -1.0, QSizeF(400, 200), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("compositeMap:error: offsetPixels < 0 : -1"));
    EXPECT_TRUE(MapComposite::build(map, 500.0, QSizeF(400, 200), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("compositeMap:error: offsetPixels > destination width (400) : 500"));
    EXPECT_TRUE(MapComposite::build(QImage(), 0.0, QSizeF(400, 200), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("compositeMap:error: null mapImage"));
}

TEST(MapSettings, SpotCountsAreHeldToTheirRange)
{
    bool outOfRange = false;
    EXPECT_EQ(MapSettings::clampedSpotCount(-5, &outOfRange), 0);
    EXPECT_TRUE(outOfRange);
    EXPECT_EQ(MapSettings::clampedSpotCount(20000, &outOfRange), 16384);
    EXPECT_TRUE(outOfRange);
    // The upper limit itself is allowed. The flag is still true from the call before, so this also
    // shows that a valid count clears it.
    EXPECT_EQ(MapSettings::clampedSpotCount(16384, &outOfRange), 16384);
    EXPECT_FALSE(outOfRange);
}

TEST(MapMarkers, ShapesSpanTheirSize)
{
    const QPointF p(10, 20);
    // The size is the reach from the centre, not the full width: 3 around (10, 20) spans 7 to 13
    // and 17 to 23.
    for (auto draw : {&MapMarkers::drawCircle, &MapMarkers::drawCross, &MapMarkers::drawBox, &MapMarkers::drawX,
                      &MapMarkers::drawZ}) {
        QPainterPath path;
        draw(path, 3, p);
        EXPECT_EQ(path.boundingRect(), QRectF(7, 17, 6, 6));
    }
    QPainterPath hairs;
    MapMarkers::drawCrossHairs(hairs, p, 6, QRectF(0, 0, 100, 50));
    // The hairs run to the edges of the given rectangle, whatever the size passed.
    EXPECT_EQ(hairs.boundingRect(), QRectF(0, 0, 100, 50));
}
