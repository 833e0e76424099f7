#pragma once

#include "maps/CountryLabels.h"
#include "maps/MapImageTable.h"
#include "maps/MapProjection.h"
#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"
#include "platform/NamedLock.h"
#include "spots/intake/SpotStoreControl.h"

#include <QDateTime>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <deque>
#include <memory>

class DXSpotObject;
class MapSettings;
class MapViewHost;
class NewestUniqueSpots;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;

// The 2D world map: the document view of the map page's scroll view. It
// draws the world picture turned so that the station's meridian lies in the
// middle, with the grid over it, answers the map protocol the delegate sends
// all three maps, and hands every pointer move and click to the delegate's
// status line. It draws what the map's preferences ask for and follows their
// changes; the page's switches, fields and pop-ups (Map2DPanel) save them.
//
// The class's parts, one concern a file:
//   MapViewController.cpp  construction, the preferences followed, the map
//                          protocol, zoom and following spots
//   MapViewComposite.cpp   the world picture loaded, the composite built
//                          off the main thread, grid and boundary paths
//   MapViewDrawing.cpp     the draw: composite, boundaries, names, grid,
//                          worked squares and the snapshot stamp
//   MapViewSun.cpp         the sun and moon computed, the night side and
//                          their markers drawn
//   MapViewTraffic.cpp     the traffic over it: spots, contacts, rotor
//   MapViewPointer.cpp     pointer, drag, clicks, keys and the context menu
//   MapViewFullScreen.cpp  the scroll view lent to a full-screen window
//   MapViewSnapshots.cpp   snapshots and printing
class MapViewController : public QWidget
{
    Q_OBJECT

public:
    // The parts of the map page the view moves and writes: the scroll view
    // (dragged, animated, lent to full screen) and its read-outs.
    struct Controls
    {
        QPointer<QScrollArea> mapScrollerView;
        QPointer<QWidget> scrollerHome; // the 2D sub-tab page holding the scroll view
        QPointer<QLabel> mapStatusTextField;
        QPointer<QLabel> spotTotalTextField;
        QPointer<QLabel> propagationDistanceTextField;
    };

    MapViewController(MapViewHost &host, MapSettings &settings, QWidget *parent = nullptr);
    ~MapViewController() override;

    void setControls(const Controls &controls) { m_controls = controls; }
    const Controls &controls() const { return m_controls; }

    // ---- The map protocol ----
    void startMapController();
    void makeMapActive();
    void makeMapQuiet();
    // The spots held changed: the spots drawn and their count follow within
    // a tenth of a second after a quiet second, else once a second, however
    // many spots came meanwhile.
    void spotsChanged();
    void saveSpot(const std::shared_ptr<const DXSpotObject> &spot);
    void scrollToSpot(const std::shared_ptr<const DXSpotObject> &spot);
    void showLastSpot();
    void enterFullScreenMapMode();
    void exitFullScreenMapMode();
    QWidget *fullScreenWindow() const;
    bool fullScreenWindowVisible() const;
    void shutDown();
    bool followSpots() const;
    bool showSkimmers() const;
    bool showLogOnMap() const;

    // ---- Map picture and composite ----
    void loadMap();
    void createCompositeMap();
    // After each composite and a new country list: the names placed apart.
    void arrangeCountryLabels();
    qsizetype countryLabelCount() const { return m_countryLabels.size(); }
    const QPainterPath &countryBoundaryPath() const { return m_countryBoundaryPath; }
    bool mapNeedsRebuilding() const;
    // The station moved: the map turns to its new meridian.
    void stationMoved();
    // The sub-solar point, the night outline for the picture's width, then
    // the sub-lunar point; redraws at most every 5 s. The sun timer calls here.
    void calculateSun();
    void calculateSublunarPoint();
    // The sun and moon as last computed, and the night outline.
    struct SunAndMoon
    {
        double sunLongitude = 0.0; // geographic + 180, [0, 360)
        double sunDeclination = 0.0;
        double sunRadiusVector = 1.0;
        double moonLatitude = 0.0;
        double moonLongitude = 0.0; // [-180, 180)
        bool moonCompanionRunning = false;
        bool computed = false;
    };
    const SunAndMoon &sunAndMoon() const { return m_sunAndMoon; }
    QPainterPath sunMarkerPath() const;
    double sunMarkerPathWidth() const { return m_sunMarkerPathWidth; }

    // ---- Zoom ----
    void zoomIn();
    void zoomOut();
    // Zoom in unless on the largest picture, out unless on the smallest.
    void menuWillOpen(QMenu &menu);
    QMenu *map2DContextMenu() const { return m_contextMenu; }

    // ---- Snapshots ----
    // With optionHeld the file is saved without being opened.
    void snapShot2d(bool optionHeld = false);
    QByteArray get2dPngData(double compressionFactor);
    void print();

    // ---- State, for the delegate and the tests ----
    const MapProjection &projection() const { return m_projection; }
    int currentMapIndex() const { return m_currentMapIndex; }
    bool hasMapImage() const { return !m_mapImage.isNull(); }
    bool hasComposite() const;
    bool mapReadyToShowSpots() const { return m_mapReadyToShowSpots; }
    bool timersRunning() const { return m_sunTimer || m_spotTimer; }
    int compositeBuilds() const { return m_compositeBuilds; }
    std::size_t queuedScrollSpots() const { return m_scrollSpots.size(); }
    // The position under a point of the view (widget coordinates).
    void viewPointToLatLon(QPointF point, double *latitude, double *longitude) const;
    // The view point of a position (widget coordinates).
    QPointF latLonToViewPoint(double latitude, double longitude) const;

signals:
    void mapLoaded();
    void compositeBuilt();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The composite and its lock outlive the view while a build still runs.
    struct CompositeSlot
    {
        NamedLock lock{QStringLiteral("com.quenbrysoftware.vlmr_map_image_composite_lock")};
        QImage image;
    };
    static constexpr std::chrono::milliseconds compositeLockDeadline{2000};

    void settingChanged(const QString &key);
    void showResolution();
    void showSpotTotal();
    void showSpotTotalIfStale();
    void refreshSpots();
    const SpotsArray &drawnSpots(bool skimmers);
    void startSpotChoice(bool skimmers);
    void continueSpotChoice();
    void showPropagationDistance(const QString &text);
    void applyLoadedMap(const MapImageTable::Choice &choice, const QImage &image, double stationLongitude,
                        int generation);
    void scheduleSettling();
    void rebuildPaths();
    void pointerAt(QPointF point, int clicks);
    void dragTo(QPoint windowPoint);
    void spotTimer();
    void animatedScroll(const std::shared_ptr<const DXSpotObject> &spot);
    void animationCompleted(const std::shared_ptr<const DXSpotObject> &spot);
    void calculateSunTimer();
    void lookForMoonCompanion();
    void drawSunPath();
    void drawNightSide(QPainter &painter);
    void drawSunAndMoonMarkers(QPainter &painter);
    void selectResolution(int index);
    void drawStamp(QPainter &painter);
    void constructCountryBoundaries();
    void drawCountryLabels(QPainter &painter, const QRect &dirty);
    void drawVuccSquares(QPainter &painter, const QRect &dirty);
    QFont countryFont() const;
    // The traffic over the base layers: the path to the main spot, the
    // rotor's bearing, logged contacts, spots, the main spot's marks and the
    // mean propagation distance.
    void drawTrafficLayers(QPainter &painter, const QRect &dirty);
    void drawMainSpotPath(QPainter &painter);
    void drawRotorBearing(QPainter &painter);
    void drawLoggedContacts(QPainter &painter, const QRect &dirty, bool markers, bool labels, int limit);
    void drawSpots(QPainter &painter, const QRect &dirty, bool markers, bool labels, int limit);
    void drawMainSpot(QPainter &painter, bool labels);

    MapViewHost &m_host;
    MapSettings &m_settings;
    Controls m_controls;
    QMenu *m_contextMenu = nullptr;
    QTimer *m_spotRefresh = nullptr;
    std::chrono::steady_clock::time_point m_lastSpotRefresh;
    SpotsArray m_drawnSpots; // the last whole choice
    bool m_hasDrawnSpots = false;
    std::unique_ptr<NewestUniqueSpots> m_spotChoice; // the next one, in slices
    SpotsArray m_chosenSoFar;
    bool m_choosingWithSkimmers = false;
    QTimer *m_spotChoiceSlices = nullptr;
    std::chrono::steady_clock::time_point m_drawnSpotsChosen;
    bool m_drawnSpotsStale = true;
    bool m_spotTotalStale = true;
    bool m_drawnWithSkimmers = false;

    QImage m_mapImage;
    int m_currentMapIndex = -1;
    int m_loadGeneration = 0;
    MapImageTable::Choice m_choice;
    MapProjection m_projection;
    std::shared_ptr<CompositeSlot> m_composite;
    QRectF m_screenBounds;
    bool m_compositing = false;
    bool m_rebuildMap = false;
    int m_compositeBuilds = 0;
    double m_gridFontSize = 12.0;
    double m_countryFontSize = 12.0;

    QPainterPath m_worldGrid;
    QPainterPath m_worldLatLon;
    QPainterPath m_countryBoundaryPath; // in the view's coordinates
    QList<CountryLabels::Label> m_countryLabels;
    QDateTime m_drawTime;

    std::deque<std::shared_ptr<const DXSpotObject>> m_scrollSpots;
    std::shared_ptr<const DXSpotObject> m_mainSpot;
    QPoint m_lastWindowPoint;
    bool m_mapReadyToShowSpots = false;
    bool m_animating = false;
    bool m_mouseOverMap = false;
    bool m_snapping = false;
    bool m_shutDown = false;

    DispatchQueuePtr m_backgroundQueue;
    DispatchQueuePtr m_loadMapQueue;
    DispatchTimerPtr m_sunTimer;
    DispatchTimerPtr m_spotTimer;

    SunAndMoon m_sunAndMoon;
    NamedLock m_sunMarkerPathLock{QStringLiteral("com.quenbrysoftware.vlmr_sun_marker_path_lock")};
    QPainterPath m_sunMarkerPath; // upward coordinates
    double m_sunMarkerPathWidth = 0.0;
    QPointF m_sunP1;
    QPointF m_moonP1;
    QDateTime m_lastRender2d;

    QPointer<QWidget> m_fullScreenWindow;
    QRect m_savedFrameRect;
    QPoint m_savedScrollPosition;
};
