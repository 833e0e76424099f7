#pragma once

#include <QPainterPath>
#include <QPointF>

// The closed outline of an arrow from start to end, its head at the end: a
// tail of tailWidth, then a head headWidth wide and headLength long. The 2D
// map draws its direction arrows with it.
QPainterPath bezierPathWithArrowFromPoint(QPointF start, QPointF end, qreal tailWidth, qreal headWidth,
                                          qreal headLength);
