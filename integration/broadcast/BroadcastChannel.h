#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>

#include <netinet/in.h>

// The send socket of one broadcast channel. It opens at the first message
// (towards the broadcast address and port of that moment, which it keeps),
// stays open until close(), and receives nothing. Reports arrive on the
// threads of their callers, so one lock covers the socket, its destination
// and each send: a datagram is built and sent whole before the next begins.
class BroadcastChannel
{
public:
    enum class Kind { text, xml };

    explicit BroadcastChannel(Kind kind);
    ~BroadcastChannel();
    BroadcastChannel(const BroadcastChannel &) = delete;
    BroadcastChannel &operator=(const BroadcastChannel &) = delete;

    // Opens the channel when closed, then sends what build returns as one
    // datagram and, once it went out, runs sent (both under the channel's
    // lock, so a numbered datagram counts before the next is built). Answers
    // whether it was sent; a failure is logged and the message is lost.
    bool send(quint16 port, const QString &broadcastIp, const std::function<QByteArray()> &build,
              const std::function<void()> &sent = {});
    // Closes an open socket (logging either way); afterwards() runs under
    // the same lock, so no send falls between the two.
    void close(const std::function<void()> &afterwards = {});
    bool isOpen() const;

private:
    bool open(quint16 port, const QString &broadcastIp);
    bool failOpen(int fd, const QString &line);
    QString prefix() const;

    const Kind m_kind;
    mutable std::mutex m_mutex;
    int m_socket = -1;
    sockaddr_in m_destination{};
};
