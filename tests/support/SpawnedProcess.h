#pragma once

#include "tests/support/TestWait.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <sys/types.h>

// A peer program of a test (a python fake, socat), started with posix_spawn,
// its standard input and output on pipes, standard error the test's own.
//
// For the thread-sanitizer run: QProcess starts its child with a raw clone
// that shares the parent's memory, which the sanitizer cannot see. The child
// runs the sanitizer's hooks on the starting thread's own records before it
// execs, and from then on the sanitizer misses that thread's locking and
// reports races on data every thread only touches under a lock. posix_spawn is
// a start the sanitizer knows.
class SpawnedProcess
{
public:
    SpawnedProcess(const QString &program, const QStringList &arguments);
    ~SpawnedProcess() { kill(); }
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;

    bool isStarted() const { return m_pid > 0; }
    // The next line of standard output without its newline; empty when none
    // came within limit or the output ended. A limit of zero takes only a
    // line that has already arrived.
    QByteArray readLine(std::chrono::milliseconds limit = TestWait::limit);
    bool write(const QByteArray &bytes);
    // Kills the program and waits for it.
    void kill();

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    QByteArray m_pending;
};
