#pragma once

#include "rig/serial/SerialFamilyCommandSet.h"

#include <cstdint>

// The AOR receivers: the AR-3000A, AR-5000, AR-8200 and AR-8600 take text
// commands, the AR-7030 sequences of single bytes and hands out its memory
// one byte per "q" (SerialRadioPort::AORRead). Nothing but frequency, mode,
// VFO and the S-meter is spoken.
class AorCommandSet : public SerialFamilyCommandSet
{
public:
    enum class Kind { None, AR3000A, AR5000, AR7030, AR8200, AR8600 };

    explicit AorCommandSet(SerialRadioPort &port);

    static Kind kindOf(int radioType);
    // The AR-7030's frequency unit: steps of 1 / 376.635223 kHz.
    static std::uint32_t ar7030Steps(quint64 hertz);
    static quint64 ar7030Hertz(std::uint32_t steps);
    static QByteArray frequencyCommand(Kind kind, quint64 hertz, int mode, char vfo);
    // Empty when the model has no command for the mode.
    static QByteArray modeCommand(Kind kind, int mode);
    // The AR-3000A's S-meter from its "Y" reply's first character.
    static std::uint32_t ar3000ASMeter(char first);

private:
    bool poll(const RadioCapabilities &can, RigReport &report) override;
    void tune(quint64 hertz) override;
    void sendMode(int mode) override;
    void sendVFO(char vfo) override;
    Kind kind() const { return kindOf(radioType()); }

    bool pollAR3000A(const RadioCapabilities &can, RigReport &report);
    bool pollAR5000(RigReport &report);
    bool pollAR7030(RigReport &report);
    bool pollAR8200(const RadioCapabilities &can, RigReport &report);
    // The AR-5000's and AR-8200's "RF" status line; false when it is not one.
    bool takeRFLine(const QByteArray &reply, bool ar5000, RigReport &report);
};
