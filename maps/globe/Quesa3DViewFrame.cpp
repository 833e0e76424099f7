// The scene view of the globe, its camera and lights, and the pass that
// draws the earth: what the view does inside its OpenGL surface.

#include "maps/globe/Quesa3DView.h"

#include "maps/MapViewHost.h"
#include "maps/globe/GlobeAngles.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/GlobeSunPosition.h"
#include "maps/globe/SceneRenderer.h"
#include "maps/globe/SceneView.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QOpenGLContext>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180.0;

// The earth's facets grow with its texture; lines get finer as well.
SceneSubdivision earthSubdivision(int textureWidth)
{
    if (textureWidth <= 1024)
        return {SceneSubdivisionMethod::constant, 20.0f, 180.0f};
    if (textureWidth <= 2048)
        return {SceneSubdivisionMethod::constant, 40.0f, 360.0f};
    return {SceneSubdivisionMethod::constant, 80.0f, 360.0f};
}

SceneSubdivision worldSubdivision(int textureWidth)
{
    const float c1 = textureWidth <= 1024 ? 0.03f : textureWidth <= 2048 ? 0.015f : textureWidth <= 4096 ? 0.01f : 0.005f;
    return {SceneSubdivisionMethod::worldSpace, c1, 0.0f};
}

// Seen from outside, the earth's far half lies behind its near half at
// every pixel: its facets can go unrasterized. Close in, the near plane cuts
// a hole in the near half through which the far half's inside shows, so
// both halves are drawn then.
SceneBackfacing earthBackfacing(const SceneCameraData &camera)
{
    constexpr float earthRadius = 1.0f;
    return camera.location.length() - earthRadius > camera.hither ? SceneBackfacing::remove : SceneBackfacing::both;
}

} // namespace

bool Quesa3DView::openGLAvailable()
{
    static const bool available = [] {
        QOpenGLContext probe;
        const bool created = probe.create();
        if (!created)
            debugLog(QStringLiteral("Quesa3DView:no OpenGL context on this display, the 3D globe is not made"));
        return created;
    }();
    return available;
}

// ---- The scene view ----

void Quesa3DView::setupQD3D()
{
    auto view = std::make_unique<SceneView>();
    view->setClearColour(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f));
    view->setPane(QRect(QPoint(0, 0), paneSize()));
    m_sceneView = std::move(view);
    createDefaultCamera();
    createDefaultLights();
    m_phongShader = SceneObject::newIllumination(SceneIllumination::phong);
    debugLog(QStringLiteral("initQ3View:done"));
}

QSize Quesa3DView::paneSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(std::max(1, int(width() * ratio)), std::max(1, int(height() * ratio)));
}

void Quesa3DView::createDefaultCamera()
{
    debugLog(QStringLiteral("Quesa3DView:createDefaultCamera:"));
    SceneCameraData camera;
    camera.location = QVector3D(0.0f, 0.0f, 5.0f);
    camera.pointOfInterest = QVector3D(0.0f, 0.0f, 0.0f);
    camera.upVector = QVector3D(0.0f, 1.0f, 0.0f);
    camera.hither = 0.1f;
    camera.yon = 10.0f;
    camera.fieldOfView = 0.8726646f;
    const QSize pane = paneSize();
    camera.aspectRatio = float(pane.width()) / float(pane.height());
    m_sceneView->setCamera(camera);
}

void Quesa3DView::createDefaultLights()
{
    debugLog(QStringLiteral("Quesa3DView:createDefaultLights"));
    SceneLightData ambient;
    ambient.type = SceneLightType::ambient;
    ambient.brightness = 0.1f;
    m_sceneView->addLight(ambient);
    SceneLightData point;
    point.type = SceneLightType::point;
    point.brightness = 1.0f;
    point.castsShadows = true;
    point.location = QVector3D(0.0f, 0.0f, 23600.0f);
    m_sceneView->addLight(point);
}

// ---- The OpenGL surface ----

// Without OpenGL there is no window to draw in: the view stays a black
// widget and the globe is not drawn.
void Quesa3DView::createSurface()
{
    if (!openGLAvailable())
        return;
    m_surface = new GlobeSurfaceWindow(*this, *this);
    m_surfaceContainer = QWidget::createWindowContainer(m_surface, this);
    m_surfaceContainer->setObjectName(QStringLiteral("globeSurfaceContainer"));
    // The pointer and the keys are the view's: the container neither takes
    // the focus nor stands between the pointer and the view.
    m_surfaceContainer->setFocusPolicy(Qt::NoFocus);
    m_surfaceContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surfaceContainer);
    connect(m_surface->context(), &QOpenGLContext::aboutToBeDestroyed, this, &Quesa3DView::releaseRenderer);
}

void Quesa3DView::update()
{
    if (m_surface)
        m_surface->update();
    else
        QWidget::update();
}

void Quesa3DView::initializeGL()
{
    auto renderer = std::make_unique<SceneRenderer>();
    if (!renderer->initialize()) {
        debugLog(QStringLiteral("Quesa3DView:initializeGL:no renderer, the globe is not drawn"));
        return;
    }
    m_renderer = std::move(renderer);
}

void Quesa3DView::releaseRenderer()
{
    if (!m_renderer)
        return;
    const bool current = m_surface && m_surface->makeCurrent();
    m_renderer.reset();
    if (current)
        m_surface->doneCurrent();
}

bool Quesa3DView::glReady() const
{
    return m_renderer && m_renderer->isReady();
}

void Quesa3DView::resizeGL(int, int)
{
    if (!m_sceneView)
        return;
    const QSize pane = paneSize();
    m_sceneView->setPane(QRect(QPoint(0, 0), pane));
    m_sceneView->setAspectRatio(float(pane.width()) / float(pane.height()));
}

void Quesa3DView::paintGL()
{
    drawQD3D();
    drawFocusRing();
}

// The focus ring shows where the keys go, unless the maps have their own
// window. It is drawn over the frame: the OpenGL window covers the widget.
void Quesa3DView::drawFocusRing()
{
    if (!hasFocus() || m_host.mapsDetached() || fullScreenWindowVisible())
        return;
    QPainter painter(m_surface->paintDevice());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void Quesa3DView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void Quesa3DView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Shown before OpenGL draws, and where it never can.
void Quesa3DView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

// Without OpenGL the page stays black: the log says why, once.
void Quesa3DView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    DispatchQueue::main()->async([guard = QPointer<Quesa3DView>(this)] {
        if (!guard || guard->m_noContextLogged || (guard->m_surface && guard->m_surface->isValid())
            || !guard->isVisible())
            return;
        guard->m_noContextLogged = true;
        debugLog(QStringLiteral("Quesa3DView:no OpenGL context, the globe cannot be drawn"));
    });
}

// Nothing before the start or while shutting down; without an earth model
// the surface stays cleared.
void Quesa3DView::drawQD3D()
{
    if (!m_sceneView || m_host.shuttingDown() || !m_renderer) {
        if (QOpenGLContext *glContext = QOpenGLContext::currentContext()) {
            glContext->functions()->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glContext->functions()->glClear(GL_COLOR_BUFFER_BIT);
        }
        return;
    }
    if (mapPanelActive() || fullScreenWindowVisible())
        loadMapIfNeeded();
    m_sceneView->setPane(QRect(QPoint(0, 0), paneSize()));
    if (!m_earthModel) {
        QOpenGLContext::currentContext()->functions()->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    qd3dViewRenderFrame();
}

void Quesa3DView::qd3dViewRenderFrame()
{
    prepareFrameContent();
    placeCamera();
    makeLabels();
    SceneStatus status = m_sceneView->startRendering(*m_renderer);
    if (status == sceneSuccess) {
        do {
            status = submitContent(submitEarth());
            m_sceneView->submitIllumination(SceneIllumination::none);
            if (m_phongShader)
                m_sceneView->submitObject(m_phongShader);
        } while (m_sceneView->endRendering() == SceneViewStatus::retraverse);
    }
    if (status != sceneSuccess)
        debugLog(QStringLiteral("qd3dViewRenderFrame:SubmitScene error:%1").arg(status));
    else
        ++m_framesDrawn;
    m_majorUpdate = false;
}

SceneStatus Quesa3DView::setSubdivisionWorld()
{
    return m_sceneView->submitSubdivisionStyle(worldSubdivision(m_mapImageWidth));
}

// Finer lines get the finer anti-aliasing.
void Quesa3DView::setFineLineWidth()
{
    const SceneStatus status = m_sceneView->submitLineWidth(0.9f);
    if (status == sceneSuccess)
        m_sceneView->submitAntiAliasStyle(SceneAntiAlias{true, 1, 1.0f});
    else
        debugLog(QStringLiteral("setFineLineWidth:status:%1").arg(status));
}

void Quesa3DView::setNormalLineWidth()
{
    const SceneStatus status = m_sceneView->submitLineWidth(1.0f);
    if (status == sceneSuccess)
        m_sceneView->submitAntiAliasStyle(SceneAntiAlias{true, 1, 0.75f});
    else
        debugLog(QStringLiteral("setNormalLineWidth:status:%1").arg(status));
}

// The camera orbits the view centre at the chosen distance; the spin's
// offsets turn it. Over a pole the up vector turns over rather than the
// picture flipping.
void Quesa3DView::placeCamera()
{
    SceneCameraData camera;
    if (m_sceneView->getCamera(&camera) != sceneSuccess)
        return;
    const double yaw = (m_animationPoint.x() + 180.0) * radiansPerDegree + m_rotation.centreLongiRads();
    const double pitch = std::fmod(-m_animationPoint.y() * radiansPerDegree - m_rotation.centreLatiRads(), twoPi);
    QMatrix4x4 turn;
    turn.rotate(float(yaw / radiansPerDegree), 0.0f, 1.0f, 0.0f);
    turn.rotate(float(pitch / radiansPerDegree), 1.0f, 0.0f, 0.0f);
    camera.location = turn.map(QVector3D(0.0f, 0.0f, float(std::max(1.05, cameraDistance()))));
    camera.pointOfInterest = QVector3D(0.0f, 0.0f, 0.0f);
    const double size = std::abs(pitch);
    camera.upVector = size < std::numbers::pi / 2.0 || size > 3.0 * std::numbers::pi / 2.0 ? QVector3D(0.0f, 1.0f, 0.0f)
                                                                                         : QVector3D(0.0f, -1.0f, 0.0f);
    camera.hither = 0.1f;
    camera.yon = 10000.0f;
    const QSize pane = paneSize();
    camera.aspectRatio = float(pane.width()) / float(pane.height());
    if (m_sceneView->setCamera(camera) == sceneSuccess)
        placeLights();
}

// The point light stands at the sun, one astronomical unit out; the
// ambient light is the operator's night light.
void Quesa3DView::placeLights()
{
    const QMatrix4x4 &sun = m_sunRotation;
    if (SceneLightData *point = m_sceneView->firstLightOfType(SceneLightType::point))
        point->location = sun.map(QVector3D(0.0f, 0.0f, float(GlobeSunPosition::astronomicalUnit)));
    if (SceneLightData *ambient = m_sceneView->firstLightOfType(SceneLightType::ambient))
        ambient->brightness = float(m_settings.ambientLight.value());
}

// The styles of the globe, then the lit earth, then the switches back to
// unlit drawing that the frame's other shapes expect.
SceneStatus Quesa3DView::submitEarth()
{
    SceneView &view = *m_sceneView;
    SceneCameraData camera;
    const SceneBackfacing backfacing =
        view.getCamera(&camera) == sceneSuccess ? earthBackfacing(camera) : SceneBackfacing::both;
    view.submitLineWidth(1.0f);
    view.submitIllumination(SceneIllumination::none);
    SceneStatus status = view.submitSubdivisionStyle(worldSubdivision(m_mapImageWidth));
    for (const auto &step : std::initializer_list<std::function<SceneStatus()>>{
             [&] { return view.submitFillStyle(SceneFillStyle::filled); },
             [&] { return view.submitBackfacingStyle(backfacing); },
             [&] { return view.submitInterpolationStyle(SceneInterpolation::vertex); },
             [&] { return view.submitOrientationStyle(SceneOrientation::counterClockwise); },
             [&] { return view.submitAntiAliasStyle(SceneAntiAlias{true, 1, 0.75f}); },
             [&] { return view.submitMatrixTransform(QMatrix4x4()); },
             [&] { return view.submitScaleTransform(QVector3D(1.0f, 1.0f, 1.0f)); },
             [&] { return view.submitTranslateTransform(QVector3D(0.0f, 0.0f, 0.0f)); },
             [&] { return view.submitObject(m_phongShader); }}) {
        if (status != sceneSuccess)
            break;
        status = step();
    }
    if (status != sceneSuccess)
        return status;
    view.submitSubdivisionStyle(earthSubdivision(m_mapImageWidth));
    return view.submitObject(m_earthModel);
}
