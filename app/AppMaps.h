#pragma once

#include "maps/MapViewHost.h"

#include <QPointer>

#include <memory>

class AppController;
class AppGlobe;
class MainTabs;
class MainWindow;
class MapsController;
class WkWebMapController;
class WebMapPrefsPage;

// The delegate's side of the maps: makes the maps controller (the 2D world
// map; the globe through AppGlobe) and the web map, places them on the map
// page's 2D, 3D and web sub-tabs and the snapshot items in the Map menu, and
// answers what the maps ask of the delegate.
class AppMaps : public MapViewHost
{
public:
    explicit AppMaps(AppController &app);
    ~AppMaps() override;

    MapsController &controller() const { return *m_controller; }
    void addToMainWindow(MainTabs &tabs, MainWindow &window);

    bool showMapStatusClicks(int clicks, double latitude, double longitude) override;
    bool mapPanelActive(int map) const override;
    bool mapsDetached() const override;
    double stationLongitude() const override;
    bool shuttingDown() const override;
    void beep() override;
    void fullScreenMenu(bool enterEnabled) override;
    void enableAllDetachedMenus(bool enabled) override;
    int qualifiedSpotsCount() const override;
    int fullSpotsCount() const override;
    QString snapShotPath() const override;
    void playCameraShutterSound() override;
    void showSnapshotStatus(const QString &text) override;
    QString mapImagesFolder() const override;
    SpotsArray allMapSpots() const override;
    bool mapSpotQualifies(const DXSpotObject &spot) const override;
    std::shared_ptr<const QSOList> shownLog() const override;
    bool dataBaseBusy() const override;
    std::shared_ptr<const DXSpotObject> lastSpot() const override;
    double stationLatitude() const override;
    QColor spotAge5Color() const override;
    QColor spotAge1Color() const override;
    QString stationCallSign() const override;
    QColor spotAge30Color() const override;
    QColor spotLogColor() const override;
    QString currentBand() const override;
    double rotorReadbackAzimuth() const override;
    QString distanceString(double kilometres) const override;
    QString countryBoundaryFile() const override;
    void setCountryBoundaries(QList<QPolygonF> boundaries) override;
    std::shared_ptr<const QList<QPolygonF>> countryBoundaries() const override;
    QList<CountryName> countryNames() const override;
    std::optional<QList<VuccSquare>> vuccSquares() const override;

private:
    AppController &m_app;
    std::unique_ptr<MapsController> m_controller;
    std::unique_ptr<AppGlobe> m_globe;
    QPointer<WkWebMapController> m_webMap;
    // On the preferences' Maps page; it edits the web map's keys, so it goes first.
    QPointer<WebMapPrefsPage> m_webMapPrefsPage;
};
