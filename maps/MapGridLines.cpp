/*
 * Builds one path of straight parallels and meridians from the projection's scale and turn; both
 * grids share one routine and differ in their steps and last latitude.
 */
#include "maps/MapGridLines.h"

#include "maps/MapProjection.h"

QPainterPath MapGridLines::fieldGrid(const MapProjection &projection, const QRectF &bounds)
{
    return lines(projection, bounds, 10, 170, 20);
}

QPainterPath MapGridLines::graticule(const MapProjection &projection, const QRectF &bounds)
{
    return lines(projection, bounds, 30, 150, 30);
}

QPainterPath MapGridLines::lines(const MapProjection &projection, const QRectF &bounds, int latitudeStep,
                                 int latitudeEnd, int longitudeStep)
{
    QPainterPath path;
    // Degrees count from the south pole, so 10 to 170 runs from 80° south to 80° north.
    for (int i = latitudeStep; i <= latitudeEnd; i += latitudeStep) {
        const double y = i * projection.yScale() + bounds.top();
        path.moveTo(bounds.left(), y);
        path.lineTo(bounds.right(), y);
    }
    // 360 is the same meridian as 0, so starting one step in loses no line.
    for (int i = longitudeStep; i <= 360; i += longitudeStep) {
        double x = i * projection.xScale() + bounds.left() + projection.offsetPixels();
        if (x > bounds.width())
            x -= bounds.width();
        path.moveTo(x, bounds.top());
        path.lineTo(x, bounds.bottom());
    }
    return path;
}
