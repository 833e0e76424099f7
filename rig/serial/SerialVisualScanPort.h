#pragma once

#include "rig/core/VisualScanPort.h"

class SerialRadioPort;

// The band sweep's exchange over the radio's serial port (or the port
// router's radio channel the port stands for).
class SerialVisualScanPort : public VisualScanPort
{
public:
    explicit SerialVisualScanPort(SerialRadioPort &port) : m_port(port) {}

    bool sendRadioCommand(const QByteArray &command) override;
    void readUnsolicited() override;
    QByteArray readRadioResponse(int count, int timeoutSixtieths) override;
    bool readRadioResponseToTerminator(char terminator, QByteArray &buffer, int timeoutSixtieths) override;

private:
    SerialRadioPort &m_port;
};
