#pragma once

#include "clock/UtcClockControl.h"

// The UtcClockControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullUtcClockControl : public UtcClockControl
{
public:
    bool visible() const override { return false; }
    void tick() override {}
    void shutDown() override {}
};
