/*
 * Controls a receiver by short text commands and reads its state back field by field. Tuning first
 * makes sure the right frequency range is switched in, and mDrakeVHF remembers which one that is
 * until the model changes. Because replies cannot be told apart by their content, leftover input
 * is thrown away before a frequency is sent and between the questions of a poll.
 */
#include "rig/serial/DrakeCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

#include <cmath>

namespace {

// Timeouts count sixtieths of a second, so 30 is half a second.
constexpr int halfSecond = 30;
constexpr quint64 highestHF = 30000000;
// The receiver needs this long to switch its range.
constexpr double rangeSwitchPause = 0.03;

} // namespace

DrakeCommandSet::DrakeCommandSet(SerialRadioPort &port) : SerialFamilyCommandSet(port, {RadioFamily::Drake}) {}

// Eight digits up to and including 30 MHz, nine above: 7100000 gives "F07100000" and 144200000
// gives "F144200000".
QByteArray DrakeCommandSet::frequencyCommand(quint64 hertz)
{
    return 'F' + QByteArray::number(hertz).rightJustified(hertz > highestHF ? 9 : 8, '0') + '\r';
}

QByteArray DrakeCommandSet::modeCommand(int mode)
{
    switch (mode) {
    case 1: return "M4\r";
    case 7: return "M2\r";
    case 12: return "M1\r";
    case 18: return "M5\r";
    case 24: return "M6\r";
    case 34: return "M3\r";
    default: return {};
    }
}

// The character at position 4 names a pair of modes and the one at 5 picks from it: '0' to '4' the
// first, '8' to '<' the second. With '1' and '8', d is 8, so the second of the pair 34 and 1 is
// returned, mode 1. The characters '5' to '7' give none.
std::optional<int> DrakeCommandSet::modeOf(const QByteArray &reply)
{
    const int d = at(reply, 5) - 48;
    const bool first = d >= 0 && d <= 4;
    const bool second = d >= 8 && d <= 12;
    if (!first && !second)
        return std::nullopt;
    switch (at(reply, 4)) {
    case '0':
    case '4':
    case '8': return first ? 7 : 12;
    case '1':
    case '5':
    case '9': return first ? 34 : 1;
    case '2':
    case '6':
    case ':': return first ? 18 : 24;
    default: return std::nullopt;
    }
}

void DrakeCommandSet::discardPending()
{
    PString ignored;
    m_port.readRadioResponse(ignored, 32, 0);
}

void DrakeCommandSet::tune(quint64 hertz)
{
    // The range must be switched before the frequency goes out, and the pause lies between the
    // two. Exactly 30 MHz still belongs to the lower range.
    const bool vhf = hertz > highestHF;
    if (vhf != mDrakeVHF.load()) {
        send(vhf ? "AC\r" : "A1\r");
        mDrakeVHF = vhf;
        pause(rangeSwitchPause);
    }
    discardPending();
    send(frequencyCommand(hertz));
}

void DrakeCommandSet::sendMode(int mode)
{
    const QByteArray command = modeCommand(mode);
    if (!command.isEmpty())
        send(command);
}

void DrakeCommandSet::sendVFO(char vfo)
{
    if (!capabilities().mCanSetActiveReceiveVFO)
        return;
    if (vfo == '0')
        send("VA\r");
    else if (vfo == '1')
        send("VB\r");
}

// The receiver's replies carry no marker: any reply counts as an answer, but
// a field that is not there or not a number is left as it was.
bool DrakeCommandSet::poll(const RadioCapabilities &can, RigReport &report)
{
    const QByteArray status = ask("RM\r", 8, halfSecond);
    // Only silence on this first question fails the poll. A missing frequency or meter reading
    // leaves its field unchanged and the poll still returns true.
    if (status.isEmpty()) {
        notTaken(QStringLiteral("getRadioReport:Drake R8B did not answer \"RM\""));
        return false;
    }
    if (const std::optional<int> polledMode = modeOf(status))
        report.currentMode = std::uint32_t(*polledMode);
    // The character at position 6 decides: anything below '8' is reported as VFO '1', the rest as
    // '0'.
    if (status.size() >= 6)
        report.VFONumber = at(status, 6) < '8' ? '1' : '0';
    discardPending();
    const QByteArray frequency = ask("RF\r", 15, halfSecond);
    if (!frequency.isEmpty()) {
        if (const std::optional<double> value = numberAt(frequency, 1, 9); value && *value > 0) {
            // The unit letter at position 11 decides the scale: 7.1 with 'M' is taken as
            // megahertz, and 7100 without it is divided by 1000, so both end as 7100000 Hz.
            const double megahertz = at(frequency, 11) == 'M' ? *value : *value / 1000.0;
            // Rounded: a decimal fraction scaled to hertz may land a hair below the whole hertz.
            report.setRxCycles(quint64(std::llround(megahertz * 1.0e6)));
        } else {
            notTaken(QStringLiteral("getRadioReport:Drake R8B frequency reply [%1] not understood, frequency kept")
                         .arg(QString::fromLatin1(frequency.toHex(' '))));
        }
    }
    if (can.mSMeterSupported) {
        discardPending();
        const QByteArray meter = ask("RSS\r", 5, halfSecond);
        // An answer without a readable hexadecimal value keeps the previous meter reading.
        if (const std::optional<std::uint32_t> n = hexAt(meter, 2, 3))
            report.sMeter = *n;
    }
    return true;
}
