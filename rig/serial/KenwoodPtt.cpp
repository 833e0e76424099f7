/*
 * Keys and unkeys the transmitter and reads or switches VOX for the Kenwood group. The transmit
 * command depends on the radio type and, where the radio can route audio, on the source last
 * stored by setAudioRouting.
 */
#include "rig/serial/KenwoodCommandSet.h"

#include "rig/serial/SerialRadioPort.h"

// The Kenwood group's transmit and VOX commands.

namespace {

// The models whose transmit command may name the audio source; the TS-480
// has its own, the R-5000 is a receiver.
bool kenwoodTakesTransmitCommand(int type)
{
    // The ranges leave out 4 (TS-480), 17 (R-5000) and the gap from 18 to 105.
    return (type >= 0 && type <= 3) || (type >= KenwoodModel::ts570 && type <= KenwoodModel::ts2000)
        || (type >= KenwoodModel::kio2 && type <= KenwoodModel::k4) || type == KenwoodModel::sienna;
}

QByteArray kenwoodTransmitWithAudio(const QString &routing)
{
    if (routing == QLatin1String("Mic"))
        return "TX0;";
    if (routing == QLatin1String("ACC") || routing == QLatin1String("USB"))
        return "TX1;";
    return "TX;";
}

} // namespace

// Returns false without sending anything when the group isn't active or the type can't transmit.
// True means the command was handed to send(), not that the radio confirmed it.
bool KenwoodCommandSet::setRadioPTT(bool transmit)
{
    const int type = m_radioType.load();
    if (!m_kenwood.load() || (type != KenwoodModel::ts480 && !kenwoodTakesTransmitCommand(type)))
        return false;
    QByteArray command = "RX;";
    if (transmit && type == KenwoodModel::ts480) {
        command = "TX1;";
    } else if (transmit) {
        // The mutex guards both the capabilities and the routing name, and is released before the
        // command is sent.
        std::lock_guard lock(m_modelMutex);
        command = m_capabilities.mCanDoAudioRouting ? kenwoodTransmitWithAudio(m_audioRouting) : QByteArray("TX;");
    }
    send(command);
    return true;
}

// Only stores the name; it takes effect at the next transmit command.
void KenwoodCommandSet::setAudioRouting(const QString &title)
{
    std::lock_guard lock(m_modelMutex);
    m_audioRouting = title;
}

std::optional<bool> KenwoodCommandSet::readVox()
{
    const QByteArray reply = ask("VX;", 4);
    // A reply of the wrong length gives no value, which the caller can tell apart from VOX being
    // off.
    if (reply.size() != 4)
        return std::nullopt;
    return reply.at(2) == '1';
}

void KenwoodCommandSet::writeVox(bool on)
{
    send(on ? "VX1;" : "VX0;");
    m_port.readUnsolicited();
}
