#pragma once

#include <QByteArray>

// The raw text exchange the band sweep holds with the radio, outside the
// family's command set: the sweep's replies arrive on their own. rig/serial
// implements it over the radio's port; app/ hands it to the controller.
// Every call runs on the sweep's queue.
class VisualScanPort
{
public:
    virtual ~VisualScanPort() = default;

    virtual bool sendRadioCommand(const QByteArray &command) = 0;
    // Reads and drops what the radio sent unasked.
    virtual void readUnsolicited() = 0;
    // Up to count bytes within the time-out (sixtieths of a second).
    virtual QByteArray readRadioResponse(int count, int timeoutSixtieths) = 0;
    // True when the last byte read within the time-out is the terminator;
    // the buffer holds what came either way.
    virtual bool readRadioResponseToTerminator(char terminator, QByteArray &buffer, int timeoutSixtieths) = 0;
};
