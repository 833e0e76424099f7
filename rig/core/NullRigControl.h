#pragma once

#include "rig/core/RigControl.h"

// The RigControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullRigControl : public RigControl
{
public:
    void startRadioController() override {}
    void heartbeat() override {}
    void portsChanged(bool, const QStringList &) override {}
    void updateSymLinks() override {}
    void shutDown() override {}
    QString radioNameToLog() const override { return QString(); }
    double stationPower() const override { return 0.0; }
    QString modeToString(int) const override { return QString(); }
};
