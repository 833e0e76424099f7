#pragma once

#include "maps/GlobeControl.h"
#include "maps/globe/GlobeColours.h"
#include "maps/globe/GlobeFrameContent.h"
#include "maps/globe/GlobeMotion.h"
#include "maps/globe/GlobeRotation.h"
#include "maps/globe/GlobeSurfaceWindow.h"
#include "maps/globe/SceneObject.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QPolygonF>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

class GlobeAnimationSupervisor;
class GlobeHost;
class GlobeSettings;
class MapSettings;
class MapViewHost;
class QAction;
class QLabel;
class SceneRenderer;
class SceneView;

// The 3D globe: the earth as a textured, lit sphere on the map page's 3D
// sub-tab, drawn through the scene layer (SceneView) over OpenGL. It
// answers the map protocol the delegate sends every map (start, active and
// quiet, full screen, shut-down), loads the earth texture off the main
// thread when it becomes active and drops it when it goes quiet, and leaves
// the pace of its frames to the animation supervisor. It draws from its
// preferences (GlobeSettings) and follows their changes; the page's
// controls (Globe3DPanel) save them.
//
// The class's parts, one concern a file:
//   Quesa3DView.cpp            construction, the map protocol, the settings
//   Quesa3DViewTexture.cpp     the earth texture loaded and dropped
//   Quesa3DViewFrame.cpp       the scene view, camera, lights and the pass
//   Quesa3DViewContent.cpp     spots, contacts, paths, grid and lines
//   Quesa3DViewPointer.cpp     mouse, keys, the swing to a spot, picking
//   Quesa3DViewFullScreen.cpp  the view lent to a full-screen window
//   Quesa3DViewSnapshots.cpp   the snapshot read from the framebuffer
//
// The view draws into a native OpenGL window (GlobeSurfaceWindow) that
// fills it; the pointer, the keys and the focus stay with the view.
class Quesa3DView : public QWidget, public GlobeControl, private GlobeSurfaceWindow::Client
{
    Q_OBJECT

public:
    static constexpr int threeDMap = 1; // the sub-tab's number

    // The page's read-outs the view writes, and the page it returns to
    // from full screen.
    struct Controls
    {
        QPointer<QLabel> spotTotalTextField;
        QPointer<QLabel> propagationDistanceTextField;
        QPointer<QWidget> home;
    };

    // Whether this display gives an OpenGL context at all (asked once). A
    // window holding the view cannot even be shown without one, so the
    // globe is made only where it can draw.
    static bool openGLAvailable();

    Quesa3DView(MapViewHost &host, GlobeHost &globeHost, GlobeSettings &settings, MapSettings &mapSettings,
                QWidget *parent = nullptr);
    ~Quesa3DView() override;

    void setControls(const Controls &controls) { m_controls = controls; }
    // The Map menu's item "Save 3D Map Snapshot"; disabled until the globe shows.
    QAction *snapshot3DAction() const { return m_snapshot3D; }

    // ---- The map protocol ----
    void start3DMapController() override;
    void makeMapActive() override;
    void makeMapQuiet() override;
    void spotsChanged() override;
    void saveSpot(const std::shared_ptr<const DXSpotObject> &spot) override;
    void showLastSpot() override;
    void setNeedsDisplay() override { update(); }
    // A new frame of the globe. It hides QWidget::update: the widget itself
    // shows nothing, its OpenGL window draws the globe.
    void update();
    void shutDown() override;
    void enterFullScreenMapMode() override;
    void exitFullScreenMapMode() override;
    QWidget *fullScreenWindow() const override;
    bool fullScreenWindowVisible() const override;
    void setSnapshotEnabled(bool enabled) override;

    // ---- What the page's controls do ----
    void mapChanged(int resolutionIndex);
    void wantMipMapsCheckBoxChanged(bool checked);
    void countryBoundariesCheckBoxChanged(bool checked);
    void menuCameraDistanceSliderChanged(double distance);
    // The distance, ambient light and font size written, and a redraw.
    void prefsChanged(bool followSpots, double cameraDistance, double ambientLight, double fontSize);
    void font3DChanged(const QString &fontScalingTitle);

    // ---- Texture ----
    void loadMapIfNeeded();
    void dumpMapIfLoaded();

    // ---- Timing ----
    // The render timer's tick (main queue): the spin advances and a frame
    // is drawn while the globe moves.
    void animationTimer();

    // ---- Interaction ----
    // Swings the view centre toward the spot over the next render ticks.
    void rotateToSpot(const std::shared_ptr<const DXSpotObject> &spot);
    // The place under a point in backing pixels (origin top left), degrees;
    // with useCache a repeat of the last point answers without picking.
    bool port3D_PointToLatLon(double x, double y, double *latitude, double *longitude, bool useCache);
    // The place at texture coordinates (u, v) of the earth; false on u or v 0.
    static bool placeOfTexturePoint(double u, double v, double *latitude, double *longitude);
    const GlobeRotation &rotation() const { return m_rotation; }
    const GlobeFrameContent &frameContent() const { return *m_content; }
    const GlobeColours &colours() const { return m_colours; }
    int boundaryCount() const { return int(m_polyLines.size()); }
    // The frame's spots and contacts chosen again (the first half of a frame).
    void prepareFrameContent();
    const SpotsArray &frameSpots(bool skimmers);
    void showSpotTotalPaced();
    void showSpotTotal();
    // The boundary lines from the delegate's, at most 256.
    void createBoundaries();
    int picksMade() const { return m_picksMade; }

    // ---- Snapshots ----
    // With optionHeld the file is saved without being opened.
    void snapShot3d(bool optionHeld = false);
    QByteArray get3dPngData(double compressionFactor);

    // The label scale: the window's backing scale with "Default" (or no
    // selection), else the selected title as a number.
    double getScalingFactor() const;

    // ---- State, for the delegate and the tests ----
    SceneView *qd3dView() const { return m_sceneView.get(); }
    GlobeMotion &motion() { return m_motion; }
    GlobeAnimationSupervisor &supervisor() const { return *m_supervisor; }
    int currentMapIndex() const { return m_currentMapIndex; }
    int selectedResolution() const { return m_selectedResolution; }
    int mapImageWidth() const { return m_mapImageWidth; }
    bool hasEarthModel() const { return m_earthModel != nullptr; }
    bool hasTexture() const;
    bool glReady() const;
    int framesDrawn() const { return m_framesDrawn; }
    // The OpenGL window the globe is drawn in; none without OpenGL.
    GlobeSurfaceWindow *surface() const { return m_surface; }
    double cameraDistance() const;
    QPointF animationPoint() const { return m_animationPoint; }
    std::shared_ptr<const DXSpotObject> lastSpot() const { return m_lastSpot; }

signals:
    // A texture load has ended on the main queue (with or without a picture).
    void earthModelChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // GlobeSurfaceWindow::Client, Quesa3DViewFrame.cpp
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void createSurface();
    void drawFocusRing();
    // Quesa3DViewFrame.cpp
    void setupQD3D();
    void createDefaultCamera();
    void createDefaultLights();
    void drawQD3D();
    void qd3dViewRenderFrame();
    void placeCamera();
    void placeLights();
    SceneStatus submitEarth();
    SceneStatus setSubdivisionWorld();
    void setFineLineWidth();
    void setNormalLineWidth();
    // Quesa3DViewContent.cpp
    void setTrackColors();
    void makeLabels();
    SceneStatus submitContent(SceneStatus status);
    struct PlacedCircle;
    static const SceneEllipseData &placedCircle(std::vector<PlacedCircle> &circles, int slot, double latitude,
                                                double longitude);
    void releaseRenderer();
    QSize paneSize() const;
    // Quesa3DViewTexture.cpp
    void earthModelBuilt(quint64 generation, SceneObjectPtr model);
    // Quesa3DViewPointer.cpp
    void mouseDown(QMouseEvent *event, int clicks);
    void mouseDragged(QMouseEvent *event);
    void mouseOver(const QPointF &position);
    void pointerCursor(Qt::CursorShape shape);
    bool pickAtWidgetPoint(const QPointF &position, double *latitude, double *longitude);
    // Quesa3DView.cpp
    void applyPreferencesOnWaking();
    bool mapPanelActive() const;

    MapViewHost &m_host;
    GlobeHost &m_globeHost;
    GlobeSettings &m_settings;
    MapSettings &m_mapSettings;
    Controls m_controls;
    QPointer<QAction> m_snapshot3D;

    GlobeSurfaceWindow *m_surface = nullptr; // owned by its container
    QWidget *m_surfaceContainer = nullptr;
    std::unique_ptr<SceneView> m_sceneView;
    std::unique_ptr<SceneRenderer> m_renderer;
    bool m_noContextLogged = false;
    SceneObjectPtr m_earthModel;
    SceneObjectPtr m_phongShader;
    bool m_majorUpdate = false;
    int m_framesDrawn = 0;

    int m_currentMapIndex = -1;
    int m_selectedResolution = 0;
    int m_mapImageWidth = 1024;
    bool m_wantMipMaps = false;
    bool m_showCountryBoundaries = false;
    quint64 m_loadGeneration = 0;

    GlobeMotion m_motion;
    std::unique_ptr<GlobeAnimationSupervisor> m_supervisor;
    QPointF m_animationPoint;
    double m_cameraOffset = 0.0;
    GlobeRotation m_rotation{m_motion};
    GlobeColours m_colours;
    std::unique_ptr<GlobeFrameContent> m_content = std::make_unique<GlobeFrameContent>();
    GlobeFrameContent::Inputs m_inputs;
    QMatrix4x4 m_sunRotation;
    std::vector<std::vector<ScenePolylineVertex>> m_polyLines;
    // Each boundary's middle and the distance from it to its farthest
    // point, to leave out a boundary the earth hides whole.
    std::vector<std::pair<QVector3D, float>> m_polyLineReach;
    std::shared_ptr<const QList<QPolygonF>> m_boundarySource;
    // The contact and spot circles by slot, made again only when a slot's
    // place changes: thousands of them a frame cost a millisecond of turns.
    struct PlacedCircle
    {
        double latitude = 0.0;
        double longitude = 0.0;
        bool made = false;
        SceneEllipseData circle;
    };
    std::vector<PlacedCircle> m_logCircles;
    std::vector<PlacedCircle> m_spotCircles;
    QPointF m_mouseLocation;
    bool m_commandDown = false;
    bool m_mouseIsDown = false;
    bool m_mouseOverMap = false;
    std::optional<QPointF> m_lastMousePoint;
    double m_lastLat = 0.0;
    double m_lastLon = 0.0;
    int m_picksMade = 0;
    QString m_fontScalingSelection;
    double m_retinaFactor = 1.0;
    bool m_idle = false;
    bool m_started = false;
    std::shared_ptr<const DXSpotObject> m_lastSpot;
    static constexpr std::chrono::seconds spotRepick{1};
    SpotsArray m_frameSpots;
    std::optional<std::chrono::steady_clock::time_point> m_frameSpotsChosen;
    bool m_frameSpotsSkimmers = true;
    std::chrono::steady_clock::time_point m_lastSpotTotal;
    bool m_spotTotalQueued = false;

    QPointer<QWidget> m_fullScreenWindow;
    QRect m_savedFrameRect;
};
