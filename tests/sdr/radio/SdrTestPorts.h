#pragma once

#include <QTcpServer>
#include <QtGlobal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// UDP ports held by a test, so the stream endpoint's port search meets them
// taken. The range is picked where nothing else listens, away from the
// radio's own 4991, so tests running side by side do not meet each other.
class HeldUdpPorts
{
public:
    ~HeldUdpPorts()
    {
        for (const int socket : m_sockets)
            ::close(socket);
    }
    // Binds count ports from first up; false (all released) when one is taken.
    bool hold(quint16 first, int count)
    {
        for (int offset = 0; offset < count; ++offset) {
            const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(quint16(first + offset));
            address.sin_addr.s_addr = htonl(INADDR_ANY);
            if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(socket);
                release();
                return false;
            }
            m_sockets.push_back(socket);
        }
        return true;
    }
    void release()
    {
        for (const int socket : m_sockets)
            ::close(socket);
        m_sockets.clear();
    }
    // A first port of a free range of count + 1 ports (the extra one for the
    // endpoint itself), with nothing held. The range lies below the ports the
    // system hands out for port 0 (32768 up on Linux), so the sockets other
    // programs open meanwhile cannot land in it between this look and the
    // test's own binds.
    static quint16 freeRange(int count)
    {
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pick(20000, 32767 - count - 1);
        for (int tries = 0; tries < 200; ++tries) {
            const auto first = quint16(pick(random));
            HeldUdpPorts probe;
            if (probe.hold(first, count + 1))
                return first;
        }
        return 0;
    }

private:
    std::vector<int> m_sockets;
};

// A local TCP port that nothing listens on (the server that had it is gone),
// so a connection to it is refused at once.
inline quint16 closedTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
