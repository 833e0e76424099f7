#pragma once

#include <memory>

class DXSpotObject;
class QWidget;

// What the maps controller asks of the 3D globe, the map on the sub-tab
// numbered 1. The globe lives on a floor above the maps; whoever makes it
// hands it to MapsController::setGlobe. Main thread, apart from shutDown.
class GlobeControl
{
public:
    virtual ~GlobeControl() = default;

    virtual void start3DMapController() = 0;
    virtual void makeMapActive() = 0;
    virtual void makeMapQuiet() = 0;
    virtual void spotsChanged() = 0;
    virtual void saveSpot(const std::shared_ptr<const DXSpotObject> &spot) = 0;
    virtual void showLastSpot() = 0;
    // Something it draws changed: a redraw.
    virtual void setNeedsDisplay() = 0;
    // From the delegate's shut-down queue.
    virtual void shutDown() = 0;
    virtual void enterFullScreenMapMode() = 0;
    virtual void exitFullScreenMapMode() = 0;
    virtual QWidget *fullScreenWindow() const = 0;
    virtual bool fullScreenWindowVisible() const = 0;
    // The Map menu's 3D snapshot item.
    virtual void setSnapshotEnabled(bool enabled) = 0;
};
