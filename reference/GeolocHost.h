#pragma once

#include "reference/dxcc.h"

#include <QString>

// What the geolocation service needs of the application: the folders of the
// table file and the DXCC exception list. The application delegate
// implements it; tests hand over a fake.
class GeolocHost
{
public:
    virtual ~GeolocHost() = default;

    virtual QString dataPath() const = 0;
    virtual QString shippedDataFilesPath() const = 0;
    // The exception record of a full call, or none.
    virtual DxccPtr getDXCCException(const QString &call) = 0;
};
