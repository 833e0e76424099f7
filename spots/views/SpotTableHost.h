#pragma once

#include "records/QSOList.h"

#include <QString>

class SpotStoreControl;

// What the spot table's filters ask of the delegate. The application
// answers it (AppSpotTable); tests hand a fake. "Any thread" methods are
// also asked on the filter queue and by the threads that qualify spots.
class SpotTableHost
{
public:
    virtual ~SpotTableHost() = default;

    // ---- Any thread ----
    virtual bool shuttingDown() const = 0;
    virtual SpotStoreControl &spotStore() = 0;
    // Copies of the contacts logged in the last 24 hours.
    virtual QSOList workedTodayArray() const = 0;

    // ---- Main ----
    virtual bool radioConnected() const = 0;
    virtual double currentRxMhz() const = 0;
    virtual int frequencyToBandNumeric(double megahertz) const = 0;
    virtual QString frequencyToBand(double megahertz) const = 0;
    // After each refilter: the watched calls follow the shown spots.
    virtual void refreshWatchedCalls() = 0;
    // After a refilter the operator asked for: the open SDR panadapters'
    // spot lists are sent again (each feed that is on and open).
    virtual void reloadPanadapterSpots() = 0;
    virtual void beep() = 0;
};
