#include "maps/globe/GlobeAnimationSupervisor.h"
#include "maps/globe/GlobeMotion.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

struct SupervisorFixture : ::testing::Test
{
    ManualClock clock{QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC)};
    GlobeMotion motion;
    std::atomic<int> redraws{0};
    std::atomic<int> ticks{0};
    GlobeAnimationSupervisor supervisor{motion, [this] { ++ticks; }, [this] { ++redraws; }};

    // A look as the 250 ms timer takes it, and the redraw it posts.
    void look()
    {
        supervisor.supervise();
        DispatchQueue::main()->drain();
    }
};

} // namespace

// Idle: no render timer at all, and a forced redraw only once more than
// 5 s have passed since the last.
TEST_F(SupervisorFixture, idleGlobeRedrawsEveryFiveSecondsWithoutARenderTimer)
{
    supervisor.start();
    for (int quarter = 0; quarter < 4 * 21; ++quarter) {
        clock.advanceMSecs(250);
        look();
    }
    EXPECT_FALSE(supervisor.fastRendering());
    EXPECT_EQ(supervisor.renderTimerRate(), 0.0);
    // 21 s in steps of 250 ms: a redraw at 5.25, 10.5, 15.75 and 21 s.
    EXPECT_EQ(redraws.load(), 4);
}

// A spin or a swing runs the render timer at 30 frames a second; when it
// ends, the timer goes slow (20 s) rather than away.
TEST_F(SupervisorFixture, motionRunsTheRenderTimerFastThenSlow)
{
    supervisor.start();
    // The supervisor's own 250 ms look runs beside the test's and may be the
    // one remaking the timer: wait for the rate rather than read it at once.
    const auto rateBecomes = [this](double rate) {
        return TestWait::until([this, rate] { return supervisor.renderTimerRate() == rate; });
    };
    motion.runAnimation = true;
    look();
    EXPECT_TRUE(supervisor.fastRendering());
    EXPECT_TRUE(rateBecomes(GlobeAnimationSupervisor::fastRate));
    motion.runAnimation = false;
    look();
    EXPECT_TRUE(rateBecomes(GlobeAnimationSupervisor::slowRate));

    motion.destinationLatiRads = 0.5;
    look();
    EXPECT_TRUE(rateBecomes(GlobeAnimationSupervisor::slowRate)) << "no step: no swing";
    motion.incLatitude = 0.01;
    look();
    EXPECT_TRUE(rateBecomes(GlobeAnimationSupervisor::fastRate));
    EXPECT_TRUE(TestWait::until([this] { return ticks.load() > 0; })) << "the render timer ticks on the main queue";
}

// Quiet stops both timers and the next activation starts slow again.
TEST_F(SupervisorFixture, stopCancelsTimersAndForgetsTheRate)
{
    supervisor.start();
    motion.runAnimation = true;
    look();
    supervisor.stop();
    EXPECT_FALSE(supervisor.isRunning());
    EXPECT_FALSE(supervisor.fastRendering());
    EXPECT_EQ(supervisor.renderTimerRate(), 0.0);
    look(); // a look that was under way when the globe went quiet
    EXPECT_EQ(supervisor.renderTimerRate(), 0.0);
}
