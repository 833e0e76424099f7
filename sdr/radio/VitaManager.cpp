/*
 * Receives the radio's datagrams on a local UDP port, checks them, routes them to stream objects
 * or meters, and sends packets to the radio's stream port. handleRadio prepares the sockets and
 * starts a reader thread, which copies each datagram onto m_vitaRunQueue; there didReceiveData
 * checks it and dispatchStreamPacket looks up its receiver. Meter values go on to the main queue.
 * The first datagram that passes the checks sets m_vitaPacketReceived; until then txStreamPacket
 * refuses to send, while SendUDP does not wait for it.
 */
#include "sdr/radio/VitaManager.h"

#include "platform/DebugLog.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/link/VITA.h"
#include "sdr/radio/Radio.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Shared by the whole process and read once per handleRadio, so a change affects only endpoints
// that start later.
std::atomic<quint16> firstLocalPort{VitaManager::radioStreamPort};

constexpr std::uint16_t meterClass = 0x8002;
constexpr std::uint16_t panadapterClass = 0x8003;
constexpr std::uint16_t waterfallClass = 0x8004;
constexpr std::uint16_t opusClass = 0x8005;
constexpr std::uint16_t daxAudioClass = 0x03E3;
// Shorter datagrams cannot even hold a header and class identifier.
constexpr qsizetype shortestDatagram = 16;
// More than the 65507 bytes a UDP datagram can carry over IPv4, so recv does not cut one short.
constexpr qsizetype largestDatagram = 65536;

sockaddr_in socketAddress(const QString &host, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Text that is not dotted IPv4 leaves the address 0.0.0.0.
    if (inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    return address;
}

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

// weak_from_this in startReceiving gives an empty pointer unless a shared_ptr owns the object, and
// then no datagram would be delivered.
std::shared_ptr<VitaManager> VitaManager::create() { return std::shared_ptr<VitaManager>(new VitaManager); }

VitaManager::VitaManager() : m_vitaRunQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.qbsdr.VitaQueue")))
{
}

VitaManager::~VitaManager()
{
    if (m_debugLogLevel >= Radio::traceLogLevel)
        debugLog(QStringLiteral("VitaManager:dealloc"));
    if (m_reader.joinable()) {
        const std::uint64_t one = 1;
        // An eventfd takes a 64-bit integer; the write ends the reader's poll, which has no
        // timeout and would otherwise keep join waiting.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        if (m_reader.get_id() == std::this_thread::get_id())
            m_reader.detach();
        else
            m_reader.join();
    }
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_receiveSocket >= 0)
        ::close(m_receiveSocket);
    if (m_txSocket >= 0)
        ::close(m_txSocket);
}

void VitaManager::setFirstLocalPortForTests(quint16 port) { firstLocalPort.store(port); }

// Call it once per object: startReceiving assigns m_reader, and assigning over a running
// std::thread terminates the process. Without a record the host is empty, the version 0.0 and the
// flags false. On failure no thread runs, and a receiving socket already bound stays open until
// the destructor.
bool VitaManager::handleRadio(const Radio &radio)
{
    m_tables = radio.streamTables();
    m_debugLogLevel = radio.debugLogLevel();
    const std::shared_ptr<RadioInstance> record = radio.radioInstance();
    m_wanRadio = record && record->wanRadio;
    m_fversion = record ? record->fversion : 0.0;
    m_supportsV3Api = record && record->supportsV3_API;
    m_host = record ? record->ipAddress.value_or(QString()) : QString();
    m_port = radioStreamPort;

    if (!bindReceivingSocket(firstLocalPort.load()))
        return false;
    if (!createTxSocket())
        return false;
    // Cleared before the reader starts; clearing it afterwards could wipe out the mark of a packet
    // that has already come in.
    m_vitaPacketReceived.store(false);
    startReceiving();
    return true;
}

bool VitaManager::bindReceivingSocket(quint16 firstPort)
{
    m_receiveSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_receiveSocket < 0) {
        debugLog(QStringLiteral("VitaManager:handleRadio:vitaSocket: Error binding to port: %1, %2")
                     .arg(firstPort)
                     .arg(errorText(errno)));
        return false;
    }
    for (int attempt = 0; attempt < bindAttempts; ++attempt) {
        // Counted as int, since a quint16 would wrap from 65535 to 0, which bind takes as a
        // request for any free port. A first port of 65534 allows at most two tries.
        const int localPort = int(firstPort) + attempt;
        if (localPort > 0xFFFF)
            break;
        const sockaddr_in local = socketAddress(QStringLiteral("0.0.0.0"), quint16(localPort));
        if (::bind(m_receiveSocket, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0) {
            m_vitaPort.store(localPort);
            if (m_debugLogLevel >= Radio::traceLogLevel)
                debugLog(QStringLiteral("VitaManager:handleRadio:vitaSocket bound to host: %1 on port: %2 ")
                             .arg(m_host)
                             .arg(localPort));
            return true;
        }
        debugLog(QStringLiteral("VitaManager:handleRadio:vitaSocket: Error binding to port: %1, %2")
                     .arg(localPort)
                     .arg(errorText(errno)));
    }
    debugLog(QStringLiteral("VitaManager:handleRadio:vitaSocket: Unable to find free socket"));
    ::close(m_receiveSocket);
    // The destructor and SendUDP test for a negative descriptor, so neither touches the closed
    // one.
    m_receiveSocket = -1;
    return false;
}

bool VitaManager::createTxSocket()
{
    m_txSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_txSocket < 0) {
        debugLog(QStringLiteral("VitaManager:createTxSocket:could not create raw cfSocket for %1 on port: %2")
                     .arg(m_host)
                     .arg(m_port));
        return false;
    }
    // Stream packets always go to the radio's stream port, whichever local
    // port the receiving socket settled on.
    const sockaddr_in destination = socketAddress(m_host, m_port);
    // Kept as the raw bytes of a sockaddr_in, so txStreamPacket need not parse the host for each
    // packet.
    m_destAddress = QByteArray(reinterpret_cast<const char *>(&destination), sizeof destination);
    if (m_debugLogLevel >= Radio::traceLogLevel)
        debugLog(QStringLiteral("VitaManager:createTxSocket:raw cfSocket created for %1 on port: %2")
                     .arg(m_host)
                     .arg(m_port));
    return true;
}

void VitaManager::startReceiving()
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    const std::weak_ptr<VitaManager> weak = weak_from_this();
    const int socket = m_receiveSocket;
    const int wake = m_wakeFd;
    const DispatchQueuePtr queue = m_vitaRunQueue;
    // The thread never holds the endpoint: it owns copies of what it needs,
    // and its datagrams reach the endpoint only while it lives.
    m_reader = std::thread([weak, socket, wake, queue] {
        QByteArray buffer(largestDatagram, Qt::Uninitialized);
        pollfd waits[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Tested before the socket so that a steady flow of datagrams cannot delay the stop.
            if (waits[1].revents != 0)
                return;
            // poll can report a datagram that the kernel then discards, for instance for a bad
            // checksum; a blocking recv would hang there and miss the wake-up.
            const ssize_t received = ::recv(socket, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT);
            if (received < 0)
                continue;
            QByteArray datagram(buffer.constData(), qsizetype(received));
            // The datagram moves on to the endpoint, which hands it to its
            // stream object as the only holder.
            queue->async([weak, datagram = std::move(datagram)]() mutable {
                if (const std::shared_ptr<VitaManager> endpoint = weak.lock())
                    endpoint->didReceiveData(std::move(datagram));
            });
        }
    });
}

void VitaManager::didReceiveData(QByteArray datagram)
{
    if (datagram.size() < shortestDatagram) {
        debugLog(QStringLiteral("VitaManager:didReceiveData:data length short:[%1]").arg(datagram.size()));
        return;
    }
    VITA packet(datagram);
    packet.fversion = m_fversion;
    if (packet.oui != VITA::flexRadioOui) {
        debugLog(QStringLiteral("VitaManager:didReceiveData:not oui:[%1]").arg(packet.oui, 0, 16));
        return;
    }
    // packetSize counts 32-bit words: 100 words need 400 bytes, so a datagram of 396 is dropped,
    // while extra bytes after the packet are accepted.
    if (qsizetype(packet.packetSize) * 4 > datagram.size()) {
        debugLog(QStringLiteral("VitaManager:didReceiveData:packet size beyond the datagram:[%1 words] [%2 bytes]")
                     .arg(packet.packetSize)
                     .arg(datagram.size()));
        return;
    }
    // exchange stands first so that the flag is set at any log level; it returns the old value, so
    // only the first packet is logged. Packets of the types dropped below set it too.
    if (!m_vitaPacketReceived.exchange(true) && m_debugLogLevel >= Radio::traceLogLevel)
        debugLog(QStringLiteral("VitaManager:udpSuccessfulRegistration: [%1 %2 %3]")
                     .arg(packet.packetType)
                     .arg(vitaClassCodeToString(packet.packetClassCode))
                     .arg(datagram.size()));
    if (packet.packetType == 1)
        return; // DAX IQ: no reader for it
    if (packet.packetType != 3) {
        debugLog(QStringLiteral("VitaManager:Unrecognized vita packet:[%1] val:[%2]")
                     .arg(packet.packetType, 0, 16)
                     .arg(vitaClassCodeToString(packet.packetClassCode)));
        return;
    }
    datagram = QByteArray(); // the packet is the datagram's last holder here
    dispatchStreamPacket(std::move(packet));
}

// Picks a table by class code and finds the receiver by its stream id as hexadecimal text, so the
// table keys must have the form that hexStringFormatFromInt gives. A packet without a receiver is
// dropped silently. With the V3 API, Opus and DAX audio share one table; without it each has its
// own.
void VitaManager::dispatchStreamPacket(VITA &&packet)
{
    if (!m_tables)
        return;
    StreamTable<RadioStreamObject> *table = nullptr;
    switch (packet.packetClassCode) {
    case meterClass:
        meterStreamHandler(packet);
        return;
    case panadapterClass:
        table = &m_tables->panafalls;
        break;
    case waterfallClass:
        table = &m_tables->waterfalls;
        break;
    case opusClass:
        table = m_supportsV3Api ? &m_tables->remoteAudioStreamHandlers : &m_tables->opusAudioStreamHandlers;
        break;
    case daxAudioClass:
        table = m_supportsV3Api ? &m_tables->remoteAudioStreamHandlers : &m_tables->daxAudioStreamToStreamHandler;
        break;
    default:
        debugLog(QStringLiteral("VitaManager:unrecognized packet:packetClassCode:[%1]").arg(packet.packetClassCode));
        return;
    }
    // The lookup hands out its own reference, so the object lives through
    // the call even when a status line removes it from the table meanwhile.
    if (const std::shared_ptr<RadioStreamObject> owner = table->find(Radio::hexStringFormatFromInt(packet.streamId)))
        owner->takeStreamPacket(std::move(packet));
}

// Each entry is four bytes, big endian: a meter number and a signed raw value. The bytes 00 07 FF
// 38 give meter "7" the value -200. A remainder is ignored, so a payload of 10 bytes holds two
// entries.
void VitaManager::meterStreamHandler(const VITA &packet)
{
    const char *payload = packet.payload();
    if (!payload || packet.payloadLength < 4 || !m_tables)
        return;
    const std::uint32_t entries = packet.payloadLength / 4;
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        const char *at = payload + qsizetype(entry) * 4;
        const auto number = qFromBigEndian<qint16>(at);
        const auto raw = qFromBigEndian<qint16>(at + 2);
        // The closure holds the meter, so it stays alive until the update has run on the main
        // queue, even if the table drops it first. Unknown numbers are skipped.
        if (const std::shared_ptr<RadioMeter> meter = m_tables->meters.find(QString::number(number)))
            DispatchQueue::main()->async([meter, raw] { meter->updateMeter(qint64(raw)); });
    }
}

bool VitaManager::txStreamPacket(const QByteArray &datagram)
{
    if (!m_vitaPacketReceived.load()) {
        debugLog(QStringLiteral("VitaManager:txStreamPacket udp not yet registered"));
        return false;
    }
    // With MSG_DONTWAIT a full send buffer fails at once, so the packet is lost instead of holding
    // up the caller; nothing is sent again. Success means the socket took the whole datagram, not
    // that the radio got it.
    const ssize_t sent = ::sendto(m_txSocket, datagram.constData(), size_t(datagram.size()), MSG_DONTWAIT,
                                  reinterpret_cast<const sockaddr *>(m_destAddress.constData()),
                                  socklen_t(m_destAddress.size()));
    if (sent == ssize_t(datagram.size()))
        return true;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        debugLog(QStringLiteral("VitaManager:txStreamPacket send error: kCFSocketTimeout"));
    else if (sent < 0)
        debugLog(QStringLiteral("VitaManager:txStreamPacket send error: kCFSocketError"));
    else
        debugLog(QStringLiteral("VitaManager:txStreamPacket send error:[%1]").arg(sent));
    return false;
}

// Sends from the receiving socket, so the datagram carries the bound local port as its source and
// an answer to that port reaches the reader. An empty text sends nothing, and a send error is only
// logged.
void VitaManager::SendUDP(const QString &text)
{
    if (text.isEmpty() || m_receiveSocket < 0)
        return;
    const QByteArray bytes = text.toUtf8();
    if (m_debugLogLevel >= Radio::traceLogLevel)
        debugLog(QStringLiteral("VitaManager:SendUDP:length:[%1] [%2]").arg(bytes.size()).arg(text));
    const sockaddr_in destination = socketAddress(m_host, m_port);
    if (::sendto(m_receiveSocket, bytes.constData(), size_t(bytes.size()), 0,
                 reinterpret_cast<const sockaddr *>(&destination), sizeof destination)
        < 0)
        debugLog(QStringLiteral("VitaManager:didNotSendDataWithTag:error:[%1]").arg(errorText(errno)));
}

// Used here for log lines. The DAX_IQ and discovery codes have names but no route: a type 3 packet
// with one of them ends in the default branch of dispatchStreamPacket.
QString VitaManager::vitaClassCodeToString(std::uint16_t classCode)
{
    switch (classCode) {
    case meterClass:
        return QStringLiteral("VS_Meter");
    case panadapterClass:
        return QStringLiteral("VS_PAN_FFT");
    case waterfallClass:
        return QStringLiteral("VS_Waterfall");
    case opusClass:
        return QStringLiteral("VS_Opus");
    case daxAudioClass:
        return QStringLiteral("VS_DAX_Audio");
    case 0x00E3:
        return QStringLiteral("DAX_IQ_24Khz");
    case 0x00E4:
        return QStringLiteral("DAX_IQ_48Khz");
    case 0x00E5:
        return QStringLiteral("DAX_IQ_96Khz");
    case 0x00E6:
        return QStringLiteral("DAX_IQ_192KHz");
    case 0xFFFF:
        return QStringLiteral("VS_Discovery");
    default:
        return QStringLiteral("Unknown Class Code");
    }
}
