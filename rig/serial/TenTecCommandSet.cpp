/*
 * Turns frequency, mode, VFO, split, volume and squelch settings into radio commands and sends
 * them. kindOf maps the radio type number to a model, and groupOf sorts the models into binary,
 * ASCII and factor groups, which decide the form of a command. The static builders only return
 * bytes; tune and sendMode pick the builder and do the sending. The volume and squelch setters
 * also keep their last level in members that modelChanged clears.
 */
#include "rig/serial/TenTecCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

#include <algorithm>
#include <cmath>

namespace {

using Kind = TenTecCommandSet::Kind;

// High byte first: 18000 (hex 4650) goes out as 46 50.
void appendWord(QByteArray &out, std::uint16_t value)
{
    out.append(char(value >> 8)).append(char(value & 0xFF));
}

// The binary group's mode digits as the radios send and take them.
struct ModeDigit
{
    int mode;
    char digit;
};
// Searched by mode when sending and by digit when decoding, so each mode and each digit may appear
// only once.
constexpr ModeDigit binaryDigits[] = {{24, '0'}, {12, '1'}, {7, '2'}, {1, '3'}, {18, '4'},
                                      {30, '5'}, {16, '6'}, {11, '7'}, {31, '8'}};
// Serves decoding only. omniModeDigit sends several modes under one digit, so the way back is not
// exact: mode 1 goes out as '3' and reads back as 5, and 48 reads back as 12.
constexpr ModeDigit omniDigits[] = {{24, '0'}, {12, '1'}, {7, '2'}, {5, '3'}, {18, '4'}, {6, '5'}, {32, '6'}};
// Decoding only, as above: mode 1 is sent as '3' and reads back as 6, and 34 reads back as 32.
constexpr ModeDigit asciiDigits[] = {{12, '0'}, {7, '1'}, {5, '2'}, {6, '3'}, {24, '4'}, {18, '5'}, {32, '6'}};

char omniModeDigit(int mode)
{
    switch (mode) {
    case 1:
    case 5: return '3';
    case 6: return '5';
    case 7: return '2';
    case 12:
    case 48: return '1';
    case 18: return '4';
    case 24: return '0';
    case 31:
    case 32:
    case 34: return '6';
    // Zero here is the null character, not the digit '0', so modeCommand can tell an unsupported
    // mode from a real digit by a plain truth test.
    default: return 0;
    }
}

char binaryModeDigit(int mode)
{
    for (const ModeDigit &entry : binaryDigits)
        if (entry.mode == mode)
            return entry.digit;
    return 0;
}

char asciiModeDigit(int mode)
{
    switch (mode) {
    case 1:
    case 6: return '3';
    case 5: return '2';
    case 7: return '1';
    case 12: return '0';
    case 18: return '5';
    case 24: return '4';
    case 32:
    case 34: return '6';
    default: return 0;
    }
}

} // namespace

TenTecCommandSet::TenTecCommandSet(SerialRadioPort &port) : SerialFamilyCommandSet(port, {RadioFamily::TenTec}) {}

TenTecCommandSet::Kind TenTecCommandSet::kindOf(int radioType)
{
    switch (radioType) {
    case 114: return Kind::Jupiter;
    case 115: return Kind::ArgonautV;
    case 116: return Kind::ArgonautVI;
    case 117: return Kind::RX320;
    case 118: return Kind::RX350;
    case 119: return Kind::Pegasus;
    case 120: return Kind::Orion;
    case 121: return Kind::Eagle;
    case 124: return Kind::OmniVII;
    default: return Kind::None;
    }
}

// Members of a group may still differ: OmniVII is binary but has its own mode digits, so the mode
// functions look at the kind as well.
TenTecCommandSet::Group TenTecCommandSet::groupOf(Kind kind)
{
    switch (kind) {
    case Kind::Jupiter:
    case Kind::ArgonautV:
    case Kind::RX350:
    case Kind::OmniVII: return Group::Binary;
    case Kind::ArgonautVI:
    case Kind::Orion:
    case Kind::Eagle: return Group::Ascii;
    case Kind::RX320:
    case Kind::Pegasus: return Group::Factors;
    default: return Group::None;
    }
}

void TenTecCommandSet::modelChanged()
{
    // The kept levels are on the old model's scale and mean nothing to the next one: a volume
    // setting of 40 is kept as 53 for RX320 but as 20 for RX350.
    mRadioVolume = 0;
    mRadioSquelch = 0;
    mRadioSquelched = false;
}

QByteArray TenTecCommandSet::frequencyCommand(Kind kind, quint64 hertz, char vfo)
{
    QByteArray out = "*";
    out += vfo == '0' ? 'A' : 'B';
    switch (groupOf(kind)) {
    case Group::Binary: {
        // The hertz go out as four raw bytes, highest first, so 14,074,000 becomes 00 D6 C0 90.
        // The value has to fit 32 bits.
        const auto value = std::uint32_t(hertz);
        out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
        break;
    }
    // Six decimals of a megahertz keep every hertz: 14,074,000 on VFO '0' gives *AF14.074000
    // before the carriage return.
    case Group::Ascii: out += 'F' + QByteArray::number(double(hertz) / 1.0e6, 'f', 6); break;
    default: return {};
    }
    return out + '\r';
}

// The coarse factor counts 2.5 kHz steps above the radio's reference; the
// fine factor the hertz below one step, so it spans 0 ... 13,644 and tunes
// within the step.
TenTecCommandSet::Factors TenTecCommandSet::tuningFactors(Kind kind, quint64 hertz, int mode)
{
    const bool pegasus = kind == Kind::Pegasus;
    const std::int64_t reference = pegasus ? 1250 : 2500;
    // Held at zero below the reference, since a negative distance would wrap in the unsigned
    // factors.
    const std::int64_t above = std::max<std::int64_t>(0, std::int64_t(hertz) - reference);
    Factors factors;
    // For RX320 at 7,040,055 Hz the distance is 7,037,555: 2815 whole steps make the coarse factor
    // 20815, and the 55 Hz left over make the fine factor 300. The coarse word holds up to 47,535
    // steps, about 118.8 MHz above the reference.
    factors.coarse = std::uint16_t(above / 2500 + 18000);
    factors.fine = std::uint16_t(double(above % 2500) * 5.46);
    int base = 8000;
    int offset = 0;
    switch (mode) {
    case 1:
        base = 8800;
        offset = 500;
        break;
    case 18: offset = 3200; break;
    case 22: offset = 4200; break;
    case 24: offset = 2600; break;
    case 7:
    case 12:
    case 34:
    case 38: offset = 1325; break;
    default: offset = pegasus ? 0 : 1325; break;
    }
    // Mode 7 gives (8000 + 1325) * 2.73, cut to 25457. The largest sum, 11,200 for mode 18 or
    // 12,200 for mode 22, still fits the word.
    factors.offset = std::uint16_t(double(base + offset) * 2.73);
    return factors;
}

QByteArray TenTecCommandSet::modeCommand(Kind kind, int mode, char vfo)
{
    switch (kind) {
    case Kind::Jupiter:
    case Kind::ArgonautV:
    case Kind::RX350: {
        const char digit = binaryModeDigit(mode);
        // The binary radios take the digit twice, so mode 7 becomes *M22. A mode without a digit
        // gives an empty array, and sendMode then sends nothing.
        return digit ? QByteArray("*M") + digit + digit + '\r' : QByteArray();
    }
    case Kind::OmniVII: {
        const char digit = omniModeDigit(mode);
        return digit ? QByteArray("*M") + digit + digit + '\r' : QByteArray();
    }
    case Kind::ArgonautVI:
    case Kind::Eagle: {
        const char digit = asciiModeDigit(mode);
        return digit ? QByteArray("*RMM") + digit + '\r' : QByteArray();
    }
    case Kind::Orion: {
        const char digit = asciiModeDigit(mode);
        // Only this model's mode command depends on the VFO; the other kinds ignore the argument.
        return digit ? QByteArray(vfo == '1' ? "*RSM" : "*RMM") + digit + '\r' : QByteArray();
    }
    default: return {};
    }
}

std::vector<QByteArray> TenTecCommandSet::factorModeCommands(Kind kind, int mode)
{
    const bool pegasus = kind == Kind::Pegasus;
    QByteArray command;
    // Stays in force for modes that set no filter of their own. Such modes also leave the command
    // empty, so the radio gets a new filter but no mode change.
    char filter = 0x04;
    switch (mode) {
    case 1:
        command = pegasus ? "M33" : "M3";
        filter = 0x1B;
        break;
    case 7:
        command = pegasus ? "M22" : "M2";
        filter = 0x0F;
        break;
    case 12:
        command = pegasus ? "M11" : "M1";
        filter = 0x0F;
        break;
    case 18:
        command = pegasus ? "M44" : "";
        // A real filter value: the zero byte is appended to the command like any other, so the
        // length must come from the array and not from a string end.
        filter = 0x00;
        break;
    case 24:
        command = pegasus ? "M01" : "M0";
        filter = 0x04;
        break;
    case 22:
        if (pegasus)
            filter = 0x21;
        break;
    case 34:
    case 38:
        if (pegasus)
            filter = 0x0F;
        break;
    default: break;
    }
    std::vector<QByteArray> commands;
    if (!command.isEmpty())
        commands.push_back(command + '\r');
    // Mode 7 yields M22, W 0F and C 0F on Pegasus, but only M2 and W 0F on RX320.
    commands.push_back(QByteArray("W") + filter + '\r');
    if (pegasus)
        commands.push_back(QByteArray("C") + filter + '\r');
    return commands;
}

std::optional<int> TenTecCommandSet::modeOfDigit(Kind kind, char digit)
{
    auto find = [digit](const auto &table) -> std::optional<int> {
        for (const ModeDigit &entry : table)
            if (entry.digit == digit)
                return entry.mode;
        return std::nullopt;
    };
    // The factor radios have no digit table, so a digit from them decodes to nothing, as does one
    // missing from the chosen table.
    switch (groupOf(kind)) {
    case Group::Binary: return kind == Kind::OmniVII ? find(omniDigits) : find(binaryDigits);
    case Group::Ascii: return find(asciiDigits);
    default: return std::nullopt;
    }
}

void TenTecCommandSet::tune(quint64 hertz)
{
    const Kind radio = kind();
    if (groupOf(radio) != Group::Factors) {
        send(frequencyCommand(radio, hertz, vfo()));
        return;
    }
    // The offset depends on the mode, and sendMode does not send it, so a new mode reaches these
    // factors only with the next tune.
    const Factors factors = tuningFactors(radio, hertz, mode());
    // Both letters carry the same three words, eight bytes in all with the letter and the carriage
    // return. The words are raw binary and may themselves contain a 0D byte.
    for (const char letter : {'N', 'T'}) {
        QByteArray command(1, letter);
        appendWord(command, factors.coarse);
        appendWord(command, factors.fine);
        appendWord(command, factors.offset);
        send(command + '\r');
        drain();
    }
}

void TenTecCommandSet::sendMode(int mode)
{
    const Kind radio = kind();
    if (groupOf(radio) != Group::Factors) {
        const QByteArray command = modeCommand(radio, mode, vfo());
        if (!command.isEmpty())
            send(command);
        return;
    }
    for (const QByteArray &command : factorModeCommands(radio, mode)) {
        send(command);
        drain();
    }
}

void TenTecCommandSet::sendVFO(char vfo)
{
    // Needs both the binary group and the capability; a VFO character other than the three below
    // sends nothing either.
    if (groupOf(kind()) != Group::Binary || !capabilities().mCanSetActiveReceiveVFO)
        return;
    if (vfo == '0')
        send("*EVA\r");
    else if (vfo == '1')
        send("*EVB\r");
    else if (vfo == '2')
        send("*EM\r");
}

void TenTecCommandSet::setSplit(bool on)
{
    const Kind radio = kind();
    if (groupOf(radio) == Group::Ascii)
        send(on ? "*KVABB\r" : "*KVAAA\r");
    else if (radio == Kind::OmniVII)
        send(QByteArray("*N") + char(on ? 0x01 : 0x00) + '\r');
}

void TenTecCommandSet::setRadioVolume(int level259)
{
    // Whole division reaches 64 only from 256 up; 255 still gives 63.
    const int level64 = std::clamp(level259 / 4, 0, 64);
    switch (kind()) {
    case Kind::RX320: {
        // 63 is silence on the RX-320; full scale stops at 0.
        const int v = std::max(0, 63 - level64);
        mRadioVolume = std::uint16_t(v);
        send(QByteArray("C") + char(0x00) + char(v) + '\r');
        break;
    }
    case Kind::RX350: {
        // Runs from 0 to 128, so it fits one unsigned byte.
        const int v = level64 * 2;
        mRadioVolume = std::uint16_t(v);
        send(QByteArray("*U") + char(v) + '\r');
        break;
    }
    case Kind::Pegasus: {
        // Four times full scale (256) does not fit the byte: it stops at FF.
        const int v = std::min(level64 * 4, 0xFF);
        mRadioVolume = std::uint16_t(v);
        send(QByteArray("V") + char(v) + '\r');
        break;
    }
    default: break;
    }
}

void TenTecCommandSet::setRadioSquelch(int level259)
{
    const int level64 = std::clamp(level259 / 4, 0, 64);
    switch (kind()) {
    // Nothing is sent for this model; the level is only kept.
    case Kind::RX320: mRadioSquelch = std::uint16_t(level64); break;
    case Kind::RX350: {
        // The fraction is cut, so full scale gives 19, and the scaled value is the one kept.
        const int s = int(level64 * 0.3);
        mRadioSquelch = std::uint16_t(s);
        send(QByteArray("*S") + char(s) + '\r');
        break;
    }
    case Kind::Pegasus:
        // Kept on the 0 to 64 scale, unlike RX350, while the radio gets the smaller number: 64 is
        // kept and 19 is sent.
        mRadioSquelch = std::uint16_t(level64);
        send(QByteArray("S") + char(int(level64 / 3.316)) + '\r');
        drain();
        break;
    default: break;
    }
}
