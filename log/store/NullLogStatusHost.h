#pragma once

#include "log/store/LogStatusHost.h"

// The LogStatusHost of an absent application: modes are logged as named,
// nothing is shutting down, no continent is worked, no key is held, no sound.
// The log uses it when no host is installed; hosts derive from it and answer
// only what they know.
class NullLogStatusHost : public LogStatusHost
{
public:
    QString mappedModeForString(const QString &mode) const override { return mode; }
    bool shuttingDown() const override { return false; }
    quint32 fastContinentStatus(const SpotWorkedStatus &) const override { return 0; }
    bool alternateKeyHeld() const override { return false; }
    void beep() override {}
};
