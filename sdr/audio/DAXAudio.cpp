/*
 * Turns the radio's status lines into stored stream state and moves float samples both ways
 * between packets and the program. statusParser supplies the transmit switch, the slice and the
 * transmit id, and streamSend stays silent until it has all three. Received packets go through
 * streamHandler, which puts the samples in host order and hands them to the consumer. Values that
 * senders read are atomics, while the slice, its number and the id's text share m_mutex. Gain and
 * transmit changes are stored first and then sent as commands.
 */
#include "sdr/audio/DAXAudio.h"

#include "platform/DebugLog.h"
#include "sdr/audio/StatusValueText.h"
#include "sdr/audio/StreamFrame.h"
#include "sdr/link/SdrRadioLink.h"
#include "sdr/link/VITA.h"

#include <QtEndian>

#include <cstring>

namespace {

// Two 32-bit values: a payload of 2048 bytes holds 256 samples.
constexpr int bytesPerSample = 8;

} // namespace

DAXAudio::DAXAudio() : AudioStream(BreakRule::DropLate) {}

std::shared_ptr<DAXAudio> DAXAudio::create()
{
    // The constructor is private, so std::make_shared could not call it; hence the plain new.
    std::shared_ptr<DAXAudio> stream(new DAXAudio);
    stream->commonSetUp(QStringLiteral("com.quenbrysoftware.qbsdr.DaxAudio"));
    return stream;
}

// Without a radio the stream comes back unattached and no request is sent.
std::shared_ptr<DAXAudio> DAXAudio::create(const std::shared_ptr<SdrRadioLink> &radio, int channel)
{
    std::shared_ptr<DAXAudio> stream = create();
    if (!radio)
        return stream;
    stream->attachTo(radio, QString(), QString());
    stream->m_daxChannel.store(channel);
    stream->setDebugLogLevel(radio->debugLogLevel());
    // The command's form follows the radio's capabilities. Channel 2 gives "stream create
    // type=dax_rx dax_channel=2" or "stream create dax=2".
    radio->commandToRadio(radio->radioLinkCapabilities().supportsV3_API
                              ? QStringLiteral("stream create type=dax_rx dax_channel=%1").arg(channel)
                              : QStringLiteral("stream create dax=%1").arg(channel));
    return stream;
}

// A stream that never got an id sends no remove command here, because closeStream returns on an
// empty id.
DAXAudio::~DAXAudio()
{
    stopRateTimer();
    closeStream();
}

void DAXAudio::attachedRadio(std::weak_ptr<SdrRadioLink> radio, const QString &streamId)
{
    attachTo(std::move(radio), streamId, QStringLiteral("com.quenbrysoftware.qbsdr.audioStreamQueue-"));
}

// Looking up an unknown key yields 0, which is why Token starts at 1: 0 falls to the default
// branch of statusParser.
const QHash<QString, int> &DAXAudio::parserTokens()
{
    static const QHash<QString, int> tokens{
        {QStringLiteral("dax"), Dax},
        {QStringLiteral("in_use"), InUse},
        {QStringLiteral("dax_tx"), DaxTx},
        {QStringLiteral("dax_clients"), DaxClients},
        {QStringLiteral("slice"), SliceKey},
        {QStringLiteral("tx_stream"), TxStream},
        {QStringLiteral("ip"), Ip},
        {QStringLiteral("port"), Port},
    };
    return tokens;
}

void DAXAudio::statusParser(const QString &rest, bool)
{
    QStringView text(rest);
    if (text.startsWith(QLatin1Char(' ')))
        text = text.mid(1);
    for (const QString &token : StatusValueText::tokens(text)) {
        const qsizetype equals = token.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = token.left(equals);
        // The value ends at a second '=', so "a=b=c" gives key "a" and value "b". Without a second
        // one, the length -1 takes the rest of the token.
        const qsizetype valueEnd = token.indexOf(QLatin1Char('='), equals + 1);
        const QString value = token.mid(equals + 1, valueEnd < 0 ? -1 : valueEnd - equals - 1);
        switch (parserTokens().value(key)) {
        case Dax: {
            const int channel = int(StatusValueText::integer(value));
            publishOnMain(QStringLiteral("daxChannel"), [this, channel] { m_daxChannel.store(channel); });
            break;
        }
        case DaxTx: {
            const bool enabled = StatusValueText::flag(value);
            publishOnMain(QStringLiteral("transmitEnabled"), [this, enabled] { m_transmitEnabled.store(enabled); });
            break;
        }
        case SliceKey:
            applySlice(value);
            break;
        case TxStream: {
            std::lock_guard lock(m_mutex);
            m_txStreamId = value;
            // The number is stored before the flag, so a sender that sees the flag set also finds
            // the number. An empty value clears the flag and thereby stops streamSend.
            m_txStreamNumber.store(intFromHexString(value));
            m_txStreamKnown.store(!value.isEmpty());
            break;
        }
        // Known keys without a use here, listed so that they are not logged as unrecognized.
        case InUse:
        case DaxClients:
        case Ip:
        case Port:
            break;
        default:
            debugLog(QStringLiteral("AudioStream statusParser: Unrecognized key %1").arg(key));
            break;
        }
    }
}

// -1 detaches the slice, and a number within the slot range attaches the slice in that slot.
// Anything else is logged and leaves the present slice as it is.
void DAXAudio::applySlice(const QString &value)
{
    const int number = int(StatusValueText::integer(value));
    if (number == -1) {
        publishOnMain(QStringLiteral("slice"), [this] {
            std::lock_guard lock(m_mutex);
            m_slice.reset();
            m_sliceNumber = -1;
        });
        return;
    }
    // Tested before sliceAt, which therefore only gets numbers from 0 to sliceSlotCount - 1.
    if (number < 0 || number >= SdrRadioLink::sliceSlotCount) {
        debugLog(QStringLiteral("AudioStream statusParser: slice %1 of stream %2 is no slice number; ignored")
                     .arg(value, streamId()));
        return;
    }
    const std::shared_ptr<SdrRadioLink> link = radio();
    const std::shared_ptr<RadioLinkSlice> found = link ? link->sliceAt(number) : nullptr;
    // The queued store holds the slice weakly, so waiting on the queue does not keep it alive. If
    // the slot is empty, the pointer is cleared and the number becomes -1, which keeps the two in
    // step.
    const std::weak_ptr<RadioLinkSlice> weakFound = found;
    publishOnMain(QStringLiteral("slice"), [this, weakFound, number, present = bool(found)] {
        std::lock_guard lock(m_mutex);
        m_slice = weakFound;
        m_sliceNumber = present ? number : -1;
    });
    // Every slice assignment re-sends the stream's receive gain for it.
    if (found)
        link->commandToRadio(
            QStringLiteral("audio stream %1 slice %2 gain %3").arg(streamId()).arg(number).arg(m_rxGain.load()));
}

void DAXAudio::streamHandler(const VITA &packet)
{
    const char *payload = packet.payload();
    // The packet count is examined before the consumer is looked up, so the sequence is followed
    // even while nobody listens.
    if (!payload || !acceptPacketCount(packet.packetCount))
        return;
    if (!delegate())
        return;
    auto frame = std::make_shared<StreamFrame>();
    frame->buffer = packet.buffer;
    // The payload's place is kept as an offset because data() may copy a shared buffer to a new
    // address, and payload would still point into the old one.
    const qsizetype offset = payload - packet.buffer.constData();
    // The consumer gets host-order values; swapping needs the datagram's
    // bytes to itself, which it has unless someone else still holds them.
    char *samples = frame->buffer.data() + offset;
    // Whole samples only: 20 bytes give 20 / 8 = 2, and the last four bytes are neither counted
    // nor swapped.
    frame->numSamples = qint32(packet.payloadLength / bytesPerSample);
    frame->sizeofSample = 4;
    frame->samples = samples;
    // Two words per sample. They are swapped as integers, so the bit patterns never pass through a
    // float, and with unaligned access, since the payload may start at any address.
    for (qint64 word = 0; word < qint64(frame->numSamples) * 2; ++word) {
        char *at = samples + word * 4;
        qToUnaligned(qFromBigEndian<quint32>(at), at);
    }
    handOff(std::move(frame));
    // Counts the whole datagram, headers included. The size comes from packet because frame has
    // been moved away.
    countReceived(packet.buffer.size());
}

// Splits the samples into packets of at most samplesPerPacket: 600 samples leave as 256, 256 and
// 88. If any condition for sending is missing, the whole call is dropped and nothing is kept for
// later.
void DAXAudio::streamSend(const float *samples, int count)
{
    if (!samples || count <= 0 || !transmitEnabled() || !m_txStreamKnown.load() || !slice())
        return;
    // Read once, so that all packets of one call carry the same id even if a status line changes
    // it meanwhile.
    const std::uint32_t txStream = m_txStreamNumber.load();
    for (int first = 0; first < count; first += samplesPerPacket) {
        const int inPacket = qMin(samplesPerPacket, count - first);
        QByteArray payload(qsizetype(inPacket) * bytesPerSample, Qt::Uninitialized);
        // first counts samples and the pointer counts floats, hence the factor 2: the second
        // packet starts at float 512.
        const float *from = samples + qsizetype(first) * 2;
        for (int value = 0; value < inPacket * 2; ++value) {
            quint32 bits = 0;
            // memcpy takes the float's bits unchanged; reading them through an integer pointer
            // would break the aliasing rules.
            std::memcpy(&bits, from + value, sizeof bits);
            qToBigEndian<quint32>(bits, payload.data() + qsizetype(value) * 4);
        }
        sendPacket(1, txStream, informationClass, packetClass, payload);
    }
}

// The command addresses the DAX channel and not the stream id: channel 3 switched on gives "dax
// audio set 3 tx=1".
void DAXAudio::setTransmitEnabled(bool enabled)
{
    announce(QStringLiteral("transmitEnabled"), [this, enabled] { m_transmitEnabled.store(enabled); });
    queueCommand(QStringLiteral("dax audio set %1 tx=%2").arg(daxChannel()).arg(enabled ? 1 : 0));
}

void DAXAudio::setRxGain(int gain)
{
    // Stored ahead of the slice check, because applySlice reads m_rxGain when a slice arrives
    // later.
    announce(QStringLiteral("rxGain"), [this, gain] { m_rxGain.store(gain); });
    // Without a slice there is nothing to address; the next slice
    // assignment sends the stored gain.
    if (!slice())
        return;
    queueCommand(QStringLiteral("audio stream %1 slice %2 gain %3").arg(streamId()).arg(sliceNumber()).arg(gain));
}

void DAXAudio::setTxGain(int gain)
{
    publishOnMain(QStringLiteral("txGain"), [this, gain] { m_txGain.store(gain); });
}

void DAXAudio::closeStream()
{
    const QString id = streamId();
    if (id.isEmpty())
        return;
    if (const std::shared_ptr<SdrRadioLink> link = radio())
        link->commandToRadio(QStringLiteral("stream remove ") + id);
}

QString DAXAudio::txStreamId() const
{
    std::lock_guard lock(m_mutex);
    return m_txStreamId;
}

std::shared_ptr<RadioLinkSlice> DAXAudio::slice() const
{
    std::lock_guard lock(m_mutex);
    return m_slice.lock();
}

// A slice can vanish without a status line, leaving its old number in m_sliceNumber; the expired
// check reports -1 in that case.
int DAXAudio::sliceNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_slice.expired() ? -1 : m_sliceNumber;
}

void DAXAudio::afterRateTick()
{
    if (debugLogLevel() >= 2)
        debugLog(QStringLiteral("rateCalculator:Rx: %1  RxR: %2  Lost:%3")
                     .arg(rcRxPackets())
                     .arg(rxRate())
                     .arg(rcLostPacketCount()));
}
