/*
 * Provides a small spot store and the delegate that owns it, for tests of the spot table and its
 * filters. The store guards its list with a real named lock, so a test can hold that lock and
 * watch what callers do when they cannot get it. The delegate answers radio and band questions
 * from fields and counts the refreshes and beeps it is asked for.
 */
#pragma once

#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/SpotTableHost.h"

#include <atomic>

// A master list behind its own lock, newest first, whose snapshots are
// counted; the lock's deadline is short so a time-out costs little.
class FakeSpotList : public NullSpotStoreControl
{
public:
    std::optional<SpotsArray> getFullSpotsArraySnapShot() override
    {
        // Counted before the lock is tried, so a time-out counts as well. An empty list and a
        // missed deadline both give nullopt, and the caller cannot tell them apart here.
        ++snapshots;
        NamedLockGuard guard(lock, "getFullSpotsArraySnapShot", deadline);
        if (!guard || spots.isEmpty())
            return std::nullopt;
        return SpotsArray(spots.cbegin(), spots.cend());
    }
    std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() override
    {
        // Gives up at once if the lock is taken and is not counted in snapshots. Unlike the
        // waiting version, it returns an empty array for an empty list.
        if (!lock.tryLock())
            return std::nullopt;
        SpotsArray copy(spots.cbegin(), spots.cend());
        lock.unlock();
        return copy;
    }
    bool withSpotsArrayLock(std::chrono::milliseconds wait, const std::function<void()> &work) override
    {
        NamedLockGuard guard(lock, "withSpotsArrayLock", wait);
        if (!guard)
            return false;
        // Runs on the calling thread with the lock held. After a time-out it does not run at all,
        // and the false result is the only sign of that.
        work();
        return true;
    }
    // A value of 0 or more replaces the real size, so a test can claim thousands of spots without
    // building them.
    qsizetype getFullSpotsArrayCount() const override { return countOverride >= 0 ? countOverride : spots.size(); }
    void clearLookupSpots() override { ++lookupClears; }
    void clearAllSpots() override { ++allClears; }
    void hideAllAlarms() override { ++alarmHides; }
    // As the store does: removed on another thread, the caller told on main.
    void deleteSpot(const std::shared_ptr<DXSpotObject> &spot, std::function<void()> removed) override
    {
        {
            // The inner block releases the lock before the callback is queued. The removal
            // compares pointers, so another spot with the same call stays in the list.
            NamedLockGuard guard(lock, "deleteSpot", deadline);
            if (guard)
                spots.removeAll(spot);
        }
        // Queued even if the lock timed out or the spot was not listed. The function must not be
        // empty, since calling an empty std::function throws.
        DispatchQueue::main()->async([removed = std::move(removed)] { removed(); });
    }

    NamedLock lock{QStringLiteral("test_dx_spots_array_lock")};
    std::chrono::milliseconds deadline{50};
    SpotsArray spots;
    std::atomic<int> snapshots{0};
    // The store's count as the table reads it; -1 counts the list.
    qsizetype countOverride = -1;
    int lookupClears = 0;
    int allClears = 0;
    int alarmHides = 0;
};

// Records what the filters ask of the delegate.
class FakeSpotTableHost : public SpotTableHost
{
public:
    bool shuttingDown() const override { return false; }
    SpotStoreControl &spotStore() override { return store; }
    QSOList workedTodayArray() const override { return workedToday; }
    bool radioConnected() const override { return connected; }
    double currentRxMhz() const override { return rxMhz; }
    // Both band answers ignore the frequency passed in, so a test that changes rxMhz must also set
    // bandNumber and bandName.
    int frequencyToBandNumeric(double) const override { return bandNumber; }
    QString frequencyToBand(double) const override { return bandName; }
    void refreshWatchedCalls() override { ++watchedCallRefreshes; }
    void reloadPanadapterSpots() override { ++panadapterReloads; }
    void beep() override { ++beeps; }

    FakeSpotList store;
    QSOList workedToday;
    bool connected = true;
    double rxMhz = 14.025;
    int bandNumber = 12;
    QString bandName = QStringLiteral("20M");
    int watchedCallRefreshes = 0;
    int panadapterReloads = 0;
    int beeps = 0;
};
