/*
 * Runs the shared work of an audio stream: it checks and counts received packets, hands their
 * frames to a consumer, builds outgoing packets and publishes statistics. The receive and send
 * paths add to running atomic counters, and a one-second timer on the run queue turns these into
 * published values between two change signals. Frames and queued commands go through the same
 * serial queue with weak references, so such pending jobs do not keep a stream alive. The stream
 * must be owned by a shared_ptr before its queue is set, because timer and jobs find it through
 * weak_from_this.
 */
#include "sdr/audio/AudioStream.h"

#include "platform/DebugLog.h"
#include "platform/DispatchTimer.h"
#include "sdr/audio/StreamFrame.h"
#include "sdr/link/SdrRadioLink.h"
#include "sdr/link/VITA.h"

#include <cstring>

namespace {

constexpr std::uint64_t secondNs = 1000000000ULL;
constexpr std::uint64_t rateLeewayNs = secondNs / 10;
constexpr int countModulus = 16;
// The furthest a packet may lag the expected count and still be taken for a
// late one rather than a jump ahead.
constexpr int latestLateCount = 8;

} // namespace

AudioStream::AudioStream(BreakRule breakRule) : m_breakRule(breakRule) {}

AudioStream::~AudioStream()
{
    stopRateTimer();
}

// Called from a constructor this would have no effect on the statistics: weak_from_this would
// still be empty and each tick would find no stream.
void AudioStream::commonSetUp(const QString &queueLabel)
{
    setRunQueue(DispatchQueue::createSerial(queueLabel));
    startRateTimer();
}

void AudioStream::attachTo(std::weak_ptr<SdrRadioLink> radio, const QString &streamId, const QString &queuePrefix)
{
    // Decided under the lock but acted on after it, because setRunQueue takes the same
    // non-recursive mutex.
    bool needsQueue = false;
    {
        std::lock_guard lock(m_mutex);
        m_radio = std::move(radio);
        m_streamId = streamId;
        needsQueue = !m_runQueue;
    }
    if (needsQueue)
        setRunQueue(DispatchQueue::createSerial(queuePrefix + streamId));
}

void AudioStream::setStreamIdText(const QString &streamId)
{
    std::lock_guard lock(m_mutex);
    m_streamId = streamId;
}

QString AudioStream::streamId() const
{
    std::lock_guard lock(m_mutex);
    return m_streamId;
}

std::shared_ptr<SdrRadioLink> AudioStream::radio() const
{
    std::lock_guard lock(m_mutex);
    return m_radio.lock();
}

DispatchQueuePtr AudioStream::runQueue() const
{
    std::lock_guard lock(m_mutex);
    return m_runQueue;
}

std::shared_ptr<StreamFrameHandler> AudioStream::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void AudioStream::setRunQueue(DispatchQueuePtr queue)
{
    {
        std::lock_guard lock(m_mutex);
        m_runQueue = std::move(queue);
    }
    // The lock has to be released first, since startRateTimer takes it again. With a null queue
    // the old timer is stopped and no new one starts.
    startRateTimer();
}

void AudioStream::setDelegate(std::weak_ptr<StreamFrameHandler> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

void AudioStream::setDelegate(std::weak_ptr<StreamFrameHandler> delegate, DispatchQueuePtr queue)
{
    {
        std::lock_guard lock(m_mutex);
        m_delegate = std::move(delegate);
        m_runQueue = std::move(queue);
    }
    startRateTimer();
}

void AudioStream::startRateTimer()
{
    stopRateTimer();
    const std::weak_ptr<AudioStream> weak = weak_from_this();
    std::lock_guard lock(m_mutex);
    if (!m_runQueue)
        return;
    // The stream owns the timer, so a strong capture could keep the stream alive for as long as
    // the timer runs, and the destructor that stops it would not be reached.
    m_rateTimer = DispatchTimer::start(secondNs, rateLeewayNs, m_runQueue, [weak] {
        if (const std::shared_ptr<AudioStream> stream = weak.lock())
            stream->rateCalculator();
    });
}

void AudioStream::stopRateTimer()
{
    std::shared_ptr<DispatchTimer> timer;
    {
        std::lock_guard lock(m_mutex);
        // Moving the pointer out leaves the member null, so a second stop finds nothing to cancel,
        // and cancel itself runs without the mutex held.
        timer = std::move(m_rateTimer);
    }
    if (timer)
        timer->cancel();
}

void AudioStream::rateCalculator()
{
    // One reading of each byte counter serves both rate and total, so bytes arriving during the
    // tick fall into the next one. The rates must go out before the totals: with 10000 published
    // and 14000 counted the rate is 4000, but it would be 0 if rxBytes were stored first.
    const qint64 rcRxBytes = m_rcRxBytes.load();
    const qint64 rcTxBytes = m_rcTxBytes.load();
    publishStatistic(m_rxPackets, m_rcRxPackets.load(), QStringLiteral("rxPackets"));
    publishStatistic(m_txPackets, m_rcTxPackets.load(), QStringLiteral("txPackets"));
    publishStatistic(m_lostPacketCount, m_rcLostPacketCount.load(), QStringLiteral("lostPacketCount"));
    publishStatistic(m_rxRate, rcRxBytes - m_rxBytes.load(), QStringLiteral("rxRate"));
    publishStatistic(m_txRate, rcTxBytes - m_txBytes.load(), QStringLiteral("txRate"));
    publishStatistic(m_rxBytes, rcRxBytes, QStringLiteral("rxBytes"));
    publishStatistic(m_txBytes, rcTxBytes, QStringLiteral("txBytes"));
    afterRateTick();
}

void AudioStream::publishStatistic(std::atomic<qint64> &field, qint64 value, const QString &name)
{
    // An unchanged value sends no signals. The lambda below may hold a reference to field because
    // announce runs it before returning.
    if (field.load() == value)
        return;
    announce(name, [&field, value] { field.store(value); });
}

std::uint32_t AudioStream::intFromHexString(const QString &text)
{
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1);
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    // Reading ends at the first character that is no hex digit, so "0x1Fz" gives 31. Beyond eight
    // digits the shift pushes the leading ones out: "123456789" gives 0x23456789.
    std::uint32_t value = 0;
    for (const QChar c : digits) {
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense, hence the ASCII limit.
        const int digit = c.isDigit() && c.unicode() < 0x80 ? c.unicode() - '0'
            : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
            : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                               : -1;
        if (digit < 0)
            break;
        value = value << 4 | std::uint32_t(digit);
    }
    return value;
}

bool AudioStream::acceptPacketCount(int packetCount)
{
    const qint64 last = m_rxSeq.load();
    // The 4-bit count wraps, so 0 is expected after 15. Without a previous count, whatever arrives
    // is accepted and becomes the new base.
    const int expected = last == noSequence ? 0 : int((last + 1) % countModulus);
    if (last == noSequence || packetCount == expected) {
        m_rxSeq.store(packetCount);
        return true;
    }
    // Counts breaks, not missing packets: 9 arriving where 6 was expected adds 1, and so does a
    // late packet.
    m_rcLostPacketCount.fetch_add(1);
    bool accepted = true;
    switch (m_breakRule) {
    case BreakRule::DropLate: {
        // Distance backwards around the 16 counts. With 6 expected, packet 4 is 2 behind and
        // dropped, while packet 9 comes out as 13 behind and is accepted as a jump ahead. A
        // dropped packet leaves the expected count as it was.
        const int behind = (expected - packetCount + countModulus) % countModulus;
        accepted = behind < 1 || behind > latestLateCount;
        if (accepted)
            m_rxSeq.store(noSequence);
        break;
    }
    case BreakRule::Resynchronise:
        // Forgotten even when this packet is dropped, so the next packet is accepted whatever its
        // count.
        m_rxSeq.store(noSequence);
        accepted = packetCount > expected;
        break;
    }
    return accepted;
}

void AudioStream::countReceived(qint64 datagramBytes)
{
    m_rcRxPackets.fetch_add(1);
    m_rcRxBytes.fetch_add(datagramBytes);
}

void AudioStream::handOff(std::shared_ptr<const StreamFrame> frame)
{
    const DispatchQueuePtr queue = runQueue();
    if (!queue)
        return;
    const std::weak_ptr<AudioStream> weak = weak_from_this();
    queue->async([weak, frame = std::move(frame)] {
        // The consumer is looked up when the job runs, so a frame already queued goes to the
        // delegate set at that moment.
        if (const std::shared_ptr<AudioStream> stream = weak.lock()) {
            if (const std::shared_ptr<StreamFrameHandler> consumer = stream->delegate())
                consumer->streamReceive(*frame);
        }
    });
}

void AudioStream::receiveBytes(const VITA &packet)
{
    const char *payload = packet.payload();
    if (!payload || !acceptPacketCount(packet.packetCount))
        return;
    // Counted before the consumer check, so the statistics keep running while nobody listens.
    // Packets without payload or refused by the count check are left out.
    countReceived(packet.buffer.size());
    if (!delegate())
        return;
    auto frame = std::make_shared<StreamFrame>();
    frame->buffer = packet.buffer;
    frame->numSamples = qint32(packet.payloadLength);
    frame->sizeofSample = 1;
    // Rebases the payload pointer onto the frame's own buffer by its offset, so the samples stay
    // valid as long as the frame, whatever happens to the packet.
    frame->samples = frame->buffer.constData() + (payload - packet.buffer.constData());
    handOff(std::move(frame));
}

std::uint16_t AudioStream::takeTxSequence()
{
    // m_txSeq holds the next count to hand out. A failed exchange reloads current and tries again,
    // so concurrent senders take successive counts; taking 15 stores 0.
    qint64 current = m_txSeq.load();
    while (!m_txSeq.compare_exchange_weak(current, (current + 1) % countModulus)) {
    }
    return std::uint16_t(current);
}

bool AudioStream::sendPacket(int packetType, std::uint32_t streamId, std::uint16_t informationClass,
                             std::uint16_t packetClass, const QByteArray &payload)
{
    const std::shared_ptr<SdrRadioLink> link = radio();
    if (!link)
        return false;
    VITA record;
    record.buffer = QByteArray(headerBytes + payload.size(), '\0');
    std::memcpy(record.buffer.data() + headerBytes, payload.constData(), size_t(payload.size()));
    record.packetType = packetType;
    record.classIdPresent = true;
    record.trailerPresent = false;
    record.tsi = 3;
    record.tsf = 1;
    record.streamId = streamId;
    record.oui = VITA::flexRadioOui;
    record.informationClassCode = informationClass;
    record.packetClassCode = packetClass;
    // Taken after the radio check, so a send without a radio uses up no count. A packet the link
    // refuses has already used its own.
    record.packetCount = takeTxSequence();
    // Length in 4-byte words, the payload rounded up: 10 bytes make 3 words, plus 7 for the
    // header, giving 10.
    record.packetSize = std::uint16_t((payload.size() + 3) / 4 + headerBytes / 4);
    VITA::encodeVitaPacket(record);
    if (!link->txStreamPacket(record.buffer))
        return false;
    m_rcTxPackets.fetch_add(1);
    m_rcTxBytes.fetch_add(record.buffer.size());
    return true;
}

void AudioStream::sendBlock(const QByteArray &block, std::uint32_t streamId, std::uint16_t informationClass,
                            std::uint16_t packetClass)
{
    if (block.isEmpty())
        return;
    if (block.size() > largestBlock) {
        debugLog(QStringLiteral("AudioStream:streamSend: a block of %1 bytes is more than one datagram takes (%2); "
                                "not sent")
                     .arg(block.size())
                     .arg(largestBlock));
        return;
    }
    sendPacket(3, streamId, informationClass, packetClass, block);
}

void AudioStream::queueCommand(const QString &command)
{
    std::lock_guard lock(m_mutex);
    if (!m_runQueue)
        return;
    const std::weak_ptr<AudioStream> weak = weak_from_this();
    // The job must not run inside this async call, since radio() locks the mutex that is still
    // held here.
    m_runQueue->async([weak, command] {
        if (const std::shared_ptr<AudioStream> stream = weak.lock()) {
            if (const std::shared_ptr<SdrRadioLink> link = stream->radio())
                link->commandToRadio(command);
        }
    });
}

void AudioStream::publishOnMain(const QString &name, std::function<void()> store)
{
    // The strong reference matters because store may use the bare stream pointer. shared_from_this
    // throws if no shared_ptr owns the stream.
    DispatchQueue::main()->async([self = shared_from_this(), name, store = std::move(store)] {
        self->announce(name, store);
    });
}

// The signals are emitted on the calling thread. Call it without m_mutex held, as a directly
// connected slot may use an accessor that locks it.
void AudioStream::announce(const QString &name, const std::function<void()> &store)
{
    emit propertyWillChange(name);
    store();
    emit propertyDidChange(name);
}
