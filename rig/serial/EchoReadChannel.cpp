/*
 * Wraps a DescriptorReader that passes incoming bytes to the given callback and logs how reading
 * ended. Starting always stops an earlier run first, and the destructor stops the last one.
 */
#include "rig/serial/EchoReadChannel.h"

#include "platform/DebugLog.h"

EchoReadChannel::~EchoReadChannel() { stopEchoReadChannel(); }

bool EchoReadChannel::startEchoReadChannel(int fd, std::function<void(const QByteArray &)> received)
{
    stopEchoReadChannel();
    const auto ended = [](DescriptorReader::End end, const QString &error) {
        // A closed port and a device error count as ordinary ends: they get only the closing line,
        // without the error text.
        if (end != DescriptorReader::End::Closed && end != DescriptorReader::End::DeviceError)
            debugLog(QStringLiteral("processEchoReadChannel Echo: error:[%1]").arg(error));
        // A failed wait ends the channel without the closing line.
        if (end != DescriptorReader::End::WaitFailed)
            debugLog(QStringLiteral("processEchoReadChannel:done"));
    };
    if (!m_reader.start(fd, std::move(received), ended)) {
        debugLog(QStringLiteral("startEchoReadChannel Echo no readChannel"));
        return false;
    }
    return true;
}

void EchoReadChannel::stopEchoReadChannel()
{
    // Logged only when stop() returns true, so the stop before each start need not leave a line.
    if (m_reader.stop())
        debugLog(QStringLiteral("stopReadChannel: Echo stopped."));
}
