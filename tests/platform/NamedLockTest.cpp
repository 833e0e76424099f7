/*
 * Checks that a wait for a lock held by another thread ends at its time limit and is logged, and
 * that the owning thread can take the lock again.
 */
#include "platform/NamedLock.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace std::chrono_literals;

TEST(NamedLockTest, ContendedLockTimesOutAndLogsTheMethod)
{
    LogCapture log;
    NamedLock lock(QStringLiteral("com.quenbrysoftware.vlmr_test_lock"));
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        ASSERT_TRUE(lock.lock("holder"));
        held.set_value();
        release.get_future().wait();
        lock.unlock();
    });
    // Waits until the other thread really owns the lock; otherwise the attempts below might
    // succeed.
    held.get_future().wait();

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(lock.lock("readCache", 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 50ms);
    // tryLock fails without a log line, as the list below names only the two timed attempts.
    EXPECT_FALSE(lock.tryLock());
    {
        NamedLockGuard guard(lock, "writeCache", 20ms);
        EXPECT_FALSE(guard.owns());
    }
    EXPECT_EQ(log.lines().filter(QStringLiteral("com.quenbrysoftware.vlmr_test_lock:timeout in")),
              (QStringList{QStringLiteral("com.quenbrysoftware.vlmr_test_lock:timeout in readCache"),
                           QStringLiteral("com.quenbrysoftware.vlmr_test_lock:timeout in writeCache")}));

    // Must come before the join, since the holder waits for it before unlocking.
    release.set_value();
    holder.join();
    EXPECT_TRUE(lock.lock("afterRelease", 1s));
    lock.unlock();
}

TEST(NamedLockTest, LockIsRecursiveAndGuardUnlocks)
{
    NamedLock lock(QStringLiteral("recursive_lock"));
    {
        NamedLockGuard outer(lock, "outer");
        ASSERT_TRUE(outer);
        NamedLockGuard inner(lock, "inner");
        EXPECT_TRUE(inner.owns());
    }
    // This thread could retake a recursive lock anyway, so only another one can show that both
    // guards let go.
    std::thread other([&] {
        EXPECT_TRUE(lock.tryLock());
        lock.unlock();
    });
    other.join();
}
