#pragma once

#include "integration/listeners/DXLabCommandReader.h"
#include "integration/listeners/DXLabCommands.h"
#include "platform/DispatchQueue.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <unordered_map>

class DXLabRadio;
class QTcpServer;
class QTcpSocket;

// The DXLab Commander-style TCP interface: up to maximumClients clients on
// one port (a further one is closed at once, logged once until a place is
// free) read and set the radio's frequency, mode, split and transmit state.
// The sockets live on the main thread, which only collects bytes; every
// read is cut into commands and carried out on the serial queue
// "com.quenbrysoftware.vlmr_dxlab_socket_queue", one at a time in arrival
// order, and the answers are written back on the main thread. Nothing is
// answered while no radio is connected.
class QBDXLabServer : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *queueLabel = "com.quenbrysoftware.vlmr_dxlab_socket_queue";
    // Far above the few programs a station runs beside the log.
    static constexpr int maximumClients = 16;

    explicit QBDXLabServer(DXLabRadio &radio, QObject *parent = nullptr);
    ~QBDXLabServer() override;

    // Listens on 127.0.0.1, or on every interface when openToNetwork is set.
    bool startOnPort(quint16 port, bool openToNetwork = false);
    // Switches transmit off when a radio is connected, stops accepting and
    // closes every client. Any thread.
    void stop();
    // Closes every client and goes on accepting. Any thread.
    void disconnectAll();

    bool debug() const { return m_debug; }
    void setDebug(bool on) { m_debug = on; }
    bool isRunning() const { return m_running; }
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    int clientCount() const;
    const DispatchQueuePtr &socketQueue() const { return m_socketQueue; }

private:
    static void onMainThread(const std::function<void()> &job);
    void acceptClients();
    void refuseClient(QTcpSocket *client);
    void clientRead(quint64 id);
    void clientLeft(quint64 id);
    // On the socket queue.
    void handleRead(quint64 id, const QByteArray &bytes);
    void sendReplyString(const QString &answer, quint64 id);

    DXLabRadio &m_radio;
    std::atomic<bool> m_debug{false};
    std::atomic<bool> m_radioConnected{false};
    std::atomic<bool> m_running{false};
    DispatchQueuePtr m_socketQueue;
    QTcpServer *m_listenSocket = nullptr;
    // Main thread only.
    QHash<quint64, QPointer<QTcpSocket>> m_connectedSockets;
    quint64 m_nextClientId = 1;
    bool m_refusalLogged = false;
    // Socket queue only.
    std::unordered_map<quint64, DXLabCommandReader> m_readers;
    DXLabCommands m_commands;
};
