#pragma once

#include <QList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DXSpotObject;

// The master spot array: its spots, newest first (the same records the store holds).
using SpotsArray = QList<std::shared_ptr<DXSpotObject>>;

// What the delegate asks of the spot store.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullSpotStoreControl answers in its place.
class SpotStoreControl
{
public:
    virtual ~SpotStoreControl() = default;

    // Runs on the spot-store queue; answers whether it removed a spot.
    virtual bool ageSpots() = 0;
    // Drops the alarm spots older than ten minutes.
    virtual void ageAlarms() = 0;
    virtual void loadSessionSpots() = 0;
    // Queues the save, whose end calls the delegate's setSessionSpotsSaved(true).
    virtual void saveSessionsSpots() = 0;
    // Stores the spot (on the spot-store queue; nothing while shutting down);
    // with display the maps show it as the current spot. Any thread.
    virtual void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display) = 0;
    // Appends the station's own spot to the master spot list under its lock
    // (10 s; on time-out the spot is not added). On the spot-store queue.
    virtual void appendStationSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // A copy of the master spot array taken without waiting: nothing while
    // another queue holds the array's lock. Any thread; the GUI thread asks
    // this one and keeps its last answer.
    virtual std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() = 0;
    // The spots the spot table shows (those passing its filter) as a copy of
    // the list (the same spot records): the table's filtered list while it
    // shows one, else the master list, newest first. Nothing when no spot
    // qualifies or the list's lock is not had within 10 s.
    virtual std::optional<SpotsArray> getQualifiedSpotsArraySnapShot() = 0;
    // The qualified spots taken without waiting, for the GUI thread: nothing
    // while another queue holds the list's lock.
    virtual std::optional<SpotsArray> tryGetQualifiedSpotsArraySnapShot() { return tryGetFullSpotsArraySnapShot(); }
    // The number of spots stored, and of those the spot table shows; both
    // read without a lock. Any thread.
    virtual qsizetype getFullSpotsArrayCount() const = 0;
    virtual qsizetype getQualifiedSpotsArrayCount() const = 0;
    // Runs work while holding the master array's lock (dx_spots_array_lock),
    // waiting for it up to the deadline; false, with work not run, on
    // time-out. Whoever writes a field of stored spots (the watched calls'
    // workedBandAndMode) does it inside. Must not be called from inside work.
    virtual bool withSpotsArrayLock(std::chrono::milliseconds deadline, const std::function<void()> &work) = 0;
    // A copy of the master spot array, waiting up to 10 s for its lock;
    // nothing when the array is empty or on time-out. Not on the GUI thread.
    virtual std::optional<SpotsArray> getFullSpotsArraySnapShot() = 0;
    // The newest cluster, outside or decoded spot less than 1 kHz from the
    // frequency (MHz), or null.
    virtual std::shared_ptr<DXSpotObject> spotOnFrequency(double megahertz) = 0;
    // Whether the alarm spot repeats one that raised an alarm lately (same
    // call, band and mode class within 600 s with allDupes, else 0.5 s);
    // a new one is registered. Any thread.
    virtual bool duplicateAlarm(const std::shared_ptr<DXSpotObject> &spot, bool allDupes) = 0;
    // The views, maps and alarm count redisplay the spots on the main queue;
    // with a spot the maps show it as the current one. Any thread.
    virtual void displayModifiedSpotsListOnMainQueue(const std::shared_ptr<DXSpotObject> &spot) = 0;
    // The spot age changed: the spots are aged at once. Any thread.
    virtual void ageSpotsPopupChanged() = 0;
    // Reloads the fellow users' base calls from "geobase.dtx"; a missing,
    // empty or unreadable file keeps the set as it was. Any thread.
    virtual void loadCustomerList() = 0;
    // The clear and hide commands, run on the spot-store queue so no spot
    // stored meanwhile is lost; the views reload on the main queue. Clearing
    // the lookup spots drops those of clicked lines, "DX de" lookups,
    // schedules, contact updates and logged contacts; clearing all spots keeps
    // only the own-station marker; hiding the alarms hides every raised one.
    // Removes one stored spot on the spot-store queue, under the list's lock
    // (10 s; on time-out it stays and the miss is logged), then runs removed
    // on the main queue, so the caller never waits for the lock. Any thread.
    virtual void deleteSpot(const std::shared_ptr<DXSpotObject> &, std::function<void()> removed)
    {
        if (removed)
            removed();
    }
    virtual void clearLookupSpots() = 0;
    virtual void clearAllSpots() = 0;
    virtual void hideAllAlarms() = 0;
    // Great-circle distance (km) from our station to a position in degrees.
    virtual double calculateDistanceFromMe(double latitude, double longitude) = 0;
};
