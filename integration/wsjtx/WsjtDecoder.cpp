/*
 * Receives datagrams on the owner thread and parses each accepted one on the serial m_queue, so
 * the sink gets messages in arrival order. startOnPort binds, joins the multicast groups and then
 * connects the read slot; stop leaves the groups while the socket is still open, then closes it.
 * Parsing records each instance's address through rememberSender, and wsjtxReply looks it up to
 * answer. The instance tables and the time of the last datagram are shared between the threads
 * under m_mutex.
 */
#include "integration/wsjtx/WsjtDecoder.h"

#include "integration/wsjtx/WsjtDecoderHost.h"
#include "integration/wsjtx/WsjtReply.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/OwnerThreadCall.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QThread>
#include <QUdpSocket>

namespace {

QString yesNo(bool on) { return on ? QStringLiteral("YES") : QStringLiteral("NO"); }

// When no local interface carries the address, the result is a default QNetworkInterface whose
// isValid() is false.
QNetworkInterface interfaceWithAddress(const QString &address)
{
    const QHostAddress wanted(address);
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip() == wanted)
                return interface;
        }
    }
    return {};
}

QNetworkInterface loopbackInterface()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            return interface;
    }
    return {};
}

} // namespace

WsjtDecoder::WsjtDecoder(WsjtDecoderHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_queue(DispatchQueue::createSerial(QLatin1String(queueLabel)))
    , m_spotQueue(DispatchQueue::createSerial(QLatin1String(spotQueueLabel)))
{
    debugLog(QStringLiteral("wsjtDecoder:initWithDelegate"));
}

// The socket closes first so that it feeds no new parse to the queue. The queued lambdas hold a
// bare this, and the members go as soon as this body returns, so waiting work has to finish here.
WsjtDecoder::~WsjtDecoder()
{
    if (m_socket)
        m_socket->close();
    // Parses in flight reach into this object and its sink.
    m_queue->drain(std::chrono::seconds(30));
    m_spotQueue->drain(std::chrono::seconds(30));
}

// Null is replaced by m_noSink, so m_sink is never null and calls through it need no check. The
// queue reads the pointer without a lock, which is why it must not change while listening.
void WsjtDecoder::setMessageSink(WsjtMessageSink *sink) { m_sink = sink ? sink : &m_noSink; }

bool WsjtDecoder::startOnPort(quint16 port, const QString &multicastGroup, const QString &subnetIP, bool logAdif,
                              bool spotDial)
{
    m_multicastGroup = multicastGroup;
    m_subnetIP = subnetIP;
    m_logAdif = logAdif;
    m_spotDialFreq = spotDial;
    // The queue is serial, so the sink hears of the start before the first message from the new
    // socket.
    m_queue->async([this] { m_sink->listeningStarted(); });

    if (m_socket)
        m_socket->deleteLater();
    // The bind below uses AnyIPv4 because Qt joins an IPv4 multicast group only on a socket bound
    // as IPv4.
    m_socket = new QUdpSocket(this);
    // Other programs (a second logger, a grid map) listen on the same port.
    if (!m_socket->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        debugLog(QStringLiteral("wsjtDecoder:start:Error binding: %1").arg(m_socket->errorString()));
        // deleteLater leaves the QPointer set until the event loop runs, so it is cleared by hand
        // and later calls see that there is no socket.
        m_socket->deleteLater();
        m_socket = nullptr;
        return false;
    }
    m_senderFilter = LocalSenderFilter::fromLocalInterfaces();
    joinGroups(port);
    connect(m_socket, &QUdpSocket::readyRead, this, &WsjtDecoder::readPendingDatagrams);
    // An error that leaves the socket bound is passed over; one is logged when the socket has
    // dropped out of the bound state.
    connect(m_socket, &QUdpSocket::errorOccurred, this, [this] {
        if (m_socket && m_socket->state() != QAbstractSocket::BoundState)
            debugLog(QStringLiteral("wsjtDecoder:udpSocketDidClose:withError:[%1]").arg(m_socket->errorString()));
    });
    m_listening = true;
    m_listenPort = port;
    m_heard = false;
    debugLog(QStringLiteral("wsjtDecoder:startOnPort:Packet Listener started on port %1, debug:%2, log ADIF:%3, spot DIAL:%4")
                 .arg(port)
                 .arg(yesNo(m_debug), yesNo(m_logAdif), yesNo(m_spotDialFreq)));
    return true;
}

// The two joins are independent: a missing subnet address or a failed join is logged and loopback
// is still tried. One success is enough to set m_joinedMulticast. With no group given, nothing is
// joined and the socket still receives datagrams sent straight to it.
bool WsjtDecoder::joinGroups(quint16 port)
{
    (void)port;
    if (m_multicastGroup.isEmpty())
        return false;
    const QHostAddress group(m_multicastGroup);
    if (m_subnetIP.isEmpty()) {
        debugLog(QStringLiteral("wsjtDecoder:startOnPort:joinMulticastGroup:%1, Error, No subnetIP").arg(m_multicastGroup));
    } else if (m_socket->joinMulticastGroup(group, interfaceWithAddress(m_subnetIP))) {
        m_joinedMulticast = true;
        debugLog(QStringLiteral("wsjtDecoder:startOnPort:Joined Multicast Group:%1 on local subnet interface for %2")
                     .arg(m_multicastGroup, m_subnetIP));
    } else {
        debugLog(QStringLiteral("wsjtDecoder:startOnPort:joinMulticastGroup:%1 on local subnet interface for %2, Error:%3")
                     .arg(m_multicastGroup, m_subnetIP, m_socket->errorString()));
    }
    // WSJT-X on this computer sends to the group over loopback.
    if (m_socket->joinMulticastGroup(group, loopbackInterface())) {
        m_joinedMulticast = true;
        debugLog(QStringLiteral("wsjtDecoder:startOnPort:Joined Multicast Group:%1 on loopback interface")
                     .arg(m_multicastGroup));
    } else {
        debugLog(QStringLiteral("wsjtDecoder:startOnPort:joinMulticastGroup:%1 on loopback interface, Error:%2")
                     .arg(m_multicastGroup, m_socket->errorString()));
    }
    return m_joinedMulticast;
}

// m_joinedMulticast says that a join worked, not which one, so one of the leaves may fail; that is
// logged and the rest goes on. A second call does nothing, as the flag and the group are cleared
// at the end.
void WsjtDecoder::leaveGroups()
{
    if (!m_joinedMulticast || m_multicastGroup.isEmpty() || !m_socket)
        return;
    const QHostAddress group(m_multicastGroup);
    if (m_subnetIP.isEmpty()) {
        debugLog(QStringLiteral("wsjtDecoder:stop:leaveMulticastGroup:%1, Error, No subnetIP").arg(m_multicastGroup));
    } else if (m_socket->leaveMulticastGroup(group, interfaceWithAddress(m_subnetIP))) {
        debugLog(QStringLiteral("wsjtDecoder:stop:Left Multicast Group:%1 on local subnet interface for %2")
                     .arg(m_multicastGroup, m_subnetIP));
    } else {
        debugLog(QStringLiteral("wsjtDecoder:stop:leaveMulticastGroup:%1 on local subnet interface for %2, Error:%3")
                     .arg(m_multicastGroup, m_subnetIP, m_socket->errorString()));
    }
    if (m_socket->leaveMulticastGroup(group, loopbackInterface())) {
        debugLog(QStringLiteral("wsjtDecoder:stop:Left Multicast Group:%1 on loopback interface").arg(m_multicastGroup));
    } else {
        debugLog(QStringLiteral("wsjtDecoder:stop:leaveMulticastGroup:%1 on loopback interface, Error:%2")
                     .arg(m_multicastGroup, m_socket->errorString()));
    }
    m_joinedMulticast = false;
    m_multicastGroup.clear();
}

void WsjtDecoder::stop()
{
    // The socket and its notifier belong to the main thread: closed from
    // another, the event loop goes on watching a descriptor that is gone.
    if (thread() != QThread::currentThread()) {
        // The lambda calls stop() again on the owner thread, where the thread test above is false
        // and the real work runs. After stopOnOwnerWait, 2000 ms, the caller returns although the
        // socket may still be open.
        if (!runOnOwnerThread(this, [this] { stop(); }, stopOnOwnerWait))
            debugLog(QStringLiteral("wsjtDecoder:stop:the main thread did not close the socket in time"));
        return;
    }
    leaveGroups();
    if (m_socket) {
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_listening = false;
    m_listenPort = 0;
    // Parses queued before the stop still run, so their messages reach the sink ahead of
    // listeningStopped.
    m_queue->async([this] { m_sink->listeningStopped(); });
    debugLog(QStringLiteral("wsjtDecoder:stop:Packet Listener stopped"));
}

void WsjtDecoder::maintainCalls()
{
    m_queue->async([this] { m_sink->maintainCalls(); });
}

void WsjtDecoder::readPendingDatagrams()
{
    // Qt emits no further readyRead while a datagram is left waiting, so the loop empties the
    // socket, reading even those the filter then drops.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const QHostAddress sender = datagram.senderAddress();
        if (!m_senderFilter.accepts(sender)) {
            debugLog(QStringLiteral("wsjtDecoder:udpSocket:dropped datagram from %1:%2, not this computer or its subnet")
                         .arg(sender.toString())
                         .arg(datagram.senderPort()));
            continue;
        }
        {
            // Set after the filter, so a dropped datagram does not count as a sign of life.
            std::lock_guard lock(m_mutex);
            m_lastPacket = Clock::nowUtc();
        }
        const quint16 port = quint16(datagram.senderPort());
        m_queue->async([this, bytes = datagram.data(), sender, port] { parseMessage(bytes, sender, port); });
    }
}

// Null until a datagram is accepted, and again after a Close message. The main thread sets the
// value and the queue clears it, hence the copy under the lock.
QDateTime WsjtDecoder::lastUDPPacketReceived() const
{
    std::lock_guard lock(m_mutex);
    return m_lastPacket;
}

WsjtListenerStatus WsjtDecoder::status() const
{
    WsjtListenerStatus status;
    status.listening = m_listening;
    status.port = m_listenPort;
    status.lastDatagram = lastUDPPacketReceived();
    return status;
}

// A later datagram overwrites the endpoint, so a program restarted on another port is answered
// there. keepInstance is called as well because an id stored without it would never be evicted. A
// datagram with no id or no sender address leaves no endpoint.
void WsjtDecoder::rememberSender(const QString &id, const QHostAddress &sender, quint16 port)
{
    if (id.isEmpty() || sender.isNull())
        return;
    std::lock_guard lock(m_mutex);
    keepInstance(id);
    m_replyEndpoints.insert(id, Endpoint{sender, port});
}

// The order is that of first hearing; hearing an id again does not move it. With 16 kept, a 17th
// is appended, the size exceeds maximumInstances and the first id goes, along with its entries in
// the four tables. If heard again it comes in as new, and its next Status counts as a changed DX
// call.
void WsjtDecoder::keepInstance(const QString &id)
{
    if (m_keptInstances.contains(id))
        return;
    m_keptInstances.append(id);
    while (m_keptInstances.size() > maximumInstances) {
        const QString oldest = m_keptInstances.takeFirst();
        m_replyEndpoints.remove(oldest);
        m_frequencyInstances.remove(oldest);
        m_modeInstances.remove(oldest);
        m_dxCallInstances.remove(oldest);
    }
}

bool WsjtDecoder::replyEndpoint(const QString &id, Endpoint *endpoint) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_replyEndpoints.constFind(id);
    if (found == m_replyEndpoints.constEnd())
        return false;
    *endpoint = *found;
    return true;
}

// The checks run in order: length, readable Decode, known instance, IPv4 host. The first to fail
// is logged and nothing is sent. The listening socket is not used, so a reply can go out after
// stop() too.
void WsjtDecoder::wsjtxReply(const DXSpotObject &spot)
{
    const QByteArray &decode = spot.reply;
    const QString call = spot.combinedCallsign;
    const QString id = WsjtReply::instanceId(decode);
    Endpoint endpoint;
    // Looked up ahead of the length check so that its log line can name the endpoint; for an
    // unknown instance that is a null host and port 0.
    const bool known = replyEndpoint(id, &endpoint);
    if (decode.size() < WsjtReply::minimumDecodeSize) {
        debugLog(QStringLiteral("wsjtDecoder:wsjtxReply:Could not send %1 reply to %2 on port: %3, spot.reply.length too short: %4")
                     .arg(call, endpoint.host.toString())
                     .arg(endpoint.port)
                     .arg(decode.size()));
        return;
    }
    QString problem;
    const std::optional<QByteArray> reply = WsjtReply::fromDecode(decode, &problem);
    if (!reply) {
        debugLog(QStringLiteral("wsjtDecoder:wsjtxReply:Could not send %1 reply, stored decode unusable: %2")
                     .arg(call, problem));
        return;
    }
    // The instance that decoded the station is the one to answer, whichever
    // instance spoke last.
    if (!known) {
        debugLog(QStringLiteral("wsjtDecoder:wsjtxReply:Could not send %1 reply, nothing heard from instance [%2]")
                     .arg(call, id));
        return;
    }
    if (endpoint.host.protocol() != QAbstractSocket::IPv4Protocol) {
        debugLog(QStringLiteral("wsjtDecoder:openReplyPort:Could not set _replyHost ip address: %1")
                     .arg(endpoint.host.toString()));
        debugLog(QStringLiteral("wsjtDecoder:wsjtxReply:Could not openReplyPort"));
        return;
    }
    // A socket of its own, sending from a port the system picks, because m_socket belongs to the
    // owner thread.
    QUdpSocket socket;
    const qint64 sent = socket.writeDatagram(*reply, endpoint.host, endpoint.port);
    // writeDatagram returns -1 on failure. A full count means the system took the datagram, not
    // that the program received it.
    if (sent == reply->size()) {
        debugLog(QStringLiteral("wsjtDecoder:wsjtxReply:sent %1 reply to %2 on port: %3")
                     .arg(call, endpoint.host.toString())
                     .arg(endpoint.port));
    } else {
        debugLog(QStringLiteral("wsjtDecoder:wsjtxReply:Could not send %1 reply to  %2 on port: %3, error: %4, %5")
                     .arg(call, endpoint.host.toString())
                     .arg(endpoint.port)
                     .arg(int(socket.error()))
                     .arg(socket.errorString()));
    }
    socket.close();
}
