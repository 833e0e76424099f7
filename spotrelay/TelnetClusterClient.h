#pragma once

#include "spots/cluster/TelnetLineFramer.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <memory>

// spotrelay's one connection to its cluster node: logs in when the node
// prompts, echoes every line, hands every long "DX de " line on, and keeps
// the connection with its time-outs, keep-alive, reconnect and flood guard.
// Times come from the program's clock; the two checks run from the
// delegate's one-second timers. Main thread.
class TelnetClusterClient : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 readSize = 16383;
    static constexpr int floodReads = 6;
    static constexpr int shortestSpotLine = 75;
    static constexpr double dataTimeoutSeconds = 30.0;
    static constexpr double loginTimeoutSeconds = 120.0;
    static constexpr double keepAliveSilenceMinutes = 10.0;
    static constexpr int defaultPort = 23;

    struct Login
    {
        QString host;
        QString port; // as typed; empty or 0 is the telnet port
        QString callsign;
        QString password;
    };

    explicit TelnetClusterClient(QObject *parent = nullptr);
    ~TelnetClusterClient() override;

    static quint16 portNumber(const QString &typed);

    void openTelnetConnection(const Login &login);
    void closeTelnetConnection();
    bool isOpen() const { return m_socket != nullptr; }
    const QString &telnetHostName() const { return m_login.host; }

    // The once-a-second checks.
    void loginTimeoutTimer();
    void reconnectTimer(const Login &login);

    // One read from the node, as the socket gave it (tests hand reads in here).
    void bytesRead(const QByteArray &bytes);

signals:
    void echo(const QString &text);
    // A "DX de " line for the main program.
    void spotLine(const QString &line, const QString &host);
    // The `connected` button's state: on while open or being opened.
    void connectedChanged(bool on);
    // The flood guard turned auto-connect off.
    void reconnectSwitchedOff();

private:
    void readAvailable();
    void processInputStream(const QStringList &lines);
    void testPrompts(const QString &line);
    bool promptsAnswered() const;
    void startLogintimer();
    void login();
    void sendTelnet(const QString &text, bool secret = false);
    void closeWithEcho(const QString &text);
    double secondsSince(qint64 then) const;

    Login m_login;
    QTcpSocket *m_socket = nullptr;
    TelnetLineFramer m_framer;
    // A prompt left without its line end was answered when it arrived; when
    // its line end follows, it is not answered again.
    QString m_answeredPartial;
    qint64 m_bytesReceivedOnThisConnection = 0;
    int m_bufferOverRunCount = 0;
    bool m_connectionJustOpenned = false;
    bool m_spotLineSeen = false;
    bool m_loggedIn = false;
    qint64 m_sessionStartupTime = 0;
    qint64 m_lastRecievedMessageTime = 0;
    qint64 m_lastKeepAliveMessageTime = 0;
    // Each connection its own generation, so a login timer of an old
    // connection never writes into a new one.
    quint64 m_generation = 0;
};
