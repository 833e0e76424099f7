#pragma once

#include <memory>

class DXSpotObject;

// What the maps controller asks of the web map (the map page's third
// sub-tab). The web map lives in its own library so that the web engine
// stays out of the rest of the maps; app/ hands it to MapsController, which
// skips these steps while none is set. Main thread.
class WebMapControl
{
public:
    virtual ~WebMapControl() = default;

    virtual void startMapController() = 0;
    virtual void makeMapActive() = 0;
    virtual void makeMapQuiet() = 0;
    virtual void makeMapFirstResponder() = 0;
    virtual void spotsChanged() = 0;
    virtual void saveSpot(const std::shared_ptr<const DXSpotObject> &spot) = 0;
    virtual void showLastSpot() = 0;
    virtual void showWebSpot(const std::shared_ptr<const DXSpotObject> &spot, bool displayDuplicate) = 0;
    virtual bool mapActive() const = 0;
    virtual void loadPropagationURLs() = 0;
    virtual void setAllowStaticMaps(bool allowed) = 0;
    virtual void enterFullScreenMapMode() = 0;
    virtual void exitFullScreenMapMode() = 0;
    virtual bool fullScreenWindowVisible() const = 0;
    virtual void shutDown() = 0;
};
