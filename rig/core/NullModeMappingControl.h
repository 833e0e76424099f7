#pragma once

#include "rig/core/ModeMappingControl.h"

// The ModeMappingControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullModeMappingControl : public ModeMappingControl
{
public:
    void startupModeMapping() override {}
    void shutDown() override {}
    void setModeMappingCommand(const QString &, const QString &) override {}
};
