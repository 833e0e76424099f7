#pragma once

#include "rig/extras/RigExtrasControl.h"

// The RigExtrasControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullRigExtrasControl : public RigExtrasControl
{
public:
    void startMemoriesController() override {}
    void startScanListController() override {}
};
