#pragma once

#include "rig/serial/SerialFamilyCommandSet.h"

// The JRC JST-245, NRD-525, NRD-535 and NRD-545: text commands ending CR.
// The NRD-525 is taken under remote control ("H1") for each command and
// given back ("H0") after.
class JrcCommandSet : public SerialFamilyCommandSet
{
public:
    enum class Kind { None, JST245, NRD525, NRD535, NRD545 };

    explicit JrcCommandSet(SerialRadioPort &port);

    static Kind kindOf(int radioType);
    static QByteArray frequencyCommand(Kind kind, quint64 hertz, char vfo);
    // "D" and the mode digit, CR; empty when the mode has none.
    static QByteArray modeCommand(int mode);
    // The "I" status line into the report; false when it is not one.
    static bool takeStatus(Kind kind, const QByteArray &reply, RigReport &report);

private:
    bool poll(const RadioCapabilities &can, RigReport &report) override;
    void tune(quint64 hertz) override;
    void sendMode(int mode) override;
    void sendVFO(char vfo) override;
    Kind kind() const { return kindOf(radioType()); }
    // The NRD-525 answers each command; these keep the exchange in step.
    void sendAndRead(const QByteArray &command, int count);
};
