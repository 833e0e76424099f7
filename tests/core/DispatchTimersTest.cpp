/*
 * Checks that a repeating timer fires at once, then on a fixed grid counted from its creation, and
 * stops when cancelled. The ticks run on a serial queue and note their times in a vector shared
 * with the test thread, so both sides take the mutex.
 */
#include "core/DispatchTimers.h"

#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(DispatchTimersTest, TimerTicksAtOnceThenOnItsGridUntilCancelled)
{
    using Clock = std::chrono::steady_clock;
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_heart_beat_queue"));
    std::mutex mutex;
    std::vector<Clock::duration> tickTimes;
    const Clock::time_point created = Clock::now();
    // Half-second grid points: a tick a busy machine runs late still falls
    // well before the next one.
    DispatchTimerPtr timer = qb_create_dispatch_timer(500'000'000, 10'000'000, queue, [&] {
        std::lock_guard<std::mutex> guard(mutex);
        tickTimes.push_back(Clock::now() - created);
    });
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->intervalNs(), 500'000'000u);
    EXPECT_EQ(timer->leewayNs(), 10'000'000u);

    const auto ticks = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        return tickTimes.size();
    };
    TestWait::until([&] { return ticks() >= 3; });
    timer->cancel();
    // Draining after the cancel lets a tick that is already queued or running finish before the
    // count is taken.
    ASSERT_TRUE(queue->drain(TestWait::limit));
    const size_t atCancel = ticks();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(ticks(), atCancel);

    std::lock_guard<std::mutex> guard(mutex);
    ASSERT_GE(tickTimes.size(), 3u);
    EXPECT_LT(tickTimes[0], 400ms); // at once, well before the second grid point
    // The lower bounds sit 10 ms under the grid points at 500 and 1000 ms.
    EXPECT_GE(tickTimes[1], 490ms);
    EXPECT_GE(tickTimes[2], 990ms);

    // Without a queue no timer is made.
    EXPECT_EQ(qb_create_dispatch_timer(100'000'000, 0, nullptr, [] {}), nullptr);
}
