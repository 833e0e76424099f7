#include "sdr/radio/RadioSocket.h"

#include "platform/DispatchQueue.h"

#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

RadioSocket::RadioSocket(Handlers handlers) : m_handlers(std::move(handlers))
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("com.quenbrysoftware.qbsdr.RadioSocket"));
    // The socket and timer are deleted on their own thread as it ends: the
    // signal comes straight from that thread, where a queued call would need
    // the application's event delivery, gone once the program is ending.
    connect(m_thread, &QThread::finished, this, [this] { deleteSocketAndTimer(); }, Qt::DirectConnection);
    m_thread->start();
    moveToThread(m_thread);
}

RadioSocket::~RadioSocket()
{
    if (QThread::currentThread() != m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        return;
    }
    // Ended on its own thread, perhaps inside one of the socket's signals: the
    // socket and timer go once that signal has returned, and the thread, which
    // cannot wait for itself, is waited for and deleted from the worker pool.
    if (m_connectTimer) {
        m_connectTimer->disconnect(this);
        m_connectTimer->stop();
        m_connectTimer->deleteLater();
        m_connectTimer = nullptr;
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_thread->quit();
    DispatchQueue::global()->async([thread = m_thread] {
        thread->wait();
        delete thread;
    });
}

void RadioSocket::deleteSocketAndTimer()
{
    // Nothing is reported for the socket's own end.
    if (m_socket)
        m_socket->disconnect(this);
    delete m_connectTimer;
    m_connectTimer = nullptr;
    delete m_socket;
    m_socket = nullptr;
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
        // A copy: the handler may end this object, and its handlers with it.
        if (const auto handler = m_handlers.connected; !m_detached && handler)
            handler(m_socket->peerAddress().toString(), m_socket->peerPort());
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
        // The handler may end this object; the socket then outlives the call.
        QTcpSocket *socket = m_socket;
        reportDisconnect(true, QAbstractSocket::SocketTimeoutError, QStringLiteral("Connection timed out"));
        socket->abort();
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

bool RadioSocket::readLines()
{
    m_partialLine += m_socket->readAll();
    // The handler may end this object: no line is handed on after that.
    const QPointer<RadioSocket> alive(this);
    const auto handler = m_handlers.lineRead;
    qsizetype start = 0;
    for (qsizetype end = m_partialLine.indexOf('\n'); end >= 0; end = m_partialLine.indexOf('\n', start)) {
        const QByteArray line = m_partialLine.mid(start, end + 1 - start);
        start = end + 1;
        if (!m_detached && handler)
            handler(line);
        if (!alive)
            return false;
    }
    m_partialLine.remove(0, start);
    return true;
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
    if (m_socket && m_socket->bytesAvailable() > 0 && !readLines())
        return;
    Disconnect event{hasError, error, text, m_partialLine};
    m_partialLine.clear();
    // A copy: the handler may end this object, and its handlers with it.
    if (const auto handler = m_handlers.disconnected)
        handler(event);
}
