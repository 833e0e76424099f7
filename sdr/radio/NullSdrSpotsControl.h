#pragma once

#include "sdr/radio/SdrSpotsControl.h"

// The SdrSpotsControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullSdrSpotsControl : public SdrSpotsControl
{
public:
    bool sunSDROpenForSpots() const override { return false; }
    void reloadSunSDRSpots() override {}
    bool flexOpenForSpots() const override { return false; }
    void reloadSmartSDRSpots() override {}
    void reloadqbsdrSpots() override {}
    void bandPlanNotification() override {}
    void resetSmartSDRSpots() override {}
    void resetSunSDRSpots() override {}
    void resetQbsdrSpotsNotification() override {}
    bool spotQualifiesForPanadapter(const std::shared_ptr<DXSpotObject> &) override { return false; }
    void sendqbsdrSpot(const std::shared_ptr<DXSpotObject> &) override {}
    void sendSmartSDRSpot(const std::shared_ptr<DXSpotObject> &) override {}
    void sendSunSDRSpot(const std::shared_ptr<DXSpotObject> &) override {}
    void sendWebSocketMessage(const QString &, const QStringList &) override {}
};
