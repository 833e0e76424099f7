#include "rig/core/RigReport.h"
#include "rig/core/RouterBandData.h"

#include <gtest/gtest.h>

// The frames the port router's band decoder reads: flags by VFO and split,
// which side's band the receive frame carries, the transmit and alternate
// frames, the mode codes, and the band codes of the band plan's numbers.

namespace {

QStringList framesOf(char vfo, char split, std::uint64_t rx, std::uint64_t tx, std::uint64_t alt, int mode,
                     int rxBand, int txBand)
{
    RigReport report;
    report.VFONumber = vfo;
    report.splitStatus = split;
    report.setRxCycles(rx);
    report.txCycles = tx;
    report.setAltCycles(alt);
    report.currentMode = std::uint32_t(mode);
    QStringList out;
    for (const RouterBandData::Frame &frame : RouterBandData::frames(report, rxBand, txBand))
        out << QString::fromLatin1(frame.label).trimmed() + QLatin1Char(' ')
                   + QString::fromLatin1(frame.bytes.toHex(' '));
    return out;
}

} // namespace

TEST(RouterBandData, FramesFollowVfoSplitAndAlternateFrequency)
{
    const struct
    {
        char vfo, split;
        std::uint64_t rx, tx, alt;
        int mode, rxBand, txBand;
        QStringList expected;
    } rows[] = {
        // No split on VFO A: the transmit side's band, flags EF.
        {'0', '0', 14020000, 0, 0, 12, 7, 5, {"RX 1f a0 ed d5 00 05 ef 00 9f", "MODE 1e 99 00 9e"}},
        {'1', '0', 14020000, 0, 0, 1, 5, 5, {"RX 1f a0 ed d5 00 05 f7 00 9f", "MODE 1e 88 00 9e"}},
        // Split: the receive band and 6D, then the transmit frame with B2.
        {'0', '1', 7010000, 14025000, 0, 34, 3, 5,
         {"RX 1f d0 f6 6a 00 03 6d 00 9f", "TX 1f 28 01 d6 00 05 b2 00 9f", "MODE 1e aa 00 9e"}},
        {'1', '1', 7010000, 14025000, 0, 13, 3, 5,
         {"RX 1f d0 f6 6a 00 03 75 00 9f", "TX 1f 28 01 d6 00 05 aa 00 9f", "MODE 1e bb 00 9e"}},
        // The alternate frame carries the band of the frame before it.
        {'0', '1', 7010000, 14025000, 14020000, 12, 3, 5,
         {"RX 1f d0 f6 6a 00 03 6d 00 9f", "TX 1f 28 01 d6 00 05 b2 00 9f", "ALT 1f a0 ed d5 00 05 30 00 9f",
          "MODE 1e 99 00 9e"}},
        {'1', '0', 7010000, 0, 14020000, 55, 3, 3,
         {"RX 1f d0 f6 6a 00 03 f7 00 9f", "ALT 1f a0 ed d5 00 03 28 00 9f", "MODE 1e 88 00 9e"}},
        // 10 GHz: the low 32 bits of the hertz.
        {'0', '0', 10368000000ULL, 0, 0, 18, 5, 5, {"RX 1f 00 20 fb 69 05 ef 00 9f", "MODE 1e 99 00 9e"}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(framesOf(row.vfo, row.split, row.rx, row.tx, row.alt, row.mode, row.rxBand, row.txBand), row.expected)
            << row.vfo << row.split << " " << row.rx;
}

TEST(RouterBandData, ModeAndBandCodes)
{
    for (auto [mode, code] : {std::pair{12, 0x99}, {7, 0x99}, {30, 0x99}, {1, 0x88}, {4, 0x88}, {9, 0x88},
                              {13, 0xBB}, {49, 0xBB}, {34, 0xAA}, {33, 0xAA}, {37, 0x88}, {0, 0x88}})
        EXPECT_EQ(RouterBandData::modeCode(mode), code) << mode;
    // 60 m, 33 cm and 23 cm have codes of their own; 4 m, no band and
    // numbers past 23 cm fall back to the 20 m code.
    for (auto [band, code] : {std::pair{2, 1}, {6, 11}, {12, 5}, {22, 10}, {24, 12}, {27, 15}, {28, 16}, {23, 5},
                              {0, 5}, {29, 5}, {-1, 5}})
        EXPECT_EQ(RouterBandData::bandCode(band), code) << band;
}
