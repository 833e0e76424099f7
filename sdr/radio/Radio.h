#pragma once

#include "sdr/link/RadioLink.h"
#include "sdr/radio/RadioDelegate.h"
#include "sdr/radio/RadioInstance.h"
#include "sdr/radio/RadioStateModel.h"
#include "sdr/radio/SdrSpotFeedPeers.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class RadioSocket;

// The client's one connection to a networked FlexRadio's command port: the
// TCP line channel, the connection state, the commands sent and the radio's
// state (RadioStateModel). Socket events, line reading and parsing run on the
// serial radio queue, one at a time; the delegate is told of every state
// change on the main queue.
//
// Only the local path exists: nothing marks a discovered radio as reached over
// the internet, so TLS and remote validation are not built.
class Radio : public RadioStateModel,
              public RadioLink,
              public SpotCommandRadio,
              public std::enable_shared_from_this<Radio>
{
    Q_OBJECT

public:
    // The process-wide connection states.
    enum ConnectionState {
        Disconnected = 0,
        Connecting = 1,
        Connected = 2,
        ConnectedAsGui = 4,
        DisconnectedAfterError = 6,
        TimedOut = 7,
        GuiClientRefused = 8,
        ClosedByRadio = 9,
    };
    static constexpr int connectTimeoutMSecs = 30000;
    static constexpr int traceLogLevel = 2;

    using StreamParser = std::function<void(const QString &line)>;

    // Opens the connection to a numeric address; nullptr (and a log line)
    // when it cannot even be started. The state passes through 0 to 1.
    static std::shared_ptr<Radio> create(std::shared_ptr<RadioInstance> radioInstance, const QString &ip,
                                         quint16 port, std::weak_ptr<RadioDelegate> delegate,
                                         const QString &apiProgramName, int logLevel = 0);
    ~Radio() override;

    // The state of the process's radio connection.
    static int radioConnectionState();

    // Ends the connection: no disconnect event follows; the delegate is told 0.
    void close();

    // The start-up sequence once the connection is usable.
    void initializeRadio();
    // Hands one received line (without line feed or leading NULs) to the
    // line dispatch, on the radio queue.
    void parseRadioStream(const QString &line);
    // The line dispatch that parseRadioStream feeds.
    void setStreamParser(StreamParser parser);

    std::shared_ptr<RadioInstance> radioInstance() const { return m_radioInstance; }
    QString apiProgramName() const { return m_apiProgramName; }
    void setDebugLogLevel(int level) { m_debugLogLevel.store(level); }

    // RadioLink
    void commandToRadio(const QString &command) override;
    std::uint32_t commandToRadio(const QString &command, ReplyHandler onReply) override;
    RadioLinkCapabilities radioLinkCapabilities() const override;
    QString clientHandle() const override { return RadioStateModel::clientHandle(); }
    int debugLogLevel() const override { return m_debugLogLevel.load(); }
    DispatchQueuePtr radioRunQueue() const override { return m_radioRunQueue; }
    std::shared_ptr<RadioLinkSlice> sliceAt(int number) const override;
    void setSliceAt(int number, std::shared_ptr<RadioLinkSlice> slice) override;
    void txStreamPacket(const QByteArray &datagram) override;

    // SpotCommandRadio: the spot feed's commands ("spot add ...", "spot clear").
    void spotCommand(const QString &command) override;
    double fversion() const override;

    // The reply handler waiting for a sequence number, removed as it is taken.
    ReplyHandler takeReplyHandler(std::uint32_t sequence);

private:
    Radio(std::shared_ptr<RadioInstance> radioInstance, std::weak_ptr<RadioDelegate> delegate,
          const QString &apiProgramName, int logLevel);

    void startConnecting(const QString &ip, quint16 port);
    // Socket events, on the radio queue.
    void didConnectToHost(const QString &host, quint16 port);
    void didReadLine(const QByteArray &bytes);
    void didDisconnect(bool hasError, int errorCode, const QString &errorText, const QByteArray &unfinishedLine);

    static void setConnectionState(int state);
    void tellDelegate();
    std::uint32_t sendCommand(const QString &command);

    const std::shared_ptr<RadioInstance> m_radioInstance;
    const std::weak_ptr<RadioDelegate> m_delegate;
    const QString m_apiProgramName;
    const DispatchQueuePtr m_radioRunQueue;
    std::atomic<int> m_debugLogLevel{0};
    std::unique_ptr<RadioSocket> m_socket;
    std::atomic<bool> m_closed{false};

    std::mutex m_parserMutex; // guards m_streamParser
    StreamParser m_streamParser;

    std::mutex m_repliesMutex; // guards m_responseCallbacks
    QHash<std::uint32_t, ReplyHandler> m_responseCallbacks;

    // Read from any thread, the GUI's included, without waiting.
    std::array<std::atomic<std::shared_ptr<RadioLinkSlice>>, sliceSlotCount> m_slices;
};
