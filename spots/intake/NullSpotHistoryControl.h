#pragma once

#include "spots/intake/SpotHistoryControl.h"

// The SpotHistoryControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullSpotHistoryControl : public SpotHistoryControl
{
public:
    void startupHistoryController() override {}
    void oneSecondTimer() override {}
    void shutDown() override {}
    void reloadHistoryData() override {}
    void addSpotToHistory(const std::shared_ptr<DXSpotObject> &) override {}
};
