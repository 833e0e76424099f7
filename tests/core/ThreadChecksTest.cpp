#include "core/ThreadChecks.h"

#include "platform/DispatchQueue.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

// Exported and neither inlined nor left by a tail call, so its name must show
// up as the innermost frame of the logged stack.
[[gnu::noinline]] void drawSomethingOnScreen()
{
    threadCheckWarning();
    asm volatile("" ::: "memory");
}

TEST(ThreadChecksTest, ThreadCheckWarningLogsTheStackOnlyOffTheMainThread)
{
    LogCapture log;
    drawSomethingOnScreen();
    EXPECT_TRUE(log.lines().isEmpty());

    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_thread_check_queue"));
    queue->sync([] { drawSomethingOnScreen(); });
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    const QString prefix = QStringLiteral("threadCheckWarning: called on background thread:\n");
    ASSERT_TRUE(lines[0].startsWith(prefix));
    const QStringList frames = lines[0].mid(prefix.size()).split(QLatin1Char('\n'));
    EXPECT_GT(frames.size(), 3);
    // The innermost frame is the routine that asked, not the check itself.
    EXPECT_TRUE(frames[0].contains(QStringLiteral("drawSomethingOnScreen"))) << frames[0].toStdString();
}

TEST(ThreadChecksTest, ThreadMainWarningLogsOnlyOnTheMainThread)
{
    LogCapture log;
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_thread_main_queue"));
    queue->sync([] { threadMainWarning(); });
    EXPECT_TRUE(log.lines().isEmpty());

    threadMainWarning();
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("threadCheckWarning: called on main thread:\n")));
    EXPECT_GT(lines[0].count(QLatin1Char('\n')), 2);
}
