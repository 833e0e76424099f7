#pragma once

#include "rig/core/RadioCommandSet.h"

#include <QByteArray>
#include <atomic>

class SerialRadioPort;

// What the families that speak text commands over the radio's port share:
// sending a command, asking for a reply of a known length, and the last
// error the poll reports. Runs on the radio queue.
class TextCommandSet : public RadioCommandSet
{
public:
    int lastError() const override { return m_lastError.load(); }

protected:
    explicit TextCommandSet(SerialRadioPort &port) : m_port(port) {}

    // False when the port would not take it; lastError() then holds errno.
    bool send(const QByteArray &command);
    // The reply read after the command; empty when the command did not go out.
    QByteArray ask(const QByteArray &command, int length, int timeoutSixtieths = 30);

    SerialRadioPort &m_port;
    std::atomic<int> m_lastError{0};
};
