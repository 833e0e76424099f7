#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdint>
#include <optional>

// One accepted tile of a waterfall: height lines of width bins, with its own
// copy of the data (width × height 16-bit values in host byte order).
// Frequencies are in MHz.
struct WaterfallTile
{
    double fversion = 0.0;
    double firstPixelFreq = 0.0;
    double binBandwidth = 0.0;
    std::uint32_t lineDuration = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t timecode = 0;
    std::uint32_t autoBlackLevel = 0;
    std::uint16_t totalBinsInFrame = 0;
    std::uint16_t firstBinIndex = 0;
    QByteArray waterFallBinData;

    // The radio writes frequencies in hertz with 20 fractional bits.
    static constexpr double frequencyUnitsPerMegahertz = 1048576.0e6;
    // The tile header: 32 bytes, 36 from firmware 3.3 on (total bins and
    // first bin index added).
    static constexpr qsizetype headerBytes(double fversion) { return fversion >= 3.3 ? 36 : 32; }

    // A tile with every header field of the payload and no data yet; nothing
    // when the payload is shorter than its header. Nothing past the payload
    // is ever read.
    static std::optional<WaterfallTile> readHeader(const char *payload, qsizetype length, double fversion);
    // The bytes of data the header announces, counted in 64 bits: 65535 ×
    // 65535 × 2 does not fit in 32.
    quint64 dataBytes() const { return quint64(width) * height * 2; }
};
