#pragma once

#include "platform/DispatchQueue.h"
#include "spots/intake/AlarmSpotList.h"
#include "spots/intake/SpotStoreControl.h"
#include "spots/intake/StoredSpotOrder.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <mutex>

class NamedLock;
class SpotSettings;
class SpotStoreHost;

// The one master list of DX spots, newest first, that every view reads.
// A new spot is stored on the spot-store queue: aged list first, position
// from its grid, bearing and distance from our station, older duplicates
// replaced, inserted at the top; then the history takes it and the views
// redisplay on the main queue. Spots age out after the hours the age
// pop-up names (lookup spots only when "age_lookup_spots" is on); the list
// is also capped. Storing a spot costs the same however many are held: the
// list's time order and its calls (StoredSpotOrder) find what ages out and
// what the spot repeats, the whole ageing pass runs at most once a second,
// redisplays come at most one a redisplay interval and the spot index is
// rebuilt on the spot-index queue at most one an index interval. Every lock
// is taken with a deadline (10 s) and a time-out is logged and skipped,
// never waited out. The list outlives the run in the session spots file,
// written at shut-down and read at start-up.
//
// Writers of the list (store, ageing, the station spot) run on the
// spot-store queue; readers take copies under the lock from any thread, the
// GUI thread only without waiting (tryGetFullSpotsArraySnapShot).
class SpotStore : public SpotStoreControl
{
public:
    struct Locks
    {
        NamedLock &spots;   // "com.quenbrysoftware.vlmr_dx_spots_array_lock"
        NamedLock &index;   // "com.quenbrysoftware.vlmr_allSpotsSetLock"
        NamedLock &alarms;  // "com.quenbrysoftware.vlmr_alarm_spots_lock"
    };
    struct Queues
    {
        DispatchQueuePtr store; // "..._spot_store_queue"
        DispatchQueuePtr index; // "..._spot_index_queue"
        DispatchQueuePtr main;  // the main queue (tests may hand another)
    };

    SpotStore(SpotStoreHost &host, SpotSettings &settings, Locks locks, Queues queues);
    ~SpotStore() override;

    // ---- SpotStoreControl ----
    bool ageSpots() override;
    void ageAlarms() override;
    void loadSessionSpots() override;
    void saveSessionsSpots() override;
    void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display) override;
    void appendStationSpot(const std::shared_ptr<DXSpotObject> &spot) override;
    std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() override;
    std::optional<SpotsArray> getFullSpotsArraySnapShot() override;
    std::optional<SpotsArray> getQualifiedSpotsArraySnapShot() override;
    std::optional<SpotsArray> tryGetQualifiedSpotsArraySnapShot() override;
    qsizetype getFullSpotsArrayCount() const override { return m_count.load(); }
    qsizetype getQualifiedSpotsArrayCount() const override;
    bool withSpotsArrayLock(std::chrono::milliseconds deadline, const std::function<void()> &work) override;
    std::shared_ptr<DXSpotObject> spotOnFrequency(double megahertz) override;
    bool duplicateAlarm(const std::shared_ptr<DXSpotObject> &spot, bool allDupes) override;
    void displayModifiedSpotsListOnMainQueue(const std::shared_ptr<DXSpotObject> &spot) override;
    void ageSpotsPopupChanged() override;
    void loadCustomerList() override;
    void deleteSpot(const std::shared_ptr<DXSpotObject> &spot, std::function<void()> removed) override;
    void clearLookupSpots() override;
    void clearAllSpots() override;
    void hideAllAlarms() override;
    double calculateDistanceFromMe(double latitude, double longitude) override;

    // The session spots file in the data folder.
    static constexpr auto sessionSpotsFileName = "dxcluster_spots_033.plist";
    // Longer work shows the progress panel: a save of more spots than
    // this, a load of a larger file (6 MiB).
    static constexpr qsizetype progressPanelSpots = 3000;
    static constexpr qint64 progressPanelBytes = 6291456;
    // A larger session file is refused unread (the archive reader's own
    // limit): a full day's list of cluster spots takes about 31 MiB.
    static constexpr qint64 maxSessionSpotsBytes = 256LL * 1024 * 1024;
    // How long after a load the worked status is recomputed.
    static constexpr std::chrono::milliseconds sessionSpotsRecalculationDelay{1000};

    // One ageing pass over every spot (on the spot-store queue): the number
    // of spots removed.
    int removeAgedSpots();
    // The ageing before a new spot is stored: a pass over every spot when
    // the last one is the whole ageing interval old, else the pass over the spots
    // the time order says can be due, which removes what the whole pass
    // would.
    void ageBeforeStoring();
    int ageInTimeOrder();
    static constexpr std::chrono::milliseconds defaultWholeAgeingInterval{1000};
    // The most often the views redisplay the list and the index is rebuilt.
    static constexpr std::chrono::milliseconds defaultRedisplayInterval{100};
    static constexpr std::chrono::milliseconds defaultIndexInterval{1000};
    // On the spot-store queue: the store steps of one prepared spot.
    void storeSpot(const std::shared_ptr<DXSpotObject> &spot, bool display);
    // Queues a rebuild of the spot index (nothing while the list is empty).
    void createSpotIndex();

    // Stored spots younger than a minute at the last ageing pass.
    int spots_per_minute() const { return m_spotsPerMinute.load(); }
    // Whether a stored spot has the base call (its picture is in use).
    bool spotArrayHasBaseCall(const QString &baseCall);
    NamedLock &dxSpotsArrayLock() const { return m_locks.spots; }

    // The spot lifetime of an age pop-up title ("15 Minutes" ... "24 Hours";
    // 1 hour for any other).
    static double ageHoursPopup(const QString &title);
    // How many spots the list may hold before each ageing pass also removes
    // the oldest: age hours × 4096 + 16384.
    static qsizetype spotCap(double ageHours);

    // Tests shorten the locks' deadline, lower the cap and set how often
    // the whole ageing pass runs before a store.
    void setLockDeadline(std::chrono::milliseconds deadline);
    void setSpotCapForTests(qsizetype cap) { m_capForTests = cap; }
    void setWholeAgeingInterval(std::chrono::milliseconds interval) { m_wholeAgeingInterval = interval; }
    // Tests that look at each redisplay and index rebuild at once set both
    // intervals to nothing (before any spot is stored).
    void setRefreshIntervals(std::chrono::milliseconds redisplay, std::chrono::milliseconds index)
    {
        m_redisplayInterval = redisplay;
        m_indexInterval = index;
    }

private:
    void prepareAndStore(const std::shared_ptr<DXSpotObject> &spot, bool display);
    void removeOlderDuplicateSpots(const DXSpotObject &spot);
    void fillMissingGeometry(DXSpotObject &spot) const;
    void forgetRemovedSpots(const SpotsArray &removed);
    void redisplayOnMain(const std::shared_ptr<DXSpotObject> &spot);
    void newSpotFollowUp(const std::shared_ptr<DXSpotObject> &spot);
    void runQueuedRedisplay();
    void queueIndexRebuild();
    void rebuildSpotIndex();
    void ageingLockTimedOut();
    qsizetype capOfList(double ageHours) const { return m_capForTests > 0 ? m_capForTests : spotCap(ageHours); }
    void redateFutureSpot(DXSpotObject &spot);
    std::shared_ptr<DXSpotObject> sharedSpot(const DXSpotObject *spot) const;
    QString sessionSpotsPath() const;
    void writeSessionSpots();
    void readSessionSpots();
    std::optional<SpotsArray> decodeSessionSpots(const QString &path) const;
    void showProgressPanelOnMain(const QString &text);
    void hideProgressPanelOnMain();
    void keepOnlySpots(const char *command, const std::function<bool(const DXSpotObject &)> &keep);
    void afterClearOrHide(std::optional<bool> clearedAllSpots);
    // Runs on main while the store is alive.
    void onMain(std::function<void(SpotStore &)> job);
    void publishCount() { m_count = m_spots.size(); }
    SpotsArray copyOfSpots() const;

    SpotStoreHost &m_host;
    SpotSettings &m_settings;
    Locks m_locks;
    Queues m_queues;
    std::chrono::milliseconds m_deadline;
    AlarmSpotList m_alarmSpots;
    SpotsArray m_spots; // guarded by m_locks.spots
    StoredSpotOrder m_order; // follows m_spots, under the same lock
    QDateTime m_lastWholeAgeing; // on the spot-store queue
    std::chrono::milliseconds m_wholeAgeingInterval = defaultWholeAgeingInterval;
    qsizetype m_capForTests = 0;
    std::mutex m_redisplayMutex;
    bool m_redisplayQueued = false;
    std::shared_ptr<DXSpotObject> m_spotToShow;
    std::chrono::steady_clock::time_point m_lastRedisplay;
    std::chrono::milliseconds m_redisplayInterval = defaultRedisplayInterval;
    std::chrono::milliseconds m_indexInterval = defaultIndexInterval;
    std::atomic<bool> m_indexQueued{false};
    std::atomic<std::chrono::steady_clock::rep> m_lastIndexStart{0};
    std::atomic<qsizetype> m_count{0};
    std::atomic<int> m_spotsPerMinute{0};
    // Main-queue jobs reach the store only while it is alive.
    std::shared_ptr<SpotStore *> m_alive;
};
