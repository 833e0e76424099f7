// The status polls of the FT-817 group, the FT-847 and the VR-5000: a short
// frequency-and-mode reply (on the VR-5000 the meter) decides whether the
// poll succeeded; the FT-817 group keeps its VFO, split and power in memory
// bytes read one at a time, and a missing one leaves its field as it was.

#include "rig/serial/YaesuFiveByteCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

#include <cmath>

namespace {

constexpr std::uint8_t readFrequencyAndMode = 0x03;
constexpr std::uint8_t readMeterOpcode = 0xE7;
constexpr int queryTimeout = 60;
constexpr int ft847StatusTimeout = 180;

// The power settings of the FT-817 group, by the low two bits.
constexpr double portableWatts[] = {5.0, 2.5, 1.0, 0.5};

} // namespace

bool YaesuFiveByteCommandSet::pollFT817(const YaesuFiveByteModel &radio, const RadioCapabilities &can,
                                        RigReport &report)
{
    PString status;
    if (!command_d4(readFrequencyAndMode, 0x00) || read(status, 5, queryTimeout) != 5)
        return false;
    report.setRxCycles(YaesuFiveByte::bcdHertz(status, 0, false));
    report.currentMode = YaesuFiveByte::portableModeOf(radio, status.at(4), report.currentMode);
    if (can.mVFOSupported) {
        if (const std::optional<std::uint8_t> state = readMemory(radio.vfoAddress)) {
            if (!(*state & 0x80))
                report.VFONumber = '2';
            else
                report.VFONumber = (*state & 0x01) ? '1' : '0';
        }
    }
    if (can.mSMeterSupported) {
        PString meter;
        if (command_d4(readMeterOpcode, 0x00) && read(meter, 1, queryTimeout) == 1)
            report.sMeter = std::uint32_t(meter.at(0) & 0x0F) * 12;
    }
    if (can.mSplitSupported) {
        if (const std::optional<std::uint8_t> state = readMemory(radio.splitAddress))
            report.splitStatus = (*state & 0x80) ? '1' : '0';
    }
    if (can.mReportPowerSupported) {
        if (const std::optional<std::uint8_t> state = readMemory(radio.powerAddress))
            report.power = portableWatts[*state & 0x03];
    }
    return true;
}

bool YaesuFiveByteCommandSet::pollFT847(const YaesuFiveByteModel &radio, const RadioCapabilities &can,
                                        RigReport &report)
{
    PString status;
    if (!command_d4(readFrequencyAndMode, 0x00) || read(status, 5, ft847StatusTimeout) != 5)
        return false;
    report.setRxCycles(YaesuFiveByte::bcdHertz(status, 0, false));
    report.currentMode = YaesuFiveByte::portableModeOf(radio, status.at(4), report.currentMode);
    if (can.mSMeterSupported) {
        m_port.readUnsolicited();
        PString meter;
        if (command_d4(readMeterOpcode, 0x00) && read(meter, 1, queryTimeout) == 1)
            report.sMeter = std::uint32_t(meter.at(0) & 0x1F) * 5;
    }
    return true;
}

// The receiver reports only its meter: frequency and mode stay as they were.
bool YaesuFiveByteCommandSet::pollVR5000(RigReport &report)
{
    PString meter;
    if (!command_d4(readMeterOpcode, 0x00) || read(meter, 1, queryTimeout) != 1)
        return false;
    report.sMeter = std::uint32_t(std::lround((meter.at(0) & 0x3F) * 2.81));
    return true;
}
