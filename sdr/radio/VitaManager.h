#pragma once

#include "platform/DispatchQueue.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class Radio;
class VITA;
struct RadioStreamTables;

// The UDP side of a radio connection: binds a local port for the radio's
// VITA-49 streams (the radio is told the port), decodes every datagram that
// arrives and hands it by packet class to the meter reader or to the stream
// object that owns it, and sends the stream packets that transmitting
// objects build to the radio's stream port.
//
// Datagrams are read on a thread of its own and decoded and dispatched on the
// serial queue "com.quenbrysoftware.qbsdr.VitaQueue", in arrival order.
//
// Only the local path exists: the remote path's registration and UDP ping
// are not built, as nothing marks a radio as reached over the internet.
class VitaManager : public std::enable_shared_from_this<VitaManager>
{
public:
    // The radio's stream port, where the local port search starts too.
    static constexpr quint16 radioStreamPort = 4991;
    static constexpr int bindAttempts = 80;

    static std::shared_ptr<VitaManager> create();
    ~VitaManager();
    VitaManager(const VitaManager &) = delete;
    VitaManager &operator=(const VitaManager &) = delete;

    // Takes the radio's settings and stream tables, binds the first free
    // local port from the radio's stream port up (80 tries), creates the
    // sending socket and starts receiving. False, with a log line, when no
    // port was free or no sending socket could be made.
    bool handleRadio(const Radio &radio);

    // The bound local port; 0 before a successful handleRadio.
    qint64 vitaPort() const { return m_vitaPort.load(); }
    bool vitaPacketReceived() const { return m_vitaPacketReceived.load(); }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    // Sends one encoded packet to the radio's stream port, on the caller's
    // thread; false (and a log line) before the radio's first packet arrived
    // or when the send failed.
    bool txStreamPacket(const QByteArray &datagram);
    // Sends the text as one UTF-8 datagram to the radio from the receiving socket.
    void SendUDP(const QString &text);

    // One datagram as it arrived; runs on the endpoint's queue. A stream
    // packet's datagram is handed on to its owner.
    void didReceiveData(QByteArray datagram);
    // The meter entries of one class-0x8002 packet.
    void meterStreamHandler(const VITA &packet);

    static QString vitaClassCodeToString(std::uint16_t classCode);

    DispatchQueuePtr vitaRunQueue() const { return m_vitaRunQueue; }

    // Where the local port search starts; the radio's stream port unless a
    // test moves it to a range of its own.
    static void setFirstLocalPortForTests(quint16 port);

private:
    VitaManager();
    bool bindReceivingSocket(quint16 firstPort);
    bool createTxSocket();
    void startReceiving();
    void receiveLoop();
    void dispatchStreamPacket(VITA &&packet);

    const DispatchQueuePtr m_vitaRunQueue;
    std::shared_ptr<RadioStreamTables> m_tables;
    int m_debugLogLevel = 0;
    bool m_wanRadio = false;
    bool m_supportsV3Api = false;
    double m_fversion = 0.0;
    QString m_host;
    quint16 m_port = radioStreamPort;
    std::atomic<qint64> m_vitaPort{0};
    std::atomic<bool> m_vitaPacketReceived{false};

    int m_receiveSocket = -1;
    int m_txSocket = -1;
    int m_wakeFd = -1; // ends the reader thread's wait
    QByteArray m_destAddress; // sockaddr_in of host and port
    std::thread m_reader;
};
