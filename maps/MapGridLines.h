#pragma once

#include <QPainterPath>
#include <QRectF>

class MapProjection;

// The Maidenhead field grid (every 10° of latitude, 20° of longitude) and
// the latitude/longitude graticule (every 30°), lines across the whole
// bounds in the map's upward coordinates, turned with the map.
class MapGridLines
{
public:
    static QPainterPath fieldGrid(const MapProjection &projection, const QRectF &bounds);
    static QPainterPath graticule(const MapProjection &projection, const QRectF &bounds);

private:
    static QPainterPath lines(const MapProjection &projection, const QRectF &bounds, int latitudeStep,
                              int latitudeEnd, int longitudeStep);
};
