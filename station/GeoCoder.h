#pragma once

#include "station/Placemark.h"

#include <QList>
#include <QString>
#include <functional>

// The answer of a reverse geocoder: an error text, or the placemarks of the
// position (possibly none).
struct GeoCoderAnswer
{
    QString error;
    QList<Placemark> placemarks;
};

// Reverse geocoding for the entry panel: which place and time zone hold a
// position. The service behind it is the program's configuration; the answer
// may arrive on any thread, once per request.
class GeoCoder
{
public:
    using Completion = std::function<void(const GeoCoderAnswer &answer)>;
    virtual ~GeoCoder() = default;
    virtual void reverseGeocodeLocation(double latitude, double longitude, Completion completion) = 0;
};
