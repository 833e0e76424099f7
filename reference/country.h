#pragma once

#include <QRectF>
#include <QString>

#include <memory>

// A country name and its label point on the world map. The map fills and
// reads labelRect on its own thread; the loader leaves it empty.
class country
{
public:
    QString abbreviation;
    QString country;
    double latitude = 0;
    double longitude = 0;
    QRectF labelRect;
};

using CountryPtr = std::shared_ptr<country>;
