/*
 * Passes the sweep's calls on to the radio port, converting between QByteArray and the port's
 * PString.
 */
#include "rig/serial/SerialVisualScanPort.h"

#include "rig/serial/PString.h"
#include "rig/serial/SerialRadioPort.h"

bool SerialVisualScanPort::sendRadioCommand(const QByteArray &command)
{
    return m_port.sendRadioCommand(PString::fromBytes(command));
}

void SerialVisualScanPort::readUnsolicited() { m_port.readUnsolicited(); }

QByteArray SerialVisualScanPort::readRadioResponse(int count, int timeoutSixtieths)
{
    PString buffer;
    // The count is not needed: the returned array's length tells it, and an empty array means that
    // nothing was read.
    m_port.readRadioResponse(buffer, count, timeoutSixtieths);
    return buffer.bytes();
}

bool SerialVisualScanPort::readRadioResponseToTerminator(char terminator, QByteArray &buffer, int timeoutSixtieths)
{
    PString reply;
    const int got = m_port.readRadioResponseToTerminator(terminator, reply, timeoutSixtieths);
    // Handed over even without the terminator, so false can come with a partial reply.
    buffer = reply.bytes();
    return got > 0;
}
