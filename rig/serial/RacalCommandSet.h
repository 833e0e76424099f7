#pragma once

#include "rig/serial/SerialFamilyCommandSet.h"

// The Racal 6790GM: every command is put behind the receiver's address
// prefix (mRacalAddress) and ends with CR.
class RacalCommandSet : public SerialFamilyCommandSet
{
public:
    explicit RacalCommandSet(SerialRadioPort &port);

    // The prefix the receiver answers to; the factory one until changed.
    static constexpr const char *factoryAddress = "$99";

    static QByteArray frequencyCommand(const QByteArray &address, quint64 hertz);
    static QByteArray modeCommand(const QByteArray &address, int mode);
    // The "TFD" reply into the report; false without its "F" and "D" or a
    // frequency between them.
    static bool takeStatus(const QByteArray &reply, bool withSMeter, RigReport &report);

private:
    bool poll(const RadioCapabilities &can, RigReport &report) override;
    void tune(quint64 hertz) override;
    void sendMode(int mode) override;
    void modelChanged() override;
    QByteArray address() const;

    mutable std::mutex m_addressMutex;
    QByteArray mRacalAddress; // under m_addressMutex
};
