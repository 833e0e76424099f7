/*
 * Passes command bytes to the serial port and reads replies of a given length; ask() skips the
 * read when send() fails.
 */
#include "rig/serial/TextCommandSet.h"

#include "rig/serial/PString.h"
#include "rig/serial/SerialRadioPort.h"

#include <cerrno>

bool TextCommandSet::send(const QByteArray &command)
{
    const bool sent = m_port.sendRadioCommand(PString::fromBytes(command));
    // Saved at once, before another call can change errno.
    if (!sent)
        m_lastError = errno;
    return sent;
}

QByteArray TextCommandSet::ask(const QByteArray &command, int length, int timeoutSixtieths)
{
    if (!send(command))
        return {};
    PString reply;
    m_port.readRadioResponse(reply, length, timeoutSixtieths);
    return reply.bytes();
}
