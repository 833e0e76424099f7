/*
 * Waits on a UDP port for datagrams that carry a marker text and emits wakeupRequested for each
 * one from an accepted sender. start() binds the socket and stores the sender check, readDatagrams
 * applies that check before it looks at the content, and stop() drops the socket.
 */
#include "integration/listeners/WakeupListener.h"

#include "platform/DebugLog.h"

#include <QUdpSocket>
#include <atomic>

namespace {

// -1 means no override, which leaves 0 usable as a port of its own.
std::atomic<int> programPortOverride{-1};

} // namespace

quint16 WakeupListener::programPort()
{
    const int override = programPortOverride.load();
    return override >= 0 ? quint16(override) : defaultPort;
}

void WakeupListener::setProgramPortForTests(std::optional<quint16> port)
{
    programPortOverride.store(port ? int(*port) : -1);
}

WakeupListener::WakeupListener(quint16 port, QObject *parent)
    : QObject(parent)
    , m_port(port)
{
}

WakeupListener::~WakeupListener() = default;

// The marker may stand anywhere but has to end within the first maxDatagramBytes, and its case
// counts.
bool WakeupListener::isWakeup(const QByteArray &datagram)
{
    // By length, not up to a NUL: the marker may follow one.
    return datagram.left(maxDatagramBytes).contains("FlexRadio Wakeup");
}

void WakeupListener::start(SenderCheck senderCheck)
{
    // A second start replaces the socket and the check instead of adding to them.
    stop();
    m_senderCheck = senderCheck ? std::move(senderCheck) : [](const QHostAddress &sender) {
        bool isV4 = false;
        const quint32 v4 = sender.toIPv4Address(&isV4);
        return isV4 ? QHostAddress(v4).isLoopback() : sender.isLoopback();
    };
    m_socket = new QUdpSocket(this);
    // A failed bind is only logged; listening() tells the caller whether it worked.
    if (!m_socket->bind(QHostAddress::AnyIPv4, m_port))
        debugLog(QStringLiteral("startListeningForWakeup:bind to port %1 failed: %2").arg(m_port).arg(m_socket->errorString()));
    connect(m_socket, &QUdpSocket::readyRead, this, &WakeupListener::readDatagrams);
    debugLog(QStringLiteral("startListeningForWakeup:UDP Packet Listener started"));
}

void WakeupListener::stop()
{
    if (!m_socket)
        return;
    m_socket->close();
    // Deleted later, because a receiver of wakeupRequested may call stop() while this socket's own
    // signal is still being handled.
    m_socket->deleteLater();
    m_socket = nullptr;
    debugLog(QStringLiteral("UDP Packet Listener stopped"));
}

bool WakeupListener::listening() const { return m_socket && m_socket->state() == QAbstractSocket::BoundState; }

quint16 WakeupListener::localPort() const { return m_socket ? m_socket->localPort() : 0; }

void WakeupListener::readDatagrams()
{
    // m_socket is tested on every round, since a receiver of the signal may have stopped the
    // listener.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        QByteArray datagram(maxDatagramBytes, Qt::Uninitialized);
        QHostAddress sender;
        // A longer datagram is cut to its first bytes by the read.
        const qint64 received = m_socket->readDatagram(datagram.data(), datagram.size(), &sender);
        if (received < 0)
            continue;
        // Cuts off the uninitialised rest of the buffer, which isWakeup would otherwise search.
        datagram.truncate(received);
        if (!m_senderCheck(sender)) {
            debugLog(QStringLiteral("wakeUp:dropped datagram from %1, not this computer or its subnet").arg(sender.toString()));
            continue;
        }
        if (isWakeup(datagram))
            emit wakeupRequested();
    }
}
