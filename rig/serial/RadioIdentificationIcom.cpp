/*
 * Identifies Icom CI-V radios and PCR receivers and sets their modes. icom() first asks for a
 * matching ID and falls back on repeated mode queries, then chooses the modes by title. icomPCR()
 * checks the power reply, switches the receiver on if needed and has startPCR send the start-up
 * settings. Both leave the mode mask alone until the radio has answered acceptably.
 */
#include "rig/serial/RadioIdentification.h"

#include "rig/serial/RadioModeMask.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t readOperatingMode = 0x04;
constexpr int modeQueryTries = 5;
constexpr double pauseBetweenTries = 0.25;

// Modes to add to the default set. Titles are compared whole, so "Icom IC-756Pro" does not catch
// the ProII; an unlisted model gets RTTY only.
std::uint64_t icomModes(const QString &title)
{
    auto named = [&title](std::initializer_list<const char *> models) {
        for (const char *model : models) {
            if (title == QLatin1String(model))
                return true;
        }
        return false;
    };
    if (named({"Icom IC-703", "Icom IC-756Pro"}))
        return RadioModeMask::of({"CW-R", "RTTY", "RTTY-R"});
    if (named({"Icom IC-705"}))
        return RadioModeMask::of({"CW-R", "LSB-D", "USB-D", "FM Wide", "RTTY", "RTTY-R"});
    if (named({"Icom IC-905", "Icom IC-746Pro", "Icom IC-756ProII", "Icom IC-756ProIII", "Icom IC-7200",
               "Icom IC-7300", "Icom IC-7400", "Icom IC-7410", "Icom IC-7600", "Icom IC-7610", "Icom IC-7760"}))
        return RadioModeMask::of({"CW-R", "LSB-D", "USB-D", "RTTY", "RTTY-R"});
    if (named({"Icom IC-706MkII", "Icom IC-706MkIIG"}))
        return RadioModeMask::of({"FM Wide", "RTTY"});
    if (named({"Icom IC-7000"}))
        return RadioModeMask::of({"CW-R", "FM Wide", "RTTY", "RTTY-R"});
    if (named({"Icom IC-7100"}))
        return RadioModeMask::of({"CW-R", "LSB-D", "USB-D", "FM Wide", "RTTY", "RTTY-R", "DV"});
    if (named({"Icom IC-7700", "Icom IC-7800", "Icom IC-7850", "Icom IC-7851", "Icom IC-9100", "Icom IC-9700"}))
        return RadioModeMask::of({"CW-R", "LSB-D", "USB-D", "RTTY", "RTTY-R", "PSK", "PSK-R"});
    return RadioModeMask::of({"RTTY"});
}

// The models whose mode reply carries no filter byte.
int modeReplySize(const QString &title)
{
    static const QSet<QString> short7{QStringLiteral("Icom IC-735"), QStringLiteral("Icom IC-775"),
                                      QStringLiteral("Icom IC-781"), QStringLiteral("Ten-Tec Omni VIa")};
    // A CI-V reply is two preamble bytes, two addresses, the command, the mode and an end byte, 7
    // in all; the filter byte makes it 8. A wrong size here would spoil the mode query.
    return short7.contains(title) ? 7 : 8;
}

// Scales a level to two hex digits: 1 gives 4 and is padded to "04", 63 gives 254.99, cut to 254
// or "FE", and 64 gives 259, capped to "FF".
QByteArray twoDigitHex(std::uint16_t level)
{
    // Two digits only: full scale (259) would go out as three.
    const int scaled = std::min(int(std::trunc(level * 4.0476)), 0xFF);
    return QByteArray::number(scaled, 16).toUpper().rightJustified(2, '0');
}

} // namespace

bool RadioIdentification::icom(const QString &title)
{
    const std::uint8_t address = m_port.settings().icomAddress;
    bool accepted = m_port.rigControlOn() && m_port.icomIDMatch(address);
    if (!accepted) {
        // Many radios answer the identification query with their model's
        // factory address, not the one configured: the mode query proves
        // the radio is there whatever its address.
        m_port.readUnsolicited();
        // rigControlOn is asked again before each try, so switching control off ends the wait
        // early. Five failed tries spend 1.25 s in pauses alone, on top of the reads.
        for (int attempt = 0; attempt < modeQueryTries && m_port.rigControlOn() && !accepted; ++attempt) {
            m_port.sendIcomRadioCommand(SerialRadioPort::icomFrame(address, {readOperatingMode}));
            accepted = m_port.readAndCheckIcomFlag(mBuffer, readOperatingMode, modeReplySize(title), ReadTimeout::halfSecond);
            if (!accepted)
                pause(pauseBetweenTries);
        }
    }
    if (!accepted)
        return false;
    if (title.startsWith(QLatin1String("XieGu")))
        exactly(RadioModeMask::of({"CW", "CW-R", "LSB", "LSB-D", "USB", "USB-D", "FM Narrow", "AM"}));
    else if (title == QLatin1String("Icom IC-718"))
        exactly(RadioModeMask::of({"CW", "CW-R", "LSB", "USB", "AM", "RTTY", "RTTY-R"}));
    else
        adds(icomModes(title));
    return true;
}

bool RadioIdentification::icomPCR(const QString &title)
{
    const bool pcr2500 = title == QLatin1String("Icom PCR-2500");
    send("H1?\r\n");
    read(5, ReadTimeout::halfSecond);
    // The PCR-2500 reply begins with "H1" itself; for the other receivers it is looked for one
    // byte further in. Both checks below shift by this offset.
    const int at = pcr2500 ? 0 : 1;
    if (reply().mid(at, 2) != "H1")
        return false;
    // "H100" is a receiver switched off; the digit two places after "H1"
    // tells.
    if (mBuffer.at(at + 3) == '0') {
        send("H101\r\n");
        pcr2500 ? void(read(6, ReadTimeout::sixthSecond)) : drain();
    }
    startPCR(pcr2500);
    // Replaces the whole mask, so the PCR-2500 extras must be added after it.
    exactly(RadioModeMask::of({"CW", "LSB", "USB", "FM Wide", "FM Narrow", "AM"}));
    if (pcr2500)
        adds(RadioModeMask::of({"DV", "P25"}));
    return true;
}

void RadioIdentification::startPCR(bool pcr2500)
{
    const QList<QByteArray> commands{
        "G300",
        "J41" + twoDigitHex(m_environment.radioSquelch),
        "J40" + twoDigitHex(m_environment.radioVolume),
        "J4700",
        "J4380",
        "J4500",
        "J5000",
        "J4600",
        "J4A80",
    };
    // Replies are taken off the line after each command but not checked. The PCR-2500 gets up to a
    // sixth of a second to answer, the others no wait.
    for (const QByteArray &command : commands) {
        send(command + "\r\n");
        if (pcr2500)
            read(6, ReadTimeout::sixthSecond);
        else
            drain();
    }
}
