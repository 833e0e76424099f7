#pragma once

#include <QString>
#include <memory>

class DXSpotObject;

// What the delegate asks of the spot table.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullSpotTableControl answers in its place.
class SpotTableControl
{
public:
    virtual ~SpotTableControl() = default;

    virtual void startClusterTable() = 0;
    virtual void oneSecondTimer() = 0;
    // Redisplays after the spot store aged spots out.
    virtual void displayModifiedSpotsListOnMainQueue() = 0;
    virtual void shutDown() = 0;
    // Refilters the spot list and reloads the table.
    virtual void reloadClusterSpotsData() = 0;
    // Selects and shows the first spot of the call.
    virtual void selectSpotByCall(const QString &call) = 0;
    // Re-reads the distance unit and shows distances in it.
    virtual void unitsChanged() = 0;
    // The table takes the keyboard focus.
    virtual void selectedPanel() = 0;
    // Find in the spot table (the Find command while it is shown).
    virtual void findAction() = 0;
    // The filter buttons answer only while the table's page is shown.
    virtual void filterButtonsEnable(bool enabled) = 0;
    // The spot record the table has selected, or null; any thread (the spot
    // ageing keeps it).
    virtual std::shared_ptr<DXSpotObject> selectedSpot() const = 0;
    // The table's filters: whether the spot would be shown; any thread.
    virtual bool spotQualifiesForTable(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // The same for a spot held by value (a copy of a stored one).
    virtual bool spotQualifiesForTable(const DXSpotObject &spot) const = 0;
    // The band boxes follow the radio's band; any thread.
    virtual bool clusterBandFiltersFollowRadio() const = 0;
};
