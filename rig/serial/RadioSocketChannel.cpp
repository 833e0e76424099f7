/*
 * Connects to a radio over TCP and receives on a background thread that sleeps in poll on the
 * socket and on an eventfd used to wake it. Each chunk received becomes one entry in a queue, and
 * the two take methods draw on the oldest entry only, so one call never joins two chunks. The
 * connection owns both descriptors, and close ends the thread before releasing them. Connecting
 * again is possible at any time, since connectTo begins by closing.
 */
#include "rig/serial/RadioSocketChannel.h"

#include "platform/DebugLog.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Returns a connected socket, still non-blocking, that the caller must close, or -1 after closing
// its own. The non-blocking connect is what lets poll limit the wait.
int connectWithin(const addrinfo &address, int timeoutMs)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address.ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return fd;
    if (errno == EINPROGRESS) {
        pollfd writable{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // Being writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
        // A timeout makes poll return 0 and gives up on this address.
        if (::poll(&writable, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0
            && error == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace

RadioSocketChannel::RadioSocketChannel() = default;

RadioSocketChannel::~RadioSocketChannel() { close(); }

bool RadioSocketChannel::connectTo(const QString &hostAndPort, int timeoutMs)
{
    close();
    // The last colon divides the text, so "rig:4532" gives host "rig" and port 4532. A missing
    // colon gives -1 and an empty host 0, and both are refused below.
    const qsizetype colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    const QByteArray host = hostAndPort.left(colon).trimmed().toUtf8();
    const QByteArray service = hostAndPort.mid(colon + 1).trimmed().toUtf8();
    bool numeric = false;
    const int port = service.toInt(&numeric);
    if (colon <= 0 || !numeric || port <= 0 || port > 65535) {
        debugLog(QStringLiteral("openRadioPort: [%1] is not host:port").arg(hostAndPort));
        return false;
    }
    // The zeroed family lets the lookup return both IPv4 and IPv6 addresses, and the numeric flag
    // stops the port from being looked up as a service name.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0 || !found) {
        debugLog(QStringLiteral("openRadioPort: cannot resolve [%1]").arg(hostAndPort));
        return false;
    }
    int fd = -1;
    // Addresses are tried in the order given until one connects, each with its own timeoutMs.
    for (addrinfo *address = found; address && fd < 0; address = address->ai_next)
        fd = connectWithin(*address, timeoutMs);
    ::freeaddrinfo(found);
    if (fd < 0) {
        debugLog(QStringLiteral("openRadioPort: cannot connect to [%1]").arg(hostAndPort));
        return false;
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_fd = fd;
    // Cleared before the thread starts, so that an immediate hang-up is not lost.
    m_ended.store(false);
    m_thread = std::thread([this, fd, wake = m_wakeFd] { run(fd, wake); });
    return true;
}

void RadioSocketChannel::close()
{
    // A loop that ended by itself still leaves a joinable thread, so it is joined here too. The
    // join comes before the descriptors are closed, as their numbers could otherwise be reused
    // under the loop.
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_fd >= 0)
        ::close(m_fd);
    m_wakeFd = -1;
    m_fd = -1;
    // Drops what the old connection left behind, so that the next one can't read it as a reply.
    discard();
}

void RadioSocketChannel::run(int fd, int wakeFd)
{
    std::array<char, 4096> chunk{};
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // A wake-up from close returns without setting m_ended, so only a lost connection is
        // reported as ended.
        if (watched[1].revents)
            return;
        const ssize_t got = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (got > 0) {
            deliver(chunk.data(), int(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // Reached on an orderly close, where recv returns 0, and on a lasting error.
        debugLog(QStringLiteral("readRadioResponse: the radio's socket has closed"));
        break;
    }
    m_ended.store(true);
}

void RadioSocketChannel::deliver(const char *bytes, int length)
{
    NamedLockGuard guard(_socketReportLock, "socketDidReadData", lockDeadline);
    if (guard)
        _socket_reports.emplace_back(bytes, length);
}

QByteArray RadioSocketChannel::take(int max)
{
    NamedLockGuard guard(_socketReportLock, "readRadioResponse", lockDeadline);
    if (!guard) {
        debugLog(QStringLiteral("readRadioResponse:failed to lock"));
        return {};
    }
    if (max <= 0 || _socket_reports.empty())
        return {};
    QByteArray &oldest = _socket_reports.front();
    // From a 10-byte report, take(4) returns 4 bytes and leaves 6. A following take(20) returns
    // just those 6, even if another report is waiting.
    const QByteArray taken = oldest.left(max);
    oldest.remove(0, taken.size());
    if (oldest.isEmpty())
        _socket_reports.pop_front();
    return taken;
}

QByteArray RadioSocketChannel::takeThrough(char terminator, int max, bool *found)
{
    *found = false;
    NamedLockGuard guard(_socketReportLock, "readRadioResponseToTerminator", lockDeadline);
    if (!guard) {
        debugLog(QStringLiteral("readRadioResponseToTerminator:failed to lock"));
        return {};
    }
    if (max <= 0 || _socket_reports.empty())
        return {};
    QByteArray &oldest = _socket_reports.front();
    // With max 5, a terminator at index 4 is found and 5 bytes are returned; at index 7, 5 bytes
    // are returned but found stays false. Without a terminator the bytes still leave the queue, so
    // the caller has to keep them and call again.
    const qsizetype at = oldest.indexOf(terminator);
    *found = at >= 0 && at < max;
    const QByteArray taken = oldest.left(*found ? at + 1 : max);
    oldest.remove(0, taken.size());
    if (oldest.isEmpty())
        _socket_reports.pop_front();
    return taken;
}

int RadioSocketChannel::discard()
{
    NamedLockGuard guard(_socketReportLock, "readUnsolicited", lockDeadline);
    if (!guard)
        return 0;
    int dropped = 0;
    // Added up before the queue is cleared, because the answer is in bytes and not in reports.
    for (const QByteArray &report : _socket_reports)
        dropped += int(report.size());
    _socket_reports.clear();
    return dropped;
}

int RadioSocketChannel::bufferedCount()
{
    NamedLockGuard guard(_socketReportLock, "bufferedCount", lockDeadline);
    int count = 0;
    if (guard) {
        for (const QByteArray &report : _socket_reports)
            count += int(report.size());
    }
    return count;
}
