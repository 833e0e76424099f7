/*
 * Speaks to two receivers whose commands and replies differ, choosing between them by the kind
 * derived from the radio type at each call. The static builders return an empty command where a
 * model has none, and the static parsers write into the report only what a reply really held. A
 * poll sends one status request, hands the answer to the matching parser, drains the port and logs
 * a reply that was refused.
 */
#include "rig/serial/CollinsCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

#include <cmath>

#include <cstdio>

namespace {

using Kind = CollinsCommandSet::Kind;

// Timeouts count sixtieths of a second, so 30 is half a second and 10 a sixth.
constexpr int halfSecond = 30;
constexpr int sixthSecond = 10;

} // namespace

CollinsCommandSet::CollinsCommandSet(SerialRadioPort &port) : SerialFamilyCommandSet(port, {RadioFamily::Collins}) {}

CollinsCommandSet::Kind CollinsCommandSet::kindOf(int radioType)
{
    switch (radioType) {
    case 130: return Kind::HF2050;
    case 131: return Kind::DDS2A;
    default: return Kind::None;
    }
}

// The HF-2050 takes kilohertz with two decimals, the DDS-2A megahertz with six: 7100000 Hz is "FR
// 7100.00" for the one and "7.100000" for the other. The HF-2050 command therefore resolves only
// 10 Hz.
QByteArray CollinsCommandSet::frequencyCommand(Kind kind, quint64 hertz)
{
    switch (kind) {
    case Kind::HF2050: return "FR " + QString::asprintf("%05.2f", double(hertz) / 1000.0).toLatin1() + '\r';
    case Kind::DDS2A: return QByteArray::number(double(hertz) / 1.0e6, 'f', 6) + '\r';
    default: return {};
    }
}

QByteArray CollinsCommandSet::modeCommand(Kind kind, int mode)
{
    if (kind != Kind::HF2050)
        return {};
    switch (mode) {
    case 1: return "MO CW\r";
    case 7: return "MO LSB\r";
    case 12: return "MO USB\r";
    case 24: return "MO AM\r";
    default: return {};
    }
}

bool CollinsCommandSet::takeHF2050Report(const QByteArray &reply, RigReport &report)
{
    if (reply.size() < shortestHF2050Report)
        return false;
    int unit = 0;
    char name[64] = {};
    char channel[64] = {};
    double kilohertz = 0;
    char modeWord[64] = {};
    const QByteArray text = reply; // NUL-terminated copy for sscanf
    // %63s leaves room for the terminating NUL in each 64-byte array. sscanf stops at the first
    // mismatch, so the count tells how far the line was understood: four fields reach the
    // frequency, five include the mode.
    const int fields = std::sscanf(text.constData(), "UNIT %d %63s CH %63s FR %lf MODE %63s", &unit, name, channel,
                                   &kilohertz, modeWord);
    if (fields < 4 || kilohertz <= 0)
        return false;
    // Rounded: a decimal fraction scaled to hertz may land a hair below the whole hertz.
    report.setRxCycles(quint64(std::llround(kilohertz * 1000.0)));
    // A line cut off before its mode still delivers the frequency; the mode then stays as it was,
    // as it does for an unknown first letter.
    if (fields == 5) {
        switch (modeWord[0]) {
        case 'A': report.currentMode = 24; break;
        case 'C': report.currentMode = 1; break;
        case 'I':
        case 'U': report.currentMode = 12; break;
        case 'L': report.currentMode = 7; break;
        default: break;
        }
    }
    return true;
}

// Both checks come before the first write, so a refused reply leaves the report untouched. A VFO
// letter other than A or B keeps the old VFONumber but does not refuse the reply.
bool CollinsCommandSet::takeDDS2AReport(const QByteArray &reply, RigReport &report)
{
    if (reply.size() != dds2aReportSize)
        return false;
    const std::optional<std::uint64_t> hertz = decimalAt(reply, 4, 11);
    if (!hertz)
        return false;
    if (at(reply, 1) == 'A')
        report.VFONumber = '0';
    else if (at(reply, 1) == 'B')
        report.VFONumber = '1';
    report.setRxCycles(*hertz);
    return true;
}

void CollinsCommandSet::tune(quint64 hertz)
{
    const Kind radio = kind();
    send(frequencyCommand(radio, hertz));
    // Two bytes are read back after a DDS-2A frequency, so that they do not end up in front of the
    // next status reply, whose length must match exactly.
    if (radio == Kind::DDS2A)
        read(2, sixthSecond);
}

void CollinsCommandSet::sendMode(int mode)
{
    const QByteArray command = modeCommand(kind(), mode);
    if (!command.isEmpty())
        send(command);
}

void CollinsCommandSet::sendVFO(char vfo)
{
    if (kind() != Kind::DDS2A)
        return;
    if (capabilities().mCanSetActiveReceiveVFO) {
        if (vfo == '0')
            send("A\r");
        else if (vfo == '1')
            send("B\r");
    }
    // Runs for the DDS-2A even when no VFO command was sent.
    drain();
}

bool CollinsCommandSet::poll(const RadioCapabilities &, RigReport &report)
{
    const Kind radio = kind();
    const bool hf2050 = radio == Kind::HF2050;
    const QByteArray reply = hf2050 ? ask("?\r", 64, halfSecond) : ask("D\r", 13, halfSecond);
    const bool taken = hf2050 ? takeHF2050Report(reply, report) : takeDDS2AReport(reply, report);
    drain();
    if (!taken)
        notTaken(QStringLiteral("getRadioReport:%1 report of %2 bytes not taken [%3]")
                     .arg(hf2050 ? QStringLiteral("HF-2050") : QStringLiteral("DDS-2A"))
                     .arg(reply.size())
                     .arg(QString::fromLatin1(reply.toHex(' '))));
    return taken;
}
