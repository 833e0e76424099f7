#include "sdr/radio/RadioSocket.h"

#include <QMetaObject>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

RadioSocket::RadioSocket(Handlers handlers) : m_handlers(std::move(handlers))
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("com.quenbrysoftware.qbsdr.RadioSocket"));
    m_thread->start();
    moveToThread(m_thread);
}

RadioSocket::~RadioSocket()
{
    // The socket and timer belong to the thread: delete them there, then end it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            delete m_connectTimer;
            m_connectTimer = nullptr;
            delete m_socket;
            m_socket = nullptr;
        },
        QThread::currentThread() == m_thread ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    m_thread->quit();
    if (QThread::currentThread() != m_thread) {
        m_thread->wait();
        delete m_thread;
    } else {
        m_thread->deleteLater();
    }
}

void RadioSocket::connectToRadio(const QString &address, quint16 port, int timeoutMSecs)
{
    QMetaObject::invokeMethod(this, [=, this] { startConnect(address, port, timeoutMSecs); });
}

void RadioSocket::startConnect(const QString &address, quint16 port, int timeoutMSecs)
{
    m_socket = new QTcpSocket;
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer->stop();
        if (!m_detached && m_handlers.connected)
            m_handlers.connected(m_socket->peerAddress().toString(), m_socket->peerPort());
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &RadioSocket::readLines);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        reportDisconnect(true, error, m_socket->errorString());
    });
    connect(m_socket, &QTcpSocket::disconnected, this,
            [this] { reportDisconnect(false, QAbstractSocket::UnknownSocketError, QString()); });

    m_connectTimer = new QTimer;
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        reportDisconnect(true, QAbstractSocket::SocketTimeoutError, QStringLiteral("Connection timed out"));
        m_socket->abort();
    });
    m_connectTimer->start(timeoutMSecs);
    m_socket->connectToHost(address, port);
}

void RadioSocket::write(const QByteArray &bytes)
{
    QMetaObject::invokeMethod(this, [this, bytes] {
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->write(bytes);
    });
}

void RadioSocket::detachAndDisconnect()
{
    QMetaObject::invokeMethod(this, [this] {
        m_detached = true;
        if (m_connectTimer)
            m_connectTimer->stop();
        if (m_socket)
            m_socket->disconnectFromHost();
    });
}

void RadioSocket::readLines()
{
    m_partialLine += m_socket->readAll();
    qsizetype start = 0;
    for (qsizetype end = m_partialLine.indexOf('\n'); end >= 0; end = m_partialLine.indexOf('\n', start)) {
        const QByteArray line = m_partialLine.mid(start, end + 1 - start);
        start = end + 1;
        if (!m_detached && m_handlers.lineRead)
            m_handlers.lineRead(line);
    }
    m_partialLine.remove(0, start);
}

void RadioSocket::reportDisconnect(bool hasError, QAbstractSocket::SocketError error, const QString &text)
{
    // Qt reports an error and then the disconnection itself: one event each time.
    if (m_reported || m_detached)
        return;
    m_reported = true;
    if (m_connectTimer)
        m_connectTimer->stop();
    // Lines that arrived with the close are still handed on first.
    if (m_socket && m_socket->bytesAvailable() > 0)
        readLines();
    Disconnect event{hasError, error, text, m_partialLine};
    m_partialLine.clear();
    if (m_handlers.disconnected)
        m_handlers.disconnected(event);
}
