// The 2D map under the pointer: positions for the status line, the
// pointer's shape, dragging the visible part, the escape key of full
// screen and the context menu.

#include "maps/MapViewController.h"

#include "maps/MapViewHost.h"
#include "platform/DispatchQueue.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

// Turns pointer events into map positions, cursor shapes and scrolling. Moves and clicks pass
// through pointerAt, which converts the widget point to latitude and longitude and lets the host's
// answer choose the cursor. A press stores the window point that dragTo later measures from, so
// press has to come before drag. In full screen the position lookup is skipped, while dragging
// still works and Escape leaves the mode.
void MapViewController::viewPointToLatLon(QPointF point, double *latitude, double *longitude) const
{
    // The widget's y grows downward; the map's upward.
    const QPointF upward(point.x(), height() - point.y());
    m_projection.pointToLatLon(upward, height(), latitude, longitude);
}

// Inverse of viewPointToLatLon, flipping y on the way out: at height 1000 a projected y of 700
// becomes 300.
QPointF MapViewController::latLonToViewPoint(double latitude, double longitude) const
{
    const QPointF p = m_projection.latLonToPoint(latitude, longitude, width());
    return {p.x(), height() - p.y()};
}

void MapViewController::pointerAt(QPointF point, int clicks)
{
    if (m_mapImage.isNull())
        return;
    double latitude = 0.0;
    double longitude = 0.0;
    viewPointToLatLon(point, &latitude, &longitude);
    const bool found = m_host.showMapStatusClicks(clicks, latitude, longitude);
    setCursor(found ? Qt::PointingHandCursor : Qt::CrossCursor);
}

void MapViewController::enterEvent(QEnterEvent *)
{
    m_mouseOverMap = true;
    if (m_host.mapPanelActive(0) && !fullScreenWindowVisible())
        setCursor(Qt::CrossCursor);
}

void MapViewController::leaveEvent(QEvent *)
{
    m_mouseOverMap = false;
    if (m_host.mapPanelActive(0) && !fullScreenWindowVisible())
        setCursor(Qt::ArrowCursor);
}

void MapViewController::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_mouseOverMap = true;
        // Window coordinates, because the map itself moves under the pointer as it scrolls and its
        // local positions would shift with it.
        dragTo(event->scenePosition().toPoint());
        return;
    }
    m_mouseOverMap = rect().contains(event->position().toPoint());
    if (m_mouseOverMap && m_host.mapPanelActive(0) && !fullScreenWindowVisible())
        pointerAt(event->position(), 0);
}

void MapViewController::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_mouseOverMap = true;
    // Key events go to the focused widget, so Escape reaches keyPressEvent after a click here.
    setFocus(Qt::MouseFocusReason);
    m_lastWindowPoint = event->scenePosition().toPoint();
    if (!fullScreenWindowVisible())
        pointerAt(event->position(), 1);
}

void MapViewController::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_lastWindowPoint = event->scenePosition().toPoint();
    if (!fullScreenWindowVisible())
        pointerAt(event->position(), 2);
}

void MapViewController::mouseReleaseEvent(QMouseEvent *event)
{
    m_lastWindowPoint = event->scenePosition().toPoint();
}

// The visible part moves by half the way from the mouse-down point, which
// stays the reference for the whole drag.
void MapViewController::dragTo(QPoint windowPoint)
{
    // Taken now, since a release may replace the reference point before the queued block runs.
    const QPoint delta = windowPoint - m_lastWindowPoint;
    QPointer<QScrollArea> scroller = m_controls.mapScrollerView;
    DispatchQueue::main()->async([scroller, delta] {
        if (!scroller)
            return;
        QScrollBar *h = scroller->horizontalScrollBar();
        QScrollBar *v = scroller->verticalScrollBar();
        // Dragging 30 to the right lowers the value by 15, so the picture follows the pointer;
        // setValue keeps the result within the bar's range.
        h->setValue(h->value() - int(std::lround(0.5 * delta.x())));
        v->setValue(v->value() - int(std::lround(0.5 * delta.y())));
    });
}

void MapViewController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && fullScreenWindowVisible()) {
        exitFullScreenMapMode();
        m_host.fullScreenMenu(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Zoom and the context menu ----

void MapViewController::contextMenuEvent(QContextMenuEvent *event)
{
    m_contextMenu->popup(event->globalPos());
}
