/*
 * Sends each transport call either to the rigctld client or to the wrapped link, as m_daemon says.
 * openRadioPort sets that flag from the port type before it tries to connect, and neither a failed
 * attempt nor a close resets it, so later calls keep going to the side last chosen.
 */
#include "rig/hamlib/RigctldRadioLink.h"

#include "rig/core/RadioNetworkOpeners.h"

#include "rig/core/RigPreferences.h"
#include "rig/hamlib/RigctldCommandSet.h"

bool RigctldRadioLink::openRadioPort(const PortSettings &settings, QString *failure)
{
    if (settings.portType != RigPreferences::Rigctld) {
        m_daemon = false;
        return m_other.openRadioPort(settings, failure);
    }
    m_daemon = true;
    if (!m_rigctld.openTCPRadio(settings.portName, failure))
        return false;
    // Identification follows at once and needs the connection made.
    if (m_rigctld.waitForConnection())
        return true;
    if (failure)
        *failure = QStringLiteral("No Radio Server on %1").arg(settings.portName);
    return false;
}

void RigctldRadioLink::closeRadioPort()
{
    if (m_daemon.load())
        m_rigctld.closeTCPSocketRadio();
    else
        m_other.closeRadioPort();
}

bool RigctldRadioLink::portIsOpen() const { return m_daemon.load() ? m_rigctld.isConnected() : m_other.portIsOpen(); }

bool RigctldRadioLink::usesDevice(const QString &deviceNode) const
{
    // While the daemon is chosen no device node counts as in use, whatever the wrapped link last
    // opened.
    return !m_daemon.load() && m_other.usesDevice(deviceNode);
}

QString RigctldRadioLink::handshakeBits() const { return m_daemon.load() ? QString() : m_other.handshakeBits(); }

// The daemon's replies are read by the poll, never drained.
void RigctldRadioLink::readUnsolicited()
{
    if (!m_daemon.load())
        m_other.readUnsolicited();
}

void RigctldRadioLink::sendClosingCommands(int radioType)
{
    if (!m_daemon.load())
        m_other.sendClosingCommands(radioType);
}

void RigctldRadioLink::fillOpeners(RadioNetworkOpeners &openers)
{
    // The closures capture this link, so it must outlive the openers. Host "localhost" and port
    // 4532 become "localhost:4532", and the call takes the same path as a port opened from the
    // settings, setting m_daemon too.
    openers.openTCPRadio = [this](const QString &host, int port, QString *error) {
        PortSettings settings;
        settings.portType = RigPreferences::Rigctld;
        settings.portName = host + QLatin1Char(':') + QString::number(port);
        return openRadioPort(settings, error);
    };
    openers.tcpRadioIsOpen = [this] { return m_rigctld.isConnected(); };
    openers.closeTCPSocketRadio = [this] { m_rigctld.closeTCPSocketRadio(); };
}
