#pragma once

#include "spots/views/SpotTableControl.h"

// The SpotTableControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullSpotTableControl : public SpotTableControl
{
public:
    void startClusterTable() override {}
    void oneSecondTimer() override {}
    void displayModifiedSpotsListOnMainQueue() override {}
    void shutDown() override {}
    void reloadClusterSpotsData() override {}
    void selectSpotByCall(const QString &) override {}
    void unitsChanged() override {}
    void selectedPanel() override {}
    void findAction() override {}
    void filterButtonsEnable(bool) override {}
    std::shared_ptr<DXSpotObject> selectedSpot() const override { return nullptr; }
    // No filters: every spot qualifies.
    bool spotQualifiesForTable(const std::shared_ptr<DXSpotObject> &) override { return true; }
    bool spotQualifiesForTable(const DXSpotObject &) const override { return true; }
    bool clusterBandFiltersFollowRadio() const override { return false; }
};
