/*
 * Decodes the big-endian header of an FFT payload, whose layout depends on the firmware version.
 */
#include "sdr/display/PanafallFFTFrame.h"

#include <QtEndian>

std::optional<PanafallFFTFrame::Header> PanafallFFTFrame::readHeader(const char *payload, qsizetype length,
                                                                      double fversion)
{
    Header header;
    header.bytes = headerBytes(fversion);
    // This must precede the reads, which end at byte 12 in the short layout and byte 16 in the
    // long one.
    if (!payload || length < header.bytes)
        return std::nullopt;
    const auto at16 = [payload](qsizetype offset) { return std::uint32_t(qFromBigEndian<quint16>(payload + offset)); };
    header.startBinIndex = at16(0);
    if (header.bytes == 12) {
        header.numBins = at16(2);
        header.binSize = at16(4);
        header.totalBinsInFrame = at16(6);
        header.frameIndex = qFromBigEndian<quint32>(payload + 8);
    } else {
        header.numBins = at16(6);
        header.binSize = at16(10);
        // Bytes 00 01 00 05 at offset 12 give a total of 1 and a frame index of 65541.
        header.totalBinsInFrame = at16(12);
        header.frameIndex = qFromBigEndian<quint32>(payload + 12);
    }
    return header;
}
