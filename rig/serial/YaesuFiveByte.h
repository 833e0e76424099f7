#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

class PString;
class SerialRadioPort;

// The models of the Yaesu five-byte family and the forms they share: each
// command is four parameter bytes and an opcode; frequencies travel as
// packed BCD in units of 10 Hz, replies carry them as BCD or big-endian
// binary in several units.
struct YaesuFiveByteModel
{
    enum class Kind { None, FT1000MP, FT1000D, FT990, FT920, FT900, FT757GXII, FT100, FT817, FT847, VR5000 };

    static constexpr int ft1000mp = 80, ft1000d = 81, ft990 = 83, ft920 = 85, ft900 = 86, ft897 = 87, ft890 = 89,
                         ft857 = 90, ft847 = 91, ft840 = 92, ft817 = 93, ft818 = 94, ft757gxii = 95, ft100 = 98,
                         vr5000 = 99;

    int radioType = -1;
    // The FT-900, FT-890 and FT-840 share FT900; the FT-897, FT-857, FT-817
    // and FT-818 FT817.
    Kind kind = Kind::None;
    // The FT-817 group's memory addresses of the VFO, split and power bytes.
    std::uint8_t vfoAddress = 0, splitAddress = 0, powerAddress = 0;

    static YaesuFiveByteModel forType(int radioType);
    bool known() const { return kind != Kind::None; }
};

namespace YaesuFiveByte {

// Frequencies at or past this do not fit the eight BCD digits of 10 Hz.
constexpr std::uint64_t firstHertzTooHigh = 999999995ULL;

// The four BCD bytes of a frequency rounded to 10 Hz, least significant
// pair first or most significant first.
QByteArray frequencyBytes(std::uint64_t hertz, bool leastSignificantFirst);
// The frequency command: those bytes, then the opcode.
QByteArray frequencyCommand(std::uint8_t opcode, std::uint64_t hertz, bool leastSignificantFirst);
bool yaesuSetFrequency(SerialRadioPort &port, std::uint8_t opcode, std::uint64_t hertz, bool leastSignificantFirst);

// Hz from four BCD bytes at reply[from] in units of 10 Hz.
std::uint64_t bcdHertz(const PString &reply, int from, bool leastSignificantFirst);
// The big-endian number of count bytes at reply[from].
std::uint32_t bigEndian(const PString &reply, int from, int count);

// The parameter byte of the mode command; none: nothing is sent.
std::optional<std::uint8_t> modeCode(const YaesuFiveByteModel &model, int mode, char vfo);
// The VR-5000's two mode bytes (its own pair for a mode it lacks).
QByteArray vr5000ModeBytes(int mode);
// The mode number of an FT-817 group or FT-847 mode byte; current when none.
std::uint32_t portableModeOf(const YaesuFiveByteModel &model, std::uint8_t code, std::uint32_t current);
// The mode numbers of the status blocks of the older models; current when
// the byte means nothing to the model.
std::uint32_t statusModeOf(const YaesuFiveByteModel &model, std::uint8_t code, std::uint32_t current);

} // namespace YaesuFiveByte
