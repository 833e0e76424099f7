#include "core/widgets/ArrowPath.h"

#include <QTransform>

#include <cmath>

QPainterPath bezierPathWithArrowFromPoint(QPointF start, QPointF end, qreal tailWidth, qreal headWidth,
                                          qreal headLength)
{
    const QPointF direction = end - start;
    const float length = std::hypot(float(direction.x()), float(direction.y()));
    const qreal tailLength = length - headLength;

    // Drawn along the positive x axis from the origin, then turned and moved.
    QPainterPath path;
    path.moveTo(0, tailWidth / 2);
    path.lineTo(tailLength, tailWidth / 2);
    path.lineTo(tailLength, headWidth / 2);
    path.lineTo(length, 0);
    path.lineTo(tailLength, -headWidth / 2);
    path.lineTo(tailLength, -tailWidth / 2);
    path.lineTo(0, -tailWidth / 2);
    path.closeSubpath();

    // A zero-length arrow has no direction; it stays pointing along x.
    const qreal cosine = length > 0 ? direction.x() / length : 1.0;
    const qreal sine = length > 0 ? direction.y() / length : 0.0;
    const QTransform placement(cosine, sine, -sine, cosine, start.x(), start.y());
    return placement.map(path);
}
