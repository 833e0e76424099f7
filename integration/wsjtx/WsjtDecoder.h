#pragma once

#include "integration/WsjtListenerStatus.h"
#include "integration/wsjtx/WsjtMessageSink.h"
#include "platform/LocalSenderFilter.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <mutex>

class QUdpSocket;
class WsjtDecoderHost;

// The listener for WSJT-X, JTDX and JS8Call. Binds one UDP port (optionally in
// a multicast group, on the chosen interface and on loopback), takes
// datagrams from this computer and its subnets on the main thread and parses
// them on its serial queue "com.quenbrysoftware.vlmr.wsjtQueue": it keeps
// each instance's dial frequency, mode and DX call, tells the host of
// Heartbeats, and hands decodes, changed DX calls and logged contacts to its
// message sink. It answers a chosen decode with a Reply to the instance that
// sent it.
//
// Made, started and stopped on the main thread.
class WsjtDecoder : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *queueLabel = "com.quenbrysoftware.vlmr.wsjtQueue";
    static constexpr const char *spotQueueLabel = "com.quenbrysoftware.vlmr.wsjtSpotQueue";
    // Instances remembered (reply address, frequency, mode, DX call); past
    // this the one heard of first is forgotten. A station runs a few; a
    // sender making up names must not grow the tables without end.
    static constexpr qsizetype maximumInstances = 16;

    explicit WsjtDecoder(WsjtDecoderHost &host, QObject *parent = nullptr);
    ~WsjtDecoder() override;

    // The receiver of decodes and contacts; none: they go no further. Set
    // before listening starts.
    void setMessageSink(WsjtMessageSink *sink);

    // True when the socket is bound and receiving. A failed join of the group
    // does not stop the start.
    bool startOnPort(quint16 port, const QString &multicastGroup, const QString &subnetIP, bool logAdif,
                     bool spotDial);
    void stop();
    // How long a stop asked for on another thread waits for the socket's
    // own thread to close it.
    static constexpr std::chrono::milliseconds stopOnOwnerWait{2000};
    void maintainCalls();
    // Sends the Reply for a WSJT-X spot to the instance whose Decode it holds.
    void wsjtxReply(const DXSpotObject &spot);

    // Reads one datagram from sender:port as the listener does on its queue
    // (tests and the fuzz target call it on their own thread).
    void parseMessage(const QByteArray &datagram, const QHostAddress &sender = {}, quint16 senderPort = 0);

    void setDebug(bool on) { m_debug = on; }
    bool debug() const { return m_debug; }
    void setWsjtLogAdif(bool on) { m_logAdif = on; }
    bool wsjtLogAdif() const { return m_logAdif; }
    void setWsjtSpotDialFreq(bool on) { m_spotDialFreq = on; }
    bool wsjtSpotDialFreq() const { return m_spotDialFreq; }

    bool listenning() const { return m_listening; }
    quint16 listenPort() const { return m_listenPort; }
    QDateTime lastUDPPacketReceived() const;
    WsjtListenerStatus status() const;
    bool joinedMulticast() const { return m_joinedMulticast; }

    // What the listener knows of an instance (listener queue, or tests once
    // the queue is idle).
    WsjtInstanceState instance(const QString &id) const;
    QString deGrid() const;
    QString wsjtVersion() const;
    QString wsjtRevision() const;
    qint64 majorReleaseNum() const;
    bool wsjtHeard() const { return m_heard; }

    const DispatchQueuePtr &queue() const { return m_queue; }
    const DispatchQueuePtr &spotQueue() const { return m_spotQueue; }

private:
    struct Endpoint
    {
        QHostAddress host;
        quint16 port = 0;
    };

    void readPendingDatagrams();
    bool joinGroups(quint16 port);
    void leaveGroups();
    void initDecoder();
    void rememberSender(const QString &id, const QHostAddress &sender, quint16 port);
    // Notes id among the instances kept, forgetting the oldest past the
    // bound. Under m_mutex.
    void keepInstance(const QString &id);
    bool replyEndpoint(const QString &id, Endpoint *endpoint) const;

    void wsjtMessage(const QString &id, int programCode, quint32 messageType, const QByteArray &data,
                     const QByteArray &datagram);
    void messageHeartBeat(const QString &id, int programCode, const QByteArray &data);
    void messageStatus(const QString &id, const QByteArray &data);
    void messageDecode(const QString &id, const QByteArray &data, const QByteArray &datagram);
    void messageClear(const QByteArray &data);
    void messageReply(const QByteArray &data);
    void messsageClose();
    void messageLogged(const QString &line, const QByteArray &data);
    void js8CallMessage(const QByteArray &datagram);

    WsjtDecoderHost &m_host;
    WsjtMessageSink m_noSink;
    WsjtMessageSink *m_sink = &m_noSink;
    DispatchQueuePtr m_queue;
    DispatchQueuePtr m_spotQueue;
    QPointer<QUdpSocket> m_socket;
    LocalSenderFilter m_senderFilter;

    std::atomic<bool> m_debug{false};
    std::atomic<bool> m_logAdif{false};
    std::atomic<bool> m_spotDialFreq{false};
    std::atomic<bool> m_listening{false};
    std::atomic<quint16> m_listenPort{0};
    std::atomic<bool> m_heard{false};
    bool m_joinedMulticast = false;
    QString m_multicastGroup;
    QString m_subnetIP;

    // Guards what the main thread and the listener queue both touch.
    mutable std::mutex m_mutex;
    QDateTime m_lastPacket;
    QHash<QString, Endpoint> m_replyEndpoints;
    QHash<QString, double> m_frequencyInstances;
    QHash<QString, QString> m_modeInstances;
    QHash<QString, QString> m_dxCallInstances;
    // The instances kept, in the order first heard.
    QStringList m_keptInstances;
    QString m_deGrid;
    QString m_version;
    QString m_revision;
    qint64 m_majorRelease = 0;
    quint32 m_schemaNumber = 0;
    quint32 m_maxSchemaNumber = 0;
    QByteArray m_lastMessage;
};
