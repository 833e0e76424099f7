#pragma once

#include "rig/core/RigServices.h"

// The rig services before their parts are built: no discovery, no CW, no
// radio sets, no port router, no TCI servers, no keyer.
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
    void loadRadioSets() override {}
    QStringList routerPortNames() override { return {}; }
    QStringList tciServerNames() override { return {}; }
    void toggleKeyerOpenButton() override {}
};
