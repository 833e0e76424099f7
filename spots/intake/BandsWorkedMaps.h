#pragma once

#include "platform/DispatchQueue.h"

#include <QString>
#include <chrono>
#include <memory>

class BandsWorkedMapsHost;
class DXSpotObject;

// Recomputes what the log says about every stored spot -- worked and
// confirmed call, entity, grid, references, state, continent, and the bands
// of each -- whenever the log changes. Runs on the database-changed queue, so
// two passes never overlap; the spot index rebuild is kept off by the shared
// flag. The log and the spot list are read from copies; the spots are written
// only under the spot lock, in one short take, so the views never see them
// half done.
class BandsWorkedMaps
{
public:
    BandsWorkedMaps(BandsWorkedMapsHost &host, DispatchQueuePtr main);
    ~BandsWorkedMaps();

    // The full pass; on the database-changed queue. The reason only tells
    // the debug log who asked.
    void calculateAllBandsWorkedMaps(const QString &reason);
    // Queues the pass, unless one is running.
    void calculateWorked();

    // Whether the spot's band is one of the fourteen the maker's SDR
    // application knows ("160M" ... "70CM", any case) and has its bit set
    // in the call's worked (confirmed) band map.
    static bool bandInWorkedMap(const DXSpotObject &spot);
    static bool bandInConfirmedMap(const DXSpotObject &spot);

    // Tests shorten the spot lock's deadline.
    void setLockDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

private:
    void runPass();
    void finish(bool redisplay);

    BandsWorkedMapsHost &m_host;
    DispatchQueuePtr m_main;
    std::chrono::milliseconds m_deadline{10000};
    // Main-queue jobs reach the host only while the job is alive.
    std::shared_ptr<bool> m_alive;
};
