#pragma once

#include "reference/dxcc.h"

#include <QString>

// What the geolocation service needs of the application: the folders of the
// table file, the DXCC exception list, and a word to the user when a damaged
// table was set aside. The application delegate
// implements it; tests hand over a fake.
class GeolocHost
{
public:
    virtual ~GeolocHost() = default;

    virtual QString dataPath() const = 0;
    virtual QString shippedDataFilesPath() const = 0;
    // The exception record of a full call, or none.
    virtual DxccPtr getDXCCException(const QString &call) = 0;
    // The data folder's copy of the table was refused (damaged, or far
    // smaller than the shipped copy) and the shipped copy is in use; the
    // reason says why. Called on the loader's thread.
    virtual void shippedListInUse(const QString &fileName, const QString &reason)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(reason);
    }
};
