#include "spots/cluster/TelnetConnection.h"

#include <QTimer>

TelnetConnection::TelnetConnection(const QHostAddress &address, quint16 port, QObject *parent)
    : QObject(parent)
    , m_socket(this)
{
    connect(&m_socket, &QTcpSocket::connected, this, &TelnetConnection::opened);
    connect(&m_socket, &QTcpSocket::readyRead, this, &TelnetConnection::readyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TelnetConnection::ended);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A close by the node comes as an error too; the end follows it.
        if (error != QAbstractSocket::RemoteHostClosedError)
            emit failed(m_socket.errorString());
    });
    m_socket.connectToHost(address, port);
}

void TelnetConnection::write(const QByteArray &bytes)
{
    if (isConnected())
        m_socket.write(bytes);
}

void TelnetConnection::release()
{
    disconnect();
    setParent(nullptr);
    if (m_socket.state() == QAbstractSocket::UnconnectedState) {
        deleteLater();
        return;
    }
    // At shut-down no event loop may be left to write it later.
    m_socket.flush();
    connect(&m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(closeGraceMsecs, this, [this] {
        m_socket.abort();
        deleteLater();
    });
    m_socket.disconnectFromHost();
}
