/*
 * Checks the conversions between positions in degrees and grid locators in both directions, then
 * the validators that accept or refuse locator text. LatLon2Grid takes latitude first and yields
 * six characters, while Grid2LatLon writes longitude first and gives the centre of the square, so
 * a round trip returns near the starting point, not to it. Refusal looks different by function: an
 * empty string, false with the outputs untouched, or -1 from validLocator, whose success value is
 * 0.
 */
#include "core/GridSquare.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

struct PositionToGrid
{
    double latitude;
    double longitude;
    const char *grid;
};

TEST(GridSquare, LatLon2GridGivesSixCharacterLocators)
{
    // Worked case 42.36, -71.06: longitude plus 180 is 108.94, giving field 5 (F), square 4 and
    // 0.94 * 12 = 11 (l); latitude plus 90 is 132.36, giving field 13 (N), square 2 and 0.36 * 24
    // = 8 (i). Latitude is clamped at the poles, but longitude wraps, so 540 and -540 both land on
    // -180.
    const PositionToGrid cases[] = {
        {0, 0, "JJ00aa"},
        {42.36, -71.06, "FN42li"},
        {42.0, -72.0, "FN42aa"},      // on a boundary: the square to the north and east
        {-90, 0, "JA00aa"},
        {90, 0, "JR09ax"},            // the pole stays in the northernmost field
        {95, 0, "JR09ax"},
        {-95, 0, "JA00aa"},
        {0, 180, "AJ00aa"},           // 180 east is 180 west
        {0, -180, "AJ00aa"},
        {0, 179.999, "RJ90xa"},
        {0, 540, "AJ00aa"},
        {0, -540, "AJ00aa"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LatLon2Grid(c.latitude, c.longitude), QString::fromLatin1(c.grid))
            << c.latitude << "," << c.longitude;
}

TEST(GridSquare, LatLon2GridOfNonFiniteInputIsEmpty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(LatLon2Grid(nan, 0), QString());
    EXPECT_EQ(LatLon2Grid(0, inf), QString());
}

struct GridToPosition
{
    const char *grid;
    double longitude;
    double latitude;
};

TEST(GridSquare, Grid2LatLonGivesTheCentreOfTheSmallestSquare)
{
    // The fraction of the full range that one twelve-character square covers. It is 360 * smallest
    // degrees wide and 180 * smallest high, and JJ00aa00aa00 has its south-west corner at 0, 0, so
    // its centre lies at half of each.
    const double smallest = 1.0 / (18.0 * 10 * 24 * 10 * 24 * 10);
    const GridToPosition cases[] = {
        {"FN42", -71.0, 42.5},
        {"fn42", -71.0, 42.5},
        {"FN42l", -71.0, 42.5},     // odd last character ignored
        {"FN", -70.0, 45.0},
        {"JJ00aa", 1.0 / 24, 1.0 / 48},
        {"JJ00AA", 1.0 / 24, 1.0 / 48},
        {"JJ00aa00aa00", 180.0 * smallest, 90.0 * smallest},
        {"JJ00aa00aa00Z", 180.0 * smallest, 90.0 * smallest},   // past the twelfth: ignored
        {"JJ00aa00aa00\xe9", 180.0 * smallest, 90.0 * smallest}, // even when not ASCII
        {"JJ00aa00aa00ZZZZZZZZ", 180.0 * smallest, 90.0 * smallest},
    };
    for (const auto &c : cases) {
        // 1000 is no possible coordinate, so an output that was never written fails the
        // comparison.
        double longitude = 1000, latitude = 1000;
        ASSERT_TRUE(Grid2LatLon(QString::fromLatin1(c.grid), &longitude, &latitude)) << c.grid;
        EXPECT_NEAR(longitude, c.longitude, 1e-9) << c.grid;
        EXPECT_NEAR(latitude, c.latitude, 1e-9) << c.grid;
    }
}

TEST(GridSquare, MalformedLocatorsAreRejected)
{
    // The split literals end the hex escape: without the break, the following 2 or a would be read
    // as a further hex digit.
    const char *bad[] = {"", "F", "SN42", "FS42", "FN42ya", "FN42az", "F442", "FNA2", "FN4 ",
                         "FN42aa0a", "FN\xe9" "2", "FN42\xe9" "a"};
    for (const char *text : bad) {
        double longitude = 1000, latitude = 1000;
        EXPECT_FALSE(Grid2LatLon(QString::fromLatin1(text), &longitude, &latitude)) << text;
        EXPECT_EQ(longitude, 1000);
        EXPECT_EQ(latitude, 1000);
        EXPECT_EQ(validLocator(text), -1) << text;
        EXPECT_EQ(validLocator(QString::fromLatin1(text)), -1) << text;
    }
    EXPECT_EQ(validLocator(static_cast<const char *>(nullptr)), -1);
    EXPECT_EQ(validLocator(QStringLiteral("FN42\u00e9a")), -1);
    // The explicit length keeps the two null characters, so this is a four-character text and not
    // the valid locator FN.
    EXPECT_EQ(validLocator(QString::fromUtf16(u"FN\0\0", 4)), -1);
}

TEST(GridSquare, MissingOutputIsLoggedAndRejected)
{
    LogCapture log;
    double value = 0;
    EXPECT_FALSE(Grid2LatLon(QStringLiteral("FN42"), nullptr, &value));
    EXPECT_FALSE(Grid2LatLon(QStringLiteral("FN42"), &value, nullptr));
    EXPECT_EQ(log.count(QStringLiteral("locator2longlat:null pointers passed")), 2);
}

TEST(GridSquare, ValidLocatorAcceptsEveryLengthItCanRead)
{
    for (const char *text : {"FN", "FN42", "fn42LL", "FN42ll09", "FN42ll09xx", "FN42ll09xx99", "FN42l"})
        EXPECT_EQ(validLocator(text), 0) << text;
}

TEST(GridSquare, ShortAndLongGridForms)
{
    EXPECT_TRUE(validateShortGrid(QStringLiteral("FN42")));
    EXPECT_TRUE(validateShortGrid(QStringLiteral("rr99")));
    for (const char *text : {"FN4", "FN42a", "SN42", "FNA2", ""})
        EXPECT_FALSE(validateShortGrid(QString::fromLatin1(text))) << text;

    EXPECT_TRUE(validateLongGrid(QStringLiteral("FN42yz")));   // subsquare letters are not range checked
    EXPECT_TRUE(validateLongGrid(QStringLiteral("fn42LL")));
    for (const char *text : {"FN42", "FN42a", "FN42a1", "FN42all", "SN42aa"})
        EXPECT_FALSE(validateLongGrid(QString::fromLatin1(text))) << text;

    EXPECT_TRUE(validateAnyGrid(QStringLiteral("FN42")));
    EXPECT_TRUE(validateAnyGrid(QStringLiteral("FN42aa")));
    EXPECT_FALSE(validateAnyGrid(QStringLiteral("FN42a")));
}

TEST(GridSquare, PositionsRoundTripWithinHalfASubsquare)
{
    std::mt19937 random(42);
    // The ranges stop short of the poles and of 180 degrees, because a longitude wrapped to the
    // other side would differ from its square's centre by almost 360.
    std::uniform_real_distribution<double> latitudes(-89.99, 89.99), longitudes(-179.99, 179.99);
    for (int i = 0; i < 2000; ++i) {
        const double latitude = latitudes(random), longitude = longitudes(random);
        const QString grid = LatLon2Grid(latitude, longitude);
        ASSERT_TRUE(validateLongGrid(grid)) << grid.toStdString();
        double centreLongitude = 0, centreLatitude = 0;
        ASSERT_TRUE(Grid2LatLon(grid, &centreLongitude, &centreLatitude));
        // A subsquare is 5 minutes wide and 2.5 high, so no point in it is further from the centre
        // than half of that; 1e-6 allows for rounding.
        EXPECT_LE(std::abs(centreLongitude - longitude), 5.0 / 60 / 2 + 1e-6) << grid.toStdString();
        EXPECT_LE(std::abs(centreLatitude - latitude), 2.5 / 60 / 2 + 1e-6) << grid.toStdString();
    }
}

} // namespace
