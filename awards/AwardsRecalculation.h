#pragma once

#include "awards/AwardSource.h"
#include "platform/DispatchQueue.h"

#include <functional>
#include <memory>

// The award standings follow every change of the log: the delegate starts the
// six award computations together on its concurrent grouped-awards queue,
// skips a source that is still busy, and knows when all have finished.
// recalculateAwardsThread runs on the delegate's db-changed queue; the status
// questions come from any queue.
class AwardsRecalculation
{
public:
    struct Services
    {
        DispatchQueuePtr groupedAwards;
        // Waits up to the seconds for the log; true when it is still closed or busy.
        std::function<bool(double seconds)> isLogBusyTimeout;
        // True when the in-memory log holds no contact.
        std::function<bool()> logEmpty;
    };

    explicit AwardsRecalculation(Services services);
    // A recalculation still under way finishes first: its jobs use the sources.
    ~AwardsRecalculation();
    AwardsRecalculation(const AwardsRecalculation &) = delete;
    AwardsRecalculation &operator=(const AwardsRecalculation &) = delete;

    // The sources that exist (set by the composition root before the start).
    void setSources(const AwardSources &sources);
    AwardSources sources() const;

    // Starts a recalculation unless the log stays busy or is empty; returns
    // at once after queueing the work. A call while a run counts is kept for
    // one more run after it, so a change made meanwhile is never left out.
    void recalculateAwardsThread();
    // Whether any award computation is under way: the run itself or any of
    // the DXCC, CQ-zone, VUCC, state and IOTA sources.
    bool awardsCalculating() const;
    bool awardsCalculationRunning() const;
    void setAwardsCalculationRunning(bool running);
    // Redisplays the DXCC, IOTA, state, CQ-zone and VUCC tables; main thread.
    void reloadAwardsTableData();
    // Waits until the jobs of every run started here have ended; false after the limit.
    bool waitUntilFinished(int limitMs) const;

private:
    struct State;
    // The last job of a run: ends it, and starts the run a call during it asked for.
    void finishRun();

    Services m_services;
    std::shared_ptr<State> m_state;
};
