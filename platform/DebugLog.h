#pragma once

#include <QString>
#include <functional>

// The one sink every component writes its debug lines through. A line is plain
// text that starts with the class or method name and a colon. Lines go to every
// registered sink (the per-run log file, a test capture) and, while no file sink
// is set, to standard error.
class DebugLog
{
public:
    using Sink = std::function<void(const QString &line)>;

    static void write(const QString &line);

    // Returns a handle for removeSink. Sinks are called under the log's own
    // lock, one line at a time, so they need no locking of their own.
    static int addSink(Sink sink);
    static void removeSink(int handle);

    // Whether lines also go to standard error (on until a file sink is set).
    // A file sink is just a sink that appends to its file; whoever adds it
    // turns the echo off.
    static void setEchoToStandardError(bool echo);
    static bool echoesToStandardError();
};

// Short form used all over the code base.
inline void debugLog(const QString &line) { DebugLog::write(line); }
