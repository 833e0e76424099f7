// A panadapter's FFT packets: checked, turned into records that share the
// datagram, and delivered to the sink from the panadapter's own queue.
#include "platform/DebugLog.h"
#include "sdr/display/DisplayDataSinks.h"
#include "sdr/display/Panafall.h"
#include "sdr/display/PanafallFFTFrame.h"
#include "sdr/display/StreamPacketDump.h"
#include "sdr/link/VITA.h"

#include <QtEndian>

void Panafall::streamHandler(const VITA &packet)
{
    if (!delegate())
        return;
    // The caller keeps its datagram: the bins are turned in a copy of it.
    VITA handed = packet;
    takeStreamPacket(std::move(handed));
}

void Panafall::takeStreamPacket(VITA &&packet)
{
    if (!delegate())
        return; // nothing draws this panadapter: nothing is read or counted
    const char *payload = packet.payload();
    const qsizetype length = qsizetype(packet.payloadLength);
    const std::optional<PanafallFFTFrame::Header> header = PanafallFFTFrame::readHeader(payload, length, packet.fversion);
    if (!header)
        return; // shorter than its header: dropped unread
    if (header->frameIndex < m_lastFFTFrameIndex.load()) {
        m_droppedFrames.fetch_add(1);
        return;
    }
    if (header->numBins == 0 || header->numBins > maxBinsPerPacket || header->binSize == 0)
        return;
    const qsizetype available = length - header->bytes;
    const quint64 announced = quint64(header->numBins) * header->binSize;
    if (announced > quint64(available) || quint64(header->numBins) * 2 > quint64(available)) {
        debugLog(QStringLiteral("pan:streamHandler:discard oversize frame: index:[%1] numBins:[%2] binSize:[%3] vitaBuffer:[%4]")
                     .arg(header->frameIndex)
                     .arg(header->numBins)
                     .arg(header->binSize)
                     .arg(available));
        return;
    }
    // Only a packet that passed every check moves the index on: a bad packet
    // with a high index would otherwise hold back every good one after it.
    m_lastFFTFrameIndex.store(header->frameIndex);

    auto frame = std::make_shared<PanafallFFTFrame>();
    const qsizetype binsOffset = (payload - packet.buffer.constData()) + header->bytes;
    frame->buffer = std::move(packet.buffer);
    // The endpoint handed the datagram over, so this writes into it in place.
    char *bins = frame->buffer.data() + binsOffset;
    qFromBigEndian<quint16>(bins, qsizetype(header->numBins), bins);
    frame->startBinIndex = header->startBinIndex;
    frame->numBins = header->numBins;
    frame->totalBinsInFrame = header->totalBinsInFrame;
    frame->binSize = header->binSize;
    frame->frameIndex = header->frameIndex;
    frame->bins = reinterpret_cast<const std::uint16_t *>(bins);

    const DispatchQueuePtr queue = runQueue();
    if (!queue)
        return;
    queue->async([weak = weak_from_this(), frame = std::shared_ptr<const PanafallFFTFrame>(std::move(frame))] {
        const std::shared_ptr<Panafall> self = weak.lock();
        if (!self)
            return;
        if (const std::shared_ptr<PanafallData> sink = self->delegate())
            sink->fftFrame(frame);
    });
}

void Panafall::dumpHeader(const VITA &packet)
{
    dumpStreamPacketHead(packet, 16, QStringLiteral("dumpHeader"));
}
