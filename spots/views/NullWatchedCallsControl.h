#pragma once

#include "spots/views/WatchedCallsControl.h"

// The WatchedCallsControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullWatchedCallsControl : public WatchedCallsControl
{
public:
    void showWindow() override {}
    bool windowVisible() const override { return false; }
    void setWindowFloating(bool) override {}
    void setDXpeditionTimeInterval() override {}
    void refreshWatchedCalls() override {}
    void addCallToDxpedions(const QString &) override {}
    void loadTrackList() override {}
    void spotStored(const std::shared_ptr<DXSpotObject> &) override {}
    void darkWindowsChanged(bool) override {}
};
