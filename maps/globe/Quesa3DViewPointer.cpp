// What the operator does to the globe: drag to spin (Ctrl-drag zooms), the
// arrow keys, pointing at and clicking spots, and the swing toward a spot.
// The platform's keys: Command is Ctrl, Control is Meta.

#include "maps/globe/Quesa3DView.h"

#include "maps/MapViewHost.h"
#include "maps/globe/SceneView.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <chrono>

namespace {

// The sphere the pointer is met with: the earth's own, so its u and v are
// the texture's longitude and latitude.
SceneEllipsoidData pointerPickingSphere()
{
    SceneEllipsoidData sphere;
    sphere.origin = QVector3D(0.0f, 0.0f, 0.0f);
    sphere.orientation = QVector3D(0.0f, 1.0f, 0.0f);
    sphere.majorRadius = QVector3D(0.0f, 0.0f, 1.0f);
    sphere.minorRadius = QVector3D(1.0f, 0.0f, 0.0f);
    return sphere;
}

} // namespace

// ---- The swing to a spot ----

void Quesa3DView::rotateToSpot(const std::shared_ptr<const DXSpotObject> &spot)
{
    if (!spot)
        return;
    m_lastSpot = spot;
    m_rotation.rotateToSpot(spot->latitude, spot->longitude);
    spotsChanged();
    DispatchQueue::main()->after(std::chrono::milliseconds(100), [guard = QPointer<Quesa3DView>(this)] {
        if (guard)
            guard->update();
    });
}

// ---- Picking ----

bool Quesa3DView::port3D_PointToLatLon(double x, double y, double *latitude, double *longitude, bool useCache)
{
    const QPointF point(x, y);
    if (useCache && m_lastMousePoint == point) {
        *latitude = m_lastLat;
        *longitude = m_lastLon;
        return true;
    }
    m_lastMousePoint = point;
    if (!m_sceneView)
        return false;
    // The camera follows the spin between frames too, so the pick sees the
    // globe as the next frame draws it.
    m_sceneView->setPane(QRect(QPoint(0, 0), paneSize()));
    placeCamera();
    ScenePickData pick;
    pick.sortNearToFar = true;
    pick.detailMask = scenePickDetailUV;
    pick.numHitsToReturn = 1;
    pick.point = point;
    pick.vertexTolerance = 2.0f;
    if (m_sceneView->startPicking(pick) != sceneSuccess)
        return false;
    ++m_picksMade;
    do {
        m_sceneView->submitSubdivisionStyle({SceneSubdivisionMethod::constant, 90.0f, 360.0f});
        m_sceneView->submitEllipsoid(pointerPickingSphere());
    } while (m_sceneView->endPicking() == SceneViewStatus::retraverse);
    if (m_sceneView->pickHits().empty())
        return false;
    const ScenePickHit &hit = m_sceneView->pickHits().front();
    if (!placeOfTexturePoint(hit.u, hit.v, &m_lastLat, &m_lastLon))
        return false;
    *latitude = m_lastLat;
    *longitude = m_lastLon;
    return true;
}

// The texture's seam and the poles answer nothing.
bool Quesa3DView::placeOfTexturePoint(double u, double v, double *latitude, double *longitude)
{
    if (u == 0.0 || v == 0.0)
        return false;
    *latitude = v * 180.0 - 90.0;
    *longitude = -(u * -360.0 + 180.0);
    return true;
}

bool Quesa3DView::pickAtWidgetPoint(const QPointF &position, double *latitude, double *longitude)
{
    const qreal ratio = devicePixelRatioF();
    return port3D_PointToLatLon(position.x() * ratio, position.y() * ratio, latitude, longitude, true);
}

// ---- Mouse ----

void Quesa3DView::pointerCursor(Qt::CursorShape shape)
{
    if (cursor().shape() != shape)
        setCursor(shape);
}

void Quesa3DView::enterEvent(QEnterEvent *event)
{
    m_mouseOverMap = true;
    if (mapPanelActive() || fullScreenWindowVisible())
        pointerCursor(Qt::CrossCursor);
    QWidget::enterEvent(event);
}

void Quesa3DView::leaveEvent(QEvent *event)
{
    m_mouseOverMap = false;
    if (mapPanelActive() || fullScreenWindowVisible())
        pointerCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void Quesa3DView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        mouseDragged(event);
    else
        mouseOver(event->position());
}

// Over a spot the status line shows it and the hand says a click looks
// it up.
void Quesa3DView::mouseOver(const QPointF &position)
{
    if (fullScreenWindowVisible())
        return;
    if (!mapPanelActive() || !m_mouseOverMap) {
        pointerCursor(Qt::ArrowCursor);
        return;
    }
    double latitude = 0.0;
    double longitude = 0.0;
    if (!pickAtWidgetPoint(position, &latitude, &longitude)) {
        pointerCursor(Qt::ArrowCursor);
        return;
    }
    pointerCursor(m_host.showMapStatusClicks(0, latitude, longitude) ? Qt::PointingHandCursor : Qt::CrossCursor);
}

void Quesa3DView::mousePressEvent(QMouseEvent *event)
{
    mouseDown(event, 1);
}

void Quesa3DView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mouseDown(event, 2);
}

// A click stops the spin; one click looks the spot up, a double click
// tunes to it as well. Control (Meta) brings the view back to its centre.
void Quesa3DView::mouseDown(QMouseEvent *event, int clicks)
{
    m_mouseOverMap = true;
    setFocus(Qt::MouseFocusReason);
    m_mouseIsDown = true;
    m_mouseLocation = event->position();
    m_motion.runAnimation = false;
    if (event->modifiers().testFlag(Qt::MetaModifier)) {
        m_animationPoint = QPointF();
        m_cameraOffset = 0.0;
    }
    if (!fullScreenWindowVisible()) {
        double latitude = 0.0;
        double longitude = 0.0;
        if (pickAtWidgetPoint(event->position(), &latitude, &longitude))
            m_host.showMapStatusClicks(clicks, latitude, longitude);
    }
    update();
}

// The velocity grows with the distance dragged from the press, so a longer
// drag spins faster; it keeps spinning after release.
void Quesa3DView::mouseDragged(QMouseEvent *event)
{
    m_mouseOverMap = true;
    const QPointF here = event->position();
    m_motion.mouseDeltaX = m_mouseLocation.x() - here.x();
    m_motion.mouseDeltaY = here.y() - m_mouseLocation.y(); // the y axis points down here
    m_commandDown = event->modifiers().testFlag(Qt::ControlModifier);
    m_motion.runAnimation = true;
}

void Quesa3DView::mouseReleaseEvent(QMouseEvent *event)
{
    m_mouseIsDown = false;
    QWidget::mouseReleaseEvent(event);
}

// ---- Keys ----

void Quesa3DView::keyPressEvent(QKeyEvent *event)
{
    if (!mapPanelActive() && !fullScreenWindowVisible()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const double step = GlobeRotation::arrowKeyStep(event->modifiers());
    auto spin = [this](double x, double y) {
        m_motion.mouseDeltaX = x;
        m_motion.mouseDeltaY = y;
        m_motion.runAnimation = true;
    };
    switch (event->key()) {
    case Qt::Key_Left:
        spin(-step, 0.0);
        return;
    case Qt::Key_Right:
        spin(step, 0.0);
        return;
    case Qt::Key_Down:
        spin(0.0, -step);
        return;
    case Qt::Key_Up:
        spin(0.0, step);
        return;
    case Qt::Key_Escape:
        if (fullScreenWindowVisible()) {
            exitFullScreenMapMode();
            m_host.fullScreenMenu(true);
        }
        return;
    default:
        break;
    }
    // Any other key stops the motion; Control (Meta) also recentres.
    if (event->modifiers().testFlag(Qt::MetaModifier))
        m_animationPoint = QPointF();
    m_motion.mouseDeltaX = 0.0;
    m_motion.mouseDeltaY = 0.0;
    m_cameraOffset = 0.0;
    QWidget::keyPressEvent(event);
}
