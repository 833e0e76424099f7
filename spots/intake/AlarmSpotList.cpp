/*
 * Remembers alarm spots under a named lock and compares new ones with them. duplicateAlarm tests
 * and registers within one hold of the lock, so two threads bringing the same spot cannot both
 * find it new. Entries stay, whatever their age, until ageAlarms runs.
 */
#include "spots/intake/AlarmSpotList.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"

#include <cstdlib>

AlarmSpotList::AlarmSpotList(NamedLock &lock)
    : m_lock(lock)
    , m_deadline(NamedLock::defaultDeadline)
{
}

bool AlarmSpotList::duplicateAlarm(const std::shared_ptr<DXSpotObject> &spot, bool allDupes)
{
    NamedLockGuard guard(m_lock, "duplicateAlarm", m_deadline);
    if (!guard) {
        debugLog(QStringLiteral("duplicateAlarm:_alarm_spots_lock:failed to lock"));
        return false;
    }
    if (!spot || spot->combinedCallsign.isEmpty())
        return false;
    const qint64 window = allDupes ? wideWindowMs : narrowWindowMs;
    for (const std::shared_ptr<DXSpotObject> &registered : std::as_const(m_alarmSpots)) {
        if (registered->combinedCallsign != spot->combinedCallsign || registered->band_numeric != spot->band_numeric
            || registered->mode_type != spot->mode_type)
            continue;
        // Spots without a time stamp are never close in time to another.
        if (!registered->timestamp.isValid() || !spot->timestamp.isValid())
            continue;
        // The comparison is strict: with the narrow window, stamps 499 ms apart are a repeat and
        // stamps 500 ms apart are not.
        if (std::llabs(registered->timestamp.msecsTo(spot->timestamp)) < window)
            return true;
    }
    // Repeats are not added, so they do not extend the window. With the wide one, a spot
    // registered at minute 0 and repeated at minute 9 counts as new at minute 11.
    m_alarmSpots.append(spot);
    return false;
}

void AlarmSpotList::ageAlarms()
{
    NamedLockGuard guard(m_lock, "ageAlarms", m_deadline);
    if (!guard) {
        debugLog(QStringLiteral("ageAlarms:_alarm_spots_lock:failed to lock"));
        return;
    }
    if (m_alarmSpots.isEmpty())
        return;
    const qint64 now = Clock::nowMSecsSinceEpoch();
    const qsizetype before = m_alarmSpots.size();
    // A spot without a time stamp can never be compared again: it goes too.
    const qsizetype removed = m_alarmSpots.removeIf([now](const std::shared_ptr<DXSpotObject> &spot) {
        // An age of exactly 600000 ms still stays, as does a stamp ahead of the clock, whose age
        // is negative.
        return !spot->timestamp.isValid() || now - spot->timestamp.toMSecsSinceEpoch() > alarmAgeMs;
    });
    if (removed == 0)
        return;
    debugLog(QStringLiteral("ageAlarms:aged %1 alarm spot%2 of %3")
                 .arg(removed)
                 .arg(removed == 1 ? QString() : QStringLiteral("s"))
                 .arg(before));
}

qsizetype AlarmSpotList::count() const
{
    NamedLockGuard guard(m_lock, "count", m_deadline);
    // A lock time-out also gives 0.
    return guard ? m_alarmSpots.size() : 0;
}
