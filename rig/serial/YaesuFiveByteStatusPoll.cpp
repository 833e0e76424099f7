// The status polls of the older five-byte Yaesu radios: one status block
// decides whether the poll succeeded (a block of another length ends it
// without a report); the flag and meter queries after it change their
// fields only when their reply came whole.

#include "rig/serial/YaesuFiveByteCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// What this opcode returns depends on parameter and model: parameter 0x02 brings 16 bytes on the
// FT1000D but 19 on the FT900, and 0x01 a single byte.
constexpr std::uint8_t statusOpcode = 0x10;
constexpr std::uint8_t flagsOpcode = 0xFA;
constexpr std::uint8_t meterOpcode = 0xF7;
// Timeouts count sixtieths, so the status block gets up to three seconds and the shorter flag and
// meter queries one.
constexpr int statusTimeout = 180;
constexpr int queryTimeout = 60;

// Bits count from 0 at the low end: bit(0x10, 4) is true.
bool bit(std::uint8_t byte, int number) { return (byte >> number) & 1; }

} // namespace

// The poll works on a copy that starts with the previous values. Fields it does not touch
// therefore carry over, and a failed poll leaves the caller's report exactly as it was, even if
// some fields of the copy had already changed.
bool YaesuFiveByteCommandSet::getRadioReport(RigReport &report)
{
    m_lastError = 0;
    const YaesuFiveByteModel radio = model();
    const RadioCapabilities can = capabilities();
    RigReport fresh = report;
    // Must be set before the switch: several polls choose their request and the offset into the
    // reply from it.
    fresh.VFONumber = vfo();
    bool answered = false;
    switch (radio.kind) {
    case Kind::FT1000MP: answered = pollFT1000MP(can, fresh); break;
    case Kind::FT920: answered = pollFT920(can, fresh); break;
    case Kind::FT1000D:
    case Kind::FT990: answered = pollFT1000DOr990(radio, can, fresh); break;
    case Kind::FT900: answered = pollFT900(radio, can, fresh); break;
    case Kind::FT757GXII: answered = pollFT757GXII(radio, can, fresh); break;
    case Kind::FT100: answered = pollFT100(radio, can, fresh); break;
    case Kind::FT817: answered = pollFT817(radio, can, fresh); break;
    case Kind::FT847: answered = pollFT847(radio, can, fresh); break;
    case Kind::VR5000: answered = pollVR5000(fresh); break;
    // A radio without a poll is not a timeout, so m_lastError stays 0 here.
    case Kind::None: return false;
    }
    if (!answered) {
        m_lastError = ETIMEDOUT;
        return false;
    }
    fresh.reportAvailable = true;
    // The VFO the poll found becomes the one later commands address and the next poll starts from.
    // Any other character leaves m_vfo alone.
    if (fresh.VFONumber == '0' || fresh.VFONumber == '1' || fresh.VFONumber == '2')
        m_vfo = fresh.VFONumber;
    // Kept for the memory recall in setVFO.
    m_channel = fresh.channel;
    report = fresh;
    return true;
}

// Yields a value only when exactly count bytes came, which is why callers may index the reply
// without checking its size.
std::optional<PString> YaesuFiveByteCommandSet::readFlags(int count)
{
    PString flags;
    if (!command_d4(flagsOpcode, 0x00) || read(flags, count, queryTimeout) != count)
        return std::nullopt;
    return flags;
}

// Scales the first of five reply bytes: 200 with a factor of 0.75 gives 150. A short reply keeps
// the previous meter value.
void YaesuFiveByteCommandSet::readMeter(double factor, RigReport &report)
{
    PString meter;
    if (command_d4(meterOpcode, 0x00) && read(meter, 5, queryTimeout) == 5)
        report.sMeter = std::uint32_t(std::lround(meter.at(0) * factor));
}

void YaesuFiveByteCommandSet::readMemoryChannel(RigReport &report)
{
    PString channel;
    if (!command_d4(statusOpcode, 0x01) || read(channel, 1, 30) != 1)
        return;
    // The radio's channel byte counts from 0 and the report from 1, so byte 4 becomes channel 5.
    // Number and text change together or not at all.
    report.channel = channel.at(0) + 1;
    const QByteArray text = QByteArray::number(report.channel);
    RigReport::setText(report.chanStr, text.constData(), std::size_t(text.size()));
}

bool YaesuFiveByteCommandSet::pollFT1000MP(const RadioCapabilities &can, RigReport &report)
{
    int wanted = 16;
    int block = 0;
    PString status;
    if (report.VFONumber == '0' || report.VFONumber == '2') {
        command_d4(statusOpcode, 0x02);
    } else if (report.VFONumber == '1') {
        // This request returns two blocks of 16 bytes, and the one for VFO '1' is the second. All
        // offsets below are therefore relative to block, which puts the mode at byte 23 instead of
        // 7.
        command_d4(statusOpcode, 0x03);
        wanted = 32;
        block = 16;
    }
    if (read(status, wanted, statusTimeout) != wanted)
        return false;
    report.currentMode = YaesuFiveByte::statusModeOf(model(), status.at(block + 7), report.currentMode);
    // The four bytes count sixteenths of 10 Hz. 0x015BE680 is 22,800,000; divided by 16 and
    // multiplied by 10 it gives 14,250,000 Hz. The integer division drops anything finer than 10
    // Hz.
    report.setRxCycles(std::uint64_t(YaesuFiveByte::bigEndian(status, block + 1, 4) / 16) * 10);
    m_port.readUnsolicited();
    if (const std::optional<PString> flags = readFlags(5))
        report.splitStatus = bit(flags->at(0), 0) ? '1' : '0';
    m_port.readUnsolicited();
    if (can.mSMeterSupported)
        readMeter(0.75, report);
    return true;
}

bool YaesuFiveByteCommandSet::pollFT920(const RadioCapabilities &can, RigReport &report)
{
    int wanted = 14;
    int block = 0;
    if (report.VFONumber == '0' || report.VFONumber == '1') {
        // One request brings both VFOs, 14 bytes each, so VFO '1' starts at byte 14. The memory
        // request below returns a single block of 14.
        command_d4(statusOpcode, 0x03);
        wanted = 28;
        block = report.VFONumber == '1' ? 14 : 0;
    } else if (report.VFONumber == '2') {
        command_d4(statusOpcode, 0x04);
    }
    PString status;
    if (read(status, wanted, statusTimeout) != wanted)
        return false;
    report.currentMode = YaesuFiveByte::statusModeOf(model(), status.at(block + 7), report.currentMode);
    // Already in hertz, unlike the scaled counts of the other older models.
    report.setRxCycles(YaesuFiveByte::bigEndian(status, block + 1, 4));
    // The memory flag in the second byte wins over the VFO flag in the first. The result selects
    // the block of the next poll; this poll's frequency was taken with the VFO known before.
    if (const std::optional<PString> flags = readFlags(8))
        report.VFONumber = bit(flags->at(1), 6) ? '2' : bit(flags->at(0), 4) ? '1' : '0';
    m_port.readUnsolicited();
    // Either of the two low bits counts as split.
    if (const std::optional<PString> flags = readFlags(8))
        report.splitStatus = bit(flags->at(0), 0) || bit(flags->at(0), 1) ? '1' : '0';
    if (can.mSMeterSupported) {
        m_port.readUnsolicited();
        readMeter(0.6, report);
    }
    return true;
}

bool YaesuFiveByteCommandSet::pollFT1000DOr990(const YaesuFiveByteModel &radio, const RadioCapabilities &can,
                                              RigReport &report)
{
    PString status;
    if (!command_d4(statusOpcode, 0x02) || read(status, 16, statusTimeout) != 16)
        return false;
    report.currentMode = YaesuFiveByte::statusModeOf(radio, status.at(7), report.currentMode);
    // Three bytes counting 10 Hz steps: 0x15BE68 is 1,425,000, hence 14,250,000 Hz.
    report.setRxCycles(std::uint64_t(YaesuFiveByte::bigEndian(status, 1, 3)) * 10);
    if (const std::optional<PString> flags = readFlags(5)) {
        const std::uint8_t first = flags->at(0);
        // The FT1000D reports only '0' or '1', from the second flag byte. On the FT990 the memory
        // flag, bit 5, is tested before the VFO flag, bit 6, and costs one more query for the
        // channel number.
        if (radio.kind == Kind::FT1000D) {
            report.VFONumber = bit(flags->at(1), 4) ? '1' : '0';
        } else if (bit(first, 5)) {
            report.VFONumber = '2';
            readMemoryChannel(report);
        } else {
            report.VFONumber = bit(first, 6) ? '1' : '0';
        }
    }
    m_port.readUnsolicited();
    if (const std::optional<PString> flags = readFlags(5))
        report.splitStatus = bit(flags->at(0), 0) ? '1' : '0';
    if (can.mSMeterSupported) {
        m_port.readUnsolicited();
        readMeter(0.75, report);
    }
    return true;
}

bool YaesuFiveByteCommandSet::pollFT900(const YaesuFiveByteModel &radio, const RadioCapabilities &can,
                                        RigReport &report)
{
    PString status;
    if (!command_d4(statusOpcode, 0x02) || read(status, 19, statusTimeout) != 19)
        return false;
    report.currentMode = YaesuFiveByte::statusModeOf(radio, status.at(7), report.currentMode);
    // The frequency starts at byte 2 here, one later than on the FT1000D and FT990.
    report.setRxCycles(std::uint64_t(YaesuFiveByte::bigEndian(status, 2, 3)) * 10);
    // One flags reply serves both split and VFO. A first byte of 0x44 has bits 6 and 2 set: VFO
    // '1' with split on.
    if (const std::optional<PString> flags = readFlags(5)) {
        const std::uint8_t first = flags->at(0);
        report.splitStatus = bit(first, 2) ? '1' : '0';
        if (bit(first, 5)) {
            report.VFONumber = '2';
            readMemoryChannel(report);
        } else {
            report.VFONumber = bit(first, 6) ? '1' : '0';
        }
    }
    if (can.mSMeterSupported) {
        m_port.readUnsolicited();
        readMeter(0.75, report);
    }
    return true;
}

bool YaesuFiveByteCommandSet::pollFT757GXII(const YaesuFiveByteModel &radio, const RadioCapabilities &can,
                                            RigReport &report)
{
    PString status;
    if (!command_d4(statusOpcode, 0x00) || read(status, 75, statusTimeout) != 75)
        return false;
    // This model has no separate flags query; the first byte of the block carries them. The VFO
    // must be decoded before the frequency because it decides the offset. Flags 0x0A mean split on
    // and VFO '1', so the frequency is read at byte 15 and the mode at byte 19.
    const std::uint8_t flags = status.at(0);
    report.splitStatus = bit(flags, 1) ? '1' : '0';
    report.VFONumber = bit(flags, 4) ? '2' : bit(flags, 3) ? '1' : '0';
    const int at = report.VFONumber == '2' ? 25 : report.VFONumber == '1' ? 15 : 10;
    report.setRxCycles(YaesuFiveByte::bcdHertz(status, at, true));
    report.currentMode = YaesuFiveByte::statusModeOf(radio, status.at(at + 4), report.currentMode);
    if (can.mSMeterSupported) {
        m_port.readUnsolicited();
        PString meter;
        if (command_d4(statusOpcode, 0x01) && read(meter, 1, statusTimeout) == 1) {
            const int value = meter.at(0) & 0x0F;
            // Readings 0 to 2 give no steps and 11 or more give nine, so the result stays within 0
            // to 180. A reading of 5 is three steps and gives 120: a stronger reading yields a
            // smaller number.
            const int steps = value < 2 ? 0 : std::min(value, 11) - 2;
            // Whole steps of 20 on a scale of 180 down to 0.
            report.sMeter = std::uint32_t((9 - steps) * 180 / 9);
        }
    }
    return true;
}

bool YaesuFiveByteCommandSet::pollFT100(const YaesuFiveByteModel &radio, const RadioCapabilities &can,
                                        RigReport &report)
{
    m_port.readUnsolicited();
    PString flags;
    // Missing flags do not end this poll; only the status block below decides.
    if (command_d4(flagsOpcode, 0x01) && read(flags, 8, queryTimeout) == 8) {
        report.splitStatus = bit(flags.at(0), 0) ? '1' : '0';
        report.VFONumber = bit(flags.at(1), 2) ? '1' : '0';
        m_port.readUnsolicited();
    }
    PString status;
    if (!command_d4(statusOpcode, 0x00) || read(status, 32, statusTimeout) != 32)
        return false;
    // The count is in eighths of 10 Hz: 11,400,000 gives 14,250,000 Hz. The other VFO uses the
    // same form 16 bytes further on.
    report.setRxCycles(std::uint64_t(YaesuFiveByte::bigEndian(status, 1, 4) / 8) * 10);
    if (can.mAlternateVFOReadSupported) {
        report.setAltCycles(std::uint64_t(YaesuFiveByte::bigEndian(status, 17, 4) / 8) * 10);
        const QByteArray text = QByteArray::number(report.altCycles);
        RigReport::setText(report.altCyclesStr, text.constData(), std::size_t(text.size()));
    }
    report.currentMode = YaesuFiveByte::statusModeOf(radio, status.at(5), report.currentMode);
    m_port.readUnsolicited();
    if (can.mSMeterSupported) {
        PString meter;
        // readMeter does not fit, as this reply has nine bytes with the level in the fourth. The
        // factor is 180/256, so 128 becomes 90 and 255 becomes 179.
        if (command_d4(meterOpcode, 0x00) && read(meter, 9, queryTimeout) == 9)
            report.sMeter = std::uint32_t(std::lround(meter.at(3) * 0.703125));
        m_port.readUnsolicited();
    }
    return true;
}
