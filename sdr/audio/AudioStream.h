#pragma once

#include "platform/DispatchQueue.h"
#include "sdr/link/RadioStreamObjects.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class DispatchTimer;
class SdrRadioLink;
class StreamFrameHandler;
struct StreamFrame;

// What the radio's three kinds of audio stream (DAX, Opus, remote audio)
// share: the radio and stream id they are attached under, their own serial
// run queue, the consumer of received frames, the 4-bit packet-count check,
// the building and sending of outgoing packets and the statistics with their
// one-second rate timer.
//
// Threads: packets arrive on the stream endpoint's queue, status lines on the
// radio's, sends on the caller's; the rate timer, the commands and the frame
// hand-off run on the run queue. Every counter is atomic; the published
// statistics change only on the rate tick, announced on the run queue.
class AudioStream : public QObject, public RadioStreamObject, public std::enable_shared_from_this<AudioStream>
{
    Q_OBJECT

public:
    static constexpr int headerBytes = 28;
    // The largest datagram the socket takes over IPv4; a longer one would
    // fail there, so it is refused before it is counted.
    static constexpr qsizetype largestDatagram = 65507;
    static constexpr qsizetype largestBlock = largestDatagram - headerBytes;
    static constexpr qint64 noSequence = -1;

    ~AudioStream() override;

    QString streamId() const override;
    // Audio streams have no partner.
    void linkPartner(const std::shared_ptr<RadioStreamObject> &) override {}

    std::shared_ptr<SdrRadioLink> radio() const;
    DispatchQueuePtr runQueue() const;
    std::shared_ptr<StreamFrameHandler> delegate() const;
    int debugLogLevel() const { return m_debugLogLevel.load(); }
    void setDebugLogLevel(int level) { m_debugLogLevel.store(level); }

    // Stores the queue and restarts the rate timer on it.
    void setRunQueue(DispatchQueuePtr queue);
    // The consumer is held weakly: one that has gone receives nothing.
    void setDelegate(std::weak_ptr<StreamFrameHandler> delegate);
    void setDelegate(std::weak_ptr<StreamFrameHandler> delegate, DispatchQueuePtr queue);
    // Stops any running timer, then ticks at once and every second on the run queue.
    void startRateTimer();
    void stopRateTimer();
    // One statistics tick: the running counts published, the rates as bytes
    // since the last tick.
    void rateCalculator();

    // Hexadecimal text ("#" skipped, "0x" accepted); 0 without hex digits.
    static std::uint32_t intFromHexString(const QString &text);

    qint64 lostPacketCount() const { return m_lostPacketCount.load(); }
    qint64 rxPackets() const { return m_rxPackets.load(); }
    qint64 txPackets() const { return m_txPackets.load(); }
    qint64 rxBytes() const { return m_rxBytes.load(); }
    qint64 txBytes() const { return m_txBytes.load(); }
    qint64 rxRate() const { return m_rxRate.load(); }
    qint64 txRate() const { return m_txRate.load(); }
    qint64 rxSeq() const { return m_rxSeq.load(); }
    qint64 txSeq() const { return m_txSeq.load(); }
    qint64 rcRxPackets() const { return m_rcRxPackets.load(); }
    qint64 rcTxPackets() const { return m_rcTxPackets.load(); }
    qint64 rcRxBytes() const { return m_rcRxBytes.load(); }
    qint64 rcTxBytes() const { return m_rcTxBytes.load(); }
    qint64 rcLostPacketCount() const { return m_rcLostPacketCount.load(); }

signals:
    void propertyWillChange(const QString &name);
    void propertyDidChange(const QString &name);

protected:
    // What a break in the packet counts does to the packet.
    enum class BreakRule {
        // A packet 1 to 8 counts behind the expected one is late and dropped;
        // any other is accepted and the count starts over.
        DropLate,
        // The count starts over; a packet below the expected count is dropped.
        Resynchronise,
    };

    explicit AudioStream(BreakRule breakRule);
    // The set-up every new stream runs once it is owned: its run queue
    // (which starts the rate timer), then the timer started once more.
    void commonSetUp(const QString &queueLabel);
    // Records radio and id; a stream without a run queue gets one labelled
    // queuePrefix followed by the id.
    void attachTo(std::weak_ptr<SdrRadioLink> radio, const QString &streamId, const QString &queuePrefix);
    void setStreamIdText(const QString &streamId);

    // The packet-count check of one received packet: true when it is accepted.
    bool acceptPacketCount(int packetCount);
    void countReceived(qint64 datagramBytes);
    // The frame to the consumer in a job on the run queue.
    void handOff(std::shared_ptr<const StreamFrame> frame);
    // The byte-frame receive path of the Opus and remote streams: every
    // accepted packet counts; a consumer gets the payload as received.
    void receiveBytes(const VITA &packet);

    // One outgoing packet: a 28-byte header (class id, TSI 3, TSF 1, zero time
    // stamps, the next packet count) and the payload, sent through the radio.
    // Counted only when it went out.
    bool sendPacket(int packetType, std::uint32_t streamId, std::uint16_t informationClass,
                    std::uint16_t packetClass, const QByteArray &payload);
    // The block of bytes of the Opus and remote streams in one packet; empty
    // and oversize blocks are not sent.
    void sendBlock(const QByteArray &block, std::uint32_t streamId, std::uint16_t informationClass,
                   std::uint16_t packetClass);

    // Sends a command from the run queue; dropped when stream or radio have gone.
    void queueCommand(const QString &command);
    // Runs store on the main queue between the announcements of name; the
    // job keeps the stream until it has run.
    void publishOnMain(const QString &name, std::function<void()> store);
    void announce(const QString &name, const std::function<void()> &store);
    // The DAX stream's log line after a tick.
    virtual void afterRateTick() {}

    mutable std::mutex m_mutex; // guards the text fields, queue, timer, delegate and radio

private:
    std::uint16_t takeTxSequence();
    void publishStatistic(std::atomic<qint64> &field, qint64 value, const QString &name);

    const BreakRule m_breakRule;
    std::weak_ptr<SdrRadioLink> m_radio;
    QString m_streamId;
    DispatchQueuePtr m_runQueue;
    std::shared_ptr<DispatchTimer> m_rateTimer;
    std::weak_ptr<StreamFrameHandler> m_delegate;
    std::atomic<int> m_debugLogLevel{0};

    std::atomic<qint64> m_lostPacketCount{0};
    std::atomic<qint64> m_rxPackets{0};
    std::atomic<qint64> m_txPackets{0};
    std::atomic<qint64> m_rxBytes{0};
    std::atomic<qint64> m_txBytes{0};
    std::atomic<qint64> m_rxRate{0};
    std::atomic<qint64> m_txRate{0};
    std::atomic<qint64> m_rxSeq{noSequence};
    std::atomic<qint64> m_txSeq{0};
    std::atomic<qint64> m_rcRxPackets{0};
    std::atomic<qint64> m_rcTxPackets{0};
    std::atomic<qint64> m_rcRxBytes{0};
    std::atomic<qint64> m_rcTxBytes{0};
    std::atomic<qint64> m_rcLostPacketCount{0};
};
