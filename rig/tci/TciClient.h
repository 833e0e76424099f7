#pragma once

#include "rig/tci/SunSDRMessage.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class NamedLock;
class QWebSocket;

// The WebSocket connection to a TCI server. The socket lives on the main
// thread, where open and close run and its callbacks arrive; messages the
// server pushes wait in a queue under a 5 s lock until the status poll takes
// them, and sends from any thread reach the socket in the order made.
class TciClient : public QObject
{
    Q_OBJECT

public:
    // The longest text frame kept; a larger one is logged and dropped.
    static constexpr qsizetype maxMessageLength = 64 * 1024;
    static constexpr std::chrono::milliseconds lockDeadline{5000};

    explicit TciClient(QObject *parent = nullptr);
    ~TciClient() override;

    // Main thread. A new socket and an empty queue for each open.
    void openSunSDRRadio(const QString &url);
    void closeSunSDRRadio();

    // Any thread: an open is on its way to the main thread, so a wait for
    // the connection waits for its outcome.
    void openRequested() { setState(State::Connecting); }
    bool webSocketConnected() const { return m_state.load() == State::Connected; }
    QString url() const;
    // Writes "name:args;" (or "name;") as one text frame; false, with a log
    // line, when the socket is not connected or the text would break the
    // message.
    bool sendWebSocketMessage(const QString &name, const QString &args = QString());
    // Waits, at most limit, while a connection is being made; whether the
    // socket is connected then. Never on the main thread.
    bool waitForConnection(std::chrono::milliseconds limit);
    // Every queued message, oldest first, the queue emptied; nothing when the
    // lock cannot be had within 5 s.
    std::optional<std::vector<SunSDRMessage>> takeMessages();

    // The bytes of the messages the status poll applied.
    void addBytesRead(qint64 bytes)
    {
        m_bytesInPoll.fetch_add(bytes);
        m_bytesSinceOpen.fetch_add(bytes);
    }
    void resetBytesReadInPoll() { m_bytesInPoll.store(0); }
    qint64 bytesReadInPoll() const { return m_bytesInPoll.load(); }
    qint64 bytesReadSinceOpen() const { return m_bytesSinceOpen.load(); }

    // The protocol version the sent-message log line shows.
    void setProtocolVersion(double version) { m_version.store(version); }
    void setDebugEnabled(std::function<bool()> debugEnabled) { m_debugEnabled = std::move(debugEnabled); }

    // The socket callbacks.
    void websocketDidConnect();
    void websocketDidDisconnect(const QString &error);
    void didReceiveMessage(const QString &message);
    void didReceiveData(const QByteArray &data);

signals:
    void connected(const QString &url);
    // The connection ended or could not be made; error is its description.
    void disconnected(const QString &error);

private:
    enum class State { Closed, Connecting, Connected };
    void setState(State state);
    void writeFrame(const QString &text);
    bool debug() const { return m_debugEnabled && m_debugEnabled(); }

    std::unique_ptr<NamedLock> m_lock;
    std::vector<SunSDRMessage> m_messages; // under m_lock
    QWebSocket *m_socket = nullptr;        // main thread
    QUrl m_url;                            // main thread
    QString m_urlText;                     // under m_stateMutex
    std::atomic<State> m_state{State::Closed};
    std::atomic<double> m_version{2.0};
    std::atomic<qint64> m_bytesInPoll{0};
    std::atomic<qint64> m_bytesSinceOpen{0};
    bool m_disconnectReported = true; // main thread
    mutable std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    std::function<bool()> m_debugEnabled;
};
