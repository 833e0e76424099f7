/*
 * Exercises the tracker that keeps a list of watched call signs and matches it against the log and
 * the stored spots. A fake host supplies the log and the spot store and records what the tracker
 * asks for as ordered text entries, so a test can compare both the requests and their sequence.
 * Time is pinned to one fixed moment, from which the ages of contacts and spots are counted back.
 * The first fixture starts with an empty list and cleared preferences; the second adds a log,
 * spots and two watched calls. Tests change the host's data and then refresh the tracker before
 * looking at its rows again.
 */
#include "core/ModeAndBandTables.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/WatchedCallTracker.h"
#include "spots/views/WatchedCallsHost.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

const QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Stands in for the spot store and enforces the no-waiting rule: the blocking snapshot fails the
// test if it is called, and the lock must be requested with a deadline of zero. A nullopt in
// qualified means no snapshot is available, which differs from an empty array.
struct FakeStore : NullSpotStoreControl
{
    std::optional<SpotsArray> qualified;
    bool lockTimesOut = false;
    bool locked = false;

    // The GUI thread never waits: only the calls that do not are answered.
    std::optional<SpotsArray> getQualifiedSpotsArraySnapShot() override
    {
        ADD_FAILURE() << "waits for the spot list";
        return qualified;
    }
    std::optional<SpotsArray> tryGetQualifiedSpotsArraySnapShot() override { return qualified; }
    bool withSpotsArrayLock(std::chrono::milliseconds deadline, const std::function<void()> &work) override
    {
        EXPECT_EQ(deadline, std::chrono::milliseconds(0));
        // On a time-out the work must not run, so a caller that needs the lock gets false and no
        // change is made.
        if (lockTimesOut)
            return false;
        locked = true;
        work();
        locked = false;
        return true;
    }
};

// Plays the application around the tracker. The public flags set the conditions a test needs, and
// requests land in actions as a prefix plus the spot's comment or the status text, so a whole
// sequence can be checked with one list comparison.
struct FakeHost : WatchedCallsHost
{
    bool open = true;
    bool started = true;
    bool logLockHeld = false;
    QSOList log;
    FakeStore store;
    QStringList actions;

    bool logOpenAndNotBusy() const override { return open; }
    bool controllersStarted() const override { return started; }
    bool callInLog(const QString &call) const override
    {
        // Exact, case-sensitive comparison: 3Y0J/P in the log does not count as 3Y0J.
        return std::any_of(log.cbegin(), log.cend(), [&](const QSORecord &qso) { return qso->call() == call; });
    }
    // Moves with every change of the list, as the log store's does.
    quint64 logGeneration() const override { return quint64(log.size()) ^ quint64(quintptr(log.constData())); }
    std::optional<QSOList> fullLogSnapShot(bool *lockHeld) override
    {
        *lockHeld = logLockHeld;
        // An empty log and a held lock both give nullopt; only the lockHeld flag tells the caller
        // which of the two it was.
        if (logLockHeld || log.isEmpty())
            return std::nullopt;
        return log;
    }
    SpotStoreControl &spotStore() override { return store; }
    bool spotQualifiesForTable(const DXSpotObject &) override { return true; }
    void requestLookup(const DXSpotPtr &spot) override { actions.append(QStringLiteral("lookup:") + spot->comments); }
    void queueTuneWithSpot(const DXSpotPtr &spot) override { actions.append(QStringLiteral("tune:") + spot->comments); }
    void setMainStatusText(const QString &text) override { actions.append(QStringLiteral("status:") + text); }
    void beep() override { actions.append(QStringLiteral("beep")); }
    void wsjtxReply(const DXSpotPtr &spot) override { actions.append(QStringLiteral("reply:") + spot->comments); }
    void dxpeditionAlarm(const DXSpotPtr &spot) override { actions.append(QStringLiteral("alarm:") + spot->comments); }
};

// The age may be a fraction of a day and is turned into seconds before the fixed time: 2 days
// gives 172800 seconds, so the contact starts at noon on 30 May 2026. Band and frequency are set
// independently, so a contact on another band keeps 14.0 MHz unless the caller passes a value.
QSORecord contact(const QString &call, const QString &band, const QString &mode, double daysAgo, double megahertz = 14.0)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setBand_rx(band);
    qso.setMode(mode);
    qso.setDxcc_country(QStringLiteral("Bouvet"));
    qso.setRx_frequency(megahertz);
    qso.setQso_start(now.addSecs(qint64(-daysAgo * 86400.0)));
    return makeQSORecord(std::move(qso));
}

// The comment doubles as the spot's label, by which the tests recognise it in rows and in recorded
// actions. The frequency follows the band only for 17M; other bands get 14.025 MHz. The country
// differs on purpose from the one in contact(), so a test can tell which source a row's name came
// from.
DXSpotPtr spot(const QString &call, const QString &band, const QString &mode, qint16 origin, int minutesAgo,
               const QString &comment)
{
    auto record = std::make_shared<DXSpotObject>();
    record->loadSpotWithCall(call);
    record->band = band;
    record->mode = mode;
    record->origin = origin;
    record->dxcc_country = QStringLiteral("Bouvet Island");
    record->timestamp = now.addSecs(-60 * minutesAgo);
    record->megahertz = band == QLatin1String("17M") ? 18.080 : 14.025;
    record->comments = comment;
    return record;
}

QStringList callsOf(const WatchedCallTracker &tracker)
{
    QStringList calls;
    for (const WatchedCall &watched : tracker.watchedCalls())
        calls.append(watched.callSign);
    return calls;
}

QStringList commentsOf(const QList<DXSpotPtr> &spots)
{
    QStringList comments;
    for (const DXSpotPtr &record : spots)
        comments.append(record->comments);
    return comments;
}

class WatchedCallTrackerTest : public ::testing::Test
{
protected:
    // Preferences outlive a single test, so the keys are removed first and the settings loaded
    // afterwards; in the other order they would still hold the values an earlier test stored. The
    // tracker already exists at this point, but it works on the same settings object.
    void SetUp() override
    {
        buildModeAndBandTables();
        for (const char *key :
             {"vlmr_watched_calls", "vlmr_watched_time_interval", "vlmr_watched_alarm", "vlmr_watched_floating"})
            Preferences().remove(QString::fromLatin1(key));
        settings.watchedCalls.load();
        settings.watchedTimeInterval.load();
        settings.watchedAlarm.load();
        settings.watchedFloating.load();
    }

    // Declaration order matters: the tracker is given settings and host, so both must be built
    // before it and destroyed after it.
    ManualClock clock{now};
    SpotSettings settings;
    FakeHost host;
    WatchedCallTracker tracker{settings, host};
};

TEST_F(WatchedCallTrackerTest, AddsUpperCasedOnceRemovesSelectedAndKeepsTheListInTheSettings)
{
    tracker.addCallToWatch(QStringLiteral("3y0j"));
    tracker.addCallToWatch(QStringLiteral("3y0j"));
    tracker.addCallToWatch(QStringLiteral("3Y0J"));
    tracker.addCallToWatch(QString());
    tracker.addCallToWatch(QStringLiteral("VP8A"));
    // Three spellings of one call leave a single upper-cased entry, and the empty text adds
    // nothing.
    EXPECT_EQ(callsOf(tracker), (QStringList{QStringLiteral("3Y0J"), QStringLiteral("VP8A")}));
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")),
              (QStringList{QStringLiteral("3Y0J"), QStringLiteral("VP8A")}));

    tracker.removeSelectedCalls({});
    // The beep is the only action so far, which also shows that the repeated and the empty
    // additions above were silent.
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("beep")});
    EXPECT_EQ(callsOf(tracker).size(), 2);

    // Row 0 is 3Y0J; row 7 does not exist and must be ignored without stopping the valid removal.
    tracker.removeSelectedCalls({0, 7});
    EXPECT_EQ(callsOf(tracker), QStringList{QStringLiteral("VP8A")});
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")), QStringList{QStringLiteral("VP8A")});

    // The next run starts from the stored list, each call once, upper-cased
    // (every match is exact); what is no call sign is left out.
    Preferences().setStringList(QStringLiteral("vlmr_watched_calls"),
                                {QStringLiteral("VP8A"), QStringLiteral("ft8wW"), QStringLiteral("vp8a"),
                                 QStringLiteral("K1") + QChar(1) + QStringLiteral("ABC"),
                                 QString(1000, QLatin1Char('K')), QString()});
    // The list was written straight to the preferences, so the settings object has to read it
    // again before the new tracker loads it. Of the six stored texts two remain: vp8a repeats
    // VP8A, and the one with a control character, the 1,000-character one and the empty one are
    // dropped. The stored order is kept.
    settings.watchedCalls.load();
    WatchedCallTracker next(settings, host);
    next.loadTrackList();
    EXPECT_EQ(callsOf(next), (QStringList{QStringLiteral("VP8A"), QStringLiteral("FT8WW")}));
}

// A text of control characters or of 1,000 characters is refused with a
// beep and a word on the status line; the list stays as it was.
TEST_F(WatchedCallTrackerTest, TextsThatAreNoCallSignAreRefusedClearly)
{
    tracker.addCallToWatch(QStringLiteral("3Y0J"));
    // Drops whatever adding the valid call recorded, so that the beeps counted below come from the
    // refusals alone.
    host.actions.clear();
    for (const QString &bad : {QString(1000, QLatin1Char('A')), QStringLiteral("K1\tABC"),
                               QString(QChar(7))}) {
        tracker.addCallToWatch(bad);
        tracker.addCallToDxpedions(bad);
    }
    EXPECT_EQ(callsOf(tracker), QStringList{QStringLiteral("3Y0J")});
    // Three bad texts through two entry points make six beeps, so both ways of adding a call apply
    // the same check.
    EXPECT_EQ(host.actions.count(QStringLiteral("beep")), 6);
    EXPECT_TRUE(host.actions.contains(QStringLiteral("status:DXpedition Tracker: not a call sign")));
    EXPECT_EQ(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")), QStringList{QStringLiteral("3Y0J")});
}

TEST_F(WatchedCallTrackerTest, LinkClearEmptiesTheListInAnyCaseAndOtherCallsAreWatchedUpperCased)
{
    tracker.addCallToDxpedions(QStringLiteral("3y0j"));
    tracker.addCallToDxpedions(QStringLiteral("3Y0J"));
    tracker.addCallToDxpedions(QStringLiteral("vp8a"));
    EXPECT_EQ(callsOf(tracker), (QStringList{QStringLiteral("3Y0J"), QStringLiteral("VP8A")}));
    // The word is a command here, matched in any case: it empties the list and its stored copy,
    // and is not itself added as a call.
    tracker.addCallToDxpedions(QStringLiteral("Clear"));
    EXPECT_TRUE(tracker.watchedCalls().isEmpty());
    EXPECT_TRUE(Preferences().stringListValue(QStringLiteral("vlmr_watched_calls")).isEmpty());
    EXPECT_FALSE(tracker.callWatched(QStringLiteral("CLEAR")));
}

TEST_F(WatchedCallTrackerTest, TimeSpanCountsOnlyRecentContactsAndAllCountsEvery)
{
    // The log goes to qsosWithCall directly, so host.log plays no part. The 3Y0J contacts are 8,
    // 361 and 1,825 days old. One week leaves out all three, one month takes in the first, and "1
    // year" still leaves out the one of 361 days, so that span is shorter than 361 days. The
    // 3Y0J/P contact is not counted even under "All", because the call must match exactly.
    const QSOList log = {contact(QStringLiteral("3Y0J"), QStringLiteral("20M"), QStringLiteral("CW"), 8),
                         contact(QStringLiteral("3Y0J"), QStringLiteral("40M"), QStringLiteral("CW"), 361),
                         contact(QStringLiteral("3Y0J"), QStringLiteral("80M"), QStringLiteral("CW"), 5 * 365),
                         contact(QStringLiteral("3Y0J/P"), QStringLiteral("20M"), QStringLiteral("CW"), 1)};
    const struct
    {
        const char *title;
        qsizetype counted;
    } cases[] = {{"1 week", 0}, {"1 month", 1}, {"1 year", 1}, {"All", 3}, {"12 Hours", 3}};
    for (const auto &row : cases) {
        tracker.trackCallTimePopupChanged(QString::fromLatin1(row.title));
        EXPECT_EQ(tracker.qsosWithCall(QStringLiteral("3Y0J"), log).size(), row.counted) << row.title;
        // The title is stored as given, even the unknown "12 Hours", which sets no limit: all
        // three contacts are counted, though none is that recent.
        EXPECT_EQ(Preferences().stringValue(QStringLiteral("vlmr_watched_time_interval")), QLatin1String(row.title));
    }
    // An unknown title left the span at "All".
    EXPECT_EQ(tracker.timeIntervalSeconds(), 0.0);
}

// Adds a log with two 20M contacts and five spots, chosen so that band, mode class, origin and
// exact call each decide something. The log and the spots are in place before the calls are added,
// because adding a call already fills its row; the tests can read the rows without a refresh of
// their own.
class WatchedCallRefreshTest : public WatchedCallTrackerTest
{
protected:
    void SetUp() override
    {
        WatchedCallTrackerTest::SetUp();
        host.log = {contact(QStringLiteral("3Y0J"), QStringLiteral("20M"), QStringLiteral("SSB"), 2, 14.2),
                    contact(QStringLiteral("3Y0J"), QStringLiteral("20m"), QStringLiteral("CW"), 3, 14.02)};
        host.store.qualified = SpotsArray{
            spot(QStringLiteral("3Y0J"), QStringLiteral("20M"), QStringLiteral("CW-R"), DXSpotObject::OriginTelnet, 9,
                 QStringLiteral("20 cw")),
            spot(QStringLiteral("3Y0J"), QStringLiteral("17M"), QStringLiteral("CW"), DXSpotObject::OriginTelnet, 1,
                 QStringLiteral("17 cw")),
            spot(QStringLiteral("3Y0J"), QStringLiteral("20M"), QStringLiteral("FT8"), DXSpotObject::OriginWSJTX, 5,
                 QStringLiteral("20 ft8")),
            spot(QStringLiteral("3Y0J"), QStringLiteral("20M"), QStringLiteral("CW"), DXSpotObject::OriginLookup, 0,
                 QStringLiteral("lookup")),
            spot(QStringLiteral("3Y0J/P"), QStringLiteral("20M"), QStringLiteral("CW"), DXSpotObject::OriginTelnet, 0,
                 QStringLiteral("portable"))};
        tracker.addCallToWatch(QStringLiteral("VP8A"));
        tracker.addCallToWatch(QStringLiteral("3Y0J"));
    }

    // Valid only while 3Y0J is on the list, since the result of the lookup is dereferenced
    // unchecked. Tests call it again after a refresh instead of holding on to the reference.
    const WatchedCall &watched() const { return *tracker.callWatched(QStringLiteral("3Y0J")); }
};

TEST_F(WatchedCallRefreshTest, MarksSpotsWorkedByBandAndModeClassAndListsOnlyClusterSpotsOfTheExactCall)
{
    // 3Y0J comes first although it was added second, so the rows are not simply in the order of
    // adding.
    EXPECT_EQ(callsOf(tracker), (QStringList{QStringLiteral("3Y0J"), QStringLiteral("VP8A")}));
    const WatchedCall &row = watched();
    ASSERT_EQ(row.qsos.size(), 2);
    EXPECT_EQ(row.qsos.first()->mode(), QStringLiteral("CW")); // lowest frequency first
    // The name is the one in the contacts; the spots say Bouvet Island.
    EXPECT_EQ(row.dxcc_name, QStringLiteral("Bouvet"));
    // Newest first, at 1, 5 and 9 minutes old. The lookup spot is left out for its origin and the
    // portable one for its call, while the WSJT-X spot belongs to the list.
    EXPECT_EQ(commentsOf(row.spots),
              (QStringList{QStringLiteral("17 cw"), QStringLiteral("20 ft8"), QStringLiteral("20 cw")}));
    EXPECT_FALSE(row.spots.at(0)->workedBandAndMode); // 17M not worked
    EXPECT_FALSE(row.spots.at(1)->workedBandAndMode); // 20M digital not worked
    // CW-R falls in the same class as CW, and the contact that makes it worked has its band
    // written as 20m, so the case of the band does not matter.
    EXPECT_TRUE(row.spots.at(2)->workedBandAndMode);  // 20M in a CW-class mode
    EXPECT_TRUE(tracker.callWatched(QStringLiteral("VP8A"))->spots.isEmpty());
    EXPECT_FALSE(tracker.callWatched(QStringLiteral("3y0j")));

    EXPECT_FALSE(tracker.callAlarm(*row.spots.at(2)));
    // The answer is true with the alarm box still off: callAlarm judges only the spot, and it is
    // spotStored that also looks at the box.
    EXPECT_TRUE(tracker.callAlarm(*row.spots.at(0)));
}

TEST_F(WatchedCallRefreshTest, AStoredSpotRaisesTheAlarmOnlyWhenOnAndItsBandAndModeAreNotWorked)
{
    const DXSpotPtr worked = host.store.qualified->at(0);
    const DXSpotPtr unworked = host.store.qualified->at(1);
    const DXSpotPtr lookup = host.store.qualified->at(3);
    host.actions.clear();
    tracker.spotStored(unworked);
    EXPECT_TRUE(host.actions.isEmpty()); // alarm box off

    tracker.trackCallAlarmCheckBoxChanged(true);
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("vlmr_watched_alarm"), false));
    for (const DXSpotPtr &stored : {worked, unworked, lookup})
        tracker.spotStored(stored);
    // Only the 17M spot gets through: 20M CW is already worked, and the spot from a lookup raises
    // nothing.
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("alarm:17 cw")});
}

TEST_F(WatchedCallRefreshTest, AContactInOneModeClassLeavesTheOtherClassAlarming)
{
    host.log = {contact(QStringLiteral("3Y0J"), QStringLiteral("20M"), QStringLiteral("CW"), 3, 14.02)};
    host.store.qualified = SpotsArray{
        spot(QStringLiteral("3Y0J"), QStringLiteral("20M"), QStringLiteral("CW"), DXSpotObject::OriginTelnet, 2,
             QStringLiteral("20 cw")),
        spot(QStringLiteral("3Y0J"), QStringLiteral("20M"), QStringLiteral("SSB"), DXSpotObject::OriginTelnet, 1,
             QStringLiteral("20 ssb"))};
    // Both the log and the spots were replaced after the rows had been filled, so the tracker
    // needs a refresh to judge by the new ones.
    tracker.refreshWatchedCalls();
    const SpotsArray spots = *host.store.qualified;
    EXPECT_FALSE(tracker.callAlarm(*spots.at(0)));
    EXPECT_TRUE(tracker.callAlarm(*spots.at(1)));
}

TEST_F(WatchedCallRefreshTest, ClosedLogOrStoreTimeOutLeaveWhatTheRulesSay)
{
    // This copy of the shared pointer keeps the spot alive after the store's array is replaced
    // below.
    const DXSpotPtr unworked = host.store.qualified->at(1);
    // A closed log, or controllers not started: the rows stay as they are.
    host.open = false;
    // The array is present but empty, so a refresh that went ahead would have no spots to show;
    // the three that remain prove it stopped early.
    host.store.qualified = SpotsArray{};
    tracker.refreshWatchedCalls();
    EXPECT_EQ(watched().spots.size(), 3);
    host.open = true;
    host.started = false;
    tracker.refreshWatchedCalls();
    EXPECT_EQ(watched().spots.size(), 3);
    host.started = true;

    // No qualified spot at all: the spots stay; a log held by another
    // thread: the contacts stay.
    host.store.qualified.reset();
    // Both sources are unavailable in the same refresh, and the row must keep its three spots and
    // two contacts rather than show them as gone.
    host.logLockHeld = true;
    tracker.refreshWatchedCalls();
    EXPECT_EQ(watched().spots.size(), 3);
    EXPECT_EQ(watched().qsos.size(), 2);

    // The spot lock held by another queue: the rows keep their spots.
    host.store.qualified = SpotsArray{unworked};
    host.store.lockTimesOut = true;
    // A snapshot with one spot is available, yet without the lock it must not replace the three in
    // the row.
    tracker.refreshWatchedCalls();
    EXPECT_EQ(watched().spots.size(), 3);
    host.store.lockTimesOut = false;
    tracker.refreshWatchedCalls();
    // The log is still marked as held here, so new spots are taken over even when the contacts
    // cannot be read.
    EXPECT_EQ(watched().spots.size(), 1);
}

TEST_F(WatchedCallRefreshTest, DoubleClickLooksUpTheNewestUnworkedSpotThenTunesOrAnswersWsjtx)
{
    host.actions.clear();
    // A row of -1 means the click hit no row, and nothing may be requested.
    tracker.trackTableDoubleClickAction(-1);
    EXPECT_TRUE(host.actions.isEmpty());

    // A WSJT-X spot that is not a CQ, QRZ or DE message: looked up only.
    host.store.qualified = SpotsArray{host.store.qualified->at(2)};
    tracker.refreshWatchedCalls();
    tracker.trackTableDoubleClickAction(0);
    EXPECT_EQ(host.actions, QStringList{QStringLiteral("lookup:20 ft8")});

    host.actions.clear();
    // The row shares this spot object with the store, so the new text is seen at the click without
    // a refresh. Beginning with CQ, it now allows a reply, which must follow the lookup.
    host.store.qualified->first()->comments = QStringLiteral("CQ 3Y0J JD15");
    tracker.trackTableDoubleClickAction(0);
    EXPECT_EQ(host.actions,
              (QStringList{QStringLiteral("lookup:CQ 3Y0J JD15"), QStringLiteral("reply:CQ 3Y0J JD15")}));

    host.actions.clear();
    host.store.qualified = SpotsArray{spot(QStringLiteral("3Y0J"), QStringLiteral("17M"), QStringLiteral("CW"),
                                           DXSpotObject::OriginTelnet, 1, QStringLiteral("17 cw"))};
    tracker.refreshWatchedCalls();
    tracker.trackTableDoubleClickAction(0);
    // A cluster spot is tuned to instead of answered, and the order counts: lookup, tune, then the
    // status text.
    EXPECT_EQ(host.actions, (QStringList{QStringLiteral("lookup:17 cw"), QStringLiteral("tune:17 cw"),
                                         QStringLiteral("status:DXpedition Tracker has tuned to 3Y0J")}));

    // Only worked spots: nothing happens.
    host.actions.clear();
    // The new contact makes 17M CW worked. Its frequency is the default 14.0 MHz, so it is the
    // band field that decides, not the frequency.
    host.log.append(contact(QStringLiteral("3Y0J"), QStringLiteral("17M"), QStringLiteral("CW"), 1));
    tracker.refreshWatchedCalls();
    tracker.trackTableDoubleClickAction(0);
    EXPECT_TRUE(host.actions.isEmpty());
}

} // namespace
