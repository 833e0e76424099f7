#pragma once

#include <QString>

// What the band plan needs of the application: where the plans are, the
// log's folder for an edited plan, and the beep. Main thread.
class BandPlanHost
{
public:
    virtual ~BandPlanHost() = default;
    // The band-plan folder (its sub-folders are searched too).
    virtual QString bandPlansPath() const = 0;
    // The program's own data_files folder, where a plan missing from the
    // band-plan folder is read instead.
    virtual QString shippedDataFilesPath() const = 0;
    // The folder of the open log.
    virtual QString logPath() const = 0;
    virtual void beep() = 0;
};
