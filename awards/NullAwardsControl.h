#pragma once

#include "awards/AwardsControl.h"

// The AwardsControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullAwardsControl : public AwardsControl
{
public:
    void loadDXCCAwards() override {}
    void loadIotaAwards() override {}
    void loadCQZONEAwards() override {}
    void loadStateAwards() override {}
    void recalculateAwardsThread() override {}
};
