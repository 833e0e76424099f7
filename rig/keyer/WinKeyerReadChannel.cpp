/*
 * Passes a port's bytes from the reader thread straight to the receiver; the reader's end is
 * translated, a DeviceError into "device error", otherwise its own text.
 */
#include "rig/keyer/WinKeyerReadChannel.h"

bool WinKeyerReadChannel::start(int fd, Received received, Ended ended)
{
    return m_reader.start(fd, std::move(received),
                          [ended = std::move(ended)](DescriptorReader::End end, const QString &error) {
                              ended(end == DescriptorReader::End::DeviceError ? QStringLiteral("device error")
                                                                               : error);
                          });
}
