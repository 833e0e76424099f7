/*
 * Builds the messages a radio would send to announce its frequency and mode, and limits how often
 * they may go out. compose picks the dialect by name and returns the messages in sending order,
 * frequency before mode. The builders keep no state; EchoFloodGate holds the time of the last echo
 * under a mutex, so several threads may ask it.
 */
#include "rig/serial/EchoCommands.h"

#include "rig/serial/ByteStrings.h"

#include <array>

namespace EchoCommands {

char kenwoodModeDigit(int nativeMode)
{
    switch (nativeMode) {
    case 1: // CW
        return '3';
    case 2: // CW-R
        return '7';
    case 7: // LSB
        return '1';
    case 8: // LSB-D
        return '9';
    case 13: // USB-D
        return '6';
    case 18: // FM
        return '4';
    case 24: // AM
        return '5';
    // Every mode without a case of its own is announced as '2', plain USB included.
    default:
        return '2';
    }
}

// Native modes 1 to 50 in order; CI-V mode bytes are hexadecimal.
std::uint8_t icomModeByte(int nativeMode)
{
    static constexpr std::array<std::uint8_t, 50> modes{
        0x03, 0x07, 0x03, 0x03, 0x03, 0x03,             // CW .. LCW
        0x00, 0x00, 0x01, 0x01, 0x00,                   // LSB .. LSB Sync
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01,             // USB .. Double SB
        0x05, 0x01, 0x01, 0x01, 0x06, 0x05,             // FM .. FM Narrow
        0x02, 0x01, 0x01, 0x01, 0x01, 0x02, 0x02,       // AM .. AM Sync
        0x01, 0x04, 0x08, 0x04, 0x08, 0x01, 0x01,       // Digital .. RTTY-U
        0x01, 0x05, 0x01, 0x00,                         // Packet .. PKT-L
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01,             // Data .. Data-FMN
        0x12, 0x13, 0x17};                              // PSK, PSK-R, DV
    // Numbers outside the table are announced as 0x01, the byte that also stands for USB. Inside
    // it the index is one less than the mode: mode 24 reads entry 23, 0x02.
    if (nativeMode < 1 || nativeMode > int(modes.size()))
        return 0x01;
    return modes[std::size_t(nativeMode - 1)];
}

QByteArray kenwood(std::uint64_t hertz, int nativeMode, bool frequencyChange)
{
    const QByteArray frequency = QByteArray::number(qulonglong(hertz)).rightJustified(11, '0');
    if (frequencyChange)
        return "FA" + frequency + ";";
    // The text on both sides is of fixed length: 2 + 11 + 16 characters put the mode digit in
    // thirtieth place, and 8 more make 38. A receiver that reads by position depends on this.
    return "IF" + frequency + "      0005000020" + QByteArray(1, kenwoodModeDigit(nativeMode)) + "0001130;";
}

QList<QByteArray> icom(std::uint8_t address, std::uint64_t hertz, int nativeMode, bool frequencyChange)
{
    // For 14250000 Hz the frame ends up as FE FE, address, E0, 05, 00 00 25 14 00, FD.
    const auto bcd = ByteStrings::IcomBCD5(hertz);
    QByteArray frequency("\xFE\xFE", 2);
    frequency.append(char(address)).append(char(0xE0)).append(char(0x05));
    for (std::uint8_t byte : bcd)
        frequency.append(char(byte));
    frequency.append(char(0xFD));
    QList<QByteArray> frames{frequency};
    if (!frequencyChange) {
        QByteArray mode("\xFE\xFE", 2);
        mode.append(char(address)).append(char(0xE0)).append(char(0x06)).append(char(icomModeByte(nativeMode)));
        mode.append(char(0xFD));
        frames.append(mode);
    }
    return frames;
}

QList<QByteArray> compose(const QByteArray &format, std::uint8_t address, std::uint64_t hertz, int nativeMode,
                          bool frequencyChange)
{
    if (format == "Kenwood")
        return {kenwood(hertz, nativeMode, frequencyChange)};
    if (format == "Icom")
        return icom(address, hertz, nativeMode, frequencyChange);
    return {};
}

} // namespace EchoCommands

bool EchoFloodGate::admit(Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    // A refusal leaves m_last alone, so a steady stream still gets through: after a pass at 0 ms,
    // a call at 60 ms is refused and one at 100 ms passes. m_any admits the first call, when
    // m_last holds no real time yet.
    if (m_any && now - m_last < spacing)
        return false;
    m_any = true;
    m_last = now;
    return true;
}
