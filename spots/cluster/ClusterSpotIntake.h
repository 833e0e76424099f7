#pragma once

#include "records/DXSpotObject.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class ClusterControl;
class ClusterIntakeHost;
class ClusterSettings;
class DispatchQueue;

// The road every cluster spot takes once it has been read, whatever brought
// it (the node's telnet lines, other programs' lines and spot dictionaries):
// validation, the enrichment on the serial worked-spot queue, and the
// main-thread step that decides on alarms, broadcasts, a lookup or direct
// storage, the band-map label and tuning. Also keeps the spot counts the
// spot table shows and the skimmer flood rule reads.
//
// A spot record is written by one thread at a time along this road: the
// entry's queue, the worked-spot queue, then the main thread; after that the
// store or the lookup owns it. The counters are atomics: they are raised,
// lowered and read from several queues at once.
class ClusterSpotIntake
{
public:
    using SpotPtr = std::shared_ptr<DXSpotObject>;
    // While this many spots are in flight, skimmer spots from the node are
    // refused at the door.
    static constexpr int floodLimit = 60;
    // Cached callbook replies the enrichment reads are at most this old.
    static constexpr double cacheOnlyAgeDays = 365.0;
    // The activity light is flashed no more often than this.
    static constexpr qint64 flashIntervalMs = 250;

    ClusterSpotIntake(ClusterIntakeHost &host, const ClusterSettings &settings, ClusterControl &session,
                      std::shared_ptr<DispatchQueue> workedSpotQueue);
    ~ClusterSpotIntake();
    ClusterSpotIntake(const ClusterSpotIntake &) = delete;
    ClusterSpotIntake &operator=(const ClusterSpotIntake &) = delete;

    // The session has started: the rate is measured from now, and outside
    // inputs are taken from now on. Main thread.
    void start();
    bool started() const { return m_started.load(); }
    ClusterIntakeHost &host() const { return m_host; }
    const std::shared_ptr<DispatchQueue> &workedSpotQueue() const { return m_workedSpotQueue; }

    // The spotted call and the spotter resolved to their entities; false,
    // with the log line, for a spot without a call. The caller's queue.
    bool validateAndFillInSpot(DXSpotObject &spot);
    // A validated spot is counted in the rate and gets its entity and
    // continent status.
    void countValidatedSpot(DXSpotObject &spot);
    // The skimmer flood rule, with its log line when the spot is refused.
    bool floodDrops(const DXSpotObject &spot) const;
    // The window-line colour of a validated spot, as a colour name.
    QString lineColour(const DXSpotObject &spot) const;

    // Queues the enrichment, then the main-thread step. afterEnrichment, when
    // given, runs on the worked-spot queue once the spot has been enriched.
    void queueSpot(const SpotPtr &spot, std::function<void()> afterEnrichment = {});
    // False when the spot was dropped (the program is shutting down).
    bool processSpotInBackground(const SpotPtr &spot);
    // With the table filter's answer the enrichment had: the filter is not
    // asked again on the GUI thread.
    void processSpotOnMainThread(const SpotPtr &spot, bool qualifies);

    // Every 3 s on the sampler queue: the rate over the time since the last sample.
    void sampleSpotProcessingBlock();
    int spots_queued() const { return m_spotsQueued.load(); }
    double spots_per_second() const { return m_spotsPerSecond.load(); }

private:
    bool autoLookupWillFollow(bool qualifies) const;
    void fillFromCacheOnly(const SpotPtr &spot);
    void enrichReferences(DXSpotObject &spot);
    void enrichMemberships(DXSpotObject &spot);
    void enrichQslRoutes(DXSpotObject &spot);
    void storeOrLookUp(const SpotPtr &spot, bool qualifies);
    void autoTune(const SpotPtr &spot);
    bool skimmerAllowed(const DXSpotObject &spot) const;

    ClusterIntakeHost &m_host;
    const ClusterSettings &m_settings;
    ClusterControl &m_session;
    std::shared_ptr<DispatchQueue> m_workedSpotQueue;
    // Main-queue jobs hold it weakly: a job that arrives after the intake
    // is gone does nothing.
    std::shared_ptr<ClusterSpotIntake *> m_alive;
    std::atomic<bool> m_started{false};
    std::atomic<int> m_spotsQueued{0};
    std::atomic<qint64> m_spotsReceived{0};
    std::atomic<double> m_spotsPerSecond{0.0};
    std::atomic<qint64> m_lastSpotSampleMs{0};
    // Only the worked-spot queue reads and writes it.
    qint64 m_lastFlashMs = 0;
};
