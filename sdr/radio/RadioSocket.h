#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;
class QThread;
class QTimer;

// The radio connection's TCP socket on a thread of its own (the radio queue
// runs on the worker pool, which has no event loop). It cuts the byte stream
// into lines, each with its line feed, keeping a partial line until the rest
// arrives, and reports every event through the handlers given at creation,
// on its own thread and in order.
class RadioSocket : public QObject
{
    Q_OBJECT

public:
    struct Disconnect
    {
        bool hasError = false;
        QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
        QString errorText;
        // Bytes of a line the far end never finished.
        QByteArray unfinishedLine;
    };
    struct Handlers
    {
        std::function<void(const QString &host, quint16 port)> connected;
        std::function<void(const QByteArray &line)> lineRead;
        std::function<void(const Disconnect &)> disconnected;
    };
    // Error code for a connect attempt that did not finish in time.
    static constexpr int connectTimeoutError = QAbstractSocket::SocketTimeoutError;

    explicit RadioSocket(Handlers handlers);
    ~RadioSocket() override;

    // Each may be called from any thread; the work happens on the socket's thread.
    void connectToRadio(const QString &address, quint16 port, int timeoutMSecs);
    void write(const QByteArray &bytes);
    // Disconnects once pending writes are sent; no handler is called any more.
    void detachAndDisconnect();

private:
    void startConnect(const QString &address, quint16 port, int timeoutMSecs);
    void deleteSocketAndTimer();
    // False when a handler ended this object.
    bool readLines();
    void reportDisconnect(bool hasError, QAbstractSocket::SocketError error, const QString &text);

    Handlers m_handlers;
    QThread *m_thread = nullptr;
    QTcpSocket *m_socket = nullptr;  // lives on m_thread
    QTimer *m_connectTimer = nullptr; // lives on m_thread
    QByteArray m_partialLine;
    bool m_detached = false;
    bool m_reported = false;
};
