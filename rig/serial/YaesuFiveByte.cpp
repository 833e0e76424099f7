/*
 * Translates between the program's frequencies and mode numbers and the bytes of the Yaesu
 * five-byte commands and replies. forType() comes first: the model it returns selects the table or
 * switch branch that the mode functions use. modeCode() and vr5000ModeBytes() serve outgoing
 * commands, while portableModeOf() and statusModeOf() read mode bytes that came back. The tables
 * are constant and no state is kept between calls; only yaesuSetFrequency() touches the port.
 */
#include "rig/serial/YaesuFiveByte.h"

#include "rig/serial/PString.h"
#include "rig/serial/SerialRadioPort.h"

namespace {

using Kind = YaesuFiveByteModel::Kind;
using Y = YaesuFiveByteModel;

// The status tables use this struct the other way round: there the first field is the byte from
// the radio and the second the mode number.
struct Code
{
    int mode;
    int code; // -1: no entry
};

// Mode number to code, by column: FT-1000MP, FT-990, FT-1000D and FT-920,
// FT-900 group, FT-757GXII, FT-100.
struct OlderRow
{
    int mode;
    // The order of the columns must match olderColumn(); -1 marks a mode without a code, which
    // modeCode() then settles by model.
    int codes[6];
};
constexpr OlderRow olderModes[] = {
    {1, {0x02, 0x02, 0x02, 0x02, 0x02, 0x02}},   {2, {-1, -1, 0x00, 0x00, 0x00, 0x03}},
    {3, {-1, -1, 0x00, 0x00, 0x02, 0x00}},       {4, {-1, -1, 0x00, 0x00, 0x03, 0x00}},
    {7, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},   {12, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01}},
    {18, {0x06, 0x06, 0x06, 0x06, 0x05, 0x06}},  {22, {0x07, 0x07, 0x07, 0x07, 0x00, 0x07}},
    {24, {0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},  {31, {-1, -1, 0x00, 0x00, 0x00, 0x05}},
    {34, {0x08, 0x08, 0x08, 0x09, 0x00, 0x00}},  {38, {0x0A, 0x0A, 0x0A, 0x06, 0x00, 0x00}},
    {40, {0x8A, -1, 0x00, 0x00, 0x00, 0x00}},
};

constexpr Code ft817Modes[] = {{1, 0x02},  {2, 0x03},  {7, 0x00},  {12, 0x01}, {18, 0x08},
                               {22, 0x08}, {24, 0x04}, {31, 0x0A}, {34, 0x0A}, {38, 0x0C}};
// Several modes share a code, so a mode set here may read back as another: mode 3 is sent as 0x02,
// which ft847Status turns into 1.
constexpr Code ft847Modes[] = {{1, 0x02},  {2, 0x03},  {3, 0x02},  {4, 0x82},  {5, 0x02},  {6, 0x03},  {7, 0x00},
                               {8, 0x00},  {11, 0x00}, {12, 0x01}, {13, 0x01}, {16, 0x01}, {18, 0x08}, {22, 0x08},
                               {23, 0x88}, {24, 0x04}, {29, 0x84}, {30, 0x04}, {31, 0x08}, {34, 0x01}, {39, 0x08},
                               {40, 0x01}, {41, 0x00}, {48, 0x01}, {49, 0x01}};

struct Vr5000Mode
{
    int mode;
    std::uint8_t a, b;
};
constexpr Vr5000Mode vr5000Modes[] = {{1, 0x02, 0x03},  {7, 0x00, 0x02},  {12, 0x01, 0x42}, {22, 0x48, 0x45},
                                      {23, 0x88, 0x43}, {24, 0x04, 0x04}, {29, 0x84, 0x43}};

// Mode byte to number: the FT-817 group and the FT-847.
constexpr Code ft817Status[] = {{0x00, 7},  {0x01, 12}, {0x02, 1},  {0x03, 2},  {0x04, 24},
                                {0x06, 22}, {0x08, 18}, {0x0A, 31}, {0x0C, 38}, {0x88, 23}};
constexpr Code ft847Status[] = {{0x00, 7},  {0x01, 12}, {0x02, 1},  {0x03, 2},  {0x04, 24},
                                {0x08, 18}, {0x82, 4},  {0x83, 4},  {0x84, 29}, {0x88, 23}};

// Gives the second field of the first row whose first field equals key, or -1, a value no row
// holds. The table's size is deduced, so rows can be added freely.
template <std::size_t N>
int lookup(const Code (&table)[N], int key)
{
    for (const Code &row : table)
        if (row.mode == key)
            return row.code;
    return -1;
}

// The FT-817 group, FT-847 and VR-5000 have tables of their own and get -1.
int olderColumn(Kind kind)
{
    switch (kind) {
    case Kind::FT1000MP: return 0;
    case Kind::FT990: return 1;
    case Kind::FT1000D:
    case Kind::FT920: return 2;
    case Kind::FT900: return 3;
    case Kind::FT757GXII: return 4;
    case Kind::FT100: return 5;
    default: return -1;
    }
}

} // namespace

// An unlisted type keeps its number but stays Kind::None, so known() is false.
YaesuFiveByteModel YaesuFiveByteModel::forType(int radioType)
{
    YaesuFiveByteModel model;
    model.radioType = radioType;
    switch (radioType) {
    case ft1000mp: model.kind = Kind::FT1000MP; break;
    case ft1000d: model.kind = Kind::FT1000D; break;
    case ft990: model.kind = Kind::FT990; break;
    case ft920: model.kind = Kind::FT920; break;
    case ft900:
    case ft890:
    case ft840: model.kind = Kind::FT900; break;
    case ft757gxii: model.kind = Kind::FT757GXII; break;
    case ft100: model.kind = Kind::FT100; break;
    case ft847: model.kind = Kind::FT847; break;
    case vr5000: model.kind = Kind::VR5000; break;
    case ft817:
        model.kind = Kind::FT817;
        model.vfoAddress = 0x55;
        model.splitAddress = 0x7A;
        model.powerAddress = 0x79;
        break;
    // These share the FT-817's kind, and with it the mode tables, but keep the three bytes at
    // other addresses.
    case ft897:
    case ft857:
    case ft818:
        model.kind = Kind::FT817;
        model.vfoAddress = 0x68;
        model.splitAddress = 0x8D;
        model.powerAddress = 0x8C;
        break;
    default: break;
    }
    return model;
}

// Nine padded digits are made and the last, zero after rounding, is dropped: 14074126 becomes
// "014074130" and then 01 40 74 13, or 13 74 40 01 with the least significant pair first. From
// firstHertzTooHigh on, rounding yields a tenth digit and the pairs would be wrong, so callers
// must stay below it.
QByteArray YaesuFiveByte::frequencyBytes(std::uint64_t hertz, bool leastSignificantFirst)
{
    const QByteArray digits = QString::asprintf("%09llu", (unsigned long long)((hertz + 5) / 10 * 10)).toLatin1();
    QByteArray bytes(4, '\0');
    for (int pair = 0; pair < 4; ++pair) {
        const int high = digits.at(pair * 2) - '0';
        const int low = digits.at(pair * 2 + 1) - '0';
        bytes[leastSignificantFirst ? 3 - pair : pair] = char((high << 4) | low);
    }
    return bytes;
}

QByteArray YaesuFiveByte::frequencyCommand(std::uint8_t opcode, std::uint64_t hertz, bool leastSignificantFirst)
{
    return frequencyBytes(hertz, leastSignificantFirst) + char(opcode);
}

// The range is not checked here; the result only tells whether the port took the command.
bool YaesuFiveByte::yaesuSetFrequency(SerialRadioPort &port, std::uint8_t opcode, std::uint64_t hertz,
                                      bool leastSignificantFirst)
{
    return port.sendRadioCommand(PString::fromBytes(frequencyCommand(opcode, hertz, leastSignificantFirst)));
}

// The reverse of frequencyBytes(): 01 40 74 13 gives 1407413 units, or 14074130 Hz.
std::uint64_t YaesuFiveByte::bcdHertz(const PString &reply, int from, bool leastSignificantFirst)
{
    std::uint64_t units = 0;
    for (int pair = 0; pair < 4; ++pair) {
        const std::uint8_t byte = reply.at(from + (leastSignificantFirst ? 3 - pair : pair));
        units = units * 100 + std::uint64_t(byte >> 4) * 10 + (byte & 0x0F);
    }
    return units * 10;
}

// More than four bytes would push the first ones out of the 32-bit result.
std::uint32_t YaesuFiveByte::bigEndian(const PString &reply, int from, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | reply.at(from + i);
    return value;
}

std::optional<std::uint8_t> YaesuFiveByte::modeCode(const YaesuFiveByteModel &model, int mode, char vfo)
{
    if (model.kind == Kind::FT817 || model.kind == Kind::FT847) {
        const int code = model.kind == Kind::FT817 ? lookup(ft817Modes, mode) : lookup(ft847Modes, mode);
        if (code < 0)
            return std::nullopt;
        return std::uint8_t(code);
    }
    const int column = olderColumn(model.kind);
    // The VR-5000 ends here, as its mode takes two bytes from vr5000ModeBytes().
    if (column < 0)
        return std::nullopt;
    int code = -1;
    for (const OlderRow &row : olderModes)
        if (row.mode == mode)
            code = row.codes[column];
    // A mode without a code sends nothing on the FT-1000MP and FT-990. The other models fall back
    // to code 0, the one mode 7 uses: mode 5 on the FT-900 goes out as 0x00.
    if (code < 0) {
        if (model.kind == Kind::FT1000MP || model.kind == Kind::FT990)
            return std::nullopt;
        code = 0;
    }
    // These two address VFO B through the high bit.
    if ((model.kind == Kind::FT1000D || model.kind == Kind::FT920) && vfo == '1')
        code += 0x80;
    // Mode 1 on VFO B of an FT-920 is 0x02 + 0x80 = 0x82.
    return std::uint8_t(code);
}

QByteArray YaesuFiveByte::vr5000ModeBytes(int mode)
{
    for (const Vr5000Mode &row : vr5000Modes)
        if (row.mode == mode)
            return QByteArray().append(char(row.a)).append(char(row.b));
    return QByteArray().append(char(0x04)).append(char(0x05));
}

std::uint32_t YaesuFiveByte::portableModeOf(const YaesuFiveByteModel &model, std::uint8_t code, std::uint32_t current)
{
    int mode = -1;
    if (model.kind == Kind::FT817)
        mode = lookup(ft817Status, code);
    else if (model.kind == Kind::FT847)
        mode = lookup(ft847Status, code);
    // Mode numbers start at 1, so the -1 of a failed lookup keeps the current mode.
    return mode > 0 ? std::uint32_t(mode) : current;
}

std::uint32_t YaesuFiveByte::statusModeOf(const YaesuFiveByteModel &model, std::uint8_t code, std::uint32_t current)
{
    // Some models keep flags in the upper bits and are decoded from the low three; the others
    // compare the whole byte.
    const int low = code & 0x07;
    switch (model.kind) {
    case Kind::FT1000MP: {
        static constexpr int modes[] = {7, 12, 1, 24, 18, 34, 38};
        // The high bit separates two modes with the same low bits: 0x86 is 40 and 0x06 is 38.
        if (low == 6 && (code & 0x80))
            return 40;
        return low < 7 ? std::uint32_t(modes[low]) : current;
    }
    case Kind::FT920: {
        switch (low) {
        case 0: return (code & 0x40) ? 12 : 7;
        case 1: return 1;
        case 2: return 24;
        case 3: return (code & 0x80) ? 18 : 22;
        case 4: return 7;
        case 5: return 12;
        case 6: return 18;
        default: return current;
        }
    }
    case Kind::FT1000D: {
        static constexpr int modes[] = {7, 12, 1, 24, 18, 34, 38};
        // The whole byte is tested, so one with a flag bit set, such as 0x82, keeps the current
        // mode.
        return code <= 6 ? std::uint32_t(modes[code]) : current;
    }
    case Kind::FT990:
    case Kind::FT900: {
        static constexpr int modes[] = {7, 12, 1, 24, 18};
        return code <= 4 ? std::uint32_t(modes[code]) : current;
    }
    case Kind::FT757GXII: {
        // The order differs from the other models here: codes 2 and 3 are modes 3 and 4.
        static constexpr int modes[] = {7, 12, 3, 4, 24, 18};
        return code <= 5 ? std::uint32_t(modes[code]) : current;
    }
    case Kind::FT100: {
        static constexpr int modes[] = {7, 12, 1, 2, 24, 31, 18, 22};
        // Three bits cannot exceed 7 and the table has eight entries, so no range check is needed.
        return std::uint32_t(modes[low]);
    }
    default: return current;
    }
}
