/*
 * Pure decisions from the times passed in: the caller acts on the answer and keeps the times up to
 * date. Every limit must be exceeded, not just reached.
 */
#include "spots/cluster/ClusterWatchdog.h"

ClusterWatchdog::LoginTimeout ClusterWatchdog::loginTimeout(const Times &times, qint64 now)
{
    if (!times.open)
        return LoginTimeout::none;
    const double sinceStart = secondsSince(times.sessionStartupTime, now);
    if (times.bytesReceivedOnThisConnection == 0 && sinceStart > dataTimeoutSeconds)
        return LoginTimeout::noData;
    if (!times.loggedIn && sinceStart > loginTimeoutSeconds)
        return LoginTimeout::noLogin;
    return LoginTimeout::none;
}

ClusterWatchdog::Reconnect ClusterWatchdog::reconnect(const Times &times, qint64 now, double pingMinutes)
{
    const double silence = secondsSince(times.lastReceivedMessageTime, now);
    if (!times.open)
        return silence > quietSeconds ? Reconnect::reopen : Reconnect::none;
    // Tested before the keep-alive, whose smaller limit it also exceeds. With a ping time of 5
    // minutes, keep-alives start after 300 s of silence and the close comes after 420 s.
    if (silence > (pingMinutes + graceMinutes) * 60.0)
        return Reconnect::closeSilent;
    if (silence > pingMinutes * 60.0 && secondsSince(times.lastKeepAliveMessageTime, now) > quietSeconds)
        return Reconnect::keepAlive;
    return Reconnect::none;
}
