/*
 * Turns the program's settings into Kenwood text commands, with KenwoodModel deciding which
 * command a model takes. selectModel comes first: it loads the model and capabilities and resets
 * the remembered VFO and split. Those two are shared state: setVFO and setSplit record them, and
 * later frequency, mode, VFO and split commands depend on them. Model and capabilities are guarded
 * by a mutex, the remaining state shown here is atomic.
 */
#include "rig/serial/KenwoodCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioTuningRange.h"
#include "rig/serial/KenwoodModes.h"
#include "rig/serial/SerialRadioPort.h"

#include <cerrno>

KenwoodCommandSet::KenwoodCommandSet(SerialRadioPort &port) : TextCommandSet(port) {}

void KenwoodCommandSet::selectModel(int radioType)
{
    const std::optional<RadioModel> item = RadioModelTable::model(radioType);
    // An unknown radio type has no table entry and counts as not Kenwood, which stops setHertz and
    // makes pollsSelectedModel false.
    m_kenwood = item && item->family == RadioFamily::KenwoodAscii;
    m_radioType = radioType;
    {
        std::lock_guard lock(m_modelMutex);
        m_model = KenwoodModel::forType(radioType);
        m_capabilities = RadioCapabilities::forType(radioType);
    }
    // Both describe the previous radio, so they go back to VFO A without split; a leftover '1'
    // would send the first frequency to VFO B.
    m_vfo = '0';
    m_splitStatus = '0';
}

void KenwoodCommandSet::setCapabilities(const RadioCapabilities &capabilities)
{
    std::lock_guard lock(m_modelMutex);
    m_capabilities = capabilities;
}

// Returns a copy so that the lock is released before the caller starts serial traffic. The mutex
// is not recursive, so this must not be called with it held.
KenwoodModel KenwoodCommandSet::model() const
{
    std::lock_guard lock(m_modelMutex);
    return m_model;
}

RadioCapabilities KenwoodCommandSet::capabilities() const
{
    std::lock_guard lock(m_modelMutex);
    return m_capabilities;
}

void KenwoodCommandSet::setHertz(quint64 hertz)
{
    if (!m_kenwood.load())
        return;
    // Eleven digits with leading zeros: 14250000 Hz on VFO A is "FA00014250000;". Any vfo but '1'
    // addresses A.
    send(QByteArray("F") + (vfo() == '1' ? 'B' : 'A') + QByteArray::number(hertz).rightJustified(11, '0') + ';');
}

void KenwoodCommandSet::setModeNumeric(int mode)
{
    const QByteArray command = KenwoodModes::modeCommand(model(), mode, vfo(), m_subReceiver.load());
    if (command.isEmpty()) {
        if (m_port.settings().debug)
            debugLog(QStringLiteral("setModeNumeric:[%1 %2] has no command on this radio, nothing sent")
                         .arg(mode)
                         .arg(RadioModeNames::modeToString(mode)));
        return;
    }
    send(command);
}

void KenwoodCommandSet::setVFO(char vfoNumber)
{
    // Recorded even when the model has no VFO command, because setHertz and setSplit choose by
    // this value.
    m_vfo = vfoNumber;
    const KenwoodModel radio = model();
    const QByteArray digit(1, vfoNumber);
    switch (radio.vfoCommand) {
    case KenwoodModel::VfoCommand::FN:
        send("FN" + digit + ';');
        break;
    case KenwoodModel::VfoCommand::FR:
        send("FR" + digit + ';');
        break;
    case KenwoodModel::VfoCommand::FRThenFT:
        send("FR" + digit + ';');
        m_port.readUnsolicited();
        // In split these radios transmit on the VFO not listened to.
        if (m_splitStatus.load() == '1' && (vfoNumber == '0' || vfoNumber == '1'))
            send(vfoNumber == '0' ? "FT1;" : "FT0;");
        break;
    case KenwoodModel::VfoCommand::CB:
        if (vfoNumber == '0' || vfoNumber == '1')
            send("CB" + digit + ';');
        break;
    case KenwoodModel::VfoCommand::None:
        break;
    }
}

void KenwoodCommandSet::setSplit(bool on)
{
    m_splitStatus = on ? '1' : '0';
    switch (model().splitCommand) {
    case KenwoodModel::SplitCommand::SP:
        send(on ? "SP1;" : "SP0;");
        break;
    // FT names the transmit VFO itself, not split on or off, so the digit depends on the VFO in
    // use: on VFO B, split on is "FT0;" and split off is "FT1;", which transmits where it listens.
    case KenwoodModel::SplitCommand::FTByVfo:
        // A memory channel has no other VFO to transmit on.
        if (vfo() == '0')
            send(on ? "FT1;" : "FT0;");
        else if (vfo() == '1')
            send(on ? "FT0;" : "FT1;");
        break;
    case KenwoodModel::SplitCommand::TB:
        send(on ? "TB1;" : "TB0;");
        break;
    case KenwoodModel::SplitCommand::TBAndSB:
        send(on ? "TB1;SB1;" : "TB0;SB0;");
        break;
    // Split on these models is transmitting on B; leaving it puts both transmit and receive on A.
    case KenwoodModel::SplitCommand::FTAndFR:
        if (on) {
            send("FT1;");
        } else {
            send("FT0;");
            m_port.readUnsolicited();
            send("FR0;");
        }
        m_port.readUnsolicited();
        break;
    case KenwoodModel::SplitCommand::None:
        break;
    }
}

// The Kenwood radios copy VFO A into B with "VV;" where they have it.
void KenwoodCommandSet::setVFOBwithVFOA() {}

// The K3 and K4 are commanded, for on and off alike, when setSecondReceiverFollowsSplit has
// enabled it. Other models return early, having sent nothing to read after.
void KenwoodCommandSet::setSecondReceiver(bool on)
{
    const int type = m_radioType.load();
    if (type == KenwoodModel::ts990s)
        send(on ? "SB1;" : "SB0;");
    else if ((type == KenwoodModel::k3 || type == KenwoodModel::k4) && m_subReceiver.load())
        send(on ? "LN0;SB1;" : "SB0;");
    else
        return;
    m_port.readUnsolicited();
}

// Models without the command send nothing and keep the level they had.
void KenwoodCommandSet::sendLevel(const QByteArray &command, int level259, std::atomic<quint16> &kept)
{
    if (command.isEmpty())
        return;
    // The level is neither clamped nor scaled, so callers must keep to 0 ... 259. Level 7 goes out
    // as "007" after the command's prefix.
    kept = quint16(level259);
    send(command + QByteArray::number(level259).rightJustified(3, '0') + ';');
    m_port.readUnsolicited();
}

void KenwoodCommandSet::setRadioVolume(int level259) { sendLevel(model().volumeCommand, level259, m_radioVolume); }

void KenwoodCommandSet::setRadioSquelch(int level259) { sendLevel(model().squelchCommand, level259, m_radioSquelch); }

bool KenwoodCommandSet::canTune(double megahertz) const
{
    return RadioTuningRange::canTune(m_radioType.load(), megahertz, 0, 0, m_port.settings().debug);
}

void KenwoodCommandSet::setTime(bool)
{
    debugLog(QStringLiteral("setTime:the Kenwood radios' clocks are not set"));
}

// The bytes go to send as given, so the caller supplies any ";" the command needs.
void KenwoodCommandSet::sendRaw(const QByteArray &bytes)
{
    send(bytes);
    m_port.readUnsolicited();
}
