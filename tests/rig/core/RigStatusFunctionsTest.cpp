/*
 * Checks the number conversions behind the rig's status display and tuning, from hertz and S-units
 * to split items and volume levels. The functions are called directly with plain values, so no
 * window, radio or queue is needed and no test depends on another. Most inputs sit at or beside a
 * step, where a wrong comparison or rounding shows.
 */
#include "rig/core/RigStatusFunctions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>


TEST(RigStatusFunctions, HertzRoundHalvesAwayFromZeroAndRefuseWhatIsNoFrequency)
{
    // 7.0000015 MHz is 7000001.5 Hz and goes up to 7000002. Neither this decimal nor 14.0000025 is
    // exact in a double, so the product may fall just short of the half and must still round up.
    EXPECT_EQ(RigStatusFunctions::hertzOf(7.0000015), 7000002u);
    EXPECT_EQ(RigStatusFunctions::hertzOf(14.0000025), 14000003u);
    EXPECT_EQ(RigStatusFunctions::hertzOf(14.025), 14025000u);
    // Offsets may be negative and also round away from zero: -1.5 Hz becomes -2, not -1.
    EXPECT_EQ(RigStatusFunctions::hertzOffsetOf(-0.0000015), -2);
    EXPECT_EQ(RigStatusFunctions::hertzOffsetOf(0.005), 5000);
    for (double bad : {0.0, -14.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       1.0e12})
        EXPECT_FALSE(RigStatusFunctions::hertzOf(bad).has_value()) << bad;
    EXPECT_FALSE(RigStatusFunctions::hertzOffsetOf(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(RigStatusFunctions, AdaptiveGapsGrowWithTheTimeTheFrequencyStoodStill)
{
    // A step begins at its lower bound: 4.9 seconds still gives 1 and 5.0 gives 2. From 60 seconds
    // on the gap stays at 6.
    const struct
    {
        double seconds;
        int gap;
    } cases[] = {{0.0, 1}, {4.9, 1}, {5.0, 2}, {19.9, 2}, {25.0, 3}, {30.0, 4}, {45.0, 5}, {59.9, 5}, {60.0, 6},
                 {600.0, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(RigStatusFunctions::adaptivePollGap(c.seconds), c.gap) << c.seconds;
}

TEST(RigStatusFunctions, DbmToSUnitsSkipsFifteenAndSeventeen)
{
    // From -121 to -103 dBm is 18 dB and three units. At the top, -7.1 still gives 16 and -7.0
    // gives 18.
    const struct
    {
        double dbm;
        int units;
    } cases[] = {{-130.0, 0}, {-121.0, 1}, {-115.1, 1}, {-103.0, 4}, {-79.0, 8}, {-75.0, 8}, {-73.0, 9},
                 {-63.0, 10}, {-47.0, 12}, {-27.0, 14}, {-17.0, 16}, {-7.1, 16}, {-7.0, 18}, {10.0, 18}};
    for (const auto &c : cases)
        EXPECT_EQ(RigStatusFunctions::dbmToS(c.dbm), c.units) << c.dbm;
}

TEST(RigStatusFunctions, TuningStepsFollowTheModifierTable)
{
    EXPECT_EQ(RigStatusFunctions::frequencyStepForModifiers(Qt::NoModifier), 100.0);
    EXPECT_EQ(RigStatusFunctions::frequencyStepForModifiers(Qt::ShiftModifier), 10.0);
    EXPECT_EQ(RigStatusFunctions::frequencyStepForModifiers(Qt::MetaModifier), 1000.0);
    EXPECT_EQ(RigStatusFunctions::frequencyStepForModifiers(Qt::AltModifier), 10000.0);
    EXPECT_EQ(RigStatusFunctions::frequencyStepForModifiers(Qt::ControlModifier), 100000.0);
    // The pair has a row of its own, tested before Shift alone; otherwise
    // shift wins over the others.
    EXPECT_EQ(RigStatusFunctions::frequencyStepForModifiers(Qt::ShiftModifier | Qt::ControlModifier), 1.0);
    EXPECT_EQ(RigStatusFunctions::frequencyStepForModifiers(Qt::ShiftModifier | Qt::AltModifier), 10.0);
}

TEST(RigStatusFunctions, SplitItemsNameTheFixedSplitsAndTitleTheOthers)
{
    EXPECT_EQ(RigStatusFunctions::splitItemFor(false, 5.0).index, 0);
    EXPECT_EQ(RigStatusFunctions::splitItemFor(true, 1.0).index, 1);
    EXPECT_EQ(RigStatusFunctions::splitItemFor(true, 10.0).index, 5);
    // A split of -1 kHz has no fixed item, so it takes item 6, titled from the value.
    const RigStatusFunctions::SplitItem down = RigStatusFunctions::splitItemFor(true, -1.0);
    EXPECT_EQ(down.index, 6);
    EXPECT_EQ(down.otherTitle, QStringLiteral("-1.0 kHz"));
    EXPECT_EQ(RigStatusFunctions::splitItemFor(true, 1500.0).otherTitle, QStringLiteral("Other"));
    EXPECT_EQ(RigStatusFunctions::stationPowerOf(49.95, 2.0), 99.9);
    // 0.25 becomes 0.3, so power is rounded to one decimal with the half going up.
    EXPECT_EQ(RigStatusFunctions::stationPowerOf(0.25, 1.0), 0.3);
}

TEST(RigStatusFunctions, VolumeLevelsOnBothScales)
{
    struct Row
    {
        double value;
        int level64, level259;
    };
    // Input outside 0 to 255 is clamped. On the first scale 127 * 64 / 255 is 31.87 and gives 31;
    // the second is not a straight line, as 127 to 128 jumps from 124 to 131.
    const Row rows[] = {{-5, 0, 0}, {0, 0, 0}, {4, 1, 4}, {127, 31, 124}, {128, 32, 131}, {255, 64, 259}, {300, 64, 259}};
    for (const Row &row : rows) {
        EXPECT_EQ(RigStatusFunctions::level64(row.value), row.level64) << row.value;
        EXPECT_EQ(RigStatusFunctions::level259(row.value), row.level259) << row.value;
    }
}
