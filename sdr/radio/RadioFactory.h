#pragma once

#include "platform/InputRateLimit.h"
#include "platform/LocalSenderFilter.h"
#include "sdr/radio/RadioInstance.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QTimer;
class QUdpSocket;
class SdrNotificationCenter;

// Discovery of networked FlexRadio SDRs. Listens for the radios' UDP
// announcements on port 4992 (shared with other programs on the computer),
// keeps one record per radio by serial number, replaces it when the radio's
// announced situation changes, drops a radio silent for more than 30 s, and
// posts "com.quenbrysoftware.flex.available_radio_list_changed" 100 ms after
// every change: with the new record after an addition or replacement, with no
// object after a time-out.
//
// Announcements are heard from this computer and its subnets only: anybody
// further away could offer the operator a radio of their making. The table
// holds at most maximumRadios, and at most announcementsPerSecond datagrams
// are read in a second; a flood past that waits in the socket, where the
// system drops what does not fit, and is logged once.
//
// Lives on the main thread: datagrams and the one-second check arrive there.
// availableRadioInstances may be called from any thread and never waits: it
// answers the snapshot published after the last change.
class RadioFactory : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 discoveryPort = 4992;
    static constexpr qint64 silenceLimitMSecs = 30000;
    // Far above a station's radios, each announcing about once a second.
    static constexpr int maximumRadios = 32;
    static constexpr int announcementsPerSecond = 100;
    static const QString availableRadioListChanged;

    // Starts discovery; nullptr (after an "Error binding" line) when the port
    // cannot be bound.
    static std::unique_ptr<RadioFactory> create(SdrNotificationCenter &center);
    // Tests bind a port of their own (0: any free one) so they run in parallel
    // with each other and with a radio's real port; nothing else sets it.
    static void setDiscoveryPortForTests(std::optional<quint16> port);

    ~RadioFactory() override;

    // Stops discovery: empties the table without a notification, closes the
    // socket and stops the check.
    void close();

    QList<std::shared_ptr<RadioInstance>> availableRadioInstances() const;

    // One received datagram from the sender's address; dropped unless the
    // sender filter accepts the sender.
    void handleDatagram(const QByteArray &datagram, const QHostAddress &sender);
    // Merges one parsed record into the table.
    void radioFound(const std::shared_ptr<RadioInstance> &record);
    // Drops radios silent for more than 30 s (by the program's clock).
    void radioTimeoutCheck();

    quint16 boundPort() const;
    // How late a change is posted (100 ms); tests shorten it so that waiting
    // for the posts costs no idle time.
    void setPostDelay(std::chrono::milliseconds delay) { m_postDelay = delay; }
    int debugLogLevel() const { return m_debugLogLevel.load(); }
    void setDebugLogLevel(int level) { m_debugLogLevel.store(level); }
    // Who is heard: loopback only until create() takes the interfaces' subnets.
    void setSenderFilter(LocalSenderFilter filter) { m_senderFilter = std::move(filter); }

private:
    explicit RadioFactory(SdrNotificationCenter &center);
    bool bind(quint16 port);
    void readPendingDatagrams();
    void resumeReadingNextSecond();
    void publishSnapshot();
    void postChanged(const std::shared_ptr<RadioInstance> &record);
    static bool announcesChange(const RadioInstance &stored, const RadioInstance &fresh);

    SdrNotificationCenter &m_center;
    QPointer<QUdpSocket> m_socket;
    QPointer<QTimer> m_timeoutTimer;
    // Touched on the main thread only; readers elsewhere get m_snapshot.
    QHash<QString, std::shared_ptr<RadioInstance>> m_discoveredRadios;
    using Snapshot = QList<std::shared_ptr<RadioInstance>>;
    std::atomic<std::shared_ptr<const Snapshot>> m_snapshot;
    std::atomic<int> m_debugLogLevel{0};
    std::chrono::milliseconds m_postDelay{100};
    LocalSenderFilter m_senderFilter;
    InputRateLimit m_readLimit{announcementsPerSecond};
    // Limit 0: every foreign datagram is refused, the first of a flood logged.
    InputRateLimit m_foreignSenders{0};
    bool m_resumeScheduled = false;
    bool m_tableFullLogged = false;
};
