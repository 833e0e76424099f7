#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The country names of the 2D map, placed so that none covers another: each
// label's rectangle (in the map's upward coordinates, y its bottom edge)
// starts centred on the country's position; in the order of their bottom
// edges, a label that meets one before it moves up to 0.75 of its height
// above that one's bottom.
class CountryLabels
{
public:
    struct Label
    {
        QString name;
        double latitude = 0.0;
        double longitude = 0.0;
        QRectF rect;
    };

    // The labels sorted by their bottom edges and moved apart.
    static QList<Label> arrange(QList<Label> labels);
};
