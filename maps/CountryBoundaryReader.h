#pragma once

#include <QList>
#include <QPolygonF>
#include <QString>

// The land boundaries between countries from an ESRI Shapefile of polylines
// (the main .shp file only): one point list per part, x the longitude and y
// the latitude in degrees, in file order. Any fault is logged and ends the
// reading with the lists read before it; a missing file gives none.
class CountryBoundaryReader
{
public:
    static QList<QPolygonF> readCountryBoundaries(const QString &path);
};
