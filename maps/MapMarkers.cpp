/*
 * Appends marker outlines to a path the caller owns, leaving what is already in it; nothing is
 * stroked or filled here.
 */
#include "maps/MapMarkers.h"

namespace {
// The move starts a new subpath, so separate strokes are not joined to each other.
void line(QPainterPath &path, double x1, double y1, double x2, double y2)
{
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
}
} // namespace

void MapMarkers::drawCircle(QPainterPath &path, int n, QPointF p)
{
    path.addEllipse(QRectF(p.x() - n, p.y() - n, 2.0 * n, 2.0 * n));
}

void MapMarkers::drawCross(QPainterPath &path, int n, QPointF p)
{
    line(path, p.x() - n, p.y(), p.x() + n, p.y());
    line(path, p.x(), p.y() - n, p.x(), p.y() + n);
}

void MapMarkers::drawBox(QPainterPath &path, int n, QPointF p)
{
    path.moveTo(p.x() - n, p.y() - n);
    path.lineTo(p.x() + n, p.y() - n);
    path.lineTo(p.x() + n, p.y() + n);
    path.lineTo(p.x() - n, p.y() + n);
    path.closeSubpath();
}

void MapMarkers::drawX(QPainterPath &path, int n, QPointF p)
{
    line(path, p.x() - n, p.y() - n, p.x() + n, p.y() + n);
    line(path, p.x() - n, p.y() + n, p.x() + n, p.y() - n);
}

void MapMarkers::drawZ(QPainterPath &path, int n, QPointF p)
{
    // With y growing upward this starts at the top left: top bar, diagonal down to the left,
    // bottom bar.
    path.moveTo(p.x() - n, p.y() + n);
    path.lineTo(p.x() + n, p.y() + n);
    path.lineTo(p.x() - n, p.y() - n);
    path.lineTo(p.x() + n, p.y() - n);
}

void MapMarkers::drawCrossHairs(QPainterPath &path, QPointF p, double r, const QRectF &bounds)
{
    // For r = 10 each hair stops 15 from the point, leaving a gap of 5 outside the circle.
    line(path, bounds.left(), p.y(), p.x() - 1.5 * r, p.y());
    line(path, p.x() + 1.5 * r, p.y(), bounds.right(), p.y());
    line(path, p.x(), bounds.top(), p.x(), p.y() - 1.5 * r);
    line(path, p.x(), p.y() + 1.5 * r, p.x(), bounds.bottom());
    // The circle takes a whole radius, so 7.9 is drawn as 7.
    drawCircle(path, int(r), p);
}
