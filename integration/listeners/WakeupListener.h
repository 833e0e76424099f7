#pragma once

#include <QHostAddress>
#include <QObject>
#include <functional>
#include <optional>

class QUdpSocket;

// Listens for the wake-up datagram on UDP port 9930 and asks for the main
// window when one holds "FlexRadio Wakeup". Only senders the check accepts
// are heard (by default this computer only): anybody else could pull the
// program to the front. Main thread.
class WakeupListener : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 9930;
    // Bytes of a datagram looked at; the rest is ignored.
    static constexpr qint64 maxDatagramBytes = 1024;
    using SenderCheck = std::function<bool(const QHostAddress &sender)>;

    explicit WakeupListener(quint16 port = defaultPort, QObject *parent = nullptr);
    // The port the program listens on: 9930, or the one a test chose.
    static quint16 programPort();
    // Tests bind a port of their own (0: any free one) so that a running
    // program holding 9930 cannot fail them; nothing else sets it.
    static void setProgramPortForTests(std::optional<quint16> port);
    ~WakeupListener() override;

    // A failed bind is only logged: the listener then hears nothing.
    void start(SenderCheck senderCheck = {});
    void stop();
    bool listening() const;
    quint16 localPort() const;

    static bool isWakeup(const QByteArray &datagram);

signals:
    void wakeupRequested();

private:
    void readDatagrams();

    quint16 m_port;
    QUdpSocket *m_socket = nullptr;
    SenderCheck m_senderCheck;
};
