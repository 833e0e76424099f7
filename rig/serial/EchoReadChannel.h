#pragma once

#include <QByteArray>
#include <functional>
#include <thread>

// The echo port's read channel: whatever the device on the echo port sends
// is only shown in the debug log, but it must be read as it comes so the
// device's output never backs up.
class EchoReadChannel
{
public:
    static constexpr int bufferSize = 8192;

    EchoReadChannel() = default;
    ~EchoReadChannel();
    EchoReadChannel(const EchoReadChannel &) = delete;
    EchoReadChannel &operator=(const EchoReadChannel &) = delete;

    // received gets each delivery, at most 8192 bytes, on the channel's thread.
    bool startEchoReadChannel(int fd, std::function<void(const QByteArray &)> received);
    void stopEchoReadChannel();

private:
    void run(int fd, int wakeFd);

    std::function<void(const QByteArray &)> m_received;
    std::thread m_thread;
    int m_wakeFd = -1;
};
