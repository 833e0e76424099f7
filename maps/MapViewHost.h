#pragma once

#include "records/QSOList.h"
#include "maps/MapsHost.h"
#include "spots/intake/SpotStoreControl.h"

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QString>
#include <memory>
#include <optional>

class DXSpotObject;

// What the 2D map asks of the delegate besides the status line: whether a
// map is on screen, the station, the spot counts, the snapshot folder and
// sound, the menus full screen touches. Main thread.
class MapViewHost : public MapsHost
{
public:
    // The map with that sub-tab number (0 2D, 1 3D, 2 web) is on screen.
    virtual bool mapPanelActive(int map) const = 0;
    virtual bool mapsDetached() const = 0;
    virtual double stationLongitude() const = 0;
    virtual bool shuttingDown() const = 0;
    virtual void beep() = 0;
    // After full screen: the map menu's full-screen items, the detach items.
    virtual void fullScreenMenu(bool enterEnabled) = 0;
    virtual void enableAllDetachedMenus(bool enabled) = 0;
    // The spot table's shown and all spots.
    virtual int qualifiedSpotsCount() const = 0;
    virtual int fullSpotsCount() const = 0;
    // Where snapshots go (empty: none), and the shutter sound.
    virtual QString snapShotPath() const = 0;
    virtual void playCameraShutterSound() = 0;
    // Tells the operator in the status line what became of a snapshot.
    virtual void showSnapshotStatus(const QString &text) = 0;
    // The folder holding the map pictures.
    virtual QString mapImagesFolder() const = 0;

    // What the traffic layers draw. The spots are the copy the GUI thread
    // last took without waiting, all of them, with the spot table filters'
    // answer for one spot: the maps ask it only of the spots they go
    // through. The log is the shown list's frozen copy.
    virtual SpotsArray allMapSpots() const = 0;
    virtual bool mapSpotQualifies(const DXSpotObject &) const { return true; }
    virtual std::shared_ptr<const QSOList> shownLog() const = 0;
    virtual bool dataBaseBusy() const = 0;
    virtual std::shared_ptr<const DXSpotObject> lastSpot() const = 0;
    virtual double stationLatitude() const = 0;
    virtual QColor spotAge5Color() const = 0;
    virtual QColor spotAge30Color() const = 0;
    virtual QColor spotLogColor() const = 0;
    // The freshest spots' colour, which the globe's station path takes, and
    // the station's own call (empty when not set).
    virtual QColor spotAge1Color() const { return QColor::fromRgbF(0.6f, 0.1f, 0.5f); }
    virtual QString stationCallSign() const { return {}; }
    // The radio's band ("20M"), empty when unknown.
    virtual QString currentBand() const = 0;
    // Degrees; 2147483647 while unknown.
    virtual double rotorReadbackAzimuth() const = 0;
    virtual QString distanceString(double kilometres) const = 0;

    // The country-boundary file that ships with the program (none: no
    // boundaries), and the lines read from it, which the delegate keeps.
    virtual QString countryBoundaryFile() const = 0;
    virtual void setCountryBoundaries(QList<QPolygonF> boundaries) = 0;
    virtual std::shared_ptr<const QList<QPolygonF>> countryBoundaries() const = 0;
    // The countries' names and positions, for their labels.
    struct CountryName
    {
        QString name;
        double latitude;
        double longitude;
    };
    virtual QList<CountryName> countryNames() const = 0;
    // The worked VUCC grid squares (centre, confirmations), copied under the
    // delegate's VUCC lock taken for at most 0.25 s: nothing on time-out.
    struct VuccSquare
    {
        QString grid;
        double latitude;
        double longitude;
        int received;
    };
    virtual std::optional<QList<VuccSquare>> vuccSquares() const = 0;
};
