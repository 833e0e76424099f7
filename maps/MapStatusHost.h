#pragma once

#include "records/QSOList.h"
#include "spots/intake/SpotStoreControl.h"

#include <QString>
#include <memory>
#include <optional>

class DXSpotObject;

// What the map status line asks of the delegate: the spot store, the shown
// log, the station, the maps' status field, the entry panel and the rig.
// Main thread.
class MapStatusHost
{
public:
    virtual ~MapStatusHost() = default;

    // The master spot array without waiting; nothing while its lock is held.
    virtual std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() = 0;
    // The map's "show log" box: logged contacts are offered too.
    virtual bool showLogOnMap() const = 0;
    // The log as the log table shows it (search result or whole log).
    virtual std::shared_ptr<const QSOList> shownLog() const = 0;
    virtual double stationLatitude() const = 0;
    virtual double stationLongitude() const = 0;
    virtual QString distanceString(double kilometres) const = 0;
    virtual int modeStringToNum(const QString &mode) const = 0;
    // The 2D map's status field: its width in points and its text (rich
    // text or plain).
    virtual double mapStatusFieldWidth() const = 0;
    virtual void setMapStatusText(const QString &text, bool richText) = 0;
    // The call into the DX and contest call fields, then its callbook
    // lookup; the radio to the spot; the main window's status line.
    virtual void setEntryCallFields(const QString &call) = 0;
    virtual void lookupSpot(const std::shared_ptr<DXSpotObject> &spot, bool allowCache) = 0;
    virtual void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void setMainStatusText(const QString &text) = 0;
};
