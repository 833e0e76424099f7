#include "tools/listener/UdpPacketListener.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void logLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

UdpPacketListener::UdpPacketListener(quint16 port, Form form, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_form(form)
{
}

UdpPacketListener::~UdpPacketListener()
{
    if (m_socket >= 0) {
        delete m_notifier;
        ::close(m_socket);
    }
}

void UdpPacketListener::report(const QString &status)
{
    logLine(status);
    emit statusChanged(status);
}

bool UdpPacketListener::startListeningForPacket()
{
    if (m_socket >= 0)
        return true;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        const int error = errno;
        logLine(QStringLiteral("UDP Packet Listener startup failed:[%1, %2]")
                    .arg(error).arg(QString::fromLocal8Bit(strerror(error))));
        emit statusChanged(QStringLiteral("UDP Packet Listener failed"));
        return false;
    }
    // Linux shares a port only among sockets that all ask for the same
    // option; other listeners (socat, contest loggers) ask for one or the
    // other, so this one asks for both.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(m_port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        // Another program holds the port without sharing it: this listener
        // would hear nothing, and says so.
        const int error = errno;
        logLine(QStringLiteral("UDP Packet Listener could not bind port %1:[%2, %3]")
                    .arg(m_port).arg(error).arg(QString::fromLocal8Bit(strerror(error))));
    }
    m_socket = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdpPacketListener::socketCallback);
    report(QStringLiteral("UDP Packet Listener started"));
    return true;
}

void UdpPacketListener::stopListeningForPacket()
{
    if (m_socket < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_socket);
    m_socket = -1;
    report(QStringLiteral("UDP Packet Listener stopped"));
}

void UdpPacketListener::socketCallback()
{
    if (m_form == Form::bare)
        logLine(QStringLiteral("socketCallback"));
    char buffer[maxDatagram];
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    // MSG_TRUNC answers the datagram's whole length, so a cut one is told.
    const ssize_t length = ::recvfrom(m_socket, buffer, sizeof buffer, MSG_TRUNC,
                                      reinterpret_cast<sockaddr *>(&sender), &senderLength);
    if (length <= 0)
        return;
    const qsizetype kept = qMin<qsizetype>(length, maxDatagram);
    if (length > maxDatagram)
        logLine(QStringLiteral("socketCallback:datagram of %1 bytes cut to its first %2").arg(length).arg(maxDatagram));
    // Read by length: a datagram is not a C string, and bytes that are not
    // UTF-8 show as replacement characters rather than vanish.
    const QString datagram = QString::fromUtf8(buffer, kept);
    QString text = datagram;
    if (m_form == Form::withSender) {
        char dotted[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, dotted, sizeof dotted);
        text = QStringLiteral("%1:%2 msg:%3").arg(QString::fromLatin1(dotted)).arg(m_port).arg(datagram);
    }
    logLine(QStringLiteral("socketCallback:%1").arg(text));
    emit messageReceived(text);
}
