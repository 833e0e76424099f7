#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <thread>

// The WinKeyer's read channel: a thread that reads the keyer port as bytes
// arrive and hands every byte on, one delivery per read. A delivery larger
// than the buffer is read in more passes, so no byte is left undecoded.
class WinKeyerReadChannel
{
public:
    static constexpr int bufferSize = 1024;
    using Received = std::function<void(const QByteArray &bytes)>;
    // The stream ended by itself: an empty error text is the end of the
    // stream, anything else the read error. Never called after stop.
    using Ended = std::function<void(const QString &error)>;

    WinKeyerReadChannel() = default;
    ~WinKeyerReadChannel();
    WinKeyerReadChannel(const WinKeyerReadChannel &) = delete;
    WinKeyerReadChannel &operator=(const WinKeyerReadChannel &) = delete;

    bool start(int fd, Received received, Ended ended);
    // Waits for the thread; call it from any thread but the channel's own.
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    void run(int fd, int wakeFd);

    Received m_received;
    Ended m_ended;
    std::thread m_thread;
    int m_wakeFd = -1;
};
