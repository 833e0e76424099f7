/*
 * Builds the Racal receiver's text commands and reads its combined status reply back into a
 * RigReport. The static functions only build or parse bytes, while tune, sendMode and poll fetch
 * the address and do the sending and asking. That address is the state they share, guarded by its
 * own mutex and put back to the factory value on a model change.
 */
#include "rig/serial/RacalCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

#include <cmath>

namespace {

constexpr int halfSecond = 30;

} // namespace

RacalCommandSet::RacalCommandSet(SerialRadioPort &port)
    : SerialFamilyCommandSet(port, {RadioFamily::Racal}), mRacalAddress(factoryAddress)
{
}

void RacalCommandSet::modelChanged()
{
    std::lock_guard lock(m_addressMutex);
    mRacalAddress = factoryAddress;
}

QByteArray RacalCommandSet::address() const
{
    std::lock_guard lock(m_addressMutex);
    // Returns a copy, so the lock is free again before the slow serial exchange starts.
    return mRacalAddress;
}

QByteArray RacalCommandSet::frequencyCommand(const QByteArray &address, quint64 hertz)
{
    // Six decimals of a megahertz keep single hertz: 7100000 at "$99" becomes "$99F7.100000" and
    // CR.
    return address + 'F' + QByteArray::number(double(hertz) / 1.0e6, 'f', 6) + '\r';
}

QByteArray RacalCommandSet::modeCommand(const QByteArray &address, int mode)
{
    const char *code = nullptr;
    switch (mode) {
    case 1: code = "D4"; break;
    case 7: code = "D6"; break;
    // Both numbers go out as D7, which takeStatus reads back as 12, so a radio set to 34 reports
    // 12.
    case 12:
    case 34: code = "D7"; break;
    case 18: code = "D2"; break;
    case 24: code = "D1"; break;
    default: return {};
    }
    return address + code + '\r';
}

bool RacalCommandSet::takeStatus(const QByteArray &reply, bool withSMeter, RigReport &report)
{
    if (at(reply, 1) != 'F')
        return false;
    // Positions count from 1, so a missing letter gives 0. In "F7.100000D7" the D is at 10, the
    // number fills 2 to 9 and the mode digit is at 11.
    const int d = int(reply.lastIndexOf('D')) + 1;
    if (d < 1)
        return false;
    const std::optional<double> megahertz = numberAt(reply, 2, d - 1);
    if (!megahertz || *megahertz <= 0)
        return false;
    // Rounded: a decimal fraction scaled to hertz may land a hair below the whole hertz.
    report.setRxCycles(quint64(std::llround(*megahertz * 1.0e6)));
    switch (at(reply, d + 1)) {
    case '1': report.currentMode = 24; break;
    case '2': report.currentMode = 18; break;
    case '3':
    case '4': report.currentMode = 1; break;
    case '5':
    case '6': report.currentMode = 7; break;
    case '7': report.currentMode = 12; break;
    default: break;
    }
    const int r = int(reply.lastIndexOf('R')) + 1;
    const int s = int(reply.lastIndexOf('S')) + 1;
    // At most two digits fit between R and S: "R99S" gives 99 * 0.7058823 = 69.88, reported as 70.
    if (withSMeter && r > 0 && s > 0 && s - r >= 1 && s - r <= 3) {
        const std::uint64_t n = decimalAt(reply, r + 1, s - 1).value_or(0);
        report.sMeter = std::uint32_t(roundHalfAway(double(n) * 0.7058823));
    }
    return true;
}

void RacalCommandSet::tune(quint64 hertz) { send(frequencyCommand(address(), hertz)); }

void RacalCommandSet::sendMode(int mode)
{
    const QByteArray command = modeCommand(address(), mode);
    if (!command.isEmpty())
        send(command);
}

bool RacalCommandSet::poll(const RadioCapabilities &can, RigReport &report)
{
    const QByteArray reply = ask(address() + "TFD\r", 16, halfSecond);
    if (!takeStatus(reply, can.mSMeterSupported, report)) {
        notTaken(reply.isEmpty() ? QStringLiteral("getRadioReport:Racal 6790GM did not answer \"TFD\"")
                                 : QStringLiteral("getRadioReport:Racal 6790GM reply [%1] not taken")
                                       .arg(QString::fromLatin1(reply.toHex(' '))));
        return false;
    }
    return true;
}
