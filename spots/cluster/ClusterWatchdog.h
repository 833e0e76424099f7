#pragma once

#include <QtGlobal>

// The session's time-outs, keep-alive and reconnect rule, decided from the
// session's times alone (milliseconds of the program's clock), so that hours
// of silence are tested in a moment.
class ClusterWatchdog
{
public:
    static constexpr double dataTimeoutSeconds = 60.0;
    static constexpr double loginTimeoutSeconds = 120.0;
    // Between two keep-alives, and before a closed session is reopened.
    static constexpr double quietSeconds = 60.0;
    // Past the ping time the node gets this long to answer before closing.
    static constexpr double graceMinutes = 2.0;

    struct Times
    {
        qint64 sessionStartupTime = 0;
        qint64 lastReceivedMessageTime = 0;
        qint64 lastKeepAliveMessageTime = 0;
        qint64 bytesReceivedOnThisConnection = 0;
        bool loggedIn = false;
        bool open = false;
    };

    enum class LoginTimeout { none, noData, noLogin };
    // Checked every second while the connection exists.
    static LoginTimeout loginTimeout(const Times &times, qint64 now);

    enum class Reconnect { none, keepAlive, closeSilent, reopen };
    // Checked about once a minute, only with auto-connect on.
    static Reconnect reconnect(const Times &times, qint64 now, double pingMinutes);

    static double secondsSince(qint64 then, qint64 now) { return double(now - then) / 1000.0; }
};
