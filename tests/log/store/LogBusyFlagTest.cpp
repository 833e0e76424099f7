/*
 * Checks a busy mark that one job at a time can hold. A successful try hands back a token that
 * tests true, and clearing the mark takes that same token. The tests go through refused releases,
 * threads racing for the mark, waiting with a time limit, and the final setting at shut-down.
 */
#include "log/store/LogBusyFlag.h"

#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(LogBusyFlag, OnlyTheHolderClearsTheMark)
{
    LogBusyFlag flag;
    const LogBusyToken first = flag.tryAcquire();
    ASSERT_TRUE(first);
    EXPECT_TRUE(flag.isBusy());
    EXPECT_FALSE(flag.tryAcquire());
    // A token made by default was never granted, so it clears nothing.
    EXPECT_FALSE(flag.release(LogBusyToken()));
    EXPECT_TRUE(flag.isBusy());

    EXPECT_TRUE(flag.release(first));
    const LogBusyToken second = flag.tryAcquire();
    ASSERT_TRUE(second);
    // A job that finishes late cannot clear the mark of the job after it.
    EXPECT_FALSE(flag.release(first));
    EXPECT_TRUE(flag.isHeldBy(second));
    EXPECT_FALSE(flag.isHeldBy(first));
    EXPECT_TRUE(flag.release(second));
    EXPECT_FALSE(flag.isBusy());
}

TEST(LogBusyFlag, OfJobsTryingAtOnceExactlyOneWins)
{
    LogBusyFlag flag;
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> winners{0};
        std::atomic<bool> go{false};
        std::vector<LogBusyToken> tokens(4);
        std::vector<std::thread> jobs;
        for (int job = 0; job < 4; ++job)
            jobs.emplace_back([&, job] {
                // Spinning here lets the four threads try together instead of one after another as
                // they start.
                while (!go.load())
                    std::this_thread::yield();
                tokens[job] = flag.tryAcquire();
                if (tokens[job])
                    ++winners;
            });
        go = true;
        for (std::thread &job : jobs)
            job.join();
        ASSERT_EQ(winners.load(), 1) << "round " << round;
        // The winner must give the mark back, or the next round would have no winner.
        for (const LogBusyToken &token : tokens) {
            if (token) {
                EXPECT_TRUE(flag.release(token));
            }
        }
    }
}

TEST(LogBusyFlag, WaitingGetsTheMarkOnceFreedOrGivesUp)
{
    LogBusyFlag flag;
    const LogBusyToken holder = flag.tryAcquire();
    EXPECT_FALSE(flag.acquireWithin(std::chrono::milliseconds(20)));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        flag.release(holder);
    });
    const LogBusyToken waiter = flag.acquireWithin(TestWait::limit);
    // Joined before the assertion, since a failed ASSERT returns and destroying a joinable thread
    // ends the program.
    releaser.join();
    ASSERT_TRUE(waiter);
    EXPECT_TRUE(flag.release(waiter));
}

TEST(LogBusyFlag, ShutDownSetsItForGood)
{
    LogBusyFlag flag;
    const LogBusyToken job = flag.tryAcquire();
    flag.setForGood();
    // Even the token that held the mark is refused now.
    EXPECT_FALSE(flag.release(job));
    EXPECT_TRUE(flag.isBusy());
    EXPECT_FALSE(flag.acquireWithin(std::chrono::seconds(5)));
}

} // namespace
