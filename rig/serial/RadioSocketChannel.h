#pragma once

#include "platform/NamedLock.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <deque>
#include <thread>
#include <utility>

// The radio's port when it is a TCP socket: a thread receives what the far
// end sends and queues each chunk as one report; the CAT reader takes bytes
// from the oldest report under the report lock (5 s deadline), leaving what
// it does not want at the head of the queue for the next read.
class RadioSocketChannel
{
public:
    static constexpr std::chrono::milliseconds lockDeadline{5000};

    RadioSocketChannel();
    ~RadioSocketChannel();
    RadioSocketChannel(const RadioSocketChannel &) = delete;
    RadioSocketChannel &operator=(const RadioSocketChannel &) = delete;

    // "host:port"; false (logged) when it cannot be reached within the time.
    bool connectTo(const QString &hostAndPort, int timeoutMs);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    // The far end hung up or the connection failed.
    bool hasEnded() const { return m_ended.load(); }

    // Bytes of the oldest report, at most max.
    QByteArray take(int max);
    // The oldest report's bytes up to and including the terminator (at most
    // max); found tells whether the terminator was among them.
    QByteArray takeThrough(char terminator, int max, bool *found);
    int discard();
    int bufferedCount();

private:
    void run(int fd, int wakeFd);
    void deliver(const char *bytes, int length);

    NamedLock _socketReportLock{QStringLiteral("com.quenbrysoftware.vlmr_socketReportLock")};
    std::deque<QByteArray> _socket_reports;
    std::thread m_thread;
    int m_fd = -1;
    int m_wakeFd = -1;
    std::atomic<bool> m_ended{false};
};
