#pragma once

#include "platform/DescriptorReader.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The WinKeyer's read channel: a thread that reads the keyer port as bytes
// arrive and hands every byte on, one delivery per read. A delivery larger
// than the buffer is read in more passes, so no byte is left undecoded.
class WinKeyerReadChannel
{
public:
    static constexpr int bufferSize = 1024;
    using Received = std::function<void(const QByteArray &bytes)>;
    // The stream ended by itself: an empty error text is the end of the
    // stream, anything else the read error. Never called after stop.
    using Ended = std::function<void(const QString &error)>;

    WinKeyerReadChannel() = default;
    WinKeyerReadChannel(const WinKeyerReadChannel &) = delete;
    WinKeyerReadChannel &operator=(const WinKeyerReadChannel &) = delete;

    bool start(int fd, Received received, Ended ended);
    // Waits for the thread; call it from any thread but the channel's own.
    void stop() { m_reader.stop(); }
    // Any thread: the keyer window asks while the handshake's thread starts it.
    bool running() const { return m_reader.running(); }

private:
    DescriptorReader m_reader{bufferSize};
};
