#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// The small marker shapes of spots and contacts, appended to a path in the
// map's upward coordinates; n is the half size in points.
class MapMarkers
{
public:
    static void drawCircle(QPainterPath &path, int n, QPointF p);
    static void drawCross(QPainterPath &path, int n, QPointF p);
    static void drawBox(QPainterPath &path, int n, QPointF p);
    static void drawX(QPainterPath &path, int n, QPointF p);
    static void drawZ(QPainterPath &path, int n, QPointF p);
    // Hairs across the rectangle that stop 1.5 r short of the point, and a
    // circle of radius r around it.
    static void drawCrossHairs(QPainterPath &path, QPointF p, double r, const QRectF &bounds);
};
