#pragma once

#include "maps/GlobeControl.h"
#include "maps/globe/GlobeMotion.h"
#include "maps/globe/SceneObject.h"

#include <QOpenGLWidget>
#include <QPointF>
#include <QPointer>
#include <memory>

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
//   Quesa3DViewFullScreen.cpp  the view lent to a full-screen window
//   Quesa3DViewSnapshots.cpp   the snapshot read from the framebuffer
class Quesa3DView : public QOpenGLWidget, public GlobeControl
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
    double cameraDistance() const;
    QPointF animationPoint() const { return m_animationPoint; }
    std::shared_ptr<const DXSpotObject> lastSpot() const { return m_lastSpot; }

signals:
    // A texture load has ended on the main queue (with or without a picture).
    void earthModelChanged();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Quesa3DViewFrame.cpp
    void setupQD3D();
    void createDefaultCamera();
    void createDefaultLights();
    void drawQD3D();
    void qd3dViewRenderFrame();
    void placeCamera();
    void placeLights();
    SceneStatus submitEarth();
    void releaseRenderer();
    QSize paneSize() const;
    // Quesa3DViewTexture.cpp
    void earthModelBuilt(quint64 generation, SceneObjectPtr model);
    // Quesa3DView.cpp
    void applyPreferencesOnWaking();
    bool mapPanelActive() const;

    MapViewHost &m_host;
    GlobeHost &m_globeHost;
    GlobeSettings &m_settings;
    MapSettings &m_mapSettings;
    Controls m_controls;
    QPointer<QAction> m_snapshot3D;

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
    double m_viewCentreLatiRads = 0.0;
    double m_viewCentreLongiRads = 0.0;
    QString m_fontScalingSelection;
    double m_retinaFactor = 1.0;
    bool m_idle = false;
    bool m_started = false;
    std::shared_ptr<const DXSpotObject> m_lastSpot;

    QPointer<QWidget> m_fullScreenWindow;
    QRect m_savedFrameRect;
};
