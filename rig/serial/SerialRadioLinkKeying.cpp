#include "rig/serial/SerialRadioLink.h"

#include "platform/DebugLog.h"
#include "rig/core/RigPreferences.h"
#include "rig/serial/PortRouter.h"
#include "rig/serial/SerialPort.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

// What PTT and DTR keying need of the transport: the rig's descriptor to
// share, a port of their own, and the port router's keying channels.

int SerialRadioLink::radioDescriptor() const
{
    if (m_settings.portType != RigPreferences::Serial || !m_port->isOpen())
        return -1;
    return m_port->descriptor();
}

int SerialRadioLink::openKeyingPort(const QString &path, int baud, int stopBitsIndex, bool dtr, bool rts)
{
    return SerialPort::openSerialPort(path, baud, stopBitsIndex, dtr, rts, m_debug.load());
}

// A keying port has nothing queued worth draining: it carries no data.
void SerialRadioLink::closeKeyingPort(int &fd)
{
    if (fd < 0)
        return;
    SerialPort::closeSerialPort(fd, QStringLiteral("PTT"), false, m_debug.load(),
                                [this](double seconds) { m_timing->pause(seconds); });
}

bool SerialRadioLink::writeRouterChannel(RouterChannel channel, bool on)
{
    if (!m_router)
        return false;
    return m_router->writeKeyingChannel(channel == RouterChannel::Cw ? PortRouter::CW : PortRouter::PTT, on);
}
