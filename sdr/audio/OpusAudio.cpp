/*
 * Passes Opus packets between the radio and the consumer without looking inside them, and keeps
 * the stream's switches as the radio reports them. statusParser stores the switches through the
 * main queue, and the transmit switch decides whether streamSend lets a block out. The state
 * declared by this class is all atomic, so these methods take no lock of their own.
 */
#include "sdr/audio/OpusAudio.h"

#include "sdr/audio/StatusValueText.h"
#include "sdr/link/SdrRadioLink.h"

OpusAudio::OpusAudio() : AudioStream(BreakRule::Resynchronise) {}

std::shared_ptr<OpusAudio> OpusAudio::create()
{
    std::shared_ptr<OpusAudio> stream(new OpusAudio);
    stream->commonSetUp(QStringLiteral("OpusAudio"));
    return stream;
}

std::shared_ptr<OpusAudio> OpusAudio::create(const std::shared_ptr<SdrRadioLink> &radio, const QString &streamId)
{
    std::shared_ptr<OpusAudio> stream = create();
    stream->attachTo(radio, streamId, QString());
    return stream;
}

void OpusAudio::attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId)
{
    // The weak pointer is copied and not moved, because it is locked again below for the log
    // level.
    attachTo(radio, streamId, QStringLiteral("com.quenbrysoftware.qbsdr.opusStreamQueue-"));
    if (const std::shared_ptr<SdrRadioLink> link = radio.lock())
        setDebugLogLevel(link->debugLogLevel());
}

const QHash<QString, int> &OpusAudio::parserTokens()
{
    static const QHash<QString, int> tokens{
        {QStringLiteral("opus_rx_stream_stopped"), OpusRxStreamStopped},
        {QStringLiteral("rx_on"), RxOn},
        {QStringLiteral("tx_on"), TxOn},
        {QStringLiteral("ip"), Ip},
        {QStringLiteral("port"), Port},
    };
    return tokens;
}

void OpusAudio::statusParser(const QString &rest, bool)
{
    QStringView text(rest);
    if (text.startsWith(QLatin1Char(' ')))
        text = text.mid(1);
    for (const QString &token : StatusValueText::tokens(text)) {
        const QStringList parts = token.split(QLatin1Char('='));
        // Exactly one '=' is required: "rx_on=1" is read, while "a=b=c" splits into three parts
        // and is skipped. "rx_on=" still passes, with an empty value.
        if (parts.size() != 2)
            continue;
        const QString &value = parts.at(1);
        switch (parserTokens().value(parts.at(0))) {
        case OpusRxStreamStopped: {
            const bool stopped = StatusValueText::flag(value);
            publishOnMain(QStringLiteral("opusRxStreamStopped"), [this, stopped] { m_opusRxStreamStopped.store(stopped); });
            break;
        }
        // Only the low byte counts: 1 and 257 mean on, 256 means off.
        case RxOn: {
            // Kept in one byte, as the radio's flag is.
            const bool on = (StatusValueText::integer(value) & 0xFF) != 0;
            publishOnMain(QStringLiteral("rxOn"), [this, on] { m_rxOn.store(on); });
            break;
        }
        case TxOn: {
            const bool on = StatusValueText::flag(value);
            publishOnMain(QStringLiteral("txOn"), [this, on] { m_txOn.store(on); });
            break;
        }
        // ip, port and unknown keys all end here without a log entry.
        default:
            break;
        }
    }
}

void OpusAudio::streamHandler(const VITA &packet)
{
    receiveBytes(packet);
}

// The test is made per block, so a block offered while transmitting is off is dropped and not held
// back.
void OpusAudio::streamSend(const QByteArray &block)
{
    if (!txOn())
        return;
    sendBlock(block, txStreamIdentifier, informationClass, packetClass);
}

// The new value is stored without waiting for the radio's answer, and a later "rx_on" in a status
// line overwrites it. The command names no stream.
void OpusAudio::setRxOn(bool on)
{
    announce(QStringLiteral("rxOn"), [this, on] { m_rxOn.store(on); });
    queueCommand(QStringLiteral("remote_audio rx_on %1").arg(on ? 1 : 0));
}
