#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

struct RigReport;

// The band and mode data the port router's device reads on its control
// channel for its band decoder: 9-byte frequency frames (1F, the hertz
// little-endian, band code, flags, 00, 9F) and a 4-byte mode frame
// (1E, mode code, 00, 9E). The codes and flag values are the device's.
namespace RouterBandData {

// The device's band code of a band-plan band number; 5 for a number it has
// no code for (the 20 m code, also sent when no band holds the frequency).
int bandCode(int bandNumber);
// The device's mode code of a native mode number (RadioModeNames).
std::uint8_t modeCode(int nativeMode);

QByteArray frequencyFrame(std::uint64_t hertz, int bandCode, std::uint8_t flags);
QByteArray modeFrame(int nativeMode);

struct Frame
{
    const char *label; // "RX  ", "TX  ", "ALT ", "MODE" in the log
    QByteArray bytes;
};
// The frames of one poll in their order: receive, transmit (split only),
// alternate (when the radio reports one), mode. The band codes are those
// of the receive and transmit frequencies.
std::vector<Frame> frames(const RigReport &report, int rxBandCode, int txBandCode);

} // namespace RouterBandData
