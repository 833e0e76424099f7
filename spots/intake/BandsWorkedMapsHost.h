#pragma once

#include "platform/DispatchQueue.h"
#include "records/QSOList.h"
#include "spots/intake/WorkedMapsTally.h"

#include <QString>
#include <optional>

class SpotStoreControl;

// What the worked-band-map job asks of the delegate. The application
// implements it; tests hand a fake. "Any thread" methods are called on the
// database-changed queue, "main" ones on the main thread only.
class BandsWorkedMapsHost
{
public:
    virtual ~BandsWorkedMapsHost() = default;

    // ---- Any thread ----
    virtual bool shuttingDown() const = 0;
    // "com.quenbrysoftware.vlmr_app_controller_db_changed_queue"; null before start-up.
    virtual DispatchQueuePtr databaseChangedQueue() const = 0;
    virtual SpotStoreControl &spotStore() = 0;
    virtual bool useFuzzyModes() const = 0;
    // Whether the log stays closed or busy for the seconds.
    virtual bool isLogBusyTimeout(double seconds) = 0;
    // A copy of the whole log; nothing when it is empty or unusable.
    virtual std::optional<QSOList> getFullLogSnapShot() = 0;
    virtual QString getContinentForDXCC(qint32 number) = 0;
    // The worked and confirmed contacts per continent, swapped in whole.
    virtual void setContinentCounts(const WorkedMapsTally::ContinentCounts &counts) = 0;
    // The flag the spot index rebuild shares: one compare-and-set, so of the
    // two jobs exactly one runs. finishBandMapCalculation clears it.
    virtual bool bandMapCalculationRunning() const = 0;
    virtual bool tryStartBandMapCalculation() = 0;
    virtual void finishBandMapCalculation() = 0;

    // ---- Main ----
    // The spot table reloads, the band map redraws and the history reloads.
    virtual void displayBandMapChanges() = 0;
};
