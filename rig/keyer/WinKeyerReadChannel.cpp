#include "rig/keyer/WinKeyerReadChannel.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

WinKeyerReadChannel::~WinKeyerReadChannel() { stop(); }

bool WinKeyerReadChannel::start(int fd, Received received, Ended ended)
{
    stop();
    if (fd < 0)
        return false;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return false;
    m_received = std::move(received);
    m_ended = std::move(ended);
    m_thread = std::thread([this, fd, wake = m_wakeFd] { run(fd, wake); });
    return true;
}

void WinKeyerReadChannel::stop()
{
    if (!m_thread.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    ::close(m_wakeFd);
    m_wakeFd = -1;
}

void WinKeyerReadChannel::run(int fd, int wakeFd)
{
    std::array<char, bufferSize> wkusb_keyer_buffer{};
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            m_ended(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        if (watched[1].revents)
            return;
        const ssize_t got = ::read(fd, wkusb_keyer_buffer.data(), wkusb_keyer_buffer.size());
        if (got > 0) {
            m_received(QByteArray(wkusb_keyer_buffer.data(), int(got)));
            continue;
        }
        const bool hungUp = watched[0].revents & (POLLHUP | POLLERR | POLLNVAL);
        if (got < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp)
            continue;
        m_ended(got < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                        : hungUp && !(watched[0].revents & POLLHUP) ? QStringLiteral("device error")
                                                                    : QString());
        return;
    }
}
