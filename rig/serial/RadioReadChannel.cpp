/*
 * Receives serial bytes on a background thread that sleeps in poll on two descriptors: the
 * radio's, and an eventfd used to end the loop. The loop hands each chunk to deliver, while take,
 * discard and bufferedCount work on the same buffer under the same lock. Starting afresh empties
 * the buffer, whereas suspend and resume keep it. The radio's descriptor is borrowed and is not
 * closed here.
 */
#include "rig/serial/RadioReadChannel.h"

#include "platform/DebugLog.h"
#include "platform/NamedLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

RadioReadChannel::RadioReadChannel(NamedLock &serialReadThreadBusy) : m_lock(serialReadThreadBusy) {}

RadioReadChannel::~RadioReadChannel() { stopSerialReadChannel(); }

bool RadioReadChannel::startSerialReadChannel(int fd)
{
    if (fd < 0 || ::fcntl(fd, F_GETFD) == -1) {
        debugLog(QStringLiteral("startSerialReadChannel Radio: radio_serial_fd is closed"));
        return false;
    }
    // The old thread must be gone first: assigning over a joinable std::thread terminates the
    // program, and a live one could still add old bytes after the count is reset.
    stopSerialReadChannel();
    {
        NamedLockGuard guard(m_lock, "startSerialReadChannel", lockDeadline);
        serial_thread_read_count = 0;
    }
    if (!startThread(fd))
        return false;
    debugLog(QStringLiteral("startSerialReadChannel: Radio started on fd %1.").arg(fd));
    return true;
}

bool RadioReadChannel::startThread(int fd)
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        debugLog(QStringLiteral("startSerialReadChannel Radio no readChannel"));
        return false;
    }
    // Cleared before the thread exists, so that a loop that fails at once can't have its mark
    // overwritten.
    m_ended.store(false);
    m_thread = std::thread([this, fd, wake = m_wakeFd] { run(fd, wake); });
    return true;
}

void RadioReadChannel::stopSerialReadChannel()
{
    if (!m_thread.joinable()) {
        debugLog(QStringLiteral("stopReadChannel: Radio no channel to stop."));
        return;
    }
    stopThread();
    debugLog(QStringLiteral("stopReadChannel: Radio stopped."));
}

void RadioReadChannel::stopThread()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    // The eventfd is closed only after the join; otherwise its number could be reused while the
    // loop was still polling it.
    m_thread.join();
    ::close(m_wakeFd);
    m_wakeFd = -1;
}

void RadioReadChannel::suspend()
{
    if (m_thread.joinable())
        stopThread();
}

// A channel that is already running counts as success. The count is not reset, so bytes buffered
// before the suspend can still be taken.
bool RadioReadChannel::resume(int fd) { return m_thread.joinable() || startThread(fd); }

void RadioReadChannel::run(int fd, int wakeFd)
{
    std::array<std::uint8_t, 1024> chunk{};
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            debugLog(QStringLiteral("processSerialReadChannel Radio: error:[%1]").arg(QString::fromLocal8Bit(std::strerror(errno))));
            break;
        }
        // A requested stop returns without setting m_ended, which is kept for a channel that ends
        // by itself.
        if (watched[1].revents)
            return;
        // For a closed descriptor poll sets this flag instead of failing, so errno says nothing
        // and EBADF is named directly.
        if (watched[0].revents & POLLNVAL) {
            debugLog(QStringLiteral("startSerialReadChannel Radio: got an error from radio_serial_fd: %1 (%2)").arg(EBADF).arg(QString::fromLocal8Bit(std::strerror(EBADF))));
            break;
        }
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got > 0) {
            deliver(chunk.data(), int(got));
            m_arrived.fetch_add(got); // after the bytes can be taken
            continue;
        }
        // After a hang-up poll returns at once each time, so retrying on EAGAIN would spin; the
        // loop ends instead. A read of 0 also ends it, without an error message.
        const bool hungUp = watched[0].revents & (POLLHUP | POLLERR);
        if (got < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp)
            continue;
        if (got < 0)
            debugLog(QStringLiteral("processSerialReadChannel Radio: error:[%1]").arg(QString::fromLocal8Bit(std::strerror(errno))));
        debugLog(QStringLiteral("processSerialReadChannel:done"));
        break;
    }
    m_ended.store(true);
}

void RadioReadChannel::deliver(const std::uint8_t *bytes, int length)
{
    NamedLockGuard guard(m_lock, "processSerialReadChannel", lockDeadline);
    if (!guard) {
        debugLog(QStringLiteral("processSerialReadChannel Radio: Lock Failed (timed out)"));
        return;
    }
    // With 8000 bytes held and 300 arriving, 192 fill the buffer, the count goes back to 0, and
    // the other 108 are stored at the front. Filling it exactly empties it too, so the count stays
    // below bufferSize between calls.
    while (length > 0) {
        const int room = bufferSize - serial_thread_read_count;
        const int taken = std::min(room, length);
        std::memcpy(serial_radio_buffer.data() + serial_thread_read_count, bytes, std::size_t(taken));
        serial_thread_read_count += taken;
        bytes += taken;
        length -= taken;
        if (serial_thread_read_count >= bufferSize) {
            serial_thread_read_count = 0;
            debugLog(QStringLiteral("processSerialReadChannel Radio: buffer overrun"));
        }
    }
}

QByteArray RadioReadChannel::take(int max)
{
    NamedLockGuard guard(m_lock, "readRadioResponse", lockDeadline);
    if (!guard || max <= 0 || serial_thread_read_count == 0)
        return {};
    const int taken = std::min(max, serial_thread_read_count);
    QByteArray bytes(reinterpret_cast<const char *>(serial_radio_buffer.data()), taken);
    // The remaining bytes slide to the front; source and destination can overlap, which memcpy
    // doesn't allow.
    std::memmove(serial_radio_buffer.data(), serial_radio_buffer.data() + taken,
                 std::size_t(serial_thread_read_count - taken));
    serial_thread_read_count -= taken;
    return bytes;
}

int RadioReadChannel::discard()
{
    NamedLockGuard guard(m_lock, "readUnsolicited", lockDeadline);
    if (!guard)
        return 0;
    const int dropped = serial_thread_read_count;
    serial_thread_read_count = 0;
    return dropped;
}

int RadioReadChannel::bufferedCount()
{
    NamedLockGuard guard(m_lock, "bufferedCount", lockDeadline);
    // A zero can also mean that the lock timed out.
    return guard ? serial_thread_read_count : 0;
}
