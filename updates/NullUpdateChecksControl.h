#pragma once

#include "updates/UpdateChecksControl.h"

// The UpdateChecksControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullUpdateChecksControl : public UpdateChecksControl
{
public:
    void startupUpdateCheck() override {}
    void scheduleMidnightAction() override {}
};
