#pragma once

#include <QString>

// What the reference-data service needs of the application: where the data
// files live, and a word to the user when a damaged list was set aside. The application delegate implements it; tests hand over a fake.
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

    // The data folder's copy of a list was refused (damaged, or far smaller
    // than the shipped copy) and the shipped copy is in use; the reason says
    // why. Called on a loader's queue, once per list and run.
    virtual void shippedListInUse(const QString &fileName, const QString &reason)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(reason);
    }
};
