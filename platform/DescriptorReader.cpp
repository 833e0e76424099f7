/*
 * Runs one thread that polls the caller's descriptor beside a wake descriptor and passes bytes or
 * the reason for ending to the callbacks. Stopping writes to the wake descriptor and joins the
 * thread; starting stops first, so the callbacks are replaced only while no thread uses them. The
 * caller's descriptor is never closed here.
 */
#include "platform/DescriptorReader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace {

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

DescriptorReader::DescriptorReader(int bufferSize) : m_bufferSize(bufferSize) {}

DescriptorReader::~DescriptorReader() { stop(); }

bool DescriptorReader::start(int fd, Received received, Ended ended)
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
    m_running.store(true);
    return true;
}

bool DescriptorReader::stop()
{
    if (!m_thread.joinable())
        return false;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    // Joining comes before closing, so the thread never polls a closed or reused wake descriptor.
    m_thread.join();
    m_running.store(false);
    ::close(m_wakeFd);
    m_wakeFd = -1;
    return true;
}

void DescriptorReader::run(int fd, int wakeFd)
{
    std::vector<char> buffer(static_cast<std::size_t>(m_bufferSize));
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            m_ended(End::WaitFailed, errorText(errno));
            return;
        }
        // Checked before the data, so a stop wins over bytes still waiting.
        if (watched[1].revents)
            return;
        const short events = watched[0].revents;
        if (events & POLLNVAL) {
            m_ended(End::Invalid, errorText(EBADF));
            return;
        }
        // Reads even after a hang-up, so bytes left in the descriptor are delivered before the end
        // is reported.
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        const int readError = errno;
        if (got > 0) {
            m_received(QByteArray(buffer.data(), int(got)));
            continue;
        }
        const bool hungUp = events & (POLLHUP | POLLERR);
        // With a hang-up or error flagged, retrying could spin, since poll would return at once
        // each time; the failed read then ends the stream.
        if (got < 0 && (readError == EAGAIN || readError == EINTR) && !hungUp)
            continue;
        if (got < 0)
            m_ended(End::ReadFailed, errorText(readError));
        else
            m_ended(hungUp && !(events & POLLHUP) ? End::DeviceError : End::Closed, QString());
        return;
    }
}
