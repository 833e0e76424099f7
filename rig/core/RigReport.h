#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// The last status read from the radio: written by the status poll, read by
// the screen update, the getters and the broadcasts. A plain record so the
// poll can fill it without allocating. The radio's texts are length-prefixed
// (byte 0 the count, as the reply held them); driverName and tciProgramName
// are NUL-terminated. Single-character fields hold ASCII digits ('0', '1').
// A writer sets a frequency and its megahertz twin together.
struct RigReport
{
    static constexpr int textSize = 256;
    using LengthPrefixedText = std::uint8_t[textSize];

    // Writes at most 255 bytes after the length byte.
    static void setText(LengthPrefixedText &field, const char *bytes, std::size_t count)
    {
        const std::size_t kept = std::min<std::size_t>(count, textSize - 1);
        field[0] = std::uint8_t(kept);
        std::memcpy(field + 1, bytes, kept);
    }
    void setRxCycles(std::uint64_t hertz)
    {
        rxCycles = hertz;
        rxMHz = double(hertz) / 1.0e6;
    }
    void setAltCycles(std::uint64_t hertz)
    {
        altCycles = hertz;
        altMHz = double(hertz) / 1.0e6;
    }

    bool reportAvailable = false;
    std::uint64_t rxCycles = 0;
    double rxMHz = 0.0;
    std::uint64_t altCycles = 0;
    LengthPrefixedText altCyclesStr = {};
    double altMHz = 0.0;
    std::uint64_t txCycles = 0;
    LengthPrefixedText stepSizeStr = {};
    std::int32_t stepSize = 0;
    LengthPrefixedText RITFreqStr = {};
    char RITStatus = 0;
    std::uint32_t RITCycles = 0;
    char XITStatus = 0;
    std::uint32_t XITCycles = 0;
    LengthPrefixedText chanStr = {};
    std::int32_t channel = 0;

    char RXTX = 0; // '1' while transmitting
    std::uint32_t currentMode = 0; // native mode number
    std::uint32_t txMode = 0;
    char VFONumber = 0; // '0' VFO A, '1' VFO B
    char VFOReverse = 0;
    char scanStatus = 0;
    char splitStatus = 0;
    char toneStatus = 0;
    LengthPrefixedText toneString = {};
    char shiftStatus = 0;
    std::uint32_t sMeter = 0;
    double power = 0.0;
    std::int32_t volume = -1; // -1: not yet read
    std::int32_t squelch = -1;
    char driverName[textSize] = {};
    std::int32_t mFilterHz = 0;
    std::int32_t txFilterHz = 0;
    std::int32_t yaesuDspWidth = 0;
    char yaesuNarrow = 0;
    char modeChar = 0;
    char secondReceiver = 0;

    std::uint64_t report_number = 0;
    std::uint64_t vfo_limit_low = 0;
    std::uint64_t vfo_limit_high = 0;
    char radioReady = 0;
    char tx_enable = 0;
    char receive_only = 0;
    char rigctl_vfo_opt = 0;
    char rigctl_transceive = 0;
    std::int32_t channels_count = 0;
    std::uint64_t pan_center_frequency = 0;
    std::int64_t filter_tuning_a = 0;
    std::int64_t filter_tuning_b = 0;
    char tciProtocolReceived = 0;
    double tciProtocolVersion = 0.0;
    char tciProgramName[textSize] = {};
    std::uint64_t tci_vfo_a = 0;
    std::uint64_t tci_vfo_b = 0;
};
