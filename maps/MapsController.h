#pragma once

#include "maps/MapSettings.h"
#include "maps/MapsControl.h"

#include <QPointer>

class GlobeControl;
class Map2DPanel;
class MapViewController;
class MapViewHost;
class QAction;
class WebMapControl;

// The maps the delegate drives: the 2D world map is built here, the 3D globe
// is handed in (setGlobe); the web map is not built yet and answers as an
// absent part does.
class MapsController : public MapsControl
{
public:
    explicit MapsController(MapViewHost &host);
    ~MapsController() override;

    // The 2D sub-tab's page; it goes with the controller wherever it was placed.
    Map2DPanel *twoDPanel() const;
    MapViewController *mapViewController() const;
    MapSettings &settings() { return m_settings; }
    // The map menu's snapshot item of the 2D map.
    QAction *snapshot2DAction() const { return m_snapshot2D; }
    // The 3D globe, made on a floor above by whoever composes the program;
    // while none is set the globe answers as an absent part.
    void setGlobe(GlobeControl *globe) { m_globe = globe; }

    void readCountryBoundaries() override;
    // The web map, made by app/ in its own library; none: its steps are skipped.
    void setWebMap(WebMapControl *webMap) { m_webMap = webMap; }

    void handleDetachedMap(bool) override {}
    void start3DMapController() override;
    void start2DMapController() override;
    void startWebMapController() override;
    void showStationSpot(const std::shared_ptr<const DXSpotObject> &spot) override;
    void map2DShutDown() override;
    void map3DShutDown() override;
    void webMapShutDown() override;
    void setAllowStaticMaps(bool allowed) override;
    void setSnapshotMenuItemsEnabled(bool twoD, bool threeD) override;
    void setMapActive(int map, bool active) override;
    void readLocationPrefs() override;
    void stationPositionChanged(double latitude, double longitude) override;
    bool fullScreenMapVisible() const override;
    void exitFullScreenMapMode() override;
    bool detachedMapActive() const override { return false; }
    void setNeedsDisplay(int map) override;
    void resetMapImageComposite() override;
    void spotsChanged(int map) override;
    void arrangeCountryLabels() override;
    void loadPropagationURLs() override;
    void showLastSpot(int map) override;
    void showSpotOnWebMap(const std::shared_ptr<const DXSpotObject> &spot) override;
    bool followSpots() const override { return m_settings.followSpots.value(); }
    void makeMapFirstResponder(int map) override;
    void setPropagationDistanceFieldVisible(bool visible) override;
    void setMapStatusFieldVisible(bool visible) override;
    void setSpotTotalFieldVisible(bool visible) override;
    double mapStatusFieldWidth() const override;
    void setMapStatusText(const QString &text, bool richText) override;
    bool showLogOnMap() const override;
    bool showSkimmers() const override;
    void scrollToSpot(const DXSpotObject &spot) override;
    void enterFullScreenMapMode(int map) override;
    QWidget *fullScreenWindow() const override;

private:
    MapViewHost &m_host;
    MapSettings m_settings;
    QPointer<Map2DPanel> m_panel;
    QPointer<QAction> m_snapshot2D;
    GlobeControl *m_globe = nullptr;
    WebMapControl *m_webMap = nullptr;
};
