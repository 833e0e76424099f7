/*
 * Tests the list that keeps one alarm from being raised again for the same station.
 * duplicateAlarm() compares a spot with those already registered by call, band, mode class and
 * time, and registers it when it is new; ageAlarms() later removes the old ones. Both work under a
 * named lock passed in from outside, and give up with a log line if they cannot get it in time.
 * The fixture fixes the clock, so the ages come out the same on every run.
 */
#include "platform/Clock.h"
#include "platform/NamedLock.h"
#include "spots/intake/AlarmSpotList.h"
#include "records/DXSpotObject.h"
#include "tests/support/LogCapture.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QDateTime kAlarmListNow(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

// The time stamp is an offset from the fixture's fixed time: negative values lie in the past,
// positive ones in the future.
std::shared_ptr<DXSpotObject> alarmSpot(const QString &call, qint64 msecsFromNow, quint32 band = 20, quint32 modeType = 1)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->combinedCallsign = call;
    spot->band_numeric = band;
    spot->mode_type = modeType;
    spot->timestamp = kAlarmListNow.addMSecs(msecsFromNow);
    return spot;
}

class AlarmSpotListTest : public ::testing::Test
{
protected:
    // The list is not handed this clock, yet advancing it changes what ageAlarms() removes. The
    // lock is declared before the list that uses it, so it is also destroyed after it.
    ManualClock clock{kAlarmListNow};
    NamedLock lock{QStringLiteral("com.quenbrysoftware.vlmr_alarm_spots_lock")};
    AlarmSpotList list{lock};
};


TEST_F(AlarmSpotListTest, RepeatsAreFoundWithinTheirWindowEitherWay)
{
    constexpr qint64 minute = 60000;
    struct Case
    {
        const char *what;
        // Distance of the second spot's stamp from the first. With allDupes the window ends
        // somewhere between 9 and 11 minutes, without it between 0.4 and 0.6 seconds, so 400 s is
        // a repeat in one and new in the other.
        qint64 laterMs;
        bool allDupes;
        quint32 band;
        quint32 modeType;
        bool duplicate;
    };
    const Case cases[] = {
        {"9 minutes later, wide window", 9 * minute, true, 20, 1, true},
        {"11 minutes later, wide window", 11 * minute, true, 20, 1, false},
        {"9 minutes earlier (a future stamp), wide window", -9 * minute, true, 20, 1, true},
        {"another band", 0, true, 40, 1, false},
        {"another mode class", 0, true, 20, 2, false},
        {"400 s later, wide window", 400000, true, 20, 1, true},
        {"400 s later, narrow window", 400000, false, 20, 1, false},
        {"0.4 s later, narrow window", 400, false, 20, 1, true},
        {"0.6 s later, narrow window", 600, false, 20, 1, false},
    };
    for (const Case &c : cases) {
        // Each case gets its own list, or spots from earlier cases would count as repeats; the
        // lock can be shared.
        AlarmSpotList fresh(lock);
        ASSERT_FALSE(fresh.duplicateAlarm(alarmSpot(QStringLiteral("K1ABC"), 0), c.allDupes)) << c.what;
        EXPECT_EQ(fresh.duplicateAlarm(alarmSpot(QStringLiteral("K1ABC"), c.laterMs, c.band, c.modeType), c.allDupes),
                  c.duplicate)
            << c.what;
        EXPECT_EQ(fresh.count(), c.duplicate ? 1 : 2) << c.what << ": only a new one is registered";
    }
}

TEST_F(AlarmSpotListTest, SpotWithoutCallIsNeverRegisteredAndLeavesTheLockFree)
{
    EXPECT_FALSE(list.duplicateAlarm(alarmSpot(QString(), 0), true));
    // Had the first call registered the spot, this identical one would be reported as a repeat.
    EXPECT_FALSE(list.duplicateAlarm(alarmSpot(QString(), 0), true));
    EXPECT_EQ(list.count(), 0);
    bool free = false;
    // Tried from another thread, so the result does not depend on how the lock treats a thread
    // that already holds it.
    std::thread other([&] {
        free = lock.tryLock();
        if (free)
            lock.unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}

TEST_F(AlarmSpotListTest, AgeingDropsSpotsOlderThanTenMinutesAndSaysHowMany)
{
    // Ages of 11, 5 and 12 minutes against a limit of 10: two go and one stays, and the log counts
    // "2 alarm spots of 3".
    list.duplicateAlarm(alarmSpot(QStringLiteral("K1ABC"), -11 * 60000), true);
    list.duplicateAlarm(alarmSpot(QStringLiteral("G3XYZ"), -5 * 60000), true);
    list.duplicateAlarm(alarmSpot(QStringLiteral("DL1AB"), -12 * 60000), true);
    LogCapture log;
    list.ageAlarms();
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("ageAlarms:aged 2 alarm spots of 3")));
    // The remaining spot is now 5 + 6 = 11 minutes old and goes too; the log uses the singular for
    // one spot.
    clock.advanceSeconds(6 * 60);
    list.ageAlarms();
    EXPECT_TRUE(log.contains(QStringLiteral("ageAlarms:aged 1 alarm spot of 1")));
    list.ageAlarms();
    EXPECT_EQ(log.count(QStringLiteral("ageAlarms:aged")), 2) << "an empty list logs nothing";
}

TEST_F(AlarmSpotListTest, LockTimeOutCountsTheSpotAsNewAndRegistersNothing)
{
    // Keeps the wait short: both calls in the thread below have to run into this time limit.
    list.setLockDeadline(std::chrono::milliseconds(20));
    ASSERT_TRUE(lock.lock("test"));
    LogCapture log;
    // Starts as true, so the false expected below must come from the call itself.
    bool duplicate = true;
    // The main thread holds the lock, so the calls are made from a second thread, which cannot get
    // it.
    std::thread alarm([&] {
        duplicate = list.duplicateAlarm(alarmSpot(QStringLiteral("K1ABC"), 0), true);
        list.ageAlarms();
    });
    alarm.join();
    lock.unlock();
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("duplicateAlarm:_alarm_spots_lock:failed to lock")));
    EXPECT_TRUE(log.contains(QStringLiteral("ageAlarms:_alarm_spots_lock:failed to lock")));
}

} // namespace
