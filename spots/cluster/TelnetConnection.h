#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

// One TCP connection to a node, as the session sees it: opened, bytes to
// read, an error, the end. Writes are queued whole, however slowly the node
// takes them. Lives on the main thread.
class TelnetConnection : public QObject
{
    Q_OBJECT

public:
    // A node that stops reading while the connection closes gets this long
    // for what was written ("quit") to leave before it is cut.
    static constexpr int closeGraceMsecs = 10000;

    TelnetConnection(const QHostAddress &address, quint16 port, QObject *parent = nullptr);

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    qint64 bytesAvailable() const { return m_socket.bytesAvailable(); }
    QByteArray read(qint64 maximum) { return m_socket.read(maximum); }
    void write(const QByteArray &bytes);

    // Lets the connection go without a word more from it: what was written
    // still leaves, then it closes and deletes itself.
    void release();

signals:
    void opened();
    void readyRead();
    void failed(const QString &description);
    // The node closed the connection.
    void ended();

private:
    QTcpSocket m_socket;
};
