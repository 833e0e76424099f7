// A waterfall's tile packets: checked, copied into tiles of their own, and
// delivered to the sink from the waterfall's own queue.
#include "platform/DebugLog.h"
#include "sdr/display/StreamPacketDump.h"
#include "sdr/display/Waterfall.h"
#include "sdr/display/WaterfallTile.h"
#include "sdr/link/VITA.h"

#include <QtEndian>

void Waterfall::streamHandler(const VITA &packet)
{
    const char *payload = packet.payload();
    const qsizetype length = qsizetype(packet.payloadLength);
    std::optional<WaterfallTile> tile = WaterfallTile::readHeader(payload, length, packet.fversion);
    if (!tile)
        return; // shorter than its header: dropped unread
    if (tile->timecode < m_timecode.load()) {
        m_droppedTiles.fetch_add(1);
        return;
    }
    const qsizetype dataOffset = WaterfallTile::headerBytes(packet.fversion);
    const quint64 dataBytes = tile->dataBytes();
    if (dataBytes > quint64(length - dataOffset)) {
        debugLog(QStringLiteral("Waterfall:streamHandler:discard oversize tile: tile.timecode:[%1] width:[%2] height:[%3] tileBufferLength:[%4]")
                     .arg(tile->timecode)
                     .arg(tile->width)
                     .arg(tile->height)
                     .arg(dataBytes));
        return;
    }
    // Only a tile that fits moves the time code on: a bad packet with a high
    // time code would otherwise hold back every good tile after it.
    m_timecode.store(tile->timecode);
    if (!delegate())
        return;

    // One pass: the values are turned to host order as they are copied into
    // the tile's own buffer, and the packet is left as it came.
    tile->waterFallBinData.resize(qsizetype(dataBytes));
    qFromBigEndian<quint16>(payload + dataOffset, qsizetype(dataBytes / 2), tile->waterFallBinData.data());

    const DispatchQueuePtr queue = runQueue();
    if (!queue)
        return;
    queue->async([weak = weak_from_this(), delivered = std::make_shared<const WaterfallTile>(std::move(*tile))] {
        const std::shared_ptr<Waterfall> self = weak.lock();
        if (!self)
            return;
        if (const std::shared_ptr<WaterfallData> sink = self->delegate())
            sink->waterfallTile(delivered);
    });
}

void Waterfall::dumpWFHead(const VITA &packet)
{
    dumpStreamPacketHead(packet, 36, QStringLiteral("dumpWFHead"));
}
