/*
 * Serves five receivers through one class, with kind() choosing the dialect for each command and
 * poll. The static builders turn a frequency or mode into bytes, with an empty result for a kind
 * or mode they do not cover, and the poll methods turn replies back into a RigReport. The mode
 * tables for sending and for reading are inverses of each other, so a change to one needs the same
 * change in the other. A poll that cannot take its main reply logs it and returns false without
 * altering the report.
 */
#include "rig/serial/AorCommandSet.h"

#include "rig/serial/PString.h"
#include "rig/serial/SerialRadioPort.h"

#include <cmath>

namespace {

using Kind = AorCommandSet::Kind;

// At 30 for half a second and 10 for a sixth, these waits count sixtieths of a second.
constexpr int halfSecond = 30;
constexpr int sixthSecond = 10;
constexpr double stepsPerKilohertz = 376.635223;

// The list holds unsigned bytes so that values above 0x7F, such as 0x81, can be written without a
// narrowing error where char is signed.
QByteArray bytes(std::initializer_list<std::uint8_t> values)
{
    QByteArray out;
    for (std::uint8_t value : values)
        out.append(char(value));
    return out;
}

// Pads to the fixed width of the commands: 7030000 becomes "0007030000". A longer number is not
// cut.
QByteArray tenDigits(quint64 hertz) { return QByteArray::number(hertz).rightJustified(10, '0'); }

// The AR-3000A's mode letter, shared by its frequency and mode commands.
char ar3000ALetter(int mode)
{
    switch (mode) {
    case 1: return 'C';
    case 7: return 'L';
    case 12: return 'U';
    case 18: return 'N';
    case 22: return 'W';
    // Mode 24 and every unlisted mode end here, so a frequency command always carries a letter.
    default: return 'A';
    }
}

// The "MD" digit of the AR-5000 or of the AR-8200 and AR-8600; 0 for none.
char textModeDigit(bool ar5000, int mode)
{
    switch (mode) {
    case 1: return ar5000 ? '4' : '5';
    case 7: return ar5000 ? '2' : '4';
    case 12: return '3';
    case 18: return ar5000 ? '0' : '1';
    // The plain 0 means no such mode, while '0' is a real digit with a non-zero character code;
    // modeCommand tells them apart by that.
    case 22: return ar5000 ? 0 : '0';
    case 24: return ar5000 ? '1' : '2';
    default: return 0;
    }
}

// The low four bits are the index of the same mode in the table of pollAR7030: 0x65 for mode 1
// matches entry 5. Zero means the mode has no code.
int ar7030ModeByte(int mode)
{
    switch (mode) {
    case 1: return 0x65;
    case 7: return 0x66;
    case 12: return 0x67;
    case 18: return 0x63;
    case 24: return 0x61;
    case 30: return 0x62;
    case 42: return 0x64;
    default: return 0;
    }
}

} // namespace

AorCommandSet::AorCommandSet(SerialRadioPort &port)
    : SerialFamilyCommandSet(port, {RadioFamily::AorAscii, RadioFamily::AorAR7030})
{
}

AorCommandSet::Kind AorCommandSet::kindOf(int radioType)
{
    switch (radioType) {
    case 19: return Kind::AR3000A;
    case 20: return Kind::AR5000;
    case 21: return Kind::AR7030;
    case 22: return Kind::AR8200;
    case 23: return Kind::AR8600;
    default: return Kind::None;
    }
}

std::uint32_t AorCommandSet::ar7030Steps(quint64 hertz)
{
    // Adding 0.5 before the cast rounds to the nearest step: 1000000 Hz is 376635.223 steps and
    // becomes 376635. A step is about 2.66 Hz, so ar7030Hertz, which cuts off the fraction,
    // returns 999999 for it.
    return std::uint32_t(double(hertz) / 1000.0 * stepsPerKilohertz + 0.5);
}

quint64 AorCommandSet::ar7030Hertz(std::uint32_t steps) { return quint64(double(steps) / stepsPerKilohertz * 1000.0); }

// Only the AR3000A branch uses the mode and only the AR5000 branch the VFO, where anything but '0'
// means B.
QByteArray AorCommandSet::frequencyCommand(Kind kind, quint64 hertz, int mode, char vfo)
{
    switch (kind) {
    case Kind::AR3000A:
        // Megahertz and a six-digit fraction. The padding matters: 7030000 Hz must give
        // "7.030000", as an unpadded 30000 would read as 7.3 MHz.
        return "5.S T " + QByteArray::number(hertz / 1000000) + '.'
            + QByteArray::number(hertz % 1000000).rightJustified(6, '0') + ar3000ALetter(mode) + '\r';
    case Kind::AR5000: return (vfo == '0' ? "VA" : "VB") + tenDigits(hertz) + "\r\n";
    case Kind::AR7030: {
        const std::uint32_t steps = ar7030Steps(hertz);
        QByteArray out = bytes({0x81, 0x50, 0x31, 0x4A});
        // Sends 24 bits as six nibbles, highest first, with 0x30 added at odd positions and 0x60
        // at even ones. 376635 is 0x05BF3B and goes out as 30 65 3B 6F 33 6B. Higher bits are
        // dropped, so the frequency must stay below about 44.5 MHz.
        for (int nibble = 5; nibble >= 0; --nibble)
            out.append(char(((nibble % 2) ? 0x30 : 0x60) + ((steps >> (4 * nibble)) & 0x0F)));
        return out + bytes({0x24, 0x80});
    }
    case Kind::AR8200:
    case Kind::AR8600: return "RF" + tenDigits(hertz) + "\r\n";
    default: return {};
    }
}

QByteArray AorCommandSet::modeCommand(Kind kind, int mode)
{
    switch (kind) {
    case Kind::AR3000A:
        // The modes are listed because ar3000ALetter answers 'A' for unknown ones too, which would
        // switch the receiver to that mode.
        if (mode == 1 || mode == 7 || mode == 12 || mode == 18 || mode == 22 || mode == 24)
            return QByteArray(1, ar3000ALetter(mode)) + '\r';
        return {};
    case Kind::AR5000:
    case Kind::AR8200:
    case Kind::AR8600: {
        const char digit = textModeDigit(kind == Kind::AR5000, mode);
        return digit ? QByteArray("MD") + digit + "\r\n" : QByteArray();
    }
    case Kind::AR7030: {
        const int code = ar7030ModeByte(mode);
        return code ? bytes({0x81, 0x50, 0x31, 0x4D, std::uint8_t(code), 0x24, 0x80}) : QByteArray();
    }
    default: return {};
    }
}

std::uint32_t AorCommandSet::ar3000ASMeter(char first)
{
    // The low four bits of 'A' to 'O' are 1 to 15, giving 10 to 150; any other character gives 0.
    return first >= 'A' && first <= 'O' ? std::uint32_t(first & 0x0F) * 10 : 0;
}

void AorCommandSet::tune(quint64 hertz) { send(frequencyCommand(kind(), hertz, mode(), vfo())); }

void AorCommandSet::sendMode(int mode)
{
    const QByteArray command = modeCommand(kind(), mode);
    if (!command.isEmpty())
        send(command);
}

void AorCommandSet::sendVFO(char vfo)
{
    if (!capabilities().mCanSetActiveReceiveVFO || (vfo != '0' && vfo != '1'))
        return;
    const bool b = vfo == '1';
    switch (kind()) {
    // The AR5000 selects with "VSA" and "VSB", since "VA" and "VB" carry its frequency and its
    // status request. The other two select with the short form.
    case Kind::AR5000: send(b ? "VSB\r\n" : "VSA\r\n"); break;
    case Kind::AR8200:
    case Kind::AR8600: send(b ? "VB\r\n" : "VA\r\n"); break;
    default: break;
    }
}

bool AorCommandSet::poll(const RadioCapabilities &can, RigReport &report)
{
    switch (kind()) {
    case Kind::AR3000A: return pollAR3000A(can, report);
    case Kind::AR5000: return pollAR5000(report);
    case Kind::AR7030: return pollAR7030(report);
    case Kind::AR8200:
    case Kind::AR8600: return pollAR8200(can, report);
    default: return false;
    }
}

bool AorCommandSet::pollAR3000A(const RadioCapabilities &can, RigReport &report)
{
    const QByteArray status = ask("D\r", 31, halfSecond);
    const std::optional<std::uint64_t> hertz = decimalAt(status, 18, 26);
    // Both the marker and the frequency must be there before the report is written.
    if (at(status, 3) != 'J' || !hertz) {
        notTaken(QStringLiteral("getRadioReport:AR-3000A status reply not taken [%1]")
                     .arg(QString::fromLatin1(status.toHex(' '))));
        return false;
    }
    report.setRxCycles(*hertz);
    switch (at(status, 28)) {
    case 'Q': report.currentMode = 18; break;
    case 'R': report.currentMode = 22; break;
    case 'S': report.currentMode = 24; break;
    case 'T': report.currentMode = 7; break;
    case 'U': report.currentMode = 12; break;
    case 'V': report.currentMode = 1; break;
    default: break;
    }
    // Takes one more byte after the 31 and ignores it; the meter reply below is judged by its very
    // first byte.
    read(1, sixthSecond);
    if (can.mSMeterSupported) {
        const QByteArray meter = ask("Y\r", 4, halfSecond);
        if (!meter.isEmpty())
            report.sMeter = ar3000ASMeter(meter.at(0));
    }
    return true;
}

bool AorCommandSet::takeRFLine(const QByteArray &reply, bool ar5000, RigReport &report)
{
    const std::optional<std::uint64_t> hertz = decimalAt(reply, 6, 15);
    // mid counts from zero, whereas the positions given to at and decimalAt count from one, so
    // "RF" sits directly before the ten digits at 6 to 15.
    if (reply.mid(3, 2) != "RF" || !hertz)
        return false;
    report.VFONumber = at(reply, 2) == 'B' ? '1' : '0';
    report.setRxCycles(*hertz);
    // Indexed by the "MD" digit, the reverse of textModeDigit: digit 4 is mode 1 on the AR5000 but
    // mode 7 on the others. A digit outside the table keeps the previous mode.
    static constexpr int ar5000Modes[] = {18, 24, 7, 12, 1};
    static constexpr int ar8200Modes[] = {22, 18, 24, 12, 7, 1};
    const int digit = at(reply, 33) - '0';
    if (ar5000 && digit >= 0 && digit < 5)
        report.currentMode = std::uint32_t(ar5000Modes[digit]);
    else if (!ar5000 && digit >= 0 && digit < 6)
        report.currentMode = std::uint32_t(ar8200Modes[digit]);
    return true;
}

bool AorCommandSet::pollAR5000(RigReport &report)
{
    // The report's VFONumber is input here as well as output: it picks the VFO to ask about, and
    // takeRFLine then sets it from the reply.
    const QByteArray status = ask(report.VFONumber == '1' ? "VB\r\n" : "VA\r\n", 35, halfSecond);
    if (!takeRFLine(status, true, report)) {
        notTaken(QStringLiteral("getRadioReport:AR-5000 status reply not taken [%1]")
                     .arg(QString::fromLatin1(status.toHex(' '))));
        return false;
    }
    return true;
}

bool AorCommandSet::pollAR7030(RigReport &report)
{
    if (!send(QByteArray("\x50\x31\x4A", 3)))
        return false;
    PString reply;
    if (m_port.AORRead(reply, 4, halfSecond) != 4) {
        notTaken(QStringLiteral("getRadioReport:AR-7030 frequency read brought %1 of 4 bytes").arg(reply.count()));
        return false;
    }
    // Three bytes, highest first, make the step count, and the fourth holds the mode. Bytes 05 BF
    // 3B give 376635 steps, or 999999 Hz.
    const std::uint32_t steps = (std::uint32_t(reply.at(0)) << 16) | (std::uint32_t(reply.at(1)) << 8) | reply.at(2);
    report.setRxCycles(ar7030Hertz(steps));
    // Entry 0 is only a filler, as the check below admits 1 to 7.
    static constexpr int modes[] = {0, 24, 30, 18, 42, 1, 7, 12};
    const int nibble = reply.at(3) & 0x0F;
    if (nibble >= 1 && nibble <= 7)
        report.currentMode = std::uint32_t(modes[nibble]);
    return true;
}

bool AorCommandSet::pollAR8200(const RadioCapabilities &can, RigReport &report)
{
    const QByteArray status = ask("RX\r\n", 35, halfSecond);
    const bool taken = takeRFLine(status, false, report);
    // Runs whether or not the line was taken, so both outcomes leave the port in the same state
    // before the next command.
    drain();
    if (!taken) {
        notTaken(QStringLiteral("getRadioReport:AR-8200/8600 status reply not taken [%1]")
                     .arg(QString::fromLatin1(status.toHex(' '))));
        return false;
    }
    if (can.mSMeterSupported) {
        const QByteArray meter = ask("LM\r\n", 8, halfSecond);
        if (const std::optional<std::uint32_t> n = hexAt(meter, 4, 5))
            report.sMeter = std::uint32_t(roundHalfAway(*n * 0.7058823));
    }
    return true;
}
