/*
 * Runs the globe's life as a map page: starting copies the stored settings into the view once,
 * becoming active loads the map and starts the animation, and going quiet stops the animation and
 * drops the map. Control handlers store the new value, then repaint or, where the map itself
 * changes, load it again if it can be seen. Timer ticks add the spin to an animation point and a
 * camera offset kept apart from the settings. Work posted to the main queue holds a guarded
 * pointer, so it does nothing once the view is gone.
 */
#include "maps/globe/Quesa3DView.h"

#include "maps/MapSettings.h"
#include "maps/MapViewHost.h"
#include "maps/globe/GlobeAnimationSupervisor.h"
#include "maps/globe/GlobeHost.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/SceneRenderer.h"
#include "maps/globe/SceneView.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

Quesa3DView::Quesa3DView(MapViewHost &host, GlobeHost &globeHost, GlobeSettings &settings, MapSettings &mapSettings,
                         QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_globeHost(globeHost)
    , m_settings(settings)
    , m_mapSettings(mapSettings)
{
    debugLog(QStringLiteral("Quesa3DView:initWithFrame"));
    setObjectName(QStringLiteral("Quesa3DView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(200, 150);
    createSurface();
    // The supervisor's callbacks go through this guard, so one that comes after the view's end
    // does nothing.
    QPointer<Quesa3DView> guard(this);
    m_supervisor = std::make_unique<GlobeAnimationSupervisor>(
        m_motion,
        [guard] {
            if (guard)
                guard->animationTimer();
        },
        [guard] {
            if (guard)
                guard->update();
        });
    m_snapshot3D = new QAction(QStringLiteral("Save 3D Map Snapshot"), this);
    m_snapshot3D->setObjectName(QStringLiteral("mapMenuSnapshot3DMenuItem"));
    // Stays disabled until setSnapshotEnabled turns it on.
    m_snapshot3D->setEnabled(false);
    // The Alt key is read when the action fires, not when the menu opens.
    connect(m_snapshot3D, &QAction::triggered, this,
            [this] { snapShot3d(QApplication::keyboardModifiers().testFlag(Qt::AltModifier)); });
    connect(&m_settings, &SettingsGroup::changed, this, [this] { update(); });
    applyPreferencesOnWaking();
}

Quesa3DView::~Quesa3DView()
{
    debugLog(QStringLiteral("Quesa3DView:dealloc"));
    // The animation stops first, so that no tick asks for a frame while the parts below are taken
    // down.
    m_supervisor->stop();
    if (m_fullScreenWindow && m_fullScreenWindow->isVisible())
        exitFullScreenMapMode();
    // The surface's context goes with it: its signal must not reach a view
    // being taken down, and the window must not draw for one.
    if (m_surface)
        disconnect(m_surface->context(), nullptr, this, nullptr);
    // The renderer goes while the surface, and with it the OpenGL context, still exists.
    releaseRenderer();
    // The container owns the surface window and deletes it too, hence the pointer is only cleared
    // afterwards.
    delete m_surfaceContainer;
    m_surface = nullptr;
    delete m_fullScreenWindow.data();
}

// The resolution only when the stored index is an item of the pop-up; the
// spin's delta waits for the start.
void Quesa3DView::applyPreferencesOnWaking()
{
    m_selectedResolution = m_settings.resolutionSelection(m_selectedResolution);
    m_fontScalingSelection = m_settings.fontScaling.value();
}

bool Quesa3DView::mapPanelActive() const
{
    return m_host.mapPanelActive(threeDMap);
}

// ---- The map protocol ----

void Quesa3DView::start3DMapController()
{
    // A second start would overwrite the running spin with the stored one.
    if (m_started)
        return;
    m_started = true;
    if (!m_sceneView)
        setupQD3D();
    setTrackColors();
    m_wantMipMaps = m_settings.wantMipMaps.value();
    m_showCountryBoundaries = m_settings.countryBoundaries.value();
    // A spin that ran at the last shut-down goes on.
    m_motion.mouseDeltaX = m_settings.mouseDeltaX.value();
    m_motion.mouseDeltaY = m_settings.mouseDeltaY.value();
    // Movement on either axis is enough to resume. shutDown stores 0 for both when the globe was
    // not spinning, so a stopped globe stays stopped.
    if (m_motion.mouseDeltaX.load() != 0.0 || m_motion.mouseDeltaY.load() != 0.0)
        m_motion.runAnimation = true;
    m_retinaFactor = getScalingFactor();
    debugLog(QStringLiteral("start3DMapController:fontScaling:[%1] screen:%2 scale:%3")
                 .arg(m_fontScalingSelection)
                 .arg(m_globeHost.map3DWindowBackingScaleFactor(), 0, 'f', 6)
                 .arg(m_retinaFactor, 0, 'f', 6));
    m_idle = true;
}

void Quesa3DView::makeMapActive()
{
    debugLog(QStringLiteral("makeMapActive: 3D Map"));
    loadMapIfNeeded();
    m_supervisor->start();
}

void Quesa3DView::makeMapQuiet()
{
    debugLog(QStringLiteral("makeMapQuiet: 3D Map"));
    // The animation stops before the map is dropped, the reverse of makeMapActive.
    m_supervisor->stop();
    dumpMapIfLoaded();
    // A quiet globe holds no old log snapshot or spot list.
    m_content->forgetSelection();
}

void Quesa3DView::spotsChanged()
{
    // The spin's turn and camera offset are reset even for a hidden panel; the labels, the
    // selection and the count are left alone then.
    m_animationPoint = QPointF();
    m_cameraOffset = 0.0;
    if (!mapPanelActive())
        return;
    setTrackColors();
    m_content->clearLabels();
    m_content->forgetSelection();
    showSpotTotalPaced();
    if (m_controls.propagationDistanceTextField && m_mapSettings.propagationSelection() == 0)
        m_controls.propagationDistanceTextField->clear();
    // The repaint is posted, so it is asked for after the current call has returned to the main
    // queue.
    DispatchQueue::main()->async([guard = QPointer<Quesa3DView>(this)] {
        if (guard)
            guard->update();
    });
}

// The count asks the filters about every spot held, and a busy node shows a
// new spot ten times a second: the count follows at once after a quiet
// second, else once a second, the last change always.
void Quesa3DView::showSpotTotalPaced()
{
    // A count already queued reads the totals when it runs, so it covers this change as well.
    if (!m_controls.spotTotalTextField || m_spotTotalQueued)
        return;
    const auto wait = m_lastSpotTotal + spotRepick - std::chrono::steady_clock::now();
    if (wait <= std::chrono::steady_clock::duration::zero()) {
        showSpotTotal();
        return;
    }
    m_spotTotalQueued = true;
    // The cast cuts off the fraction and the extra millisecond makes up for it: a wait of 700.6 ms
    // becomes 701, not 700, which would be too early.
    DispatchQueue::main()->after(std::chrono::duration_cast<std::chrono::milliseconds>(wait) + std::chrono::milliseconds(1),
                                 [guard = QPointer<Quesa3DView>(this)] {
                                     if (!guard)
                                         return;
                                     // Cleared before counting, so that the next change can queue
                                     // a count again.
                                     guard->m_spotTotalQueued = false;
                                     guard->showSpotTotal();
                                 });
}

void Quesa3DView::showSpotTotal()
{
    // The pause is measured from here, so a direct count and a delayed one both push the next one
    // back.
    m_lastSpotTotal = std::chrono::steady_clock::now();
    if (m_controls.spotTotalTextField)
        m_controls.spotTotalTextField->setText(
            QStringLiteral("(%1/%2)").arg(m_host.qualifiedSpotsCount()).arg(m_host.fullSpotsCount()));
}

void Quesa3DView::saveSpot(const std::shared_ptr<const DXSpotObject> &spot)
{
    m_lastSpot = spot;
}

void Quesa3DView::showLastSpot()
{
    if (m_lastSpot)
        rotateToSpot(m_lastSpot);
}

// From the shut-down queue: the spin is saved at once (its fields are
// atomic); the controls' values and full screen are the main queue's.
void Quesa3DView::shutDown()
{
    debugLog(QStringLiteral("Quesa3DView:shutDown"));
    // Read once, so that both axes are saved by the same answer. Zeros keep a stopped globe from
    // spinning at the next start.
    const bool spinning = m_motion.runAnimation.load();
    m_settings.mouseDeltaX.set(spinning ? m_motion.mouseDeltaX.load() : 0.0);
    m_settings.mouseDeltaY.set(spinning ? m_motion.mouseDeltaY.load() : 0.0);
    const auto onMain = [guard = QPointer<Quesa3DView>(this)] {
        if (!guard)
            return;
        guard->makeMapQuiet();
        GlobeSettings &settings = guard->m_settings;
        guard->m_mapSettings.followSpots.set(guard->m_mapSettings.followSpots.value());
        settings.cameraDistance.set(settings.cameraDistance.value());
        settings.ambientLight.set(settings.ambientLight.value());
        settings.fontSize.set(settings.fontSize.value());
        settings.resolution.set(guard->m_selectedResolution);
        if (guard->fullScreenWindowVisible())
            guard->exitFullScreenMapMode();
    };
    // On the main thread the rest is done before shutDown returns; from another queue it is only
    // posted and may run later.
    if (DispatchQueue::isMainThread())
        onMain();
    else
        DispatchQueue::main()->async(onMain);
}

void Quesa3DView::setSnapshotEnabled(bool enabled)
{
    if (m_snapshot3D)
        m_snapshot3D->setEnabled(enabled);
}

// ---- The page's controls ----

void Quesa3DView::mapChanged(int resolutionIndex)
{
    // Also turns away −1, which a pop-up reports when nothing is selected.
    if (resolutionIndex < 0 || resolutionIndex >= GlobeSettings::resolutionTitles().size())
        return;
    m_selectedResolution = resolutionIndex;
    m_settings.resolution.set(resolutionIndex);
    // A view that is not showing only keeps the choice; makeMapActive loads the map later.
    if (mapPanelActive() || fullScreenWindowVisible())
        loadMapIfNeeded();
}

void Quesa3DView::wantMipMapsCheckBoxChanged(bool checked)
{
    m_wantMipMaps = checked;
    m_settings.wantMipMaps.set(checked);
    // Mipmaps are chosen when a texture is built, so a loaded map has to be dropped and made
    // again.
    dumpMapIfLoaded();
    m_currentMapIndex = -1; // also while a load is still on its way
    if (mapPanelActive() || fullScreenWindowVisible())
        loadMapIfNeeded();
}

void Quesa3DView::countryBoundariesCheckBoxChanged(bool checked)
{
    m_showCountryBoundaries = checked;
    m_settings.countryBoundaries.set(checked);
    // Takes the same path as the mipmap switch: drop the map, forget its index, load again if it
    // can be seen.
    dumpMapIfLoaded();
    m_currentMapIndex = -1; // also while a load is still on its way
    if (mapPanelActive() || fullScreenWindowVisible())
        loadMapIfNeeded();
}

void Quesa3DView::menuCameraDistanceSliderChanged(double distance)
{
    m_settings.cameraDistance.set(distance);
    update();
}

void Quesa3DView::prefsChanged(bool followSpots, double cameraDistance, double ambientLight, double fontSize)
{
    m_mapSettings.followSpots.set(followSpots);
    m_settings.cameraDistance.set(cameraDistance);
    m_settings.ambientLight.set(ambientLight);
    // Compared before the new size is stored; afterwards the two would be equal and labels of the
    // old size would stay.
    if (fontSize != m_settings.fontSize.value())
        m_content->clearLabels();
    m_settings.fontSize.set(fontSize);
    update();
}

void Quesa3DView::font3DChanged(const QString &fontScalingTitle)
{
    m_settings.fontSize.set(m_settings.fontSize.value());
    m_settings.fontScaling.set(fontScalingTitle);
    m_fontScalingSelection = fontScalingTitle;
    // getScalingFactor reads m_fontScalingSelection, so the new title has to be in place first.
    m_retinaFactor = getScalingFactor();
    // Labels already made were drawn for the old factor.
    m_content->clearLabels();
    debugLog(QStringLiteral("font3DChanged:fontScaling:[%1] screen:%2 scale:%3")
                 .arg(fontScalingTitle)
                 .arg(m_globeHost.map3DWindowBackingScaleFactor(), 0, 'f', 6)
                 .arg(m_retinaFactor, 0, 'f', 6));
    update();
}

// A title that is not a number (a damaged preference) is logged and the
// screen's own factor is used.
double Quesa3DView::getScalingFactor() const
{
    const double screen = m_globeHost.map3DWindowBackingScaleFactor();
    if (m_fontScalingSelection.isEmpty() || m_fontScalingSelection == QStringLiteral("Default"))
        return screen;
    bool number = false;
    const double scale = m_fontScalingSelection.toDouble(&number);
    // The second test refuses titles that do parse but cannot scale, such as "0", "-1" or "nan";
    // "1.5" passes and gives 1.5.
    if (!number || !(scale > 0.0)) {
        debugLog(QStringLiteral("getScalingFactor:font scaling not a number [%1]").arg(m_fontScalingSelection));
        return screen;
    }
    return scale;
}

double Quesa3DView::cameraDistance() const
{
    // The offset comes from the spin and is not stored; spotsChanged sets it to 0, which brings
    // the camera back to the chosen distance.
    return m_settings.cameraDistance.value() + m_cameraOffset;
}

// ---- Timing ----

void Quesa3DView::animationTimer()
{
    if (!mapPanelActive() && !fullScreenWindowVisible())
        return;
    if (m_motion.runAnimation.load()) {
        // A delta of 50 adds 0.5 a tick. Each tick adds to the last, so the turn goes on for as
        // long as runAnimation is set.
        m_animationPoint.rx() += m_motion.mouseDeltaX.load() / 100.0;
        // With the command key down the vertical part of the spin moves the camera nearer or
        // farther instead of tilting the globe.
        if (m_commandDown)
            m_cameraOffset += m_motion.mouseDeltaY.load() / 100.0;
        else
            m_animationPoint.ry() += m_motion.mouseDeltaY.load() / 100.0;
    }
    // tick() has to stand first: || skips its right side once the left is true, so the other order
    // would hold m_rotation still during a spin.
    if (m_rotation.tick() || m_motion.runAnimation.load())
        update();
}
