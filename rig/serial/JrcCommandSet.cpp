/*
 * Controls the JRC receivers and transceiver by turning the radio type into a Kind and choosing
 * command layout, reply length and exchange from it. The static functions build and decode text
 * without touching the port; tune, sendMode, sendVFO and poll do the traffic. The NRD-525 takes
 * its own branch in nearly every step, because its answers must be read before the next command
 * goes out.
 */
#include "rig/serial/JrcCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

namespace {

using Kind = JrcCommandSet::Kind;

constexpr int halfSecond = 30;

} // namespace

JrcCommandSet::JrcCommandSet(SerialRadioPort &port) : SerialFamilyCommandSet(port, {RadioFamily::JRC}) {}

JrcCommandSet::Kind JrcCommandSet::kindOf(int radioType)
{
    switch (radioType) {
    case 101: return Kind::JST245;
    case 102: return Kind::NRD525;
    case 103: return Kind::NRD535;
    case 104: return Kind::NRD545;
    default: return Kind::None;
    }
}

// 7100000 Hz goes out as "F07100000" on the NRD models with eight digits, as "F0007100000" on the
// NRD-545, and with a closing A or B on the JST-245, where any vfo but '1' means A.
QByteArray JrcCommandSet::frequencyCommand(Kind kind, quint64 hertz, char vfo)
{
    const QByteArray digits = QByteArray::number(hertz).rightJustified(kind == Kind::NRD545 ? 10 : 8, '0');
    if (kind == Kind::JST245)
        return 'F' + digits + (vfo == '1' ? "B\r" : "A\r");
    return 'F' + digits + '\r';
}

QByteArray JrcCommandSet::modeCommand(int mode)
{
    switch (mode) {
    case 1: return "D1\r";
    case 7: return "D3\r";
    case 12: return "D2\r";
    case 18: return "D5\r";
    case 24: return "D4\r";
    case 34: return "D0\r";
    default: return {};
    }
}

// Checks the frequency before writing anything, so a false return leaves the report untouched. An
// unknown mode digit does not reject the line: the frequency is taken and the old mode stays.
bool JrcCommandSet::takeStatus(Kind kind, const QByteArray &reply, RigReport &report)
{
    if (reply.isEmpty() || (kind != Kind::NRD525 && at(reply, 1) != 'I'))
        return false;
    const std::optional<std::uint64_t> hertz = decimalAt(reply, 5, kind == Kind::NRD545 ? 14 : 12);
    if (!hertz)
        return false;
    report.setRxCycles(*hertz);
    // Indexed by the mode digit, the reverse of modeCommand: digit 2 is mode 12, which is sent as
    // "D2". Change both together.
    static constexpr int modes[] = {34, 1, 12, 7, 24, 18};
    const int digit = at(reply, 4) - '0';
    if (digit >= 0 && digit < 6)
        report.currentMode = std::uint32_t(modes[digit]);
    return true;
}

// The answer is read to clear it from the line and is not checked.
void JrcCommandSet::sendAndRead(const QByteArray &command, int count)
{
    send(command);
    read(count, halfSecond);
}

void JrcCommandSet::tune(quint64 hertz)
{
    const Kind radio = kind();
    if (radio != Kind::NRD525) {
        send(frequencyCommand(radio, hertz, vfo()));
        return;
    }
    sendAndRead("H1\r", 3);
    sendAndRead(frequencyCommand(radio, hertz, vfo()), 10);
    sendAndRead("H0\r", 3);
}

void JrcCommandSet::sendMode(int mode)
{
    const QByteArray command = modeCommand(mode);
    if (kind() != Kind::NRD525) {
        if (!command.isEmpty())
            send(command);
        return;
    }
    sendAndRead("H1\r", 3);
    if (!command.isEmpty())
        send(command);
    read(4, halfSecond);
    sendAndRead("H0\r", 3);
}

void JrcCommandSet::sendVFO(char vfo)
{
    if (kind() != Kind::JST245 || !capabilities().mCanSetActiveReceiveVFO)
        return;
    if (vfo == '0')
        send("FA\r");
    else if (vfo == '1')
        send("FB\r");
}

bool JrcCommandSet::poll(const RadioCapabilities &can, RigReport &report)
{
    const Kind radio = kind();
    if (radio == Kind::NRD525) {
        const QByteArray status = ask("I1\r", 14, halfSecond);
        const bool taken = takeStatus(radio, status, report);
        // Any answer to "I1", even one that was not taken, is followed by reading the rest and
        // sending "I0". The line is decoded from its own copy, so these reads do not affect it.
        if (!status.isEmpty()) {
            read(10, halfSecond);
            sendAndRead("I0\r", 3);
        }
        if (!taken)
            notTaken(QStringLiteral("getRadioReport:NRD-525 status reply not taken [%1]")
                         .arg(QString::fromLatin1(status.toHex(' '))));
        return taken;
    }
    const QByteArray status = ask("I\r", radio == Kind::NRD545 ? 18 : 14, halfSecond);
    if (!takeStatus(radio, status, report)) {
        notTaken(QStringLiteral("getRadioReport:JRC status reply not taken [%1]")
                     .arg(QString::fromLatin1(status.toHex(' '))));
        return false;
    }
    // The meter is optional: a missing or odd reply keeps the old value and the poll still
    // succeeds.
    if (can.mSMeterSupported) {
        const QByteArray meter = ask("M\r", 5, halfSecond);
        if (at(meter, 1) == 'M') {
            const bool jst = radio == Kind::JST245;
            // Both scales lead to the same range: 40 × 4.5 on the JST-245 and 255 × 0.7058823 on
            // the others are each 180.
            if (const std::optional<std::uint64_t> n = decimalAt(meter, jst ? 3 : 2, 4))
                report.sMeter = std::uint32_t(roundHalfAway(double(*n) * (jst ? 4.5 : 0.7058823)));
        }
    }
    return true;
}
