/*
 * Answers the spot store's interface with fixed values, so callers need no test for an absent
 * controller; the one method that acts is withSpotsArrayLock, which runs the work it is given.
 */
#pragma once

#include "spots/intake/SpotStoreControl.h"

// The SpotStoreControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullSpotStoreControl : public SpotStoreControl
{
public:
    bool ageSpots() override { return false; }
    void ageAlarms() override {}
    void loadSessionSpots() override {}
    void saveSessionsSpots() override {}
    void addSpotToList(const std::shared_ptr<DXSpotObject> &, bool) override {}
    void appendStationSpot(const std::shared_ptr<DXSpotObject> &) override {}
    // An empty list, not an empty optional: the snapshot succeeded and holds no spots. The other
    // two snapshot methods return nothing, so callers have to handle both answers.
    std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() override { return SpotsArray(); }
    std::optional<SpotsArray> getQualifiedSpotsArraySnapShot() override { return std::nullopt; }
    qsizetype getFullSpotsArrayCount() const override { return 0; }
    qsizetype getQualifiedSpotsArrayCount() const override { return 0; }
    // No store, no lock to wait for.
    bool withSpotsArrayLock(std::chrono::milliseconds, const std::function<void()> &work) override
    {
        // Calling an empty std::function would throw. The work runs on the calling thread before
        // the method returns, and the answer is true even without work.
        if (work)
            work();
        return true;
    }
    std::optional<SpotsArray> getFullSpotsArraySnapShot() override { return std::nullopt; }
    std::shared_ptr<DXSpotObject> spotOnFrequency(double) override { return nullptr; }
    bool duplicateAlarm(const std::shared_ptr<DXSpotObject> &, bool) override { return false; }
    void displayModifiedSpotsListOnMainQueue(const std::shared_ptr<DXSpotObject> &) override {}
    void ageSpotsPopupChanged() override {}
    void loadCustomerList() override {}
    void clearLookupSpots() override {}
    void clearAllSpots() override {}
    void hideAllAlarms() override {}
    double calculateDistanceFromMe(double, double) override { return 0.0; }
};
