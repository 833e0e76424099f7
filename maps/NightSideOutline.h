#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

#include <array>
#include <utility>

class MapProjection;

// The night side of the 2D map: the edge of the sunlit cap (the circle of
// points that see the sun on the horizon) projected onto the turned map and
// closed round the dark pole, in the map's upward coordinates. Filled with
// non-zero winding. Built without a screen, so tests can fill it.
class NightSideOutline
{
public:
    // Where the sun stands, as the 2D map keeps it.
    struct Sun
    {
        double longitudeFrom180 = 0.0; // geographic longitude + 180, [0, 360)
        double declination = 0.0;      // degrees
        double radiusVector = 1.0;     // AU
    };

    // (sin θ, cos θ) for θ = 0…359 degrees; filled once when the map starts.
    static void fillSinCosTable();
    static const std::array<std::pair<double, double>, 360> &sinCosTable();

    // The cap's edge: x the west-positive longitude, y the latitude (degrees).
    static QList<QPointF> coverageCircle(const Sun &sun);
    // The whole outline for a picture of the projection's size; sunPoint is
    // where the sun marker stands (upward coordinates).
    static QPainterPath constructCoverageCirclePathForSun(const MapProjection &projection, const Sun &sun,
                                                          QPointF sunPoint);
    // Joins the projected points; a jump of lenLimit or more is the outline
    // leaving one edge of the map and coming in at the other.
    static void buildSunShadowOnPath(QPainterPath &path, const QList<QPointF> &points, double slat,
                                     double lenLimit, const MapProjection &projection, QPointF sunPoint);
    // Runs the outline round the dark pole: the south one while the sun is north.
    static void closeSunCurve(QPainterPath &path, bool north, double y, double width, double height);
};
