/*
 * Stands in wherever a MapsControl is called for but no controller exists, so the call goes
 * through and has no effect. The requests have empty bodies and drop their arguments, and the
 * queries return constants. There is no state: a request never changes what a later query answers,
 * and setMapActive leaves detachedMapActive false.
 */
#pragma once

#include "maps/MapsControl.h"

// The MapsControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullMapsControl : public MapsControl
{
public:
    void readCountryBoundaries() override {}
    void handleDetachedMap(bool) override {}
    void start3DMapController() override {}
    void start2DMapController() override {}
    void startWebMapController() override {}
    void showStationSpot(const std::shared_ptr<const DXSpotObject> &) override {}
    void map2DShutDown() override {}
    void map3DShutDown() override {}
    void webMapShutDown() override {}
    void setAllowStaticMaps(bool) override {}
    void setSnapshotMenuItemsEnabled(bool, bool) override {}
    void setMapActive(int, bool) override {}
    void readLocationPrefs() override {}
    void stationPositionChanged(double, double) override {}
    bool fullScreenMapVisible() const override { return false; }
    void exitFullScreenMapMode() override {}
    bool detachedMapActive() const override { return false; }
    void setNeedsDisplay(int) override {}
    void resetMapImageComposite() override {}
    void spotsChanged(int) override {}
    void arrangeCountryLabels() override {}
    void loadPropagationURLs() override {}
    void showLastSpot(int) override {}
    void makeMapFirstResponder(int) override {}
    void setPropagationDistanceFieldVisible(bool) override {}
    void setMapStatusFieldVisible(bool) override {}
    void setSpotTotalFieldVisible(bool) override {}
    // No width, in keeping with setMapStatusText below, which throws its text away.
    double mapStatusFieldWidth() const override { return 0.0; }
    void setMapStatusText(const QString &, bool) override {}
    bool showLogOnMap() const override { return false; }
    // The one yes among the four bool queries; the others answer no, so a blanket false would
    // change this answer.
    bool showSkimmers() const override { return true; }
    void scrollToSpot(const DXSpotObject &) override {}
    void enterFullScreenMapMode(int) override {}
    // Null goes with fullScreenMapVisible being false; test the pointer before using it.
    QWidget *fullScreenWindow() const override { return nullptr; }
};
