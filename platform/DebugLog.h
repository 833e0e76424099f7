#pragma once

#include <QString>
#include <chrono>
#include <functional>

// The one sink every component writes its debug lines through. A line is plain
// text that starts with the class or method name and a colon. Lines go to every
// registered sink (the per-run log file, a test capture) and, while no file sink
// is set, to standard error.
//
// A line longer than longLineChars (it quotes outside input: a script's text,
// a damaged file) keeps its first keptChars characters and names its full
// length. The file standard error was sent to (setRotation) is renamed at
// maxBytes, keeping the newest keptFiles files of the run. A line written
// again at once is not written again: a count of its repeats follows it.
class DebugLog
{
public:
    using Sink = std::function<void(const QString &line)>;

    static constexpr qsizetype longLineChars = 1000;
    static constexpr qsizetype keptChars = 800;
    // While one line repeats, its count is written at most this often.
    static constexpr std::chrono::seconds repeatCountInterval{5};

    static void write(const QString &line);
    // The line as written: cut when longer than longLineChars.
    static QString shortened(const QString &line);

    // Standard error now writes to path: from here on it is renamed to
    // path.1 (path.1 to path.2 …) once maxBytes were written, and a new file
    // begins; keptFiles files are kept in all. A maxBytes of 0 stops it.
    static void setRotation(const QString &path, qint64 maxBytes, int keptFiles);
    // Qt's own messages (warnings of its sockets, its plugins) become lines
    // of this log, with its size bound, rotation and repeat count, instead
    // of going to standard error past them.
    static void takeQtMessages();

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
