#include "rig/serial/KenwoodCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/SerialRadioPort.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr int ifReplyLength = 38;
constexpr int frequencyReplyLength = 14;
// Half a second, in sixtieths.
constexpr int replyTimeout = 30;
constexpr double lowestMegahertz = 0.03;

// Kenwood's mode digits against the native modes they stand for.
constexpr std::array<std::pair<char, int>, 8> modeDigits{{{'1', 7},   // LSB
                                                          {'2', 12},  // USB
                                                          {'3', 1},   // CW
                                                          {'4', 18},  // FM
                                                          {'5', 24},  // AM
                                                          {'6', 32},  // FSK
                                                          {'7', 2},   // CW-R
                                                          {'9', 33}}}; // FSK-R

} // namespace

KenwoodCommandSet::KenwoodCommandSet(SerialRadioPort &port) : m_port(port) {}

void KenwoodCommandSet::selectModel(int radioType)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    m_kenwood = model && model->family == RadioFamily::KenwoodAscii;
    const QString title = RadioModelTable::title(radioType);
    // The VHF/UHF models tune well above the HF bands.
    const bool vhf = title == QLatin1String("Kenwood TS-2000") || title == QLatin1String("Kenwood TS-790");
    m_highestMegahertz = vhf ? 1300.0 : 60.0;
    m_vfo = '0';
}

int KenwoodCommandSet::kenwoodModeDigit(int nativeMode)
{
    for (const auto &[digit, mode] : modeDigits) {
        if (mode == nativeMode)
            return digit - '0';
    }
    return 0;
}

int KenwoodCommandSet::nativeModeOfDigit(char digit)
{
    for (const auto &[kenwood, mode] : modeDigits) {
        if (kenwood == digit)
            return mode;
    }
    return 0;
}

// IF: 11 digits of hertz, 5 of step, RIT offset (sign and 4 digits), RIT,
// XIT, memory channel (3), transmit, mode, VFO, scan, split, tone, tone
// number (2), shift, then ';'.
bool KenwoodCommandSet::decodeIF(const QByteArray &reply, RigReport &report)
{
    if (reply.size() != ifReplyLength || !reply.startsWith("IF") || !reply.endsWith(';'))
        return false;
    bool number = false;
    const quint64 hertz = reply.mid(2, 11).toULongLong(&number);
    if (!number)
        return false;
    report.rxCycles = hertz;
    report.rxMHz = double(hertz) / 1.0e6;
    report.RITStatus = reply.at(23);
    report.XITStatus = reply.at(24);
    report.RXTX = reply.at(28);
    report.currentMode = std::uint32_t(nativeModeOfDigit(reply.at(29)));
    report.VFONumber = reply.at(30);
    report.scanStatus = reply.at(31);
    report.splitStatus = reply.at(32);
    report.toneStatus = reply.at(33);
    report.reportAvailable = true;
    ++report.report_number;
    return true;
}

bool KenwoodCommandSet::send(const QByteArray &command)
{
    const bool sent = m_port.sendRadioCommand(PString::fromBytes(command));
    if (!sent)
        m_lastError = errno;
    return sent;
}

QByteArray KenwoodCommandSet::ask(const QByteArray &command, int length)
{
    if (!send(command))
        return {};
    PString reply;
    const int got = m_port.readRadioResponse(reply, length, replyTimeout);
    if (got != length)
        m_lastError = ETIMEDOUT;
    return reply.bytes();
}

bool KenwoodCommandSet::getRadioReport(RigReport &report)
{
    m_lastError = 0;
    RigReport fresh = report;
    if (!decodeIF(ask("IF;", ifReplyLength), fresh)) {
        m_port.readUnsolicited();
        return false;
    }
    m_vfo = fresh.VFONumber == '1' ? '1' : '0';
    // The other VFO is the transmit frequency in split.
    const QByteArray otherCommand = fresh.VFONumber == '1' ? "FA;" : "FB;";
    const QByteArray other = ask(otherCommand, frequencyReplyLength);
    bool number = false;
    const quint64 otherHertz = other.size() == frequencyReplyLength ? other.mid(2, 11).toULongLong(&number) : 0;
    fresh.altCycles = number ? otherHertz : 0;
    fresh.altMHz = double(fresh.altCycles) / 1.0e6;
    fresh.txCycles = fresh.splitStatus == '1' ? fresh.altCycles : fresh.rxCycles;
    report = fresh;
    return true;
}

void KenwoodCommandSet::setHertz(quint64 hertz)
{
    send(QByteArray("F") + (m_vfo.load() == '1' ? 'B' : 'A') + QByteArray::number(hertz).rightJustified(11, '0')
         + ';');
}

void KenwoodCommandSet::setModeNumeric(int mode)
{
    const int digit = kenwoodModeDigit(mode);
    if (digit == 0) {
        debugLog(QStringLiteral("setModeNumeric:[%1 %2] has no Kenwood mode, nothing sent")
                     .arg(mode)
                     .arg(RadioModeNames::modeToString(mode)));
        return;
    }
    send("MD" + QByteArray::number(digit) + ';');
}

void KenwoodCommandSet::setSplit(bool on)
{
    send(QByteArray("FT") + (on ? otherVfo() : m_vfo.load()) + ';');
}

void KenwoodCommandSet::setVFO(char vfo)
{
    m_vfo = vfo == '1' ? '1' : '0';
    send(QByteArray("FR") + m_vfo.load() + ";FT" + m_vfo.load() + ';');
}

void KenwoodCommandSet::setVFOBwithVFOA() { send("VV;"); }

bool KenwoodCommandSet::canTune(double megahertz) const
{
    return megahertz >= lowestMegahertz && megahertz <= m_highestMegahertz.load();
}

void KenwoodCommandSet::queueSetTimeOnMinute(bool)
{
    debugLog(QStringLiteral("queueSetTimeOnMinute:the Kenwood command set does not set the radio's clock"));
}

void KenwoodCommandSet::sendRaw(const QByteArray &bytes)
{
    send(bytes);
    m_port.readUnsolicited();
}
