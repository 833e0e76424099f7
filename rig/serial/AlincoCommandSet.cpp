/*
 * Translates the program's mode numbers, frequencies and VFO letters into the radio's text
 * commands, and its replies into a RigReport. poll asks for status, then VFO, then meter; only a
 * status without a frequency makes it fail, while a missing VFO or meter reply leaves that field
 * of the report as it was. The static methods touch no port, so they work on plain bytes.
 */
#include "rig/serial/AlincoCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

namespace {

constexpr int halfSecond = 30;

} // namespace

AlincoCommandSet::AlincoCommandSet(SerialRadioPort &port) : SerialFamilyCommandSet(port, {RadioFamily::Alinco}) {}

// Several modes share one command, so the exact number does not survive a round trip: mode 5 goes
// out as "AL2G2" and takeStatus reads digit 2 back as mode 1. An unknown mode gives an empty
// array, which sendMode does not send.
QByteArray AlincoCommandSet::modeCommand(int mode)
{
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return "AL2G2\r";
    case 7:
    case 8:
    case 11: return "AL2G0\r";
    case 12:
    case 13:
    case 16: return "AL2G1\r";
    case 18:
    case 22:
    case 23: return "AL2G5\r";
    case 24:
    case 29:
    case 30: return "AL2G4\r";
    default: return {};
    }
}

bool AlincoCommandSet::takeStatus(const QByteArray &reply, RigReport &report)
{
    // Checked before anything is written, so a refused reply leaves the report untouched.
    const std::optional<std::uint64_t> hertz = decimalAt(reply, 7, 16);
    if (!hertz)
        return false;
    report.setRxCycles(*hertz);
    static constexpr int modes[] = {7, 12, 1, 1, 24, 18};
    const int digit = at(reply, 4) - '0';
    // A character outside '0' to '5' keeps the previous mode but still counts as a taken status.
    if (digit >= 0 && digit < 6)
        report.currentMode = std::uint32_t(modes[digit]);
    return true;
}

char AlincoCommandSet::vfoOf(const QByteArray &reply)
{
    if (at(reply, 1) != 'V')
        return '2';
    return at(reply, 4) == 'A' ? '0' : '1';
}

void AlincoCommandSet::tune(quint64 hertz)
{
    const QByteArray digits = QByteArray::number(hertz);
    send("AL0A" + digits + '\r');
    drain();
    send("AL0B" + digits + '\r');
}

void AlincoCommandSet::sendMode(int mode)
{
    const QByteArray command = modeCommand(mode);
    if (!command.isEmpty())
        send(command);
}

void AlincoCommandSet::sendVFO(char vfo)
{
    if (!capabilities().mCanSetActiveReceiveVFO)
        return;
    if (vfo == '0')
        send("AL1A1\r");
    else if (vfo == '1')
        send("AL1A2\r");
    else if (vfo == '2')
        send("AL1B0\r");
}

bool AlincoCommandSet::poll(const RadioCapabilities &can, RigReport &report)
{
    ask("AL3H\r", 7, halfSecond);
    // The reply comes in two parts. The first seven bytes must be consumed by the ask above, since
    // takeStatus counts its positions from the start of the second part.
    const QByteArray status = read(26, halfSecond);
    if (!takeStatus(status, report)) {
        notTaken(QStringLiteral("getRadioReport:DX-77 status reply [%1] not taken")
                     .arg(QString::fromLatin1(status.toHex(' '))));
        return false;
    }
    const QByteArray vfo = ask("AL3G\r", 4, halfSecond);
    if (!vfo.isEmpty())
        report.VFONumber = vfoOf(vfo);
    if (can.mSMeterSupported) {
        const QByteArray meter = ask("AL3A1\r", 8, halfSecond);
        if (at(meter, 1) == 'M') {
            if (const std::optional<std::uint64_t> n = decimalAt(meter, 4, 6))
                report.sMeter = std::uint32_t(roundHalfAway(double(*n) * 0.8333));
        }
    }
    return true;
}
