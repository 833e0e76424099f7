#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// Runs an outside program with an argument list (never through a shell),
// its standard input given whole, and reports on the main queue how it
// ended. The caller never waits: the run is started from the main queue and
// killed when it outlives its time limit.
class OutsideProgram
{
public:
    struct Result
    {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1;
        // Standard output then standard error, trimmed, at most a few KiB;
        // for a program that did not start, why.
        QString output;

        bool succeeded() const { return started && !timedOut && exitCode == 0; }
    };
    using Done = std::function<void(const Result &result)>;

    static constexpr std::chrono::milliseconds defaultTimeLimit{10000};

    // The program as found on PATH, else in the system folders where mail
    // transfer agents live (/usr/sbin, /usr/lib); empty when none.
    static QString find(const QString &name);
    // Any thread. done runs on the main queue.
    static void run(const QString &program, const QStringList &arguments, const QByteArray &input, Done done,
                    std::chrono::milliseconds timeLimit = defaultTimeLimit);
};
