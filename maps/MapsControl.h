#pragma once

#include <memory>

class DXSpotObject;
class QString;
class QWidget;

// What the delegate asks of the 2D, 3D and web maps.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullMapsControl answers in its place.
class MapsControl
{
public:
    virtual ~MapsControl() = default;

    virtual void readCountryBoundaries() = 0;
    // Own window (true) or the menu items of the attached view (false).
    virtual void handleDetachedMap(bool detached) = 0;
    virtual void start3DMapController() = 0;
    virtual void start2DMapController() = 0;
    virtual void startWebMapController() = 0;
    // Shows the station's own spot: the 2D map scrolls to it and redraws, the
    // globe turns to it, the web map shows it (without the duplicate mark).
    // Main thread.
    virtual void showStationSpot(const std::shared_ptr<const DXSpotObject> &spot) = 0;
    virtual void map2DShutDown() = 0;
    virtual void map3DShutDown() = 0;
    virtual void webMapShutDown() = 0;
    // The feature switch of the web map; main thread, before the start.
    virtual void setAllowStaticMaps(bool allowed) = 0;
    virtual void setSnapshotMenuItemsEnabled(bool twoD, bool threeD) = 0;
    // By the tab view's number: 2D, 3D, web.
    virtual void setMapActive(int map, bool active) = 0;
    virtual void readLocationPrefs() = 0;
    virtual void stationPositionChanged(double latitude, double longitude) = 0;
    // A full-screen map refuses the quit until it leaves full screen.
    virtual bool fullScreenMapVisible() const = 0;
    virtual void exitFullScreenMapMode() = 0;
    virtual bool detachedMapActive() const = 0;
    // Marks the map (tab view's number) as needing display: the 2D map and the
    // globe draw the radio frequency and the beam heading. Main thread.
    virtual void setNeedsDisplay(int map) = 0;
    // The 2D map drops its cached composite image (the station moved).
    virtual void resetMapImageComposite() = 0;
    // The spot list changed: the map (tab view's number) redraws its spots.
    virtual void spotsChanged(int map) = 0;
    // After a refreshed country list: the 2D map places its country labels again.
    virtual void arrangeCountryLabels() = 0;
    // After a refreshed propagation list: the web map re-reads its addresses.
    virtual void loadPropagationURLs() = 0;
    // The map (tab view's number) shows the last spot; takes the keyboard focus.
    virtual void showLastSpot(int map) = 0;
    // The 2D map centres on each new spot it is handed; any thread.
    virtual bool followSpots() const { return false; }
    virtual void makeMapFirstResponder(int map) = 0;
    // The 2D map's propagation-distance, status and spot-total fields.
    virtual void setPropagationDistanceFieldVisible(bool visible) = 0;
    virtual void setMapStatusFieldVisible(bool visible) = 0;
    virtual void setSpotTotalFieldVisible(bool visible) = 0;
    // The 2D map's status field (mapStatusTextField): its width in points and
    // the delegate's description of what lies under the pointer, as rich
    // text or plain.
    virtual double mapStatusFieldWidth() const = 0;
    virtual void setMapStatusText(const QString &text, bool richText) = 0;
    // The map's "show log" box: logged contacts are drawn and offered.
    virtual bool showLogOnMap() const = 0;
    // The 2D map's "Skimmers" box: skimmer spots are shown on the maps.
    virtual bool showSkimmers() const = 0;
    // The 2D map centres on the spot.
    virtual void scrollToSpot(const DXSpotObject &spot) = 0;
    // A spot shown on all panels: the web map shows it (same call within
    // 3 s: not reloaded) while active, else keeps it for later. Main thread.
    virtual void showSpotOnWebMap(const std::shared_ptr<const DXSpotObject> &) {}
    // The 2D map or the globe covers a whole display; the window it uses
    // while it does (none otherwise).
    virtual void enterFullScreenMapMode(int map) = 0;
    virtual QWidget *fullScreenWindow() const = 0;
};
