#pragma once

#include "platform/DescriptorReader.h"

#include <QByteArray>
#include <functional>

// The echo port's read channel: whatever the device on the echo port sends
// is only shown in the debug log, but it must be read as it comes so the
// device's output never backs up.
class EchoReadChannel
{
public:
    static constexpr int bufferSize = 8192;

    EchoReadChannel() = default;
    ~EchoReadChannel();
    EchoReadChannel(const EchoReadChannel &) = delete;
    EchoReadChannel &operator=(const EchoReadChannel &) = delete;

    // received gets each delivery, at most 8192 bytes, on the channel's thread.
    bool startEchoReadChannel(int fd, std::function<void(const QByteArray &)> received);
    void stopEchoReadChannel();

private:
    DescriptorReader m_reader{bufferSize};
};
