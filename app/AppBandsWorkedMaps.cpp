/*
 * Connects the worked-band-map job to the log, the spot store and the views. The job is a member
 * that gets this object as host and the main queue, and it calls back for its data and to hand
 * over results. The flag that marks a calculation as running lives in the heart beat, not here, so
 * other code can see it too.
 */
#include "app/AppBandsWorkedMaps.h"

#include "app/AppController.h"
#include "app/HeartBeat.h"
#include "log/store/QSODataSource.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"

// m_job is declared after m_app, so the host's reference is set before the job receives the host.
AppBandsWorkedMaps::AppBandsWorkedMaps(AppController &app)
    : m_app(app)
    , m_job(*this, DispatchQueue::main())
{
}

bool AppBandsWorkedMaps::shuttingDown() const { return m_app.shuttingDown(); }
DispatchQueuePtr AppBandsWorkedMaps::databaseChangedQueue() const { return m_app.queues().dbChanged; }

SpotStoreControl &AppBandsWorkedMaps::spotStore()
{
    return orNull<NullSpotStoreControl>(m_app.controllers().spotStore);
}

// No log means exact modes.
bool AppBandsWorkedMaps::useFuzzyModes() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log && log->useFuzzyModes();
}

bool AppBandsWorkedMaps::isLogBusyTimeout(double seconds) { return m_app.isLogBusyTimeout(seconds); }
std::optional<QSOList> AppBandsWorkedMaps::getFullLogSnapShot() { return m_app.getFullLogSnapShot(); }
QString AppBandsWorkedMaps::getContinentForDXCC(qint32 number) { return m_app.getContinentForDXCC(number); }

// The tally and the delegate each have their own order of continents, so the counts are matched by
// code and not by position. If the code at position 2 has index 4 in the delegate's order,
// worked[2] is stored in worked[4].
void AppBandsWorkedMaps::setContinentCounts(const WorkedMapsTally::ContinentCounts &counts)
{
    DelegateState::ContinentCounts delegateCounts;
    const auto &codes = WorkedMapsTally::continentCodes();
    for (size_t i = 0; i < codes.size(); ++i) {
        const int index = DelegateState::ContinentCounts::indexOf(codes[i]);
        // A code the delegate does not know is left out; a negative index cast to size_t would
        // land far outside the array.
        if (index < 0)
            continue;
        delegateCounts.worked[size_t(index)] = counts.worked[i];
        delegateCounts.confirmed[size_t(index)] = counts.confirmed[i];
    }
    m_app.setContinentCounts(delegateCounts);
}

bool AppBandsWorkedMaps::bandMapCalculationRunning() const { return m_app.heartBeat().bandMapCalculationRunning(); }
// The result tells whether the caller got the flag. One that did has to call
// finishBandMapCalculation, or the flag stays set.
bool AppBandsWorkedMaps::tryStartBandMapCalculation() { return m_app.heartBeat().tryStartBandMapCalculation(); }
void AppBandsWorkedMaps::finishBandMapCalculation() { m_app.heartBeat().setBandMapCalculationRunning(false); }

void AppBandsWorkedMaps::displayBandMapChanges()
{
    // Each view may be missing from the controller set; its null object then takes the call and
    // the others are still refreshed.
    const ControllerSet &k = m_app.controllers();
    orNull<NullSpotTableControl>(k.spotTable).reloadClusterSpotsData();
    orNull<NullBandsControl>(k.bands).setNeedsDisplay();
    orNull<NullSpotHistoryControl>(k.spotHistory).reloadHistoryData();
}
