#pragma once

#include "sdr/audio/AudioStream.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <memory>

// One remote audio stream of the client, receive ("remote_audio_rx") or
// transmit ("remote_audio_tx"), with the compression the radio names.
// Received packets go to the consumer as byte frames exactly as received;
// blocks of bytes go to the radio one packet each under the transmit id.
// Only a transmit stream sends: a receive stream has no id to send under.
class RemoteAudio : public AudioStream
{
    Q_OBJECT

public:
    enum Token { Type = 1, Compression, ClientHandle, Ip };
    static constexpr std::uint16_t informationClass = 0x534C;
    static constexpr std::uint16_t packetClass = 0x8005;
    static inline const QString receiveType = QStringLiteral("remote_audio_rx");
    static inline const QString transmitType = QStringLiteral("remote_audio_tx");

    static std::shared_ptr<RemoteAudio> create();
    // A stream as the radio's "stream" status makes it: type, address and
    // compression from the line, given before it is attached.
    static std::shared_ptr<RemoteAudio> create(const QString &streamType, const QString &ip,
                                               const QString &compression);
    static std::shared_ptr<RemoteAudio> create(const std::shared_ptr<SdrRadioLink> &radio, const QString &streamId);

    // The type decides whether the id is the receive or the transmit id.
    void attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId) override;
    void willRemoveStreamProcessor() override {}
    // The status text from the stream id on (or a whole status line, read
    // from its "|stream "); selfStatus is not consulted.
    void statusParser(const QString &rest, bool selfStatus) override;
    void streamHandler(const VITA &packet) override;
    void streamSend(const QByteArray &block);
    void setRxOn(bool on);
    void closeStream() {}

    static const QHash<QString, int> &parserTokens();

    QString streamIdRX() const;
    QString streamIdTX() const;
    QString streamType() const;
    QString compression() const;
    QString clientHandle() const;
    QString ip() const;
    void setStreamIdRX(const QString &id);
    void setStreamIdTX(const QString &id);
    void setStreamType(const QString &type);
    void setCompression(const QString &compression);
    void setClientHandle(const QString &handle);
    void setIp(const QString &ip);
    bool rxOn() const { return m_rxOn.load(); }
    bool txOn() const { return m_txOn.load(); }
    bool remoteRxStreamStopped() const { return m_remoteRxStreamStopped.load(); }
    int rxGain() const { return m_rxGain.load(); }
    int txGain() const { return m_txGain.load(); }
    void setTxOn(bool on) { m_txOn.store(on); }
    void setRemoteRxStreamStopped(bool stopped) { m_remoteRxStreamStopped.store(stopped); }
    void setRxGain(int gain) { m_rxGain.store(gain); }
    void setTxGain(int gain) { m_txGain.store(gain); }

private:
    RemoteAudio();
    void storeText(QString &field, const QString &value);

    std::atomic<bool> m_rxOn{false};
    std::atomic<bool> m_txOn{false};
    std::atomic<bool> m_remoteRxStreamStopped{false};
    std::atomic<int> m_rxGain{0};
    std::atomic<int> m_txGain{0};
    // The transmit id as sent packets carry it, so senders never touch the text.
    std::atomic<bool> m_txStreamKnown{false};
    std::atomic<std::uint32_t> m_txStreamNumber{0};
    // Guarded by m_mutex.
    QString m_streamIdRX;
    QString m_streamIdTX;
    QString m_streamType;
    QString m_compression;
    QString m_clientHandle;
    QString m_ip;
};
