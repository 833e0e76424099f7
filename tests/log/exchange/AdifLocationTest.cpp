/*
 * Fixes the text form of a position: a hemisphere letter, three-digit degrees and minutes with
 * three decimals. Encoding brings any input into range and carries rounded minutes into the
 * degrees. Decoding accepts either case of the letter and answers 0.0 for text of the wrong shape,
 * leaving the range check to its caller.
 */
#include "log/exchange/AdifLocation.h"

#include <gtest/gtest.h>

namespace {

TEST(AdifLocationTest, EncodesDegreesAndDecimalMinutes)
{
    // The fraction becomes minutes, 0.352 * 60 = 21.12, and the sign becomes the letter; zero
    // counts as north.
    EXPECT_EQ(AdifLocation::encodeAdifLatitude(42.352), QStringLiteral("N042 21.120"));
    EXPECT_EQ(AdifLocation::encodeAdifLongitude(-71.05), QStringLiteral("W071 03.000"));
    EXPECT_EQ(AdifLocation::encodeAdifLatitude(-33.86), QStringLiteral("S033 51.600"));
    EXPECT_EQ(AdifLocation::encodeAdifLongitude(151.2), QStringLiteral("E151 12.000"));
    EXPECT_EQ(AdifLocation::encodeAdifLatitude(0.0), QStringLiteral("N000 00.000"));
}

TEST(AdifLocationTest, ClampsToTheRange)
{
    EXPECT_EQ(AdifLocation::encodeAdifLatitude(100.0), QStringLiteral("N090 00.000"));
    EXPECT_EQ(AdifLocation::encodeAdifLatitude(-95.0), QStringLiteral("S090 00.000"));
    EXPECT_EQ(AdifLocation::encodeAdifLongitude(200.0), QStringLiteral("E180 00.000"));
    EXPECT_EQ(AdifLocation::encodeAdifLongitude(-181.0), QStringLiteral("W180 00.000"));
    // NaN compares false with both limits, so it needs its own answer, the zero position.
    EXPECT_EQ(AdifLocation::encodeAdifLatitude(std::nan("")), QStringLiteral("N000 00.000"));
}

TEST(AdifLocationTest, MinutesThatRoundToSixtyCarryIntoTheDegrees)
{
    // 0.9999999 degrees is 59.999994 minutes, which three decimals would show as 60.000; the
    // result must be the next full degree, not "N000 60.000".
    EXPECT_EQ(AdifLocation::encodeAdifLatitude(0.9999999), QStringLiteral("N001 00.000"));
    EXPECT_EQ(AdifLocation::encodeAdifLongitude(-71.99999999), QStringLiteral("W072 00.000"));
    // 59.9994 minutes stays below the carry.
    EXPECT_EQ(AdifLocation::encodeAdifLatitude(10 + 59.9994 / 60), QStringLiteral("N010 59.999"));
    EXPECT_DOUBLE_EQ(AdifLocation::decodeAdifLocation(AdifLocation::encodeAdifLatitude(0.9999999)),
                     1.0);
}

TEST(AdifLocationTest, DecodesEitherCaseOfHemisphere)
{
    EXPECT_NEAR(AdifLocation::decodeAdifLocation(QStringLiteral("N042 21.120")), 42.352, 1e-9);
    EXPECT_NEAR(AdifLocation::decodeAdifLocation(QStringLiteral("S033 51.600")), -33.86, 1e-9);
    EXPECT_NEAR(AdifLocation::decodeAdifLocation(QStringLiteral("s033 51.600")), -33.86, 1e-9);
    EXPECT_NEAR(AdifLocation::decodeAdifLocation(QStringLiteral("w071 03.000")), -71.05, 1e-9);
    EXPECT_NEAR(AdifLocation::decodeAdifLocation(QStringLiteral("e151 12.000")), 151.2, 1e-9);
}

TEST(AdifLocationTest, WrongShapesDecodeLeniently)
{
    // The expected form is 11 characters long; these two have 10 and 12 and are refused whole.
    EXPECT_EQ(AdifLocation::decodeAdifLocation(QStringLiteral("N042 21.12")), 0.0);
    EXPECT_EQ(AdifLocation::decodeAdifLocation(QStringLiteral("N042 21.1200")), 0.0);
    EXPECT_EQ(AdifLocation::decodeAdifLocation(QString()), 0.0);
    EXPECT_EQ(AdifLocation::decodeAdifLocation(QStringLiteral("Nabc xx.xxx")), 0.0);
    // Here the length fits and the degrees are readable, so 42 stands and the unreadable minutes
    // add nothing. A number parser that accepts "nan" would spoil the sum.
    EXPECT_NEAR(AdifLocation::decodeAdifLocation(QStringLiteral("N042 nan.xx")), 42.0, 1e-9);
    // No range check here: the record reader drops values out of range.
    EXPECT_NEAR(AdifLocation::decodeAdifLocation(QStringLiteral("N200 30.000")), 200.5, 1e-9);
}

} // namespace
