/*
 * Checks that a ManualClock replaces the time that the static Clock functions report for as long
 * as it exists. One test moves it forwards, backwards and to a set time, then lets it go out of
 * scope; the other reads it from four threads while it is advanced.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(ClockTest, ManualClockStandsStillMovesOnRequestAndRestoresTheSystemClock)
{
    const QDateTime start(QDate(2021, 3, 5), QTime(14, 32), Qt::UTC);
    {
        // The inner block ends the clock's life, after which Clock must follow the system time
        // again.
        ManualClock clock(start);
        EXPECT_EQ(Clock::nowUtc(), start);
        EXPECT_EQ(Clock::nowMSecsSinceEpoch(), start.toMSecsSinceEpoch());
        clock.advanceSeconds(90.5);
        EXPECT_EQ(Clock::nowUtc(), start.addMSecs(90500));
        EXPECT_DOUBLE_EQ(Clock::nowSecondsSinceEpoch(), double(start.toSecsSinceEpoch()) + 90.5);
        clock.advanceMSecs(-500);
        // 90.5 seconds forward and 500 ms back leave exactly 90 seconds.
        EXPECT_EQ(clock.now(), start.addSecs(90));
        clock.set(start.addDays(3));
        EXPECT_EQ(Clock::nowUtc(), start.addDays(3));
        EXPECT_EQ(Clock::nowUtc().timeSpec(), Qt::UTC);
    }
    const qint64 system = QDateTime::currentMSecsSinceEpoch();
    // One second of tolerance covers the time that passes between the two readings.
    EXPECT_LE(std::llabs(Clock::nowMSecsSinceEpoch() - system), 1000);
}

TEST(ClockTest, ReadersOnOtherThreadsSeeTheManualClock)
{
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    ManualClock clock(start);
    std::atomic<bool> stop{false};
    std::atomic<bool> wentBackwards{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            qint64 last = 0;
            while (!stop) {
                const qint64 now = Clock::nowMSecsSinceEpoch();
                // The clock is only ever advanced here, so a smaller value than the last would
                // mean a torn or stale reading.
                if (now < last)
                    wentBackwards = true;
                last = now;
            }
        });
    }
    for (int i = 0; i < 1000; ++i)
        clock.advanceMSecs(1);
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_FALSE(wentBackwards.load());
    // A thousand steps of 1 ms add up to 1000 ms, so no step was lost while others were reading.
    EXPECT_EQ(Clock::nowUtc(), start.addMSecs(1000));
}
