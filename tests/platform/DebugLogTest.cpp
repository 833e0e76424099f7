#include "platform/DebugLog.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(DebugLogTest, SinksGetEveryLineUntilRemoved)
{
    QStringList seen;
    const int handle = DebugLog::addSink([&](const QString &line) { seen.append(line); });
    debugLog(QStringLiteral("DebugLogTest:one"));
    DebugLog::removeSink(handle);
    debugLog(QStringLiteral("DebugLogTest:two"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("DebugLogTest:one")});
    DebugLog::removeSink(handle); // a second removal is harmless
}

TEST(DebugLogTest, LinesFromManyThreadsAllArriveWhole)
{
    LogCapture log;
    const bool echo = DebugLog::echoesToStandardError();
    DebugLog::setEchoToStandardError(false);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                debugLog(QStringLiteral("DebugLogTest:writer [%1] line [%2]").arg(t).arg(i));
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    DebugLog::setEchoToStandardError(echo);
    EXPECT_EQ(log.count(QStringLiteral("DebugLogTest:writer")), 8 * 200);
    EXPECT_TRUE(log.contains(QStringLiteral("DebugLogTest:writer [7] line [199]")));
}

TEST(DebugLogTest, SinkThatLogsDoesNotDeadlock)
{
    LogCapture log;
    bool inside = false;
    const int handle = DebugLog::addSink([&](const QString &line) {
        if (!inside && line == QStringLiteral("DebugLogTest:outer")) {
            inside = true;
            debugLog(QStringLiteral("DebugLogTest:from a sink"));
        }
    });
    debugLog(QStringLiteral("DebugLogTest:outer"));
    DebugLog::removeSink(handle);
    EXPECT_TRUE(log.contains(QStringLiteral("DebugLogTest:from a sink")));
}
