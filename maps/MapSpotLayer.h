#pragma once

#include "spots/intake/SpotStoreControl.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

class MapProjection;

// What the 2D map draws of spots, logged contacts and paths, worked out
// without a screen: the marker of each spot, its age class, and the
// great-circle points of a path (NewestUniqueSpots chooses the spots).
class MapSpotLayer
{
public:
    enum class Marker { None, Circle, Cross, X, Z, Box };
    enum class Age { Old, Recent, Fresh }; // above 30 minutes, above 5, the rest

    // The marker shape for the way a spot's position was found.
    static Marker markerForLocator(int locator);
    static Age ageClass(double ageSeconds);
    // The points of the great circle from the station to the far end, the
    // far end last: n − 1 inner points (n = 40 per radian, at least 3).
    // Empty when the two places coincide.
    struct GeoPoint
    {
        double latitude;
        double longitude;
    };
    static QList<GeoPoint> greatCirclePoints(double latitude1, double longitude1, double latitude2,
                                             double longitude2);
    // The end of the rotor's bearing line: almost once around the earth
    // (342.4°) from the station along the azimuth, in 478 steps.
    static QList<GeoPoint> rotorBearingPoints(double latitude, double longitude, double azimuthDegrees);
    // Projected points as a polyline that starts a new part at each
    // date-line wrap.
    static QList<QList<QPointF>> polylines(const MapProjection &projection, const QList<GeoPoint> &points,
                                           double viewWidth);
    // The outline of the arrow that shows a propagation line's direction,
    // in the map's upward coordinates: from the spotter toward the first
    // point of its path, no tail, a head 9 wide and 6 long. Empty when that
    // step wraps at the date line, where the arrow would cross the map.
    static QPainterPath propagationArrow(const MapProjection &projection, const GeoPoint &spotter,
                                         const GeoPoint &firstPathPoint, double viewWidth);
};
