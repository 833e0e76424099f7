/*
 * Checks the rules that decide when a cluster connection is given up, kept alive, closed or
 * reopened. Both functions take a set of recorded times and the present time in milliseconds, so
 * the tests need neither clock nor socket and can stand on each side of every limit.
 */
#include "spots/cluster/ClusterWatchdog.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 minute = 60 * 1000;

// No time of last data is set here, and the tests pass the length of the silence as the present
// time. The keep-alive time lies far in the past so that the one-minute gap between keep-alives
// does not interfere.
ClusterWatchdog::Times loggedInSession()
{
    ClusterWatchdog::Times times;
    times.bytesReceivedOnThisConnection = 500;
    times.loggedIn = true;
    times.open = true;
    times.lastKeepAliveMessageTime = -100 * minute;
    return times;
}

} // namespace

TEST(ClusterWatchdog, DataAndLoginTimeOuts)
{
    ClusterWatchdog::Times times;
    times.open = true;
    // Limits are strict: 60 seconds without a byte still passes and 61 gives noData. Once bytes
    // have come, the wait for a login runs to 120 seconds.
    EXPECT_EQ(ClusterWatchdog::loginTimeout(times, 60 * 1000), ClusterWatchdog::LoginTimeout::none);
    EXPECT_EQ(ClusterWatchdog::loginTimeout(times, 61 * 1000), ClusterWatchdog::LoginTimeout::noData);
    times.bytesReceivedOnThisConnection = 20;
    EXPECT_EQ(ClusterWatchdog::loginTimeout(times, 120 * 1000), ClusterWatchdog::LoginTimeout::none);
    EXPECT_EQ(ClusterWatchdog::loginTimeout(times, 121 * 1000), ClusterWatchdog::LoginTimeout::noLogin);
    times.loggedIn = true;
    EXPECT_EQ(ClusterWatchdog::loginTimeout(times, 600 * 1000), ClusterWatchdog::LoginTimeout::none);
    times.open = false;
    times.loggedIn = false;
    EXPECT_EQ(ClusterWatchdog::loginTimeout(times, 600 * 1000), ClusterWatchdog::LoginTimeout::none);
}

// The shell checks about once a minute; ping 10 minutes.
TEST(ClusterWatchdog, KeepAliveThenCloseThenReopen)
{
    using R = ClusterWatchdog::Reconnect;
    ClusterWatchdog::Times times = loggedInSession();
    // With a ping of 10 minutes, silence beyond 10 asks for a keep-alive and silence beyond 12
    // closes; exactly 10 and exactly 12 still belong to the milder answer.
    const struct
    {
        qint64 silence;
        R expected;
    } checks[] = {
        {9 * minute, R::none},          {10 * minute, R::none},        {10 * minute + 1000, R::keepAlive},
        {12 * minute, R::keepAlive},    {12 * minute + 1000, R::closeSilent},
    };
    for (const auto &check : checks)
        EXPECT_EQ(ClusterWatchdog::reconnect(times, check.silence, 10.0), check.expected) << check.silence;

    // No second keep-alive within a minute of the last.
    times.lastKeepAliveMessageTime = 10 * minute + 30 * 1000;
    // Exactly 60000 ms after the last keep-alive is too soon, 60001 is enough.
    EXPECT_EQ(ClusterWatchdog::reconnect(times, 11 * minute + 30 * 1000, 10.0), R::none);
    EXPECT_EQ(ClusterWatchdog::reconnect(times, 11 * minute + 30 * 1000 + 1, 10.0), R::keepAlive);

    // A closed connection is judged by the reopening wait instead, again strictly more than 60
    // seconds.
    times.open = false;
    EXPECT_EQ(ClusterWatchdog::reconnect(times, 60 * 1000, 10.0), R::none);
    EXPECT_EQ(ClusterWatchdog::reconnect(times, 61 * 1000, 10.0), R::reopen);
}
