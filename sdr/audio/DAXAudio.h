#pragma once

#include "sdr/audio/AudioStream.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <memory>

class RadioLinkSlice;

// One DAX audio stream: the audio of one DAX channel between the radio and
// the computer. Follows the stream's status lines, hands each received
// packet's samples (two 32-bit values per sample, swapped to host order in
// place) to its consumer, packs outgoing samples into packets and sends the
// stream's gain and transmit settings.
//
// Nothing is sent before the radio has reported the stream's transmit id
// ("tx_stream"), while transmitting is off, or without a slice.
class DAXAudio : public AudioStream
{
    Q_OBJECT

public:
    enum Token { Dax = 1, InUse, DaxTx, DaxClients, SliceKey, TxStream, Ip, Port };
    // Samples of one packet at most; a sample is two 32-bit floats.
    static constexpr int samplesPerPacket = 256;
    static constexpr std::uint16_t informationClass = 0x543C;
    static constexpr std::uint16_t packetClass = 0x03E3;

    // A new stream as the radio's reply makes it: no radio, no id yet.
    static std::shared_ptr<DAXAudio> create();
    // A new stream that asks the radio for a DAX stream on the channel; the
    // radio's reply makes a separate stream, this one never gets an id.
    static std::shared_ptr<DAXAudio> create(const std::shared_ptr<SdrRadioLink> &radio, int channel);
    ~DAXAudio() override;

    void attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId) override;
    void willRemoveStreamProcessor() override {}
    // The status text after the stream id; selfStatus is not consulted.
    void statusParser(const QString &rest, bool selfStatus) override;
    void streamHandler(const VITA &packet) override;
    // count two-channel samples (2 × count floats) from samples.
    void streamSend(const float *samples, int count);
    void setTransmitEnabled(bool enabled);
    void setRxGain(int gain);
    // Stored on the main queue; no command exists for it.
    void setTxGain(int gain);
    // Asks the radio to remove the stream (when it has an id and the radio is there).
    void closeStream();

    static const QHash<QString, int> &parserTokens();

    int daxChannel() const { return m_daxChannel.load(); }
    bool transmitEnabled() const { return m_transmitEnabled.load(); }
    int rxGain() const { return m_rxGain.load(); }
    int txGain() const { return m_txGain.load(); }
    QString txStreamId() const;
    // The attached slice and its number (-1 without one).
    std::shared_ptr<RadioLinkSlice> slice() const;
    int sliceNumber() const;

private:
    DAXAudio();
    void applySlice(const QString &value);
    void afterRateTick() override;

    std::atomic<int> m_daxChannel{0};
    std::atomic<bool> m_transmitEnabled{false};
    std::atomic<int> m_rxGain{0};
    std::atomic<int> m_txGain{0};
    // The transmit id as sent packets carry it, read once from the status
    // text, so senders never touch the text.
    std::atomic<bool> m_txStreamKnown{false};
    std::atomic<std::uint32_t> m_txStreamNumber{0};
    // Guarded by m_mutex.
    QString m_txStreamId;
    std::weak_ptr<RadioLinkSlice> m_slice;
    int m_sliceNumber = -1;
};
