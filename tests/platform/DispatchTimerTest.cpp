#include "platform/DispatchTimer.h"

#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t msToNs(std::uint64_t ms) { return ms * 1000 * 1000; }

DispatchQueuePtr timerQueue()
{
    return DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_timer_queue"));
}

} // namespace

TEST(DispatchTimerTest, TimerTicksAtOnceThenOnItsIntervalGrid)
{
    // The tick times are looked at, not counted after a fixed sleep: a busy
    // machine may run a tick late, never early. A quarter-second interval
    // keeps the wait short and still far above a busy queue's delay.
    using Clock = std::chrono::steady_clock;
    std::mutex timesMutex;
    std::vector<Clock::time_point> times;
    const Clock::time_point started = Clock::now();
    const DispatchQueuePtr queue = timerQueue();
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(250), msToNs(25), queue, [&] {
        std::lock_guard<std::mutex> guard(timesMutex);
        times.push_back(Clock::now());
    });
    ASSERT_TRUE(timer);
    const auto tickCount = [&] {
        std::lock_guard<std::mutex> guard(timesMutex);
        return times.size();
    };
    // "At once" is told by order, not by time, which a busy machine stretches:
    // the first tick is queued before start returns, so it runs ahead of a job
    // queued right after.
    std::atomic<int> ticksBeforeNextJob{-1};
    queue->async([&] { ticksBeforeNextJob = int(tickCount()); });
    ASSERT_TRUE(TestWait::until([&] { return tickCount() >= 3; }));
    timer->cancel();
    EXPECT_TRUE(timer->isCancelled());
    std::lock_guard<std::mutex> guard(timesMutex);
    // Ticks on the grid of 0, 250 and 500 ms, each allowed the 25 ms leeway.
    // A tick run late by a busy queue does not move the grid, so two ticks may
    // come closer than an interval: only their places on the grid are checked.
    EXPECT_EQ(ticksBeforeNextJob, 1) << "the first tick comes at once";
    EXPECT_GE(times[1] - started, 225ms);
    EXPECT_GE(times[2] - started, 475ms);
}

TEST(DispatchTimerTest, CancelInsideTheHandlerStopsItAndReleasesTheHandler)
{
    std::atomic<int> ticks{0};
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> watchOwner = owner;
    DispatchQueuePtr queue = timerQueue();
    DispatchTimerPtr timer;
    std::mutex timerMutex;
    {
        std::lock_guard<std::mutex> guard(timerMutex);
        timer = DispatchTimer::start(msToNs(20), msToNs(2), queue, [&, owner] {
            if (++ticks == 3) {
                std::lock_guard<std::mutex> guard(timerMutex);
                timer->cancel();
            }
        });
    }
    owner.reset();
    ASSERT_TRUE(TestWait::until([&] { return ticks >= 3; }));
    // Time for a wrong fourth tick to show.
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_EQ(ticks.load(), 3);
    EXPECT_TRUE(watchOwner.expired()); // the handler and its captures are gone
}

TEST(DispatchTimerTest, NoHandlerStartsAfterCancelReturns)
{
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(2), 0, DispatchQueue::global(), [&] {
        ++started;
        std::this_thread::sleep_for(1ms);
        ++finished;
    });
    ASSERT_TRUE(TestWait::until([&] { return started >= 3; }));
    timer->cancel();
    const int atCancel = started.load();
    // The handler never overlaps itself, so at most one call is under way
    // when cancel returns; on a loaded machine it may reach its first line
    // only afterwards. Nothing may start after that one.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(TestWait::until([&] { return finished.load() == started.load(); }));
    EXPECT_GT(atCancel, 0);
    EXPECT_LE(started.load(), atCancel + 1);
}

TEST(DispatchTimerTest, TicksFoldWhileTheHandlerIsBusy)
{
    DispatchQueuePtr queue = timerQueue();
    std::atomic<int> ticks{0};
    std::atomic<int> mostPending{0};
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(10), 0, queue, [&] {
        mostInside = std::max(mostInside.load(), ++inside);
        if (++ticks == 1) {
            // Thirty intervals go by while this first call holds the queue.
            for (int i = 0; i < 30; ++i) {
                std::this_thread::sleep_for(10ms);
                mostPending = std::max(mostPending.load(), queue->pendingJobs());
            }
        }
        --inside;
    });
    // The long first call, then the folded tick after it.
    ASSERT_TRUE(TestWait::until([&] { return ticks >= 2; }));
    timer->cancel();
    ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_LE(mostPending.load(), 2); // the running tick and one folded tick
    EXPECT_EQ(mostInside.load(), 1);
    EXPECT_LT(ticks.load(), 20);
}

TEST(DispatchTimerTest, HandlerNeverOverlapsItselfOnAConcurrentQueue)
{
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> ticks{0};
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(1), 0, DispatchQueue::global(), [&] {
        mostInside = std::max(mostInside.load(), ++inside);
        ++ticks;
        std::this_thread::sleep_for(5ms);
        --inside;
    });
    // Wait for a few ticks, however slow the machine is, then stop.
    TestWait::until([&] { return ticks.load() > 3; });
    timer->cancel();
    ASSERT_TRUE(DispatchQueue::global()->drain(TestWait::limit));
    EXPECT_GT(ticks.load(), 3);
    EXPECT_EQ(mostInside.load(), 1);
}

TEST(DispatchTimerTest, LettingGoOfTheTimerStopsIt)
{
    std::atomic<int> ticks{0};
    DispatchQueuePtr queue = timerQueue();
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(10), 0, queue, [&] { ++ticks; });
    ASSERT_TRUE(TestWait::until([&] { return ticks >= 2; }));
    timer.reset();
    ASSERT_TRUE(queue->drain(TestWait::limit));
    const int atRelease = ticks.load();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(ticks.load(), atRelease);
}

TEST(DispatchTimerTest, ZeroIntervalTicksOnceAndMissingPartsGiveNoTimer)
{
    std::atomic<int> ticks{0};
    DispatchQueuePtr queue = timerQueue();
    DispatchTimerPtr timer = DispatchTimer::start(0, 0, queue, [&] { ++ticks; });
    ASSERT_TRUE(TestWait::until([&] { return ticks >= 1; }));
    // Time for a wrong second tick to show.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_EQ(ticks.load(), 1);

    EXPECT_EQ(DispatchTimer::start(msToNs(10), 0, nullptr, [] {}), nullptr);
    EXPECT_EQ(DispatchTimer::start(msToNs(10), 0, queue, {}), nullptr);
}

TEST(DispatchTimerTest, MainQueueTimerTicksOnTheGuiThread)
{
    std::atomic<int> ticks{0};
    std::atomic<bool> allOnMain{true};
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(10), 0, DispatchQueue::main(), [&] {
        ++ticks;
        if (!DispatchQueue::isMainThread())
            allOnMain = false;
    });
    TestWait::until([&] { return ticks >= 3; });
    timer->cancel();
    EXPECT_GE(ticks.load(), 3);
    EXPECT_TRUE(allOnMain.load());
}
