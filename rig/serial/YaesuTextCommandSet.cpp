/*
 * Builds the semicolon-terminated text commands for frequency, mode, VFO, split, receivers, levels
 * and clock, choosing the form by the selected model. The VFO kept in m_vfo decides which variant
 * several commands take, such as FA or FB for a frequency. A band change on group A radios has to
 * go out, and be waited for, before the frequency, so the last band sent is remembered to avoid
 * repeating it. Model and capabilities are shared under a mutex and read as copies; selectModel
 * replaces both and resets VFO and band.
 */
#include "rig/serial/YaesuTextCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioTuningRange.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

#include <QTimeZone>
#include <cerrno>

namespace {

using M = YaesuTextModel;

// The radio needs this long after a band change before it takes a frequency.
constexpr double bandSelectPause = 0.12;
// Nothing at or above this fits any form, whatever its digits.
constexpr quint64 gigahertz = 1000000000ULL;

// Eight digits give 99,999,999.
quint64 largestOfDigits(int digits)
{
    quint64 limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    return limit - 1;
}

// Pads with zeros on the left but does not cut: 7100000 at width 8 becomes 07100000, while a
// longer number would stretch the command. setHertz therefore checks the range first.
QByteArray digits(quint64 value, int width) { return QByteArray::number(value).rightJustified(width, '0'); }

} // namespace

// An empty clock function falls back to the system time in UTC; a supplied one decides the moment
// yaesuSetTime sends.
YaesuTextCommandSet::YaesuTextCommandSet(SerialRadioPort &port, Now now)
    : TextCommandSet(port), m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); }))
{
}

void YaesuTextCommandSet::selectModel(int radioType)
{
    {
        std::lock_guard lock(m_modelMutex);
        m_model = YaesuTextModel::forType(radioType);
        m_capabilities = RadioCapabilities::forType(radioType);
    }
    m_vfo = '0';
    // With -1 the band last sent to the previous radio cannot suppress the band command to the new
    // one.
    m_lastYaesuBand = -1;
}

void YaesuTextCommandSet::setCapabilities(const RadioCapabilities &capabilities)
{
    std::lock_guard lock(m_modelMutex);
    m_capabilities = capabilities;
}

YaesuTextModel YaesuTextCommandSet::model() const
{
    std::lock_guard lock(m_modelMutex);
    return m_model;
}

RadioCapabilities YaesuTextCommandSet::capabilities() const
{
    std::lock_guard lock(m_modelMutex);
    return m_capabilities;
}

void YaesuTextCommandSet::setHertz(quint64 hertz)
{
    const YaesuTextModel radio = model();
    if (!radio.known())
        return;
    // The stepper of the rig window tunes without the range check: a
    // frequency the command cannot hold would reach the radio cut short.
    const int width = radio.frequencyDigits();
    // At a width of eight, 99,999,999 Hz passes and 100,000,000 Hz is refused.
    if (hertz >= gigahertz || hertz > largestOfDigits(width)) {
        debugLog(QStringLiteral("setHertz:[%1] Hz does not fit the radio's %2-digit frequency command, nothing sent")
                     .arg(hertz)
                     .arg(width));
        return;
    }
    if (radio.group == YaesuTextModel::Group::A)
        selectBand(radio, hertz);
    sendFrequency(radio, hertz);
}

void YaesuTextCommandSet::selectBand(const YaesuTextModel &radio, quint64 hertz)
{
    const int band = YaesuTextModes::yaesuBandSelect(hertz, radio.radioType);
    if (band == m_lastYaesuBand.load())
        return;
    m_lastYaesuBand = band;
    QByteArray command = "BS";
    // This model wants the VFO digit before the band: band 5 on VFO '1' is BS105; here and BS05;
    // on the others.
    if (radio.radioType == M::ftx1 && (vfo() == '0' || vfo() == '1'))
        command += vfo();
    command += QString::asprintf("%02d;", band).toLatin1();
    if (m_port.settings().debug)
        debugLog(QString::asprintf("newYaesuBand:%g mHz %d [%s]", double(hertz) / 1.0e6, band, command.constData()));
    send(command);
    // The wait belongs here because setHertz sends the frequency as soon as this returns.
    m_port.timing().pause(bandSelectPause);
}

void YaesuTextCommandSet::sendFrequency(const YaesuTextModel &radio, quint64 hertz)
{
    // With memory ('2') selected there is no VFO to write to, so no frequency is sent. On VFO '1'
    // with nine digits, 14,250,000 Hz goes out as FB014250000;
    if (vfo() != '0' && vfo() != '1')
        return;
    send(QByteArray(vfo() == '0' ? "FA" : "FB") + digits(hertz, radio.frequencyDigits()) + ';');
}

void YaesuTextCommandSet::setModeNumeric(int mode)
{
    const QByteArray command = YaesuTextModes::modeCommand(model(), mode, vfo());
    if (command.isEmpty()) {
        if (m_port.settings().debug)
            debugLog(QStringLiteral("setModeNumeric:[%1 %2] has no command on this radio, nothing sent")
                         .arg(mode)
                         .arg(RadioModeNames::modeToString(mode)));
        return;
    }
    send(command);
}

void YaesuTextCommandSet::setVFO(char vfoNumber)
{
    const YaesuTextModel radio = model();
    if (!radio.known())
        return;
    // Remembered even when the next check ends the call, as on the FT991 and FT891: frequency,
    // mode and level commands still follow the choice.
    m_vfo = vfoNumber;
    if (!capabilities().mCanSetActiveReceiveVFO || radio.isOneOf({M::ft991, M::ft891}))
        return;
    if (vfoNumber == '0')
        send("VS0;");
    else if (vfoNumber == '1')
        send("VS1;");
    else if (vfoNumber == '2')
        send("MC000;");
}

void YaesuTextCommandSet::copyVfo(const QByteArray &command)
{
    // Both copy directions share this check, so neither sends anything to a closed port or to a
    // model that cannot copy.
    if (!model().copiesVfos() || !m_port.isOpen())
        return;
    send(command);
    m_port.readUnsolicited();
}

void YaesuTextCommandSet::setVFOBwithVFOA() { copyVfo("AB;"); }

void YaesuTextCommandSet::setVFOAwithVFOB() { copyVfo("BA;"); }

void YaesuTextCommandSet::setSplit(bool on)
{
    const YaesuTextModel radio = model();
    // Sets the receiver first and the transmitter second, with pending input read in between so
    // that it does not run into the second command.
    auto throughReceiver = [this, on](const char *receiverCommand) {
        send(receiverCommand);
        m_port.readUnsolicited();
        send(on ? "FT3;" : "FT2;");
    };
    if (radio.isNewest())
        send(on ? "ST1;" : "ST0;");
    else if (radio.isOneOf({M::ftdx1200, M::ftdx3000, M::ftdx5000, M::ftdx9000, M::ft2000}))
        throughReceiver(on ? "FR2;" : "FR0;");
    else if (radio.radioType == M::ft950)
        throughReceiver("FR0;");
    else if (radio.radioType == M::ft991)
        send(on ? "FT3;" : "FT2;");
    else if (radio.radioType == M::ft450)
        send(on ? "FT1;" : "FT0;");
}

void YaesuTextCommandSet::setSecondReceiver(bool on)
{
    const YaesuTextModel radio = model();
    if (radio.isNewest()) {
        // The state is asked first so that a command goes out only if something has to change. An
        // incomplete reply changes nothing.
        const QByteArray state = ask("FR;", 5);
        if (state.size() != 5)
            return;
        // On means 00 and off means 01 in the two digits. A reply of FR01; leads to FR00; when
        // switching on and to no command when switching off.
        if (on && (state.at(2) == '1' || state.at(3) == '1'))
            send("FR00;");
        else if (!on && (state.at(2) == '1' || state.at(3) == '0'))
            send("FR01;");
    } else if (radio.isOneOf({M::ftdx5000, M::ftdx9000})) {
        const QByteArray state = ask("FR;", 4);
        if (state.size() != 4)
            return;
        // Switching on adds 2 to the digit and switching off takes 2 away, so 0 pairs with 2 and 1
        // with 3. The low bit, a separate setting, survives, and a digit already in the wanted
        // range sends nothing.
        const char now = state.at(2);
        if (on && now == '1')
            send("FR3;");
        else if (on && now == '0')
            send("FR2;");
        else if (!on && now == '3')
            send("FR1;");
        else if (!on && now == '2')
            send("FR0;");
    }
}

// The level is padded to three digits but not limited: AG0 with 37 becomes AG0037;
void YaesuTextCommandSet::sendLevel(const QByteArray &command, int level259)
{
    send(command + QByteArray::number(level259).rightJustified(3, '0') + ';');
    m_port.readUnsolicited();
}

void YaesuTextCommandSet::setRadioVolume(int level259)
{
    const YaesuTextModel radio = model();
    if (!radio.known())
        return;
    // Group A radios get AG0 for either VFO; on the others any VFO but '0' selects AG1.
    const bool byVfo = radio.group != YaesuTextModel::Group::A;
    sendLevel(byVfo && vfo() != '0' ? "AG1" : "AG0", level259);
}

void YaesuTextCommandSet::setRadioSquelch(int level259)
{
    const YaesuTextModel radio = model();
    if (!radio.known())
        return;
    // The list differs from the volume rule above, so the two tests cannot share one condition.
    const bool byVfo = radio.isOneOf({M::ftdx1200, M::ftdx3000, M::ftdx5000, M::ftdx9000, M::ft2000});
    sendLevel(byVfo && vfo() != '0' ? "SQ1" : "SQ0", level259);
}

bool YaesuTextCommandSet::canTune(double megahertz) const
{
    return RadioTuningRange::canTune(model().radioType, megahertz, 0, 0, m_port.settings().debug);
}

// The moment is converted to UTC before formatting: 10:30:05 in a zone two hours ahead is sent as
// DT1083005; and the zone goes out separately.
QList<QByteArray> YaesuTextCommandSet::clockCommands(const QDateTime &moment, int zoneOffsetSeconds)
{
    const QDateTime utc = moment.toUTC();
    return {"DT0" + utc.toString(QStringLiteral("yyyyMMdd")).toLatin1() + ';',
            "DT1" + utc.toString(QStringLiteral("HHmmss")).toLatin1() + ';',
            "DT2" + YaesuTextModes::zoneOffsetText(zoneOffsetSeconds) + ';'};
}

void YaesuTextCommandSet::setTime(bool local) { yaesuSetTime(local); }

// The radio keeps UTC with the zone beside it, so the local switch changes
// nothing.
void YaesuTextCommandSet::yaesuSetTime(bool)
{
    if (!model().hasClock() || !m_port.isOpen())
        return;
    const QDateTime now = m_now();
    // The offset is taken for this very moment, so daylight saving time is included when it
    // applies.
    const int offset = QTimeZone::systemTimeZone().offsetFromUtc(now);
    // Matched by index to the list from clockCommands; a change in its order or length must be
    // made here too.
    static const char *const labels[] = {"setDate", "setTime", "setZone"};
    const QList<QByteArray> commands = clockCommands(now, offset);
    for (int i = 0; i < commands.size(); ++i) {
        send(commands.at(i));
        if (m_port.settings().debug)
            debugLog(QString::asprintf("%s:[%s]", labels[i], commands.at(i).constData()));
        // The answer to each command is read before the next one is sent, and its content is
        // dropped.
        PString answer;
        m_port.readRadioResponse(answer, PString::capacity, 0);
    }
}

// Sent unchanged, so the caller has to supply the closing semicolon.
void YaesuTextCommandSet::sendRaw(const QByteArray &bytes)
{
    send(bytes);
    m_port.readUnsolicited();
}
