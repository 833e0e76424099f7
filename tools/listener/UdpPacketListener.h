#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Listens on one UDP port of every local address and hands each datagram on
// as text. The port is shared (address and port reuse) so that several
// listeners on one computer, this one among them, all hear the broadcasts.
// Lives on the main thread; logs to standard error.
class UdpPacketListener : public QObject
{
    Q_OBJECT

public:
    // How a datagram is handed on: with the sender's address and the
    // listening port in front ("%s:%d msg:%s"), or as it came.
    enum class Form { withSender, bare };

    // The largest datagram read whole; a longer one is cut to this length.
    static constexpr int maxDatagram = 1024;

    UdpPacketListener(quint16 port, Form form, QObject *parent = nullptr);
    ~UdpPacketListener() override;

    // Both show their result in statusChanged as well as in the log.
    bool startListeningForPacket();
    void stopListeningForPacket();
    bool isListening() const { return m_socket >= 0; }

signals:
    void messageReceived(const QString &text);
    void statusChanged(const QString &status);

private:
    void socketCallback();
    void report(const QString &status);

    const quint16 m_port;
    const Form m_form;
    int m_socket = -1;
    QSocketNotifier *m_notifier = nullptr;
};
