#pragma once

#include "rig/core/RigServices.h"

// The rig services before their parts are built: no discovery, no CW, no
// radio sets, no port router.
class NullRigServices : public RigServices
{
public:
    void startFlexDiscovery(bool) override {}
    void waitOnFlexDiscovery(const QString &, double) override {}
    void checkCWAvailableBlock() override {}
    bool anyFlexRadiosInRadioSets() const override { return false; }
    void readIcomFilterWidths() override {}
    void updateSymLinks() override {}
    bool routerFifosExist() const override { return false; }
};
