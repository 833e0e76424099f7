#pragma once

#include "sdr/audio/AudioStream.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <memory>

// One Opus audio stream: the radio's audio compressed with Opus. Received
// packets go to the consumer as byte frames, exactly as received (nothing
// here decodes them); blocks of bytes go to the radio one packet each while
// transmitting is on.
class OpusAudio : public AudioStream
{
    Q_OBJECT

public:
    enum Token { OpusRxStreamStopped = 1, RxOn, TxOn, Ip, Port };
    // Sent packets always carry this stream id, whatever the stream's own.
    static constexpr std::uint32_t txStreamIdentifier = 0x4B000000;
    static constexpr std::uint16_t informationClass = 0x543C;
    static constexpr std::uint16_t packetClass = 0x03E3;

    static std::shared_ptr<OpusAudio> create();
    static std::shared_ptr<OpusAudio> create(const std::shared_ptr<SdrRadioLink> &radio, const QString &streamId);

    void attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId) override;
    void willRemoveStreamProcessor() override {}
    // The status text after the stream id; selfStatus is not consulted.
    void statusParser(const QString &rest, bool selfStatus) override;
    void streamHandler(const VITA &packet) override;
    // The whole block in one packet; nothing while transmitting is off.
    void streamSend(const QByteArray &block);
    void setRxOn(bool on);
    void closeStream() {}

    static const QHash<QString, int> &parserTokens();

    bool opusRxStreamStopped() const { return m_opusRxStreamStopped.load(); }
    bool txOn() const { return m_txOn.load(); }
    bool rxOn() const { return m_rxOn.load(); }
    int rxGain() const { return m_rxGain.load(); }
    int txGain() const { return m_txGain.load(); }
    void setOpusRxStreamStopped(bool stopped) { m_opusRxStreamStopped.store(stopped); }
    void setTxOn(bool on) { m_txOn.store(on); }
    void setRxGain(int gain) { m_rxGain.store(gain); }
    void setTxGain(int gain) { m_txGain.store(gain); }

private:
    OpusAudio();

    std::atomic<bool> m_opusRxStreamStopped{false};
    std::atomic<bool> m_txOn{false};
    std::atomic<bool> m_rxOn{false};
    std::atomic<int> m_rxGain{0};
    std::atomic<int> m_txGain{0};
};
