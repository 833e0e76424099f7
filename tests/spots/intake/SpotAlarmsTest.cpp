/*
 * Tests SpotAlarms itself: the watched-call alarm, the texts it builds and the hand-over of alarms
 * to a stored spot. An alarm writes flag and text to the spot under the spot lock, asks the alarm
 * list whether it is a repeat, acts if it is not, and is counted. The store here uses a NamedLock
 * and an AlarmSpotList, so lock waits and repeat windows take part in the tests. Some of the work
 * can end after the call has returned, so tests wait on the atomic counter and take the lock
 * before they read the spot.
 */
#include "platform/Clock.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/AlarmSpotList.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/SpotAlarmHost.h"
#include "spots/intake/SpotAlarms.h"
#include "tests/support/TestWait.h"

#include <QStringList>
#include <QTimeZone>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

const QDateTime spotAlarmsNow(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

// The store's spot lock and the alarm list as the store has them.
struct SpotAlarmsStore : NullSpotStoreControl
{
    NamedLock spotsLock{QStringLiteral("com.quenbrysoftware.vlmr_dx_spots_array_lock")};
    // Must stand before alarmList, which is constructed from it.
    NamedLock alarmsLock{QStringLiteral("com.quenbrysoftware.vlmr_alarm_spots_lock")};
    AlarmSpotList alarmList{alarmsLock};
    // Holds what the last duplicateAlarm() call was given, which shows whether the skip-duplicates
    // setting reached the store.
    std::atomic<bool> allDupesAsked{false};
    SpotsArray stored; // set before any alarm

    std::optional<SpotsArray> getFullSpotsArraySnapShot() override { return stored; }

    bool withSpotsArrayLock(std::chrono::milliseconds deadline, const std::function<void()> &work) override
    {
        // If the lock is not free by the deadline, work does not run and the caller gets false.
        // Otherwise the guard holds the lock until this function returns, so work runs entirely
        // under it.
        NamedLockGuard guard(spotsLock, "withSpotsArrayLock", deadline);
        if (!guard)
            return false;
        work();
        return true;
    }
    bool duplicateAlarm(const std::shared_ptr<DXSpotObject> &spot, bool allDupes) override
    {
        allDupesAsked = allDupes;
        return alarmList.duplicateAlarm(spot, allDupes);
    }
};

struct SpotAlarmsHost : SpotAlarmHost
{
    ActionSettings settings;
    bool skipDuplicates = false;
    SpotAlarmsStore store;
    QStringList actions; // main thread
    // Atomic because tests poll it while a delayed count may still be on its way.
    std::atomic<int> counts{0};

    ActionSettings actionSettings(ActionPopUp popUp) const override
    {
        // Changes a copy, so the settings a test has made stay as they are. With the second pop-up
        // at 0, a recorded action can come from the first alone.
        ActionSettings answer = settings;
        if (popUp == ActionPopUp::alarmTypeTwo)
            answer.action = 0; // the second pop-up stays on none here
        return answer;
    }
    bool alarmSkipDuplicates() const override { return skipDuplicates; }
    SpotStoreControl &spotStore() override { return store; }
    void countAlarms() override { ++counts; }
    void playSystemSound(int index) override { actions.append(QStringLiteral("sound:%1").arg(index)); }
    void queueSpeechString(const QString &text) override { actions.append(QStringLiteral("speech:") + text); }
    void sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                      const QString &content) override
    {
        // Records all five arguments, so a row can check the address settings as well; sendNow
        // true appears as "1".
        actions.append(QStringLiteral("mail:%1|%2|%3|%4|%5").arg(sendNow).arg(name, address, subject, content));
    }
    void sendSMS(const QString &number, const QString &subject, const QString &content) override
    {
        actions.append(QStringLiteral("sms:%1|%2|%3").arg(number, subject, content));
    }
    void showNotificationForSpot(const QString &title, const QString &text,
                                 const std::shared_ptr<DXSpotObject> &spot) override
    {
        actions.append(QStringLiteral("notify:%1|%2|%3").arg(title, text, spot->combinedCallsign));
    }
};

// Call, band and mode class decide whether two spots are duplicates, so the numeric fields are
// filled as well. Pass "17M" or "20M": any other band would get the number 20. The offset moves
// the spot's timestamp while the clock stands still, and the repeat window is measured by it.
std::shared_ptr<DXSpotObject> watchedSpot(qint64 secondsFromNow, const QString &band = QStringLiteral("17M"))
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("3Y0J"));
    spot->band = band;
    spot->band_numeric = band == QLatin1String("17M") ? 17 : 20;
    spot->mode = QStringLiteral("CW");
    spot->mode_type = 1;
    spot->timestamp = spotAlarmsNow.addSecs(secondsFromNow);
    return spot;
}

class SpotAlarmsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each setting has a value of its own, so a recorded action shows which settings it was
        // given.
        host.settings.action = SpotAlarms::speech;
        host.settings.soundIndex = 3;
        host.settings.emailName = QStringLiteral("Operator");
        host.settings.emailAddress = QStringLiteral("op@example.org");
        host.settings.smsNumber = QStringLiteral("+15551234567");
    }

    // The clock is set first, and alarms comes after the host it is built from.
    ManualClock clock{spotAlarmsNow};
    SpotAlarmsHost host;
    SpotAlarms alarms{host};
};

TEST_F(SpotAlarmsTest, TheWatchedCallAlarmFlagsListsActsAndCounts)
{
    const auto spot = watchedSpot(0);
    alarms.dxpeditionAlarm(spot);
    EXPECT_TRUE(spot->alarm_raised);
    EXPECT_EQ(spot->alarms, QStringLiteral("DXpedition 3Y0J Spotted"));
    EXPECT_EQ(host.store.alarmList.count(), 1);
    // Speech spells the band out as "17 Meters"; the written texts below keep "17M".
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("speech:3Y0J DXpedition has been spotted on 17 Meters CW "
                                                       "and is not in the log")});
    EXPECT_EQ(host.counts, 1);

    // Static and built from the spot alone, so the texts can be checked without raising another
    // alarm.
    const AlarmTexts texts = SpotAlarms::dxpeditionTexts(*spot);
    EXPECT_EQ(texts.subject, QStringLiteral("Vellumar: 3Y0J DXpedition spotted"));
    EXPECT_EQ(texts.body, QStringLiteral("3Y0J was spotted at 12-14 12:00 UTC on 17M CW and is not in the log"));
    EXPECT_EQ(texts.notificationTitle, QStringLiteral("DXpedition Alarm"));
    EXPECT_EQ(texts.notificationBody,
              QStringLiteral("3Y0J DXpedition was spotted at 12-14 12:00 UTC on 17M CW and is not in the log"));
}

// Each index of the governing pop-up carries out its one action with the
// kind's texts and the settings read at the moment; 0 and unknown indexes
// only flag, list and count.
TEST_F(SpotAlarmsTest, EachActionIndexCarriesOutItsAction)
{
    const struct
    {
        int action;
        QString expected;
    } cases[] = {
        {0, QString()},
        {1, QStringLiteral("sound:3")},
        {2, QStringLiteral("speech:3Y0J DXpedition has been spotted on 17 Meters CW and is not in the log")},
        {3, QStringLiteral("mail:1|Operator|op@example.org|Vellumar: 3Y0J DXpedition spotted|3Y0J was spotted at "
                           "12-14 12:00 UTC on 17M CW and is not in the log")},
        {4, QStringLiteral("sms:+15551234567|Vellumar: 3Y0J DXpedition spotted|3Y0J was spotted at 12-14 12:00 UTC "
                           "on 17M CW and is not in the log")},
        {5, QStringLiteral("notify:DXpedition Alarm|3Y0J DXpedition was spotted at 12-14 12:00 UTC on 17M CW and "
                           "is not in the log|3Y0J")},
        {9, QString()},
    };
    // Each row's spot is one second later than the one before, so no row is taken for a repeat of
    // an earlier one.
    qint64 seconds = 0;
    for (const auto &row : cases) {
        host.actions.clear();
        host.settings.action = row.action;
        const auto spot = watchedSpot(++seconds);
        alarms.dxpeditionAlarm(spot);
        // A row without an action expects an empty list, not a list holding one empty string.
        EXPECT_EQ(host.actions, row.expected.isEmpty() ? QStringList() : QStringList{row.expected}) << row.action;
        EXPECT_TRUE(spot->alarm_raised) << row.action;
    }
    // Seven rows, seven entries and seven counts: index 0 and the unknown index 9 are listed and
    // counted like the rest.
    EXPECT_EQ(host.store.alarmList.count(), 7);
    EXPECT_EQ(host.counts, 7);
}

// Skip-duplicates on: the same call, band and mode class 599 s after an
// alarmed spot is flagged and counted but not acted on; 600 s acts. Off:
// one spot tested twice acts once, another a second later acts again.
TEST_F(SpotAlarmsTest, RepeatsAreFlaggedButNotActedOnWithinTheirWindow)
{
    host.skipDuplicates = true;
    alarms.dxpeditionAlarm(watchedSpot(0));
    const auto repeat = watchedSpot(599);
    alarms.dxpeditionAlarm(repeat);
    EXPECT_TRUE(repeat->alarm_raised);
    EXPECT_EQ(repeat->alarms, QStringLiteral("DXpedition 3Y0J Spotted"));
    // Acts although the spot at 599 s came just one second before. The window runs from the spot
    // that acted, and a flagged repeat does not lengthen it.
    alarms.dxpeditionAlarm(watchedSpot(600));
    alarms.dxpeditionAlarm(watchedSpot(599, QStringLiteral("20M"))); // another band
    EXPECT_TRUE(host.store.allDupesAsked);
    // The spots at 0 s, at 600 s and on 20M acted; the one at 599 s was counted without acting,
    // which makes four counts.
    EXPECT_EQ(host.actions.size(), 3);
    EXPECT_EQ(host.counts, 4);

    host.skipDuplicates = false;
    host.actions.clear();
    const auto once = watchedSpot(3600);
    alarms.dxpeditionAlarm(once);
    // The same spot again: its text is not added a second time and nothing more is spoken.
    alarms.dxpeditionAlarm(once);
    EXPECT_EQ(once->alarms, QStringLiteral("DXpedition 3Y0J Spotted"));
    EXPECT_EQ(host.actions.size(), 1);
    // With skipping off, one second of difference is enough to act again, where the 600 s window
    // would have held it back.
    alarms.dxpeditionAlarm(watchedSpot(3601));
    EXPECT_EQ(host.actions.size(), 2);
    EXPECT_FALSE(host.store.allDupesAsked);
}

// The flag of a stored spot is written under the spot lock; while another
// queue holds it the alarm still acts at once, and the flag and the count
// follow when the lock comes free.
TEST_F(SpotAlarmsTest, ASpotLockHeldElsewhereDelaysOnlyTheFlag)
{
    const auto spot = watchedSpot(0);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        ASSERT_TRUE(host.store.spotsLock.lock("holder"));
        held = true;
        while (!release)
            std::this_thread::yield();
        host.store.spotsLock.unlock();
    });
    // Waits until the other thread really has the lock; otherwise the alarm might take it first
    // and the delay would not be tested.
    ASSERT_TRUE(TestWait::until([&] { return held.load(); }));
    alarms.dxpeditionAlarm(spot);
    EXPECT_EQ(host.actions.size(), 1);
    // The alarm is counted at once, and again when the flag has been written. The second count is
    // the sign to wait for below.
    EXPECT_EQ(host.counts, 1);
    release = true;
    holder.join();
    ASSERT_TRUE(TestWait::until([&] { return host.counts.load() == 2; }));
    // Reads the spot under the same lock that its writer uses, so the check cannot overlap a late
    // write.
    ASSERT_TRUE(host.store.withSpotsArrayLock(std::chrono::seconds(10), [&] {
        EXPECT_TRUE(spot->alarm_raised);
        EXPECT_EQ(spot->alarms, QStringLiteral("DXpedition 3Y0J Spotted"));
    }));
}

TEST(SpotAlarmTexts, StatusSuffixNamesModeAndBandAsTheBoxesSay)
{
    using Form = SpotAlarms::SuffixForm;
    // The third value chooses "and" or "or", and matters just when band and mode are both on and
    // the form is spotAlarm. The form after a lookup joins the two without a word. A filled suffix
    // begins with a blank, so it can be put straight behind a text; with neither box on it is
    // empty.
    const struct
    {
        bool band, mode, both;
        Form form;
        const char *expected;
    } cases[] = {
        {true, true, true, Form::spotAlarm, " in CW and on 20M"},
        {true, true, false, Form::spotAlarm, " in CW or on 20M"},
        {true, true, true, Form::afterLookup, " in CW on 20M"},
        {true, true, false, Form::afterLookup, " in CW on 20M"},
        {true, false, true, Form::spotAlarm, " on 20M"},
        {false, true, false, Form::afterLookup, " in CW"},
        {false, false, true, Form::spotAlarm, ""},
    };
    for (const auto &row : cases)
        EXPECT_EQ(SpotAlarms::statusSuffix(row.band, row.mode, row.both, QStringLiteral("CW"), QStringLiteral("20M"),
                                           row.form),
                  QLatin1String(row.expected))
            << row.expected;
}

// The display's copy of a looked-up spot raised the alarms: the stored
// record of that spot takes them over, and the count follows.
TEST_F(SpotAlarmsTest, TheStoredSpotTakesOverTheDisplayCopysAlarms)
{
    const auto stored = watchedSpot(0);
    // The stored spot and the display's copy both carry this type, and the result must name it
    // once.
    stored->addAlarmType(QStringLiteral("Band Opening"));
    // Same call, band and mode but 30 s older: it must stay untouched, so the call alone cannot be
    // what picks the stored spot.
    const auto other = watchedSpot(-30);
    host.store.stored = {stored, other};
    // A copy by value, so the changes made to it reach the stored record through
    // copyAlarmsToStoredSpot() and not by themselves.
    DXSpotObject shown = *stored;
    shown.alarm_raised = true;
    shown.alarms = QStringLiteral("Band Opening, DXCC Bouvet Not Worked");

    alarms.copyAlarmsToStoredSpot(shown);
    // The hand-over may finish after the call returns. The count follows the write, so once it is
    // 1 the stored spot can be checked.
    ASSERT_TRUE(TestWait::until([&] { return host.counts.load() == 1; }));
    NamedLockGuard guard(host.store.spotsLock, "test", NamedLock::defaultDeadline);
    EXPECT_TRUE(stored->alarm_raised);
    EXPECT_EQ(stored->alarms, QStringLiteral("Band Opening, DXCC Bouvet Not Worked"));
    EXPECT_FALSE(other->alarm_raised);
}

} // namespace
