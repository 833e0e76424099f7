#include "platform/DispatchTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t msToNs(std::uint64_t ms) { return ms * 1000 * 1000; }

DispatchQueuePtr timerQueue()
{
    return DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_timer_queue"));
}

} // namespace

TEST(DispatchTimerTest, OneSecondTimerTicksAtOnceThenEverySecond)
{
    std::atomic<int> ticks{0};
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(1000), msToNs(100), timerQueue(), [&] { ++ticks; });
    ASSERT_TRUE(timer);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ticks.load(), 1);
    std::this_thread::sleep_for(2000ms); // 2.2 s in all: ticks at 0, 1 and 2 s
    EXPECT_EQ(ticks.load(), 3);
    timer->cancel();
    EXPECT_TRUE(timer->isCancelled());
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
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (ticks < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(queue->drain());
    EXPECT_EQ(ticks.load(), 3);
    EXPECT_TRUE(watchOwner.expired()); // the handler and its captures are gone
}

TEST(DispatchTimerTest, NoHandlerStartsAfterCancelReturns)
{
    std::atomic<int> started{0};
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(2), 0, DispatchQueue::global(), [&] {
        ++started;
        std::this_thread::sleep_for(1ms);
    });
    std::this_thread::sleep_for(50ms);
    timer->cancel();
    const int atCancel = started.load();
    std::this_thread::sleep_for(100ms);
    EXPECT_GT(atCancel, 0);
    EXPECT_EQ(started.load(), atCancel);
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
    std::this_thread::sleep_for(400ms);
    timer->cancel();
    ASSERT_TRUE(queue->drain());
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
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (ticks.load() <= 3 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(10ms);
    timer->cancel();
    ASSERT_TRUE(DispatchQueue::global()->drain());
    EXPECT_GT(ticks.load(), 3);
    EXPECT_EQ(mostInside.load(), 1);
}

TEST(DispatchTimerTest, LettingGoOfTheTimerStopsIt)
{
    std::atomic<int> ticks{0};
    DispatchQueuePtr queue = timerQueue();
    DispatchTimerPtr timer = DispatchTimer::start(msToNs(10), 0, queue, [&] { ++ticks; });
    std::this_thread::sleep_for(50ms);
    timer.reset();
    ASSERT_TRUE(queue->drain());
    const int atRelease = ticks.load();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(ticks.load(), atRelease);
}

TEST(DispatchTimerTest, ZeroIntervalTicksOnceAndMissingPartsGiveNoTimer)
{
    std::atomic<int> ticks{0};
    DispatchQueuePtr queue = timerQueue();
    DispatchTimerPtr timer = DispatchTimer::start(0, 0, queue, [&] { ++ticks; });
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(queue->drain());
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
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (ticks < 3 && std::chrono::steady_clock::now() < deadline)
        DispatchQueue::main()->drain(20ms);
    timer->cancel();
    EXPECT_GE(ticks.load(), 3);
    EXPECT_TRUE(allOnMain.load());
}
