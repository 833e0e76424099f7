/*
 * Turns the text of one whole client command into either an answer string or a queued change on
 * the radio. carryOut picks the branch by how the text begins: queries format the radio's reported
 * state behind a name and a length and return it, while set commands pull their values out with
 * tagValue, convert them and hand them on, returning nothing. Frequencies are in kHz on the
 * client's side and in MHz on the radio's, and data modes are translated both ways through the two
 * names setMappedDataModes stored, which have to be set before a command that uses a data mode.
 */
#include "integration/listeners/DXLabCommands.h"

#include "integration/listeners/DXLabRadio.h"
#include "platform/DebugLog.h"

#include <QLocale>

namespace {

// Both tags stop before the length, so tagValue can step over whatever number the client wrote
// there.
const QString freqTag = QStringLiteral("<xcvrfreq:");
const QString modeTag = QStringLiteral("<xcvrmode:");
const QString dataUpper = QStringLiteral("DATA-U");
const QString dataLower = QStringLiteral("DATA-L");
// A split frequency is at most ten characters, "  14074.000".
constexpr qsizetype splitFrequencyWidth = 10;

} // namespace

// Only a reference is kept, so the radio has to outlive this object.
DXLabCommands::DXLabCommands(DXLabRadio &radio)
    : m_radio(radio)
{
}

// Nothing here locks: QBDXLabServer sets the names and carries out the commands on the same serial
// queue.
void DXLabCommands::setMappedDataModes(const QString &usbData, const QString &lsbData)
{
    m_usbData = usbData;
    m_lsbData = lsbData;
}

double DXLabCommands::kilohertz(const QString &text)
{
    // Clients write numbers the same way in every country: the operator's
    // locale would read "14,074.000" as 14.074 kHz, or not at all.
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Empty or unreadable text gives 0.0, which a caller can't tell from a 0 the client sent.
    return ok ? value : 0.0;
}

QString DXLabCommands::stateText(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("ON");
    case 0:
        return QStringLiteral("OFF");
    // A state that is neither 1 nor 0 is reported as such and not passed off as OFF.
    default:
        return QStringLiteral("ERR");
    }
}

// Takes the value by its brackets and never checks the length: "<xcvrfreq:10>
// 14074.000<xcvrmode:3>USB" gives " 14074.000" for the frequency tag. For the mode tag it gives
// "USB" with toEnd and nothing without it, since no "<" follows. A tag that has no ">" after it
// gives an empty string, not nothing.
std::optional<QString> DXLabCommands::tagValue(const QString &command, const QString &tag, bool toEnd)
{
    const qsizetype tagStart = command.indexOf(tag);
    if (tagStart < 0)
        return std::nullopt;
    const qsizetype close = command.indexOf(QLatin1Char('>'), tagStart + tag.size());
    if (close < 0)
        return QString();
    const qsizetype valueStart = close + 1;
    const qsizetype next = command.indexOf(QLatin1Char('<'), valueStart);
    if (next < 0)
        return toEnd ? command.mid(valueStart) : std::optional<QString>();
    return command.mid(valueStart, next - valueStart);
}

// The length is part of each match, so "9>CmdGetFreq" is not recognised. Only the beginning is
// compared, so further text may follow the name.
std::optional<QString> DXLabCommands::carryOut(const QString &command)
{
    auto is = [&command](const char *beginning) { return command.startsWith(QLatin1String(beginning)); };
    if (is("10>CmdGetFreq"))
        return queryFrequency(m_radio.currentRxMhz(), QStringLiteral("CmdFreq"));
    if (is("12>CmdGetTXFreq"))
        return queryFrequency(m_radio.currentTxMhz(), QStringLiteral("CmdTXFreq"));
    if (is("8>CmdSplit<parameters:"))
        return taggedAnswer(QStringLiteral("CmdSplit"), QStringLiteral("CmdSplit:Query Split"), stateText(m_radio.radioInSplit()));
    // CmdSplit and CmdSendSplit are both answered under the name CmdSplit; only the debug line
    // tells them apart.
    if (is("12>CmdSendSplit<parameters:"))
        return taggedAnswer(QStringLiteral("CmdSplit"), QStringLiteral("CmdSendSplit:Query Split"), stateText(m_radio.radioInSplit()));
    if (is("9>CmdSendTx<parameters:"))
        return taggedAnswer(QStringLiteral("CmdTX"), QStringLiteral("CmdSendTx:Query PTT"), stateText(m_radio.radioInTransmit()));
    if (is("11>CmdSendMode<parameters:"))
        return taggedAnswer(QStringLiteral("CmdMode"), QStringLiteral("CmdSendMode:Query Mode"), radioModeToData(m_radio.currentRadioMode()));
    // The set commands don't return from their branch; they fall through to the empty result at
    // the end, so the client gets no reply.
    if (is("10>CmdSetFreq"))
        setFrequency(command);
    else if (is("11>CmdQSXSplit"))
        setSplitFrequency(command);
    else if (is("10>CmdSetMode"))
        setMode(command);
    else if (is("14>CmdSetFreqMode"))
        setFrequencyAndMode(command);
    else if (is("5>CmdRX")) {
        if (m_debug)
            debugLog(QStringLiteral("QBDXLabServer:CmdRX"));
        // The change is only queued, so a CmdSendTx right behind it may still be answered with the
        // state polled before.
        m_radio.setPTTQueued(QStringLiteral("OFF"));
    } else if (is("5>CmdTX")) {
        if (m_debug)
            debugLog(QStringLiteral("QBDXLabServer:CmdTX"));
        m_radio.setPTTQueued(QStringLiteral("ON"));
    } else {
        // Logged even with debug off; the client decides how long the text is, so only 200
        // characters of it are kept.
        debugLog(QStringLiteral("QBDXLabServer:unrecognized <command:%1").arg(command.left(200)));
    }
    return std::nullopt;
}

// Prints kHz to three decimals, right-aligned in ten places: 14.074 MHz becomes " 14074.000". The
// added 0.0001 kHz shifts the rounding slightly upwards, so 14074.00045 prints as 14074.001 and
// not as 14074.000. asprintf writes "." whatever the operator's locale.
QString DXLabCommands::queryFrequency(double megahertz, const QString &tag)
{
    // The length stays 10 whatever the width of the number printed.
    const QString answer = QStringLiteral("<%1:10>").arg(tag) + QString::asprintf("%10.3f", megahertz * 1000.0 + 0.0001);
    if (m_debug) {
        const bool rx = tag == QLatin1String("CmdFreq");
        debugLog(rx ? QStringLiteral("QBDXLabServer:CmdGetFreq:Query Frequency response:%1").arg(answer)
                    : QStringLiteral("QBDXLabServer:CmdGetTXFreq:Query TxFrequency response:%1").arg(answer));
    }
    return answer;
}

// The debug line names the query: "CmdSendTx:Query PTT".
QString DXLabCommands::taggedAnswer(const QString &tag, const QString &query, const QString &text)
{
    // The length is counted from the text, as in "<CmdMode:3>USB". The text is filled in last, so
    // a "%1" inside it is not taken for a placeholder.
    const QString answer = QStringLiteral("<%1:%2>%3").arg(tag).arg(text.size()).arg(text);
    if (m_debug)
        debugLog(QStringLiteral("QBDXLabServer:%1 response:%2").arg(query, answer));
    return answer;
}

// Only the exact, upper-case names are translated; every other mode goes to the radio as the
// client wrote it.
QString DXLabCommands::dataModeToRadio(const QString &mode) const
{
    if (mode == dataUpper)
        return m_usbData;
    if (mode == dataLower)
        return m_lsbData;
    return mode;
}

// The reverse of dataModeToRadio. Without the empty checks a radio that reports an empty mode
// would be shown as DATA-U whenever no name is set. If both names are the same, DATA-U wins.
QString DXLabCommands::radioModeToData(const QString &mode) const
{
    if (!m_usbData.isEmpty() && mode == m_usbData)
        return dataUpper;
    if (!m_lsbData.isEmpty() && mode == m_lsbData)
        return dataLower;
    return mode;
}

void DXLabCommands::setFrequency(const QString &command)
{
    const std::optional<QString> value = tagValue(command, freqTag, true);
    // Without the tag the radio keeps its frequency; going on would send it 0.
    if (!value)
        return;
    // " 14074.000" reads as 14074.0 kHz and goes on as 14.074 MHz.
    const double megahertz = kilohertz(*value) / 1000.0;
    if (m_debug)
        debugLog(QStringLiteral("QBDXLabServer:CmdSetFreq:kHzString:%1 mHz:[%2]").arg(*value).arg(megahertz, 0, 'f', 6));
    m_radio.setFrequencyMHzQueued(megahertz);
}

// Changes the transmit frequency only. Cutting the value first keeps text behind the number from
// spoiling it: " 14076.000xyz" still reads as 14076 kHz here, while setFrequency would read it as
// 0.
void DXLabCommands::setSplitFrequency(const QString &command)
{
    const std::optional<QString> value = tagValue(command, freqTag, true);
    if (!value)
        return;
    // A shorter value is read from what is there.
    const QString text = value->left(splitFrequencyWidth);
    const double megahertz = kilohertz(text) / 1000.0;
    if (m_debug)
        debugLog(QStringLiteral("QBDXLabServer:CmdQSXSplit:kHzString:%1 mHz:[%2]").arg(text).arg(megahertz, 0, 'f', 6));
    m_radio.setTxFrequencyMHzQueued(megahertz);
}

void DXLabCommands::setMode(const QString &command)
{
    // Without a tag after the mode the command is ignored.
    const std::optional<QString> mode = tagValue(command, modeTag, false);
    if (!mode)
        return;
    const QString mapped = dataModeToRadio(*mode);
    if (m_debug)
        debugLog(QStringLiteral("QBDXLabServer:CmdSetMode:modeStr:[%1] mappedModeStr:[%2]").arg(*mode, mapped));
    m_radio.setModeWithStringQueued(mapped);
}

// Unlike in setFrequency and setMode, a missing tag does not stop the command: the frequency then
// goes out as 0 and the mode as an empty string. The mode may also be the last thing in the text.
// Both values travel in one call, so the radio side gets them together.
void DXLabCommands::setFrequencyAndMode(const QString &command)
{
    const QString frequencyText = tagValue(command, freqTag, true).value_or(QString());
    const double megahertz = kilohertz(frequencyText) / 1000.0;
    const QString mode = dataModeToRadio(tagValue(command, modeTag, true).value_or(QString()));
    if (m_debug) {
        debugLog(QStringLiteral("QBDXLabServer:CmdSetFreqMode:kHzString:[%1] mHz:[%2] modeString:[%3]")
                     .arg(frequencyText)
                     .arg(megahertz, 0, 'f', 6)
                     .arg(mode));
    }
    m_radio.queueFrequencyAndModeString(megahertz, mode);
}
