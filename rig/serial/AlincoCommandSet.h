#pragma once

#include "rig/serial/SerialFamilyCommandSet.h"

// The Alinco DX-77: "AL" text commands ending CR. A frequency goes to both
// VFOs.
class AlincoCommandSet : public SerialFamilyCommandSet
{
public:
    explicit AlincoCommandSet(SerialRadioPort &port);

    static QByteArray modeCommand(int mode);
    // The second part of the "AL3H" reply into the report; false without a frequency.
    static bool takeStatus(const QByteArray &reply, RigReport &report);
    // The VFO of the "AL3G" reply: '0' A, '1' B, '2' memory.
    static char vfoOf(const QByteArray &reply);

private:
    bool poll(const RadioCapabilities &can, RigReport &report) override;
    void tune(quint64 hertz) override;
    void sendMode(int mode) override;
    void sendVFO(char vfo) override;
};
