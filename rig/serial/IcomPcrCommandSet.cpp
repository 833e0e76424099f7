/*
 * Builds text commands for the PCR receivers and decodes their signal reply. Frequency and mode
 * changes both end in tune, which takes the mode from the stored state, while volume and squelch
 * share sendLevel. Each of these sends is followed by afterCommand, so that its answer is dealt
 * with before the next poll asks for the meter.
 */
#include "rig/serial/IcomPcrCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/serial/SerialRadioPort.h"

#include <algorithm>

namespace {

constexpr int sixthSecond = 10;
constexpr int halfSecond = 30;

// An unlisted mode gives an empty suffix, so the tuning command then carries the frequency without
// mode or filter.
const char *modeSuffix(int mode)
{
    switch (mode) {
    case 7: return "000000";
    case 12: return "010000";
    case 24: return "020200";
    case 1: return "030000";
    case 18: return "050300";
    case 22: return "060400";
    case 50: return "070400";
    case 51: return "080400";
    default: return "";
    }
}

} // namespace

IcomPcrCommandSet::IcomPcrCommandSet(SerialRadioPort &port) : SerialFamilyCommandSet(port, {RadioFamily::IcomPCR}) {}

QByteArray IcomPcrCommandSet::tuningCommand(quint64 hertz, int mode)
{
    return "K00" + QByteArray::number(hertz).rightJustified(9, '0') + modeSuffix(mode) + "\r\n";
}

// The receivers take two hex digits: full scale (64 × 4.0476 = 259) would
// go out as three, so the value stops at FF.
QByteArray IcomPcrCommandSet::levelCommand(const char *prefix, int level64)
{
    // The product is cut, not rounded: level 32 gives 129.5, hence 129, sent as "81".
    const int x = std::clamp(int(level64 * 4.0476), 0, 0xFF);
    return QByteArray(prefix) + QByteArray::number(x, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

std::optional<std::uint32_t> IcomPcrCommandSet::sMeterOf(const QByteArray &reply, bool pcr2500)
{
    // The PCR-2500 reply is one byte shorter, so its digits start one place earlier. FF becomes
    // 255 × 0.7058823 = 180.
    const int first = pcr2500 ? 3 : 4;
    const std::optional<std::uint32_t> n = hexAt(reply, first, first + 1);
    if (!n)
        return std::nullopt;
    return std::uint32_t(roundHalfAway(*n * 0.7058823));
}

void IcomPcrCommandSet::afterCommand()
{
    if (pcr2500())
        read(6, sixthSecond);
    else
        drain();
}

void IcomPcrCommandSet::tune(quint64 hertz)
{
    send(tuningCommand(hertz, mode()));
    afterCommand();
}

// The argument is unused: tune reads mode(), so the new mode must already be stored when this
// runs.
void IcomPcrCommandSet::sendMode(int)
{
    // Until a frequency is known there is nothing to carry the mode.
    if (hertz() == 0) {
        debugLog(QStringLiteral("setModeNumeric:PCR receiver frequency not yet known, mode kept for the next tune"));
        return;
    }
    tune(hertz());
}

void IcomPcrCommandSet::sendLevel(const char *prefix, int level259, std::atomic<std::uint16_t> &field)
{
    if (radioType() < 0)
        return;
    // The kept level is on the 0 ... 64 scale, not the caller's: 130 is kept as 32, and 256 to 259
    // all become 64.
    const int level64 = std::clamp(level259 / 4, 0, 64);
    field = std::uint16_t(level64);
    send(levelCommand(prefix, level64));
    afterCommand();
}

void IcomPcrCommandSet::setRadioVolume(int level259) { sendLevel("J40", level259, mRadioVolume); }

void IcomPcrCommandSet::setRadioSquelch(int level259) { sendLevel("J41", level259, mRadioSquelch); }

bool IcomPcrCommandSet::poll(const RadioCapabilities &can, RigReport &report)
{
    if (!can.mSMeterSupported)
        return false;
    const QByteArray reply = ask("I1?\r\n", pcr2500() ? 6 : 7, halfSecond);
    if (reply.isEmpty()) {
        notTaken(QStringLiteral("getRadioReport:PCR receiver did not answer \"I1?\""));
        return false;
    }
    // A reply without readable digits still counts as a successful poll, since the receiver did
    // answer; the report keeps its earlier S-meter value.
    if (const std::optional<std::uint32_t> meter = sMeterOf(reply, pcr2500()))
        report.sMeter = *meter;
    else
        notTaken(QStringLiteral("getRadioReport:PCR signal reply [%1] carries no level, S-meter kept")
                     .arg(QString::fromLatin1(reply.toHex(' '))));
    return true;
}
