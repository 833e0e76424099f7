#pragma once

#include <QString>

// What the reference-data service needs of the application: where the data
// files live. The application delegate implements it; tests hand over a fake.
// Every path is a folder; it may or may not end in "/".
class ReferenceDataHost
{
public:
    virtual ~ReferenceDataHost() = default;

    // The data folder, where the data-file updater stores refreshed lists.
    virtual QString dataPath() const = 0;
    // The data_files folder shipped with the program, read when the data
    // folder has no copy of a list.
    virtual QString shippedDataFilesPath() const = 0;
    // The data cache folder, home of the call cache "dxcc.plist".
    virtual QString dataCachePath() const = 0;
};
