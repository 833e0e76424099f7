#include "core/DispatchTimers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

TEST(DispatchTimersTest, TimerTicksAtOnceThenOnItsIntervalUntilCancelled)
{
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_heart_beat_queue"));
    std::atomic<int> ticks{0};
    DispatchTimerPtr timer = qb_create_dispatch_timer(100'000'000, 10'000'000, queue, [&] { ++ticks; });
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->intervalNs(), 100'000'000u);
    EXPECT_EQ(timer->leewayNs(), 10'000'000u);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks.load(), 1);
    std::this_thread::sleep_for(200ms); // ticks at 0, 100 and 200 ms
    EXPECT_EQ(ticks.load(), 3);
    timer->cancel();
    ASSERT_TRUE(queue->drain());
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(ticks.load(), 3);

    EXPECT_EQ(qb_create_dispatch_timer(100'000'000, 0, nullptr, [] {}), nullptr);
}
