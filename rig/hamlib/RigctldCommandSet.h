#pragma once

#include "rig/core/RadioCommandSet.h"
#include "rig/hamlib/HamlibReplyStream.h"
#include "rig/hamlib/HamlibReport.h"
#include "rig/hamlib/RigctldState.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class NamedLock;
class QTcpSocket;
class QTimer;

// The radio a Hamlib rigctld daemon serves on the network ("Hamlib NET
// rigctl", port type 4): the TCP connection, the command lines ("+\" and the
// extended reply for every query, "\" for settings), the reply blocks, the
// start-up probe, the poll batch, the decoding into the rig report, and the
// family's setters. The socket and its callbacks live on the thread that made
// the object (the main thread); every other call may come from any queue,
// writes are handed to the socket's thread. Replies wait in the report
// queue, under the report lock, for the next status poll to decode them;
// each poll then schedules the next batch.
class RigctldCommandSet : public QObject, public RadioCommandSet
{
    Q_OBJECT
public:
    struct Hooks
    {
        // The rig controller's debug switch.
        std::function<bool()> debug;
        // The rig-name field of the rig window; main thread.
        std::function<void(const QString &name)> showRigName;
        // The connection failed or went away without the program closing it;
        // main thread. closedByPeer: the daemon hung up.
        std::function<void(const QString &description, bool closedByPeer)> connectionLost;
        // Runs job after the milliseconds; by default a timer on the
        // socket's thread. Tests hand their own clock.
        std::function<void(int milliseconds, std::function<void()> job)> schedule;
    };

    static constexpr int connectTimeoutMs = 10000;
    static constexpr std::chrono::milliseconds lockDeadline{5000};
    // Replies kept for the next poll: a poll asks a dozen questions at most.
    static constexpr qsizetype mostQueuedReports = 256;
    // The batch goes out this fraction of the poll interval after each poll,
    // so its replies are in by the next.
    static constexpr double batchDelayFraction = 0.8;

    explicit RigctldCommandSet(NamedLock &socketReportLock, QObject *parent = nullptr);
    ~RigctldCommandSet() override;

    void setHooks(Hooks hooks);
    void setPollIntervalSeconds(double seconds) { m_pollIntervalSeconds.store(seconds); }

    // ---- Connection ----
    // Starts connecting (IPv4 addresses first, 10 s); false, with the reason
    // in *error where it is known, when it cannot start. A socket that is
    // already connected is disconnected and the answer is false.
    bool openTCPRadio(const QString &host, quint16 port, QString *error);
    // "host:port" as the rig settings name the daemon.
    bool openTCPRadio(const QString &hostAndPort, QString *error);
    void closeTCPSocketRadio();
    bool isConnected() const { return m_connected.load(); }
    // Called off the socket's thread after openTCPRadio: waits until the
    // connection is made or has failed (at most the connect time-out) and
    // says whether it was made. On the socket's own thread it cannot wait
    // and only says whether it is connected.
    bool waitForConnection();

    // ---- The protocol ----
    // One command line; dropped (debug log) while not connected.
    void sendRigctlSocketMessage(const QString &command, bool extended);
    // The start-up probe: resets what is known of the daemon and asks again.
    void startRigctldCommands();
    // One poll batch.
    void pollRigctlCommands();
    // Decodes the queued reply blocks into report (the status poll's pass).
    void parseRigctlReports(RigReport &report);
    // Split by kHz around the last polled receive frequency; 0 ends it.
    void setHamlibSplitkHz(double kilohertz);
    void setPTT(bool transmit);
    void sendMorse(const QString &text);
    RigctldState state() const;
    // The reply blocks waiting for the next poll (tests, the debug view).
    int queuedReportCount();

    // ---- RadioCommandSet ----
    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return m_selected.load(); }
    bool getRadioReport(RigReport &report) override;
    int lastError() const override { return 0; }
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    // The daemon keeps split with the frequencies: nothing to send.
    void setSplit(bool) override {}
    bool setSplitkHz(double kilohertz, quint64 rxHertz, int mode) override;
    void setVFO(char vfo) override;
    void setVFOBwithVFOA() override {}
    void setRadioVolume(int level) override;
    void setRadioSquelch(int level) override;
    bool canTune(double megahertz) const override;
    void setTime(bool) override {}
    void sendRaw(const QByteArray &) override {}
    // "set_ptt 1" or "set_ptt 0" while the daemon is the selected radio.
    bool setRadioPTT(bool transmit) override;
    // "send_morse" for the radio CW of the keyer.
    QByteArray sendRadioCWText(const QByteArray &text, const CWSend &job) override;

private:
    bool debug() const { return m_hooks.debug && m_hooks.debug(); }
    void onSocketThread(std::function<void()> job);
    void schedule(int milliseconds, std::function<void()> job);
    void sendLevel(const char *name, int level255);
    void sendSplit(double kilohertz, quint64 rxHertz, unsigned mode);
    // Socket callbacks.
    void connected();
    void readyRead();
    void socketError(QAbstractSocket::SocketError error);
    void disconnected();
    void connectTimedOut();
    void reportLoss(const QString &description, bool closedByPeer);
    void setOpening(bool opening);
    void composeRigReports(const QStringList &lines);

    NamedLock &_socketReportLock;
    QTcpSocket *_radioNetSocket = nullptr;
    QTimer *m_connectTimer = nullptr;
    Hooks m_hooks;
    QList<HamlibReport> _socket_reports; // under _socketReportLock
    // Lines received while the lock could not be had, for the next read.
    QStringList m_waitingLines;
    HamlibReplyStream m_stream{QStringLiteral("rigctld")}; // socket thread
    mutable std::mutex m_stateMutex;
    RigctldState m_state; // under m_stateMutex
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_opening{false}; // set with m_openingMutex held
    std::mutex m_openingMutex;
    std::condition_variable m_openingEnded;
    // The program closed the socket: its going is no loss to report.
    std::atomic<bool> m_closing{false};
    bool m_lossReported = false; // socket thread
    std::atomic<bool> m_selected{false};
    std::atomic<double> m_pollIntervalSeconds{1.0};
    std::atomic<double> mSplitKHz{0.0};
    // What the last poll decoded, for the split and the batch.
    std::atomic<quint64> m_rxCycles{0};
    std::atomic<unsigned> m_currentMode{12};
    std::atomic<char> m_vfoNumber{'0'};
    QString m_host;
    quint16 m_port = 0;
};
