#pragma once

#include "spots/intake/SpotStoreControl.h"

#include <chrono>

class NamedLock;

// The spots that raised an alarm lately, so one station heard from several
// nodes and spotters alarms once. Holds the same records as the master
// spot list and never changes them. Its lock is taken alone.
class AlarmSpotList
{
public:
    // The wide window (allDupes) and the narrow one, in milliseconds.
    static constexpr qint64 wideWindowMs = 600000;
    static constexpr qint64 narrowWindowMs = 500;
    // Registered spots older than this are dropped by ageAlarms.
    static constexpr qint64 alarmAgeMs = 600000;

    // lock: "com.quenbrysoftware.vlmr_alarm_spots_lock", owned by the delegate.
    explicit AlarmSpotList(NamedLock &lock);

    // Whether the spot repeats a registered one: the same call, band number
    // and mode class, its time stamp less than the window away (either
    // way). A spot that repeats none is registered. A spot without a call
    // and a lock time-out answer false and register nothing.
    bool duplicateAlarm(const std::shared_ptr<DXSpotObject> &spot, bool allDupes);
    // Drops the registered spots stamped more than ten minutes ago.
    void ageAlarms();
    qsizetype count() const;

    // Tests shorten the lock's deadline.
    void setLockDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

private:
    NamedLock &m_lock;
    std::chrono::milliseconds m_deadline;
    SpotsArray m_alarmSpots;
};
