#pragma once

#include "rig/core/RigServices.h"

// The rig services before their parts are built: no discovery, no CW, no port router, no TCI servers, no keyer.
class NullRigServices : public RigServices
{
public:
    void startFlexDiscovery(bool) override {}
    void waitOnFlexDiscovery(const QString &, double) override {}
    void readIcomFilterWidths() override {}
    void updateSymLinks() override {}
    bool routerFifosExist() const override { return false; }
    QStringList routerPortNames() override { return {}; }
    QStringList tciServerNames() override { return {}; }
    void toggleKeyerOpenButton() override {}
};
