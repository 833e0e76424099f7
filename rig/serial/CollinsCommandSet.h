#pragma once

#include "rig/serial/SerialFamilyCommandSet.h"

// The Collins HF-2050 and the AOR-Collins DDS-2A: text commands ending CR.
// The HF-2050 reports its whole state in one line; the DDS-2A in a reply
// of exactly 13 bytes and has no mode command.
class CollinsCommandSet : public SerialFamilyCommandSet
{
public:
    enum class Kind { None, HF2050, DDS2A };

    explicit CollinsCommandSet(SerialRadioPort &port);

    static Kind kindOf(int radioType);
    static QByteArray frequencyCommand(Kind kind, quint64 hertz);
    static QByteArray modeCommand(Kind kind, int mode);
    // The HF-2050's report line ("UNIT ... FR kHz MODE ..."); false when
    // it is short or carries no frequency.
    static bool takeHF2050Report(const QByteArray &reply, RigReport &report);
    static bool takeDDS2AReport(const QByteArray &reply, RigReport &report);

    static constexpr int shortestHF2050Report = 61;
    static constexpr int dds2aReportSize = 13;

private:
    bool poll(const RadioCapabilities &can, RigReport &report) override;
    void tune(quint64 hertz) override;
    void sendMode(int mode) override;
    void sendVFO(char vfo) override;
    Kind kind() const { return kindOf(radioType()); }
};
