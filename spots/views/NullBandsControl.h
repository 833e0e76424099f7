#pragma once

#include "spots/views/BandsControl.h"

// The BandsControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullBandsControl : public BandsControl
{
public:
    void startBandsController() override {}
    void handleDetachedBands(bool) override {}
    bool detachedBandsActive() const override { return false; }
    void calculateAllBandsWorkedMaps(const QString &) override {}
    void setNeedsDisplay() override {}
    void makeBandsFirstResponder() override {}
    void darkWindowsChanged(bool) override {}
    void showBandSpot(const std::shared_ptr<DXSpotObject> &) override {}
    bool showSkimmers() const override { return true; }
};
