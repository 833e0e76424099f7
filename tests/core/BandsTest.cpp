/*
 * These tests check the conversions between band names, band numbers, bits of a band map and
 * frequencies. The fixture rebuilds the shared mode and band tables around each test, because one
 * test empties them and another installs its own band plan. Names reach their bit through the band
 * number, so the tests cover each step alone and then compare the bit map with the tables as a
 * whole.
 */
#include "core/BandPlanLookup.h"
#include "core/Bands.h"
#include "core/ModeAndBandTables.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class BandsTest : public ::testing::Test
{
protected:
    void SetUp() override { buildModeAndBandTables(); }
    void TearDown() override
    {
        // The fake plan is a local of a test body and is already gone when this runs, so the
        // pointer to it must be dropped before another test looks up a frequency.
        BandPlanLookup::install(nullptr);
        buildModeAndBandTables();
    }
};

TEST_F(BandsTest, BandMapToStringNamesSetBitsLowestFirst)
{
    // Bit 0 is 160M and bit 15 is 13CM, so 0x8001 gives those two names in that order, joined by a
    // comma and a space.
    const struct
    {
        quint32 map;
        const char *names;
    } cases[] = {
        {0, ""},
        {0x80, "15M"},
        {0x8001, "160M, 13CM"},
        {0x60000, "SAT, EME"},
        {0x7FFFF, "160M, 80M, 60M, 40M, 30M, 20M, 17M, 15M, 12M, 10M, 6M, 4M, 2M, 70CM, 23CM, 13CM, 3CM, SAT, EME"},
        // Bits above 18 carry no band.
        {0xFFF80000u, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bandMapToString(c.map), QString::fromLatin1(c.names)) << std::hex << c.map;
}

TEST_F(BandsTest, EveryBandNumberOfTheTableHasItsBitAndOthersNone)
{
    // Band numbers are not bit positions: number 2 has bit 0, and number 12 has bit 5, which is
    // 0x20.
    EXPECT_EQ(Bands::bitForBandNumber(2), 0x1u);
    EXPECT_EQ(Bands::bitForBandNumber(12), 0x20u);
    EXPECT_EQ(Bands::bitForBandNumber(29), 0x8000u);
    EXPECT_EQ(Bands::bitForBandNumber(31), 0x10000u);
    EXPECT_EQ(Bands::bitForBandNumber(32), 0x20000u);
    EXPECT_EQ(Bands::bitForBandNumber(33), 0x40000u);
    // 25 and 30 lie between numbers that do have a bit, so a plain range check would not be
    // enough.
    for (int number : {0, 1, 25, 30, 34, -1})
        EXPECT_EQ(Bands::bitForBandNumber(number), 0u) << number;
}

TEST_F(BandsTest, BandNamesReachTheirBitThroughTheBandNumber)
{
    EXPECT_EQ(Bands::bitForBandName(QStringLiteral("20m")), 0x20u);
    EXPECT_EQ(Bands::bitForBandName(QStringLiteral("70CM")), 0x2000u);
    // 1.25M and 11CM have numbers but no bit; SAT and EME have bits but no number.
    for (const char *name : {"1.25M", "11CM", "SAT", "EME", "", "???"})
        EXPECT_EQ(Bands::bitForBandName(QString::fromLatin1(name)), 0u) << name;
}

TEST_F(BandsTest, TheBitMapAndTheBandTablesAgree)
{
    const ModeAndBandTables *tables = ModeAndBandTables::current();
    ASSERT_NE(tables, nullptr);
    for (auto it = tables->bandNumbers.cbegin(); it != tables->bandNumbers.cend(); ++it) {
        const quint32 bit = Bands::bitForBandNumber(it.value());
        if (it.key() == QLatin1String("1.25M") || it.key() == QLatin1String("11CM"))
            EXPECT_EQ(bit, 0u);
        else
            EXPECT_EQ(bandMapToString(bit), it.key());
    }
}

TEST_F(BandsTest, BandNumbersAndFrequenciesBeforeTheTablesAreBuilt)
{
    ModeAndBandTables::resetForTesting();
    LogCapture log;
    EXPECT_EQ(bandToFrequency(QStringLiteral("20M")), 0.0);
    EXPECT_EQ(Bands::bitForBandName(QStringLiteral("20M")), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("bandToFrequency:not initioalized")));
    EXPECT_TRUE(log.contains(QStringLiteral("bandToInteger:not initioalized")));
}

TEST_F(BandsTest, AnyBandToFrequencyReadsTheWavelength)
{
    // The frequency in megahertz is about 299.79 divided by the wavelength in metres: 299.79 / 20
    // is 14.99, and 70 cm counts as 0.7 m, giving 428.27.
    EXPECT_NEAR(anyBandToFrequency(QStringLiteral("20M")), 14.99, 0.01);
    EXPECT_NEAR(anyBandToFrequency(QStringLiteral("70cm")), 428.27, 0.01);
    EXPECT_NEAR(anyBandToFrequency(QStringLiteral("1.25M")), 239.83, 0.01);
    EXPECT_EQ(anyBandToFrequency(QString()), 0.0);
    // A name without a wavelength gives infinity, while empty text gives 0, so callers cannot test
    // for 0 alone.
    EXPECT_TRUE(std::isinf(anyBandToFrequency(QStringLiteral("SAT"))));
}

// Answers from a segment list that the test fills in, so the lookup runs without any real band
// plan.
class FakeBandPlan : public BandPlanLookup
{
public:
    QList<BandPlanSegment> segments;
    QString frequencyToBand(double megahertz) const override
    {
        return bandOfFrequencyInSegments(segments, megahertz);
    }
};

TEST_F(BandsTest, FrequencyToBandAsksTheInstalledBandPlan)
{
    EXPECT_EQ(frequencyToBand(14.074), QStringLiteral("???"));

    FakeBandPlan plan;
    // The first and third segments both hold 14.074, which makes the result depend on their order
    // in the list.
    plan.segments = {{14.0, 14.35, QStringLiteral("20M")},
                     {7.0, 7.3, QStringLiteral("40M")},
                     {14.07, 14.08, QStringLiteral("20M-DIGI")}};
    BandPlanLookup::install(&plan);
    EXPECT_EQ(frequencyToBand(14.074), QStringLiteral("20M-DIGI")); // the last segment that holds it
    EXPECT_EQ(frequencyToBand(14.35), QStringLiteral("20M"));       // limits included
    EXPECT_EQ(frequencyToBand(7.0), QStringLiteral("40M"));
    EXPECT_EQ(frequencyToBand(10.1), QStringLiteral("???"));
}

} // namespace
