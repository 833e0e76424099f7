#pragma once

#include "spots/intake/SpotStoreControl.h"

#include <QString>
#include <memory>
#include <optional>

class DXSpotObject;
class QBClusterParser;

// What the cluster window asks of the program. Main thread.
class ClusterWindowHost
{
public:
    virtual ~ClusterWindowHost() = default;

    virtual const QBClusterParser &clusterParser() const = 0;
    // A look-up of the spot's call at once, past the reply cache.
    virtual void lookupSpotNow(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // The call-completion window takes the call.
    virtual void clusterSpot(const QString &call) = 0;
    virtual void autoRotateToLatitude(double latitude, double longitude, const QString &band) = 0;
    virtual void showMainStatus(const QString &text) = 0;
    // The spot table's qualified spots, taken without waiting: nothing while
    // another queue holds the spot list.
    virtual std::optional<SpotsArray> tryQualifiedSpots() = 0;
    virtual void beep() = 0;
    // The DX Clusters page shows its "Cluster" sub-tab.
    virtual bool clusterTabShown() const = 0;
    // The folders "dxcommands.dat" is looked for in, in order.
    virtual QStringList commandListFolders() const = 0;
    // The station's own call, the login call when none is set.
    virtual QString stationCallSign() const = 0;
};
