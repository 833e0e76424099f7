#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What became of one run of an outside program.
struct ProcessResult
{
    bool started = false;    // false when the program could not be started at all
    bool timedOut = false;   // the time limit passed and the program was ended
    bool crashed = false;    // ended by a signal (also after a time-out)
    int exitCode = -1;
    QByteArray output;       // standard output and standard error, interleaved
    bool outputTruncated = false;
    double elapsedSeconds = 0.0;
    QString errorText;       // why it did not start, in words
};

// Runs outside programs the one safe way: the program and an argument list
// (never a shell command line with outside text in it), output of both
// channels collected up to a bound, and a time limit at which the program and
// everything it started are ended. Blocks the calling thread; needs no event
// loop, so it may run on any queue.
class ProcessRunner
{
public:
    static constexpr qint64 maxOutputBytes = 8 * 1024 * 1024;

    static ProcessResult run(const QString &program, const QStringList &arguments, double timeLimitSeconds,
                             const QByteArray &standardInput = QByteArray());

    // The program and its arguments as one line for messages, arguments with
    // blanks or quotes shown quoted. For reading only: it is never executed.
    static QString displayCommand(const QString &program, const QStringList &arguments);

    // Output text: UTF-8 when it is valid UTF-8, else Latin-1, so no byte is lost.
    static QString decodeOutput(const QByteArray &output);

    // Runs a program with its arguments (no shell: an argument is never read
    // as a command) and answers its standard output and standard error as
    // text, or "runAsCommand timed out after <s> seconds. [<command>]" when it
    // outlives the limit; it is then ended with everything it started. Blocks
    // the caller: keep long commands off the main thread.
    static QString runAsCommand(const QString &program, const QStringList &arguments, double timeLimitSeconds);
    // The same for a command line run by "/bin/sh -c", for the program's own
    // fixed command lines (pipes, wildcards) only: a line must never be built
    // from outside text (a call sign, a path from a setting, a server reply).
    static QString runAsCommand(const QString &fixedCommandLine, double timeLimitSeconds);
};
