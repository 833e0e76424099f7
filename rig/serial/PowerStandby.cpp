#include "rig/serial/PowerStandby.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/ModelTitles.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

namespace {

// What the radios need between the wake-up byte and the power command, and
// before they answer after power-on.
constexpr double newYaesuWakePause = 1.6;
constexpr double shortWakePause = 0.21;
constexpr double ft950WakePause = 1.01;
constexpr double kenwoodWakePause = 0.25;
constexpr double bootWait = 4.0;
constexpr double rigctldBootWait = 1.0;

} // namespace

PowerStandby::PowerStandby(SerialRadioPort &port, RadioConnectionChecks &connections)
    : m_port(port), m_connections(connections)
{
}

double PowerStandby::setPowerStandby(int radioType, bool standby, Line lines, bool debug)
{
    const QString title = RadioModelTable::title(radioType);
    const bool rigctld = radioType == RadioModelTable::hamlibType;
    if (rigctld ? !m_connections.rigctldConnected() : !m_port.isOpen())
        return 0.0;
    debugLog(QStringLiteral("setPowerStandby:[%1]").arg(standby ? QStringLiteral("YES") : QStringLiteral("NO")));
    double wait = 0.0;
    if (titleIsOneOf(title, {"Yaesu FT-X1", "Yaesu FT dx10", "Yaesu FT dx101D", "Yaesu FT dx101MP", "Yaesu FT-991",
                   "Yaesu FT-891", "Yaesu FT-710"}))
        wait = yaesuNewGeneration(standby, debug);
    else if (titleIsOneOf(title, {"Yaesu FT-2000", "Kenwood TS-2000"}))
        wait = wakeThen("PS0;", shortWakePause, standby, 0.0);
    else if (titleIsOneOf(title, {"Yaesu FT-950"}))
        wait = wakeThen("PS0;", ft950WakePause, standby, 0.0);
    else if (titleIsOneOf(title, {"Yaesu FT-817", "Yaesu FT-818"}))
        wait = yaesuFT817(standby);
    else if (titleIsOneOf(title, {"Kenwood TS-480", "Kenwood TS-590S", "Kenwood TS-890S", "Kenwood TS-990S", "DZKit Sienna"}))
        wait = kenwood(title, standby, lines);
    else if (titleIsOneOf(title, {"Elecraft K3", "Elecraft KX2", "Elecraft KX3", "Elecraft K4"}))
        wait = wakeThen("PS0;", shortWakePause, standby, bootWait);
    else if (rigctld)
        wait = hamlib(standby);
    m_port.readUnsolicited();
    return wait;
}

// A radio that answers "PS;" is on already; one that does not needs a byte
// to wake its serial port before it takes "PS1;".
double PowerStandby::yaesuNewGeneration(bool standby, bool debug)
{
    if (standby) {
        send("PS0;");
        return 0.0;
    }
    send("PS;");
    PString reply;
    const int received = m_port.readRadioResponse(reply, 4, ReadTimeout::sixthSecond);
    if (received > 0) {
        if (debug)
            debugLog(QStringLiteral("setPowerStandby: %1 bytesReceived, power already on").arg(received));
        return 0.0;
    }
    send(";");
    m_port.timing().pause(newYaesuWakePause);
    send("PS1;");
    return bootWait;
}

double PowerStandby::wakeThen(const QByteArray &off, double pauseSeconds, bool standby, double wait)
{
    if (standby) {
        send(off);
        return 0.0;
    }
    send(";");
    m_port.readUnsolicited();
    m_port.timing().pause(pauseSeconds);
    send("PS1;");
    return wait;
}

// These radios power up from their serial port only while the modem lines
// are low, so raised lines are dropped for the wake-up and raised again.
double PowerStandby::kenwood(const QString &title, bool standby, Line lines)
{
    if (standby) {
        send(titleIsOneOf(title, {"Kenwood TS-480", "Kenwood TS-590S"}) ? "PS9;" : "PS0;");
        return 0.0;
    }
    if (lines.dtr)
        m_port.setDTR(false);
    if (lines.rts)
        m_port.setRTS(false);
    wakeThen("PS0;", kenwoodWakePause, false, 0.0);
    if (lines.dtr)
        m_port.setDTR(true);
    if (lines.rts)
        m_port.setRTS(true);
    return 0.0;
}

double PowerStandby::yaesuFT817(bool standby)
{
    if (standby) {
        m_port.yaesuCommand_d4(0x8F, 0x00);
        return 0.0;
    }
    m_port.yaesuCommand_d4(0x0F, 0x00);
    m_port.timing().pause(shortWakePause);
    m_port.yaesuCommand_d4(0x0F, 0x00);
    return 0.0;
}

// Switching on is a main-queue job, as every rigctld command the rig's
// queues send; the standby at quit goes out at once, as nothing runs later.
double PowerStandby::hamlib(bool standby)
{
    if (standby) {
        m_connections.sendRigctlSocketMessage(QStringLiteral("set_powerstat 2"), false);
        return 0.0;
    }
    RadioConnectionChecks *connections = &m_connections;
    DispatchQueue::main()->async(
        [connections] { connections->sendRigctlSocketMessage(QStringLiteral("set_powerstat 1"), false); });
    return rigctldBootWait;
}

void PowerStandby::send(const QByteArray &command) { m_port.sendRadioCommand(PString::fromBytes(command)); }
