/*
 * Turns a rig report into the byte frames for the router's control channel. The caller looks up
 * both band codes first and passes them to frames, which picks flags from the VFO and split state
 * and wraps each frequency through frequencyFrame, then closes the list with the mode frame. Apart
 * from a mode table built once, nothing is kept between calls, so equal input gives equal bytes.
 */
#include "rig/core/RouterBandData.h"

#include "rig/core/RadioModeNames.h"
#include "rig/core/RigReport.h"

#include <QHash>
#include <QString>

namespace RouterBandData {

int bandCode(int bandNumber)
{
    // The codes 1 to 10 run from 160 m to 6 m without 60 m, which has 11, so a code can't be
    // computed from the band's place in the plan.
    switch (bandNumber) {
    case 2: // 160 m
        return 1;
    case 5: // 80 m
        return 2;
    case 6: // 60 m
        return 11;
    case 9: // 40 m
        return 3;
    case 10: // 30 m
        return 4;
    case 12: // 20 m
        return 5;
    case 14: // 17 m
        return 6;
    case 16: // 15 m
        return 7;
    case 18: // 12 m
        return 8;
    case 20: // 10 m
        return 9;
    case 22: // 6 m
        return 10;
    case 24: // 2 m
        return 12;
    case 25: // 1.25 m
        return 13;
    case 26: // 70 cm
        return 14;
    case 27: // 33 cm
        return 15;
    case 28: // 23 cm
        return 16;
    default:
        return 5;
    }
}

std::uint8_t modeCode(int nativeMode)
{
    // Built on the first call and only read afterwards. The lookup is by exact, case-sensitive
    // name, so a mode renamed in RadioModeNames silently falls back to 0x88.
    static const QHash<QString, std::uint8_t> codes = [] {
        QHash<QString, std::uint8_t> map;
        for (const char *name : {"LSB", "LSB Sync", "USB", "USB Sync", "FM", "FM Wide", "FM Narrow", "AM", "AM Narrow",
                                 "AM Sync"})
            map.insert(QLatin1String(name), 0x99);
        for (const char *name : {"LSB-D", "USB-D", "Digital", "Packet", "PKT-FM", "PKT-U", "PKT-L", "Data", "Data-R",
                                 "PSK", "PSK-R"})
            map.insert(QLatin1String(name), 0xBB);
        for (const char *name : {"FSK", "FSK-R", "RTTY", "RTTY-R"})
            map.insert(QLatin1String(name), 0xAA);
        return map;
    }();
    // CW and every mode the device has no group for.
    return codes.value(RadioModeNames::modeToString(nativeMode), 0x88);
}

QByteArray frequencyFrame(std::uint64_t hertz, int bandCode, std::uint8_t flags)
{
    // The device takes the low 32 bits of the frequency.
    const auto low = std::uint32_t(hertz);
    QByteArray frame;
    frame.append(char(0x1F));
    // Lowest byte first: 14025000 Hz is 0x00D60128 and goes out as 28 01 D6 00.
    for (int shift = 0; shift < 32; shift += 8)
        frame.append(char((low >> shift) & 0xFF));
    frame.append(char(bandCode));
    frame.append(char(flags));
    frame.append(char(0x00));
    frame.append(char(0x9F));
    return frame;
}

QByteArray modeFrame(int nativeMode)
{
    QByteArray frame;
    frame.append(char(0x1E));
    frame.append(char(modeCode(nativeMode)));
    frame.append(char(0x00));
    frame.append(char(0x9E));
    return frame;
}

std::vector<Frame> frames(const RigReport &report, int rxBandCode, int txBandCode)
{
    // Any VFONumber other than '0' takes the flags of the second VFO.
    const bool vfoA = report.VFONumber == '0';
    std::vector<Frame> out;
    int band = rxBandCode;
    std::uint8_t flags = vfoA ? 0x4D : 0x55;
    // Without split the device switches its band by the transmit side.
    if (report.splitStatus == '0') {
        band = txBandCode;
        // On the first VFO 0x4D becomes 0xCF here and 0xEF after the next step; with split it
        // skips this and ends as 0x6D.
        flags |= 0x82;
    }
    flags |= 0x20;
    out.push_back({"RX  ", frequencyFrame(report.rxCycles, band, flags)});
    if (report.splitStatus == '1') {
        band = txBandCode;
        out.push_back({"TX  ", frequencyFrame(report.txCycles, band, std::uint8_t(0x22 | (vfoA ? 0x90 : 0x88)))});
    }
    // An altCycles of 0 means there is nothing to send. The frame reuses band, which by now holds
    // the transmit code for a splitStatus of '0' or '1'.
    if (report.altCycles != 0)
        out.push_back({"ALT ", frequencyFrame(report.altCycles, band, vfoA ? 0x30 : 0x28)});
    out.push_back({"MODE", modeFrame(int(report.currentMode))});
    return out;
}

} // namespace RouterBandData
