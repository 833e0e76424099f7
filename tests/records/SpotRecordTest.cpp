#include "records/DXSpotObject.h"

#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QDateTime kStamp(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

DXSpotObject telnetSpot(const QString &call, double megahertz, const QString &spotter, qint64 secondsLater)
{
    DXSpotObject spot;
    spot.loadSpotWithCall(call);
    spot.origin = DXSpotObject::OriginTelnet;
    spot.megahertz = megahertz;
    spot.native_numeric_mode = 3;
    spot.dxde = spotter;
    spot.timestamp = kStamp.addSecs(secondsLater);
    return spot;
}


TEST(SpotRecord, DuplicatesAreTheSameStationFrequencyModeSpotterAndMoment)
{
    const DXSpotObject first = telnetSpot(QStringLiteral("k1abc"), 14.0250, QStringLiteral("W3LPL-@"), 0);
    const DXSpotObject within = telnetSpot(QStringLiteral("K1ABC"), 14.02505, QStringLiteral("W3LPL"), 4);
    const DXSpotObject later = telnetSpot(QStringLiteral("K1ABC"), 14.02505, QStringLiteral("W3LPL"), 5);
    EXPECT_TRUE(first.duplicatesSpot(within, false));
    EXPECT_TRUE(within.duplicatesSpot(first, false));
    EXPECT_FALSE(first.duplicatesSpot(later, false));
    EXPECT_TRUE(first.duplicatesSpot(later, true));

    DXSpotObject otherSpotter = within;
    otherSpotter.dxde = QStringLiteral("w3lpl");
    EXPECT_FALSE(first.duplicatesSpot(otherSpotter, false)) << "spotters compare with case";
    DXSpotObject split = within;
    split.qsx_megahertz = 14.030;
    EXPECT_FALSE(first.duplicatesSpot(split, true));
    DXSpotObject otherMode = within;
    otherMode.native_numeric_mode = 1;
    EXPECT_FALSE(first.duplicatesSpot(otherMode, true));
    DXSpotObject schedule = within;
    schedule.origin = DXSpotObject::OriginSchedule;
    EXPECT_FALSE(first.duplicatesSpot(schedule, true));
    EXPECT_FALSE(schedule.duplicatesSpot(schedule, true));
}

TEST(SpotRecord, PathRunsFromTheSpotterToTheStationInAtLeastThreePoints)
{
    DXSpotObject spot = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
    spot.locator = 11;
    // Spotter and station 0.05 radians apart along the equator.
    spot.reportingLatitude = 0.0;
    spot.reportingLongitude = 10.0;
    spot.latitude = 0.0;
    spot.longitude = 10.0 + 0.05 / 0.017453292519943295;
    spot.calculateSegments();
    ASSERT_EQ(spot.greatCircleSegments.size(), 3);
    const double span = spot.longitude - 10.0;
    EXPECT_NEAR(spot.greatCircleSegments[0].longitude, 10.0 + span / 3, 1e-9);
    EXPECT_NEAR(spot.greatCircleSegments[1].longitude, 10.0 + 2 * span / 3, 1e-9);
    EXPECT_EQ(spot.greatCircleSegments[2].longitude, spot.longitude);
    EXPECT_EQ(spot.greatCircleSegments[2].latitude, spot.latitude);

    DXSpotObject noSource = spot;
    noSource.greatCircleSegments.clear();
    noSource.locator = 0;
    noSource.calculateSegments();
    EXPECT_TRUE(noSource.greatCircleSegments.isEmpty());
    DXSpotObject nowhere = noSource;
    nowhere.locator = 11;
    nowhere.latitude = nowhere.longitude = 0.0;
    nowhere.calculateSegments();
    EXPECT_TRUE(nowhere.greatCircleSegments.isEmpty());
}

TEST(SpotRecord, NearlyTheSamePositionsGiveNoBrokenPath)
{
    // Rounding can take the cosine of the angle a hair above 1.
    for (const double offset : {1e-9, 1e-8, 1e-7}) {
        DXSpotObject spot = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
        spot.locator = 11;
        spot.reportingLatitude = 45.0;
        spot.reportingLongitude = 7.0;
        spot.latitude = 45.0 + offset;
        spot.longitude = 7.0 + offset;
        spot.calculateSegments();
        EXPECT_LE(spot.greatCircleSegments.size(), 3) << offset;
        for (const greatCircleSegment &point : std::as_const(spot.greatCircleSegments)) {
            EXPECT_TRUE(std::isfinite(point.latitude) && std::isfinite(point.longitude)) << offset;
        }
    }
}

TEST(SpotRecord, StoreFieldsSurviveTheArchive)
{
    DXSpotObject spot = telnetSpot(QStringLiteral("K1ABC"), 14.025, QStringLiteral("W3LPL"), 0);
    spot.qsx_megahertz = 14.030;
    spot.spotBearing = 45.0;
    spot.spotDistance = 1234.5;
    spot.reportingBearing = 270.0;
    spot.sota = QStringLiteral("W1/HB-001");
    spot.wwff = QStringLiteral("KFF-0001");
    spot.greatCircleSegments = {greatCircleSegment{-70.0, 41.0}, greatCircleSegment{-71.0, 42.0}};
    const std::optional<DXSpotObject> restored = DXSpotObject::initWithCoder(spot.encodeWithCoder());
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->qsx_megahertz, 14.030);
    EXPECT_EQ(restored->spotBearing, 45.0);
    EXPECT_EQ(restored->spotDistance, 1234.5);
    EXPECT_EQ(restored->reportingBearing, 270.0);
    EXPECT_EQ(restored->sota, spot.sota);
    EXPECT_EQ(restored->wwff, spot.wwff);
    EXPECT_EQ(restored->greatCircleSegments, spot.greatCircleSegments);
}

} // namespace
