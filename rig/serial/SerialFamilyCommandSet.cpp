/*
 * Provides what the command sets of several serial families share: the chosen model, its
 * capabilities, and the last known frequency, mode and VFO. The setters record a value and then
 * pass it to tune, sendMode or sendVFO, while getRadioReport lets poll fill in a report and
 * records the result. All of these do nothing until selectModel has accepted a model from
 * m_families. The parsing helpers at the end count reply positions from 1, with the last position
 * included.
 */
#include "rig/serial/SerialFamilyCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioTuningRange.h"
#include "rig/serial/PString.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

SerialFamilyCommandSet::SerialFamilyCommandSet(SerialRadioPort &port, std::initializer_list<RadioFamily> families)
    : TextCommandSet(port), m_families(families)
{
}

void SerialFamilyCommandSet::selectModel(int radioType)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    const bool ours = model && std::find(m_families.begin(), m_families.end(), model->family) != m_families.end();
    // The -1 is what makes the setters and getRadioReport return early for a model of another
    // family. The capabilities below are stored in either case.
    m_radioType = ours ? radioType : -1;
    {
        std::lock_guard lock(m_capabilitiesMutex);
        m_capabilities = RadioCapabilities::forType(radioType);
    }
    m_mode = 1;
    m_hertz = 0;
    m_vfo = '0';
    // Called last, and outside the lock, so that it sees the new type and the reset state and can
    // itself call capabilities().
    modelChanged();
}

void SerialFamilyCommandSet::setCapabilities(const RadioCapabilities &capabilities)
{
    std::lock_guard lock(m_capabilitiesMutex);
    m_capabilities = capabilities;
}

RadioCapabilities SerialFamilyCommandSet::capabilities() const
{
    std::lock_guard lock(m_capabilitiesMutex);
    return m_capabilities;
}

bool SerialFamilyCommandSet::debug() { return m_port.settings().debug; }

bool SerialFamilyCommandSet::getRadioReport(RigReport &report)
{
    if (radioType() < 0)
        return false;
    // The controller's record holds what it last asked of the radio.
    m_mode = int(report.currentMode);
    // A zero frequency or VFO means nothing is known, so the earlier value is kept.
    if (report.rxCycles > 0)
        m_hertz = report.rxCycles;
    if (report.VFONumber)
        m_vfo = report.VFONumber;
    // The poll works on a copy, so a failed one leaves the caller's report as it was.
    RigReport polled = report;
    if (!poll(capabilities(), polled))
        return false;
    report = polled;
    // A good poll forgets the last complaint, so the same problem is logged again if it returns.
    m_lastNotTaken.clear();
    m_mode = int(report.currentMode);
    m_hertz = report.rxCycles;
    m_vfo = report.VFONumber ? report.VFONumber : '0';
    return true;
}

void SerialFamilyCommandSet::setHertz(quint64 hertz)
{
    if (radioType() < 0)
        return;
    // Recorded before the command goes out. The range is not checked here; canTune answers that
    // separately.
    m_hertz = hertz;
    tune(hertz);
}

void SerialFamilyCommandSet::setModeNumeric(int mode)
{
    if (radioType() < 0)
        return;
    m_mode = mode;
    sendMode(mode);
}

void SerialFamilyCommandSet::setVFO(char vfo)
{
    if (radioType() < 0)
        return;
    m_vfo = vfo;
    sendVFO(vfo);
}

bool SerialFamilyCommandSet::canTune(double megahertz) const
{
    return RadioTuningRange::canTune(radioType(), megahertz, 0, 0, m_port.settings().debug);
}

void SerialFamilyCommandSet::sendRaw(const QByteArray &bytes)
{
    send(bytes);
    // The answer to a raw command is dropped so that the next poll doesn't take it for its own.
    m_port.readUnsolicited();
}

QByteArray SerialFamilyCommandSet::read(int count, int timeoutSixtieths)
{
    PString reply;
    m_port.readRadioResponse(reply, count, timeoutSixtieths);
    return reply.bytes();
}

void SerialFamilyCommandSet::drain() { m_port.readUnsolicited(); }

void SerialFamilyCommandSet::pause(double seconds) { m_port.timing().pause(seconds); }

// Logs a reason only when it differs from the last one, which keeps a repeated failure from
// filling the log.
void SerialFamilyCommandSet::notTaken(const QString &why)
{
    if (why == m_lastNotTaken)
        return;
    m_lastNotTaken = why;
    debugLog(why);
}

std::optional<std::uint64_t> SerialFamilyCommandSet::decimalAt(const QByteArray &reply, int first, int last)
{
    // Leading spaces are skipped and reading stops at the first non-digit: positions 3 to 8 of "FA
    // 14250" give 14250. A last position beyond the reply is cut back, and a field without digits
    // gives no value.
    int i = first - 1;
    const int end = std::min<int>(last, int(reply.size()));
    while (i < end && reply.at(i) == ' ')
        ++i;
    std::uint64_t value = 0;
    bool any = false;
    for (; i < end && reply.at(i) >= '0' && reply.at(i) <= '9'; ++i) {
        value = value * 10 + std::uint64_t(reply.at(i) - '0');
        any = true;
    }
    return any ? std::optional(value) : std::nullopt;
}

std::optional<double> SerialFamilyCommandSet::numberAt(const QByteArray &reply, int first, int last)
{
    const QByteArray field = reply.mid(first - 1, std::max(0, last - first + 1)).trimmed();
    int used = 0;
    bool digit = false;
    for (; used < field.size(); ++used) {
        const char c = field.at(used);
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!(c == '.' || ((c == '-' || c == '+') && used == 0)))
            break;
    }
    if (!digit)
        return std::nullopt;
    bool ok = false;
    const double value = field.left(used).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<std::uint32_t> SerialFamilyCommandSet::hexAt(const QByteArray &reply, int first, int last)
{
    // Stricter than decimalAt: the whole field must lie within the reply and hold nothing but hex
    // digits. "1F" gives 1 * 16 + 15 = 31; beyond eight digits only the low 32 bits remain.
    if (first < 1 || last > reply.size() || last < first)
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = first - 1; i < last; ++i) {
        const char c = reply.at(i);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint32_t(digit);
    }
    return value;
}

char SerialFamilyCommandSet::at(const QByteArray &reply, int position)
{
    // A position outside the reply gives a null character, so a caller can compare without
    // checking the length first.
    return position >= 1 && position <= reply.size() ? reply.at(position - 1) : '\0';
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
long SerialFamilyCommandSet::roundHalfAway(double value) { return std::lround(value); }
