#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <optional>

// One accepted FFT packet of a panadapter: a run of numBins bins placed at
// startBinIndex in display frame frameIndex of totalBinsInFrame bins. A sink
// that draws whole frames puts the records of one frame index together.
//
// The record owns no copy of the bins: buffer is the received datagram,
// kept alive by the record, and bins points into it at the first bin, already
// in host byte order. Nothing writes to either once the record is delivered.
struct PanafallFFTFrame
{
    QByteArray buffer;
    std::uint32_t startBinIndex = 0;
    std::uint32_t numBins = 0;
    std::uint32_t totalBinsInFrame = 0;
    std::uint32_t binSize = 0;
    std::uint32_t frameIndex = 0;
    const std::uint16_t *bins = nullptr;

    // The header of an FFT payload. From firmware 3.3 on it is 12 bytes
    // (start bin, bins, bin size, total bins: 16 bits each; frame index: 32);
    // before, 16 bytes, with the start bin at 0, the bins at 6, the bin size
    // at 10, and the frame index at 12, whose first half doubles as the total.
    struct Header
    {
        qsizetype bytes = 0;
        std::uint32_t startBinIndex = 0;
        std::uint32_t numBins = 0;
        std::uint32_t binSize = 0;
        std::uint32_t totalBinsInFrame = 0;
        std::uint32_t frameIndex = 0;
    };
    static constexpr qsizetype headerBytes(double fversion) { return fversion >= 3.3 ? 12 : 16; }
    // Nothing when the payload is shorter than its header; nothing past the
    // payload is ever read.
    static std::optional<Header> readHeader(const char *payload, qsizetype length, double fversion);
};
