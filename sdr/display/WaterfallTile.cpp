/*
 * Decodes the big-endian header at the front of a waterfall payload into a tile; the bin data is
 * not copied here.
 */
#include "sdr/display/WaterfallTile.h"

#include <QtEndian>

std::optional<WaterfallTile> WaterfallTile::readHeader(const char *payload, qsizetype length, double fversion)
{
    // This one check covers every read below: the last field ends at byte 32, or at byte 36 in the
    // longer header.
    if (!payload || length < headerBytes(fversion))
        return std::nullopt;
    WaterfallTile tile;
    tile.fversion = fversion;
    // Fixed point: 14.1 MHz arrives as 14100000 × 1048576.
    tile.firstPixelFreq = double(qFromBigEndian<quint64>(payload)) / frequencyUnitsPerMegahertz;
    tile.binBandwidth = double(qFromBigEndian<quint64>(payload + 8)) / frequencyUnitsPerMegahertz;
    tile.lineDuration = qFromBigEndian<quint32>(payload + 16);
    tile.width = qFromBigEndian<quint16>(payload + 20);
    tile.height = qFromBigEndian<quint16>(payload + 22);
    tile.timecode = qFromBigEndian<quint32>(payload + 24);
    tile.autoBlackLevel = qFromBigEndian<quint32>(payload + 28);
    if (headerBytes(fversion) == 36) {
        tile.totalBinsInFrame = qFromBigEndian<quint16>(payload + 32);
        tile.firstBinIndex = qFromBigEndian<quint16>(payload + 34);
    }
    return tile;
}
