/*
 * Sends UDP datagrams through one socket that is opened on demand. A send takes the lock, opens
 * the socket if there is none, builds the datagram and passes it to the system; close() takes the
 * same lock and resets the descriptor, so the next send opens afresh. A descriptor of -1 stands
 * for "closed", and a failed open leaves it so, which makes each later send try again. The
 * channel's kind changes only the wording of the log lines.
 */
#include "integration/broadcast/BroadcastChannel.h"

#include "integration/broadcast/BroadcastAddress.h"
#include "platform/DebugLog.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

} // namespace

BroadcastChannel::BroadcastChannel(Kind kind)
    : m_kind(kind)
{
}

BroadcastChannel::~BroadcastChannel()
{
    // Takes no lock, so the owner must make sure that no other thread is still using the channel.
    if (m_socket >= 0)
        ::close(m_socket);
}

QString BroadcastChannel::prefix() const
{
    return m_kind == Kind::text ? QStringLiteral("openQB_UDPPort:") : QStringLiteral("openN1MMUDPPort:");
}

bool BroadcastChannel::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_socket >= 0;
}

bool BroadcastChannel::send(quint16 port, const QString &broadcastIp, const std::function<QByteArray()> &build,
                            const std::function<void()> &sent)
{
    // The mutex is not recursive and stays held while build and sent run, so neither may call
    // send, close or isOpen on this same channel.
    std::lock_guard lock(m_mutex);
    // Port and address matter only when the socket has to be opened; on an open channel the
    // datagram goes to m_destination.
    if (m_socket < 0 && !open(port, broadcastIp))
        return false;
    const QByteArray datagram = build();
    const ssize_t result = ::sendto(m_socket, datagram.constData(), size_t(datagram.size()), 0,
                                    reinterpret_cast<const sockaddr *>(&m_destination), sizeof m_destination);
    if (result == ssize_t(datagram.size())) {
        if (sent)
            sent();
        return true;
    }
    // Saved at once, because the logging calls below may change errno.
    const int error = errno;
    if (m_kind == Kind::text)
        debugLog(QStringLiteral("sendBroadcastPacket:Could not send broadcast to port: %1, ret: %2, error no: %3, error: %4.")
                     .arg(port).arg(qint64(result)).arg(error).arg(errorText(error)));
    else
        debugLog(QStringLiteral("sendN1mmBroadcastPacket:Could not send broadcast on port %1: %2 %3.")
                     .arg(port).arg(error).arg(errorText(error)));
    return false;
}

// Expects the caller to hold m_mutex, as send does. The members are set only after every step has
// succeeded, so a failure needs no undoing beyond closing the local descriptor.
bool BroadcastChannel::open(quint16 port, const QString &broadcastIp)
{
    if (!BroadcastAddress::isValidIpAddress(broadcastIp)) {
        debugLog(prefix() + QStringLiteral("Invalid broadcast address: [%1]").arg(broadcastIp));
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // Descriptor 0 counts as a failure too. It is closed here, and failOpen gets -1 so that it
    // does not close it again.
    if (fd < 1) {
        const int error = errno;
        if (fd == 0)
            ::close(fd);
        return failOpen(-1, QStringLiteral("Could not open socket on port:%1, error %2 %3")
                                .arg(port).arg(error).arg(errorText(error)));
    }
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        const int error = errno;
        return failOpen(fd, QStringLiteral("Could not set socket to broadcast mode on port:%1, error %2 %3")
                                .arg(port).arg(error).arg(errorText(error)));
    }
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        const int error = errno;
        return failOpen(fd, QStringLiteral("Could not set socket to reuse mode on port %1, error %2 %3")
                                .arg(port).arg(error).arg(errorText(error)));
    }
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    // inet_pton leaves errno alone when the text is merely not an IPv4 address, so clearing it
    // keeps an older error out of the log. An IPv6 address passes the check at the top but ends
    // here, as the socket is IPv4.
    errno = 0;
    if (inet_pton(AF_INET, broadcastIp.toLatin1().constData(), &destination.sin_addr) != 1) {
        const int error = errno;
        const QString line = m_kind == Kind::text
                                 ? QStringLiteral("Could not set ip address: %1 %2").arg(error).arg(errorText(error))
                                 : QStringLiteral("Could not set ip address on port %1,error %2 %3")
                                       .arg(port).arg(error).arg(errorText(error));
        return failOpen(fd, line);
    }
    m_destination = destination;
    m_socket = fd;
    debugLog(prefix() + QStringLiteral("broadcast ip address:%1:%2 socket: %3").arg(broadcastIp).arg(port).arg(fd));
    return true;
}

// Always answers false, so open can log, close the descriptor and return in one statement.
bool BroadcastChannel::failOpen(int fd, const QString &line)
{
    debugLog(prefix() + line);
    if (fd >= 0)
        ::close(fd);
    return false;
}

void BroadcastChannel::close(const std::function<void()> &afterwards)
{
    std::lock_guard lock(m_mutex);
    const QString closer = m_kind == Kind::text ? QStringLiteral("closeUdpPort:") : QStringLiteral("closeN1mmPort:");
    if (m_socket >= 0) {
        debugLog(closer + (m_kind == Kind::text ? QStringLiteral("udp_socket:[%1]") : QStringLiteral("n1mm_socket:[%1]"))
                              .arg(m_socket));
        ::close(m_socket);
        m_socket = -1;
    } else {
        debugLog(closer + QStringLiteral("port not open"));
    }
    // Runs even when the port was not open, so the caller's reset happens in either case.
    if (afterwards)
        afterwards();
}
