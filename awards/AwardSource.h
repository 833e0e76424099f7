#pragma once

// One award's standing (DXCC entities, CQ zones, VUCC grids, US states, IOTA
// islands, SOTA summits), computed by its source from a snapshot of the log.
// The delegate's award recalculation runs the sources side by side and skips
// one that is still computing.
class AwardSource
{
public:
    virtual ~AwardSource() = default;

    // True while no computation of this source runs; any thread.
    virtual bool idle() const = 0;
    // Recomputes the award's table and totals from a log snapshot, clearing
    // idle while it computes; on the delegate's grouped-awards queue.
    virtual void fillInStats() = 0;
    // Redisplays the award's table (a colour changed); main thread.
    virtual void reloadData() {}
};

// The six sources the recalculation runs, in its order; an absent one is null.
struct AwardSources
{
    AwardSource *dxcc = nullptr;
    AwardSource *cqZone = nullptr;
    AwardSource *vucc = nullptr;
    AwardSource *state = nullptr;
    AwardSource *iota = nullptr;
    // SOTA, computed by the reference data; not part of awardsCalculating.
    AwardSource *sota = nullptr;
};
