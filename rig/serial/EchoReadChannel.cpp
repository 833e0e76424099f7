#include "rig/serial/EchoReadChannel.h"

#include "platform/DebugLog.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

EchoReadChannel::~EchoReadChannel() { stopEchoReadChannel(); }

bool EchoReadChannel::startEchoReadChannel(int fd, std::function<void(const QByteArray &)> received)
{
    stopEchoReadChannel();
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0 || m_wakeFd < 0) {
        debugLog(QStringLiteral("startEchoReadChannel Echo no readChannel"));
        return false;
    }
    m_received = std::move(received);
    m_thread = std::thread([this, fd, wake = m_wakeFd] { run(fd, wake); });
    return true;
}

void EchoReadChannel::stopEchoReadChannel()
{
    if (!m_thread.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    ::close(m_wakeFd);
    m_wakeFd = -1;
    debugLog(QStringLiteral("stopReadChannel: Echo stopped."));
}

void EchoReadChannel::run(int fd, int wakeFd)
{
    std::array<char, bufferSize> serial_echo_buffer{};
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            debugLog(QStringLiteral("processEchoReadChannel Echo: error:[%1]").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        if (watched[1].revents)
            return;
        const ssize_t got = ::read(fd, serial_echo_buffer.data(), serial_echo_buffer.size());
        if (got > 0) {
            m_received(QByteArray(serial_echo_buffer.data(), int(got)));
            continue;
        }
        const bool hungUp = watched[0].revents & (POLLHUP | POLLERR | POLLNVAL);
        if (got < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp)
            continue;
        if (got < 0)
            debugLog(QStringLiteral("processEchoReadChannel Echo: error:[%1]").arg(QString::fromLocal8Bit(std::strerror(errno))));
        debugLog(QStringLiteral("processEchoReadChannel:done"));
        return;
    }
}
