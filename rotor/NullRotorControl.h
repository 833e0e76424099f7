#pragma once

#include "rotor/RotorControl.h"

// The RotorControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullRotorControl : public RotorControl
{
public:
    void startRotorController() override {}
    void openBearingHUD() override {}
    void portsChanged(bool, const QStringList &) override {}
    void shutDown() override {}
    void receiveSleepNote(const QString &) override {}
    void receiveWakeNote(const QString &) override {}
    void autoRotateToLatitude(double, double, const QString &) override {}
    void gotoBeamHeading(double, bool, double, const QString &) override {}
    double rotorReadbackAzimuth() const override { return noReadbackAzimuth; }
    void setDebugState(bool) override {}
    bool debug() const override { return false; }
    void displayHUDCompass(double, double, double, const QString &) override {}
    void displayHUDRotor(double, double) override {}
};
