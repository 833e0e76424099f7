/*
 * Checks the stepwise swing of the globe's centre towards a chosen spot, and the step an arrow key
 * takes. A GlobeRotation works on a GlobeMotion handed to it, so the tests drive the one and read
 * step size, destination and moving state from the other. The order is setCentre, rotateToSpot,
 * then tick until it answers false. No clock or window is involved.
 */
#include "maps/globe/GlobeRotation.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {
constexpr double globeRotationDegree = std::numbers::pi / 180.0;

// Ticks until the swing ends, answering the longitudes passed (degrees).
std::vector<double> globeRotationRun(GlobeRotation &rotation)
{
    // The start goes in before the first tick, so front() minus back() measures the whole turn.
    std::vector<double> longitudes{rotation.centreLongiRads() / globeRotationDegree};
    // The cap of 100 ticks keeps a swing that never ends from hanging the test.
    for (int tick = 0; tick < 100 && rotation.tick(); ++tick)
        longitudes.push_back(rotation.centreLongiRads() / globeRotationDegree);
    return longitudes;
}
} // namespace

// The direct way in longitude: 170 E to 170 W turns through 340 degrees,
// always westward, landing exactly within 32 moves.
TEST(GlobeRotation, swingsTheDirectWayAndLandsExactly)
{
    GlobeMotion motion;
    GlobeRotation rotation(motion);
    // setCentre takes radians but rotateToSpot takes degrees, latitude first in both.
    rotation.setCentre(10.0 * globeRotationDegree, 170.0 * globeRotationDegree);
    rotation.rotateToSpot(-20.0, -170.0);
    EXPECT_TRUE(rotation.rotatingToSpot());
    EXPECT_TRUE(motion.moving());
    // The first step is a sixteenth of the way: 340 / 16 = 21.25 degrees. It is positive although
    // the longitude falls, so a positive increment turns the centre westward.
    EXPECT_NEAR(motion.incLongitude.load(), 340.0 / 16.0 * globeRotationDegree, 1e-12);

    const std::vector<double> longitudes = globeRotationRun(rotation);
    for (std::size_t i = 1; i < longitudes.size(); ++i)
        EXPECT_LE(longitudes[i], longitudes[i - 1]);
    EXPECT_NEAR(longitudes.front() - longitudes.back(), 340.0, 1e-9);
    EXPECT_LE(rotation.destinationStepsCompleted(), GlobeRotation::maximumSteps);
    EXPECT_DOUBLE_EQ(rotation.centreLatiRads(), -20.0 * globeRotationDegree);
    EXPECT_FALSE(rotation.rotatingToSpot());
    EXPECT_FALSE(motion.moving());
    // Landing also clears the stored destination back to zero.
    EXPECT_EQ(motion.destinationLatiRads.load(), 0.0);
}

// The steps shrink from the 13th move on, so the swing eases into place.
TEST(GlobeRotation, easesOffFromTheThirteenthMove)
{
    GlobeMotion motion;
    GlobeRotation rotation(motion);
    rotation.rotateToSpot(0.5, 160.0);
    const double firstStep = motion.incLongitude.load();
    for (int move = 1; move <= 12; ++move)
        ASSERT_TRUE(rotation.tick());
    EXPECT_DOUBLE_EQ(motion.incLongitude.load(), firstStep);
    ASSERT_TRUE(rotation.tick());
    EXPECT_NEAR(motion.incLongitude.load(), firstStep / 1.33, 1e-15);
}

// (0, 0) is "no destination"; a spot at the centre sets no rotation.
TEST(GlobeRotation, noRotationToTheOriginOrToTheCentre)
{
    GlobeMotion motion;
    GlobeRotation rotation(motion);
    // A centre away from the origin shows that (0, 0) is refused as a destination, not merely
    // found to be reached already.
    rotation.setCentre(0.3, 0.4);
    rotation.rotateToSpot(0.0, 0.0);
    EXPECT_FALSE(rotation.rotatingToSpot());
    EXPECT_FALSE(rotation.tick());
    EXPECT_DOUBLE_EQ(rotation.centreLatiRads(), 0.3);

    rotation.setCentre(45.0 * 0.017453292519943295, -90.0 * 0.017453292519943295);
    rotation.rotateToSpot(45.0, -90.0);
    // The spot counts as reached at once, yet no swing is started, so the tick below has nothing
    // to do.
    EXPECT_TRUE(rotation.destinationInRange());
    EXPECT_FALSE(rotation.rotatingToSpot());
    EXPECT_FALSE(rotation.tick());
}

TEST(GlobeRotation, arrowKeyStepByModifiers)
{
    // Shift wins over Control when both are held (10, not 30), and Alt leaves the plain step of 2.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        double step;
    } cases[] = {{Qt::NoModifier, 2.0},
                 {Qt::ShiftModifier, 10.0},
                 {Qt::ControlModifier, 30.0},
                 {Qt::ShiftModifier | Qt::ControlModifier, 10.0},
                 {Qt::AltModifier, 2.0}};
    for (const auto &c : cases)
        EXPECT_EQ(GlobeRotation::arrowKeyStep(c.modifiers), c.step) << int(c.modifiers);
}
