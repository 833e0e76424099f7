// The Ten-Tec status polls, one per command group. The binary group's mode
// reply decides whether the poll succeeded; the ASCII group's frequency
// reply (the Orion counts as answered at once); the RX-320's signal report;
// the Pegasus always counts as answered.

#include "rig/serial/TenTecCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

#include <cmath>
#include <cstdio>

namespace {

using Kind = TenTecCommandSet::Kind;

// Reply timeouts in sixtieths of a second: 60 is one second.
constexpr int oneSecond = 60;
constexpr int halfSecond = 30;
constexpr int twoSeconds = 120;

// The position counts from one, as in the other reply readers here, and at() must not run past the
// end, so the caller checks first that the reply holds first + 3 bytes. Bytes 00 D6 D8 00 give
// 14080000.
std::uint32_t bigEndian32(const QByteArray &bytes, int first)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | std::uint8_t(bytes.at(first - 1 + i));
    return value;
}

// The cast keeps a byte of 0x80 or more from turning into a negative number where char is signed.
std::uint32_t byteAt(const QByteArray &reply, int position)
{
    return std::uint8_t(SerialFamilyCommandSet::at(reply, position));
}

} // namespace

// A radio of no group fails the poll without a command being sent.
bool TenTecCommandSet::poll(const RadioCapabilities &can, RigReport &report)
{
    const Kind radio = kind();
    switch (groupOf(radio)) {
    case Group::Binary: return pollBinary(radio, can, report);
    case Group::Ascii: return pollAscii(radio, can, report);
    case Group::Factors: return radio == Kind::RX320 ? pollRX320(can, report) : pollPegasus(can, report);
    default: return false;
    }
}

// Each model packs two fields, a and b, into its reply and scales them differently; a yields ten
// points per unit in every formula.
std::optional<std::uint32_t> TenTecCommandSet::binarySMeter(Kind kind, const QByteArray &reply)
{
    if (reply.isEmpty())
        return std::nullopt;
    switch (kind) {
    case Kind::ArgonautV:
    case Kind::RX350: {
        const bool argonaut = kind == Kind::ArgonautV;
        const std::uint32_t a = byteAt(reply, argonaut ? 4 : 2);
        const std::uint32_t b = byteAt(reply, argonaut ? 5 : 3);
        // The fields are raw bytes here and the fraction is cut off, not rounded: a = 5, b = 37
        // gives 53, while a = 9, b = 2 gives 110.
        return a == 9 ? std::uint32_t(90 + 10 * b) : std::uint32_t(10 * a + b / 10.0);
    }
    case Kind::OmniVII: {
        const std::optional<std::uint64_t> a = decimalAt(reply, 2, 3);
        const std::optional<std::uint64_t> b = decimalAt(reply, 4, 5);
        if (!a || !b)
            return std::nullopt;
        // The divisor of b changes once a reaches 9: a = 9, b = 20 gives 90 + 2 = 92.
        return std::uint32_t(roundHalfAway(10.0 * double(*a)) + roundHalfAway(double(*b) / (*a >= 9 ? 10.0 : 105.0)));
    }
    case Kind::Jupiter: {
        const std::optional<std::uint32_t> a = hexAt(reply, 2, 3);
        const std::optional<std::uint32_t> b = hexAt(reply, 4, 5);
        if (!a || !b)
            return std::nullopt;
        // Hex fields 09 and 80 are 9 and 128: 90 + 1.28 rounded, so 91.
        return std::uint32_t(roundHalfAway(10.0 * *a) + roundHalfAway(*b / 100.0));
    }
    default: return std::nullopt;
    }
}

// Only a missing "?M" reply fails the poll; a later reply that is missing or unusable leaves its
// report field as it was.
bool TenTecCommandSet::pollBinary(Kind radio, const RadioCapabilities &can, RigReport &report)
{
    const QByteArray modeReply = ask("?M\r", 4, oneSecond);
    if (modeReply.isEmpty()) {
        notTaken(QStringLiteral("getRadioReport:Ten-Tec radio did not answer \"?M\""));
        return false;
    }
    // A digit the table lacks keeps the mode already in the report.
    if (const std::optional<int> polledMode = modeOfDigit(radio, at(modeReply, 2)))
        report.currentMode = std::uint32_t(*polledMode);
    // Replies are read by length and picked apart by position, so a byte left over from one would
    // shift the next.
    drain();
    readBinaryFrequency(report);
    drain();
    if (radio == Kind::OmniVII) {
        const QByteArray split = ask("?N\r", 3, halfSecond);
        if (!split.isEmpty())
            report.splitStatus = byteAt(split, 2) == 0x01 ? '1' : '0';
        drain();
    }
    if (can.mSMeterSupported) {
        // The lengths cover the positions binarySMeter() reads: up to 3 on the RX-350, up to 5 on
        // the others.
        const QByteArray meter = ask("?S\r", radio == Kind::RX350 ? 4 : 6, halfSecond);
        if (const std::optional<std::uint32_t> value = binarySMeter(radio, meter))
            report.sMeter = *value;
    }
    return true;
}

// The reply's first byte tells how the four frequency bytes are framed.
void TenTecCommandSet::readBinaryFrequency(RigReport &report)
{
    // One byte is read first because the number of bytes still to come depends on it. An
    // unexpected byte leaves the report alone, and the caller's drain() deals with whatever
    // follows.
    const QByteArray first = ask(report.VFONumber == '1' ? "?B\r" : "?A\r", 1, halfSecond);
    QByteArray frequency;
    switch (at(first, 1)) {
    case 'A':
    case 'B': frequency = read(5, halfSecond); break;
    case 'G':
        read(2, halfSecond);
        frequency = read(5, halfSecond);
        break;
    case '\r':
        read(1, halfSecond);
        frequency = read(4, halfSecond);
        break;
    default: return;
    }
    // A reply cut short by the timeout is dropped, since bigEndian32() needs four bytes.
    if (frequency.size() >= 4)
        report.setRxCycles(bigEndian32(frequency, 1));
}

bool TenTecCommandSet::pollAscii(Kind radio, const RadioCapabilities &can, RigReport &report)
{
    const bool orion = radio == Kind::Orion;
    // The Orion starts out as answered; the others must earn it with a readable frequency below.
    bool available = orion;
    const QByteArray modeReply = ask("?RMM\r", 6, twoSeconds);
    // Without this reply the rest of the poll is skipped, yet the Orion still returns true.
    if (!modeReply.startsWith("@RM")) {
        notTaken(QStringLiteral("getRadioReport:Ten-Tec radio did not answer \"?RMM\" [%1]")
                     .arg(QString::fromLatin1(modeReply.toHex(' '))));
        return available;
    }
    if (const std::optional<int> polledMode = modeOfDigit(radio, at(modeReply, 5)))
        report.currentMode = std::uint32_t(*polledMode);
    drain();
    const bool onB = report.VFONumber == '1';
    if (!orion) {
        const QByteArray split = ask("?KV\r", 7, twoSeconds);
        if (!split.isEmpty())
            report.splitStatus = at(split, 6) == 'B' ? '1' : '0';
        drain();
        const QByteArray frequency = ask(onB ? "?BF\r" : "?AF\r", 12, twoSeconds);
        if (at(frequency, 1) == '@') {
            // Eight decimal digits follow a three-character prefix: "@AF14080000" and CR make the
            // 12 bytes asked for.
            if (const std::optional<std::uint64_t> hertz = decimalAt(frequency, 4, 11)) {
                available = true;
                report.setRxCycles(*hertz);
            }
        }
        // The other VFO is extra: failing to read it does not change the result of the poll.
        if (can.mAlternateVFOReadSupported) {
            const QByteArray other = ask(onB ? "?AF\r" : "?BF\r", 12, twoSeconds);
            if (at(other, 1) == '@') {
                if (const std::optional<std::uint64_t> hertz = decimalAt(other, 4, 11)) {
                    report.setAltCycles(*hertz);
                    const QByteArray text = QByteArray::number(quint64(*hertz));
                    RigReport::setText(report.altCyclesStr, text.constData(), std::size_t(text.size()));
                }
            }
        }
    } else {
        // The Orion sends its frequency as four binary bytes at positions 3 to 6, hence the check
        // for at least six bytes.
        const QByteArray frequency = ask(onB ? "?B\r" : "?A\r", 7, twoSeconds);
        if (at(frequency, 1) == '@' && frequency.size() >= 6)
            report.setRxCycles(bigEndian32(frequency, 3));
    }
    drain();
    if (can.mReportPowerSupported) {
        // The wait is only 2/60 s, about 33 ms, so a radio that stays silent here hardly delays
        // the poll.
        const QByteArray power = ask("?TP\r", 7, 2);
        if (power.size() > 4 && power.startsWith("@TP")) {
            if (const std::optional<double> watts = numberAt(power, 4, int(power.size())))
                report.power = *watts;
        }
        drain();
    }
    if (can.mSMeterSupported) {
        const QByteArray meter = ask("?S\r", orion ? 12 : 7, twoSeconds);
        std::optional<std::uint64_t> a;
        if (!orion && meter.startsWith("@S"))
            a = decimalAt(meter, 5, 6);
        else if (orion && at(meter, 1) == '@' && at(meter, 8) == 'S')
            a = decimalAt(meter, 5, 7);
        // A reading of 42 becomes 89.88, stored as 90.
        if (a)
            report.sMeter = std::uint32_t(roundHalfAway(double(*a) * 2.14));
    }
    drain();
    if (!available)
        notTaken(QStringLiteral("getRadioReport:Ten-Tec radio's frequency reply was not taken"));
    return available;
}

bool TenTecCommandSet::pollRX320(const RadioCapabilities &can, RigReport &report)
{
    // Without S-meter support nothing is sent, and the software squelch, which depends on the
    // reading, does not run either.
    if (!can.mSMeterSupported)
        return false;
    const QByteArray signal = ask("X\r", 4, halfSecond);
    if (signal.isEmpty()) {
        notTaken(QStringLiteral("getRadioReport:RX-320 did not answer \"X\""));
        return false;
    }
    if (at(signal, 1) == 'X' && signal.size() >= 3) {
        // The level is a 16-bit number, high byte first: 0x13 0x88 is 5000, which scales to 90.
        const std::uint32_t level = (byteAt(signal, 2) << 8) | byteAt(signal, 3);
        report.sMeter = std::uint32_t(roundHalfAway(level / 55.5555));
    }
    // After a malformed reply this works from the value the report already held.
    applySoftwareSquelch(report.sMeter);
    return true;
}

// The RX-320 has no squelch of its own: its line output is muted (63 is
// silence) while the signal stays at or below the squelch level and given
// the operator's volume back above it.
void TenTecCommandSet::applySoftwareSquelch(std::uint32_t sMeter)
{
    // A squelch setting of 21 gives 59.997, rounded to 60: a meter value of 60 stays muted and 61
    // opens the output.
    const long threshold = roundHalfAway(mRadioSquelch.load() * 2.857);
    const bool open = threshold < long(sMeter);
    // The volume command goes out only when the state flips, not on every poll.
    if (open == mRadioSquelched.load())
        return;
    mRadioSquelched = open;
    const char level = open ? char(mRadioVolume.load() & 0xFF) : char(0x3F);
    // The zero byte is appended as a char because inside the string literal it would end the text.
    send(QByteArray("C") + char(0x00) + level + '\r');
    drain();
}

// Only the S-meter is asked for, so the report's mode and frequency stay untouched.
bool TenTecCommandSet::pollPegasus(const RadioCapabilities &can, RigReport &report)
{
    if (can.mSMeterSupported) {
        const QByteArray meter = ask("?S\r", 6, halfSecond);
        if (at(meter, 1) == 'S') {
            const std::optional<std::uint32_t> a = hexAt(meter, 2, 3);
            const std::optional<std::uint32_t> b = hexAt(meter, 4, 5);
            if (a && b)
                report.sMeter = std::uint32_t(roundHalfAway(10.0 * *a) + roundHalfAway(*b / 10.0));
        }
    }
    return true;
}
