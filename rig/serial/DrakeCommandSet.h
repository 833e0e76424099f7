#pragma once

#include "rig/serial/SerialFamilyCommandSet.h"

// The Drake R8B: text commands ending CR. Above 30 MHz the receiver must be
// switched to its VHF converter first ("AC"), below it back ("A1"); the
// switch is remembered so it is sent only on crossing.
class DrakeCommandSet : public SerialFamilyCommandSet
{
public:
    explicit DrakeCommandSet(SerialRadioPort &port);

    static QByteArray frequencyCommand(quint64 hertz);
    static QByteArray modeCommand(int mode);
    // The mode of an "RM" reply (pair at position 4, choice at 5); none
    // when the reply names no pair.
    static std::optional<int> modeOf(const QByteArray &reply);

private:
    bool poll(const RadioCapabilities &can, RigReport &report) override;
    void tune(quint64 hertz) override;
    void sendMode(int mode) override;
    void sendVFO(char vfo) override;
    void modelChanged() override { mDrakeVHF = false; }
    // Whatever the receiver still had to say is dropped in one pass.
    void discardPending();

    std::atomic<bool> mDrakeVHF{false};
};
