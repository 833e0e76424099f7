/*
 * Drives a SpotStore from the adding of a spot to its ageing out, and reads the outcome from the
 * store's snapshots and from the calls a fake host records. addSpotToList leaves the work to the
 * store queue, which passes redisplay and follow-up to the main queue and the index rebuild to the
 * index queue, so the tests call settle() before they look. appendStationSpot puts a spot straight
 * into the list, for tests that need old spots or many of them. Ages count from kNow, where the
 * clock stands. The last test starts from a cluster line and its parser instead of a made-up spot.
 */
#include "tests/spots/intake/FakeSpotStoreHost.h"
#include "tests/spots/intake/FakeClusterParserHost.h"

#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "spots/intake/FilteredSpotList.h"
#include "spots/intake/QBClusterParser.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());

// A negative secondsAgo dates the spot ahead of the clock: -(50 * 3600) gives kNow plus 50 hours.
// Frequency and spotter are the same by default, so two spots of one call are duplicates unless a
// test changes something.
std::shared_ptr<DXSpotObject> makeSpot(const QString &call, qint16 origin, double secondsAgo = 0,
                                       double megahertz = 14.025)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(call);
    spot->origin = origin;
    spot->megahertz = megahertz;
    spot->native_numeric_mode = 3;
    spot->dxde = QStringLiteral("W1AW");
    spot->timestamp = kNow.addMSecs(qint64(-secondsAgo * 1000));
    return spot;
}

// A missing snapshot gives the same empty result as an empty list, so a test that cares about the
// difference has to check has_value() itself.
QStringList callsOf(const std::optional<SpotsArray> &spots)
{
    QStringList calls;
    if (spots) {
        for (const std::shared_ptr<DXSpotObject> &spot : *spots)
            calls.append(spot->combinedCallsign);
    }
    return calls;
}

class SpotStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.ageSpotsTitle.set(QStringLiteral("1 Hour"));
        settings.ageLookupSpots.set(false);
        settings.ageSpotsIgnoreTime.set(false);
        store = std::make_unique<SpotStore>(
            host, settings, SpotStore::Locks{spotsLock, indexLock, alarmsLock},
            SpotStore::Queues{storeQueue, indexQueue, DispatchQueue::main()});
        // Each store's redisplay and index rebuild are looked at at once.
        store->setRefreshIntervals(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    }
    // The store works on the host, settings, locks and queues of this fixture, so it goes before
    // them. As the last member it would also be destroyed first.
    void TearDown() override { store.reset(); }

    // Every queued store job, its main-queue redisplay and the index
    // rebuild that follows have run.
    void settle()
    {
        // The order follows the work: a store job queues jobs on the other two, so draining those
        // first could miss some. A failed ASSERT leaves this helper but not the test that called
        // it.
        ASSERT_TRUE(storeQueue->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        ASSERT_TRUE(indexQueue->drain(TestWait::limit));
    }
    void add(const std::shared_ptr<DXSpotObject> &spot, bool display = false)
    {
        store->addSpotToList(spot, display);
        settle();
    }
    int age()
    {
        // Starts at -1, which is no possible count, so a job that never ran can't pass for a pass
        // that removed nothing. sync() waits for the job, which makes capturing the local by
        // reference sound.
        int removed = -1;
        storeQueue->sync([&] { removed = store->removeAgedSpots(); });
        return removed;
    }
    QStringList stored() { return callsOf(store->tryGetFullSpotsArraySnapShot()); }

    ManualClock clock{kNow};
    NamedLock spotsLock{QStringLiteral("com.quenbrysoftware.vlmr_dx_spots_array_lock")};
    NamedLock indexLock{QStringLiteral("com.quenbrysoftware.vlmr_allSpotsSetLock")};
    NamedLock alarmsLock{QStringLiteral("com.quenbrysoftware.vlmr_alarm_spots_lock")};
    DispatchQueuePtr storeQueue = DispatchQueue::createSerial(QStringLiteral("test_spot_store_queue"));
    DispatchQueuePtr indexQueue = DispatchQueue::createSerial(QStringLiteral("test_spot_index_queue"));
    FakeSpotStoreHost host;
    SpotSettings settings;
    std::unique_ptr<SpotStore> store;
};


TEST_F(SpotStoreTest, SchedulesContactUpdatesAndUnstampedSpotsReachNothing)
{
    auto unstamped = makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet);
    unstamped->timestamp = QDateTime();
    for (const auto &spot : {makeSpot(QStringLiteral("W1AW/B"), DXSpotObject::OriginSchedule),
                             makeSpot(QStringLiteral("G3XYZ"), DXSpotObject::OriginQSOUpdate), unstamped})
        add(spot, true);
    EXPECT_TRUE(stored().isEmpty());
    // The three spots are turned away before the first step: not even the ageCheck that opens the
    // sequence of an accepted spot is recorded.
    EXPECT_TRUE(host.calls().isEmpty()) << host.calls().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SpotStoreTest, NewSpotIsPlacedStoredRedisplayedAndFollowedUpInOrder)
{
    auto spot = makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet);
    spot->grid = QStringLiteral("fn42");
    add(spot, true);

    EXPECT_EQ(stored(), QStringList{QStringLiteral("K1ABC")});
    // The centre of FN42, and where it lies from the station.
    EXPECT_DOUBLE_EQ(spot->latitude, 42.5);
    // The letters and digits of FN42 give the south-west corner: -180 + 5 * 20 + 4 * 2 = -72 and
    // -90 + 13 * 10 + 2 = 42. The square is 2 degrees wide and 1 high, so its centre is at -71 and
    // 42.5.
    EXPECT_DOUBLE_EQ(spot->longitude, -71.0);
    EXPECT_NEAR(spot->spotBearing, 0.0, 0.01);
    // Half a degree of latitude is about 55.6 km. With a bearing of 0, that puts the station on
    // the same meridian at latitude 42.
    EXPECT_NEAR(spot->spotDistance, 55.6, 0.1);
    // The index is rebuilt on its own queue, beside the main queue's work.
    QStringList mainAndStore = host.calls();
    QStringList index;
    for (const QString &call : host.calls()) {
        if (call.startsWith(QLatin1String("calculation")) || call == QLatin1String("index")) {
            // The index calls may land anywhere between the others, so they are moved to a list of
            // their own. Taking them out leaves the rest in order, and each sequence can then be
            // compared exactly.
            mainAndStore.removeOne(call);
            index.append(call);
        }
    }
    EXPECT_EQ(mainAndStore,
              (QStringList{QStringLiteral("ageCheck"), QStringLiteral("history:K1ABC"),
                           QStringLiteral("mapSpotsChanged"), QStringLiteral("countAlarms"),
                           QStringLiteral("reloadClusterSpotsData"), QStringLiteral("reloadShownSpotViews"),
                           QStringLiteral("showSpotAllPanels:K1ABC"), QStringLiteral("panadapters:K1ABC"),
                           QStringLiteral("spotStored:K1ABC")}));
    EXPECT_EQ(index, (QStringList{QStringLiteral("calculation:1"), QStringLiteral("index"),
                                  QStringLiteral("calculation:0")}));
    EXPECT_EQ(host.index().calls, QSet<QString>{QStringLiteral("K1ABC")});
    EXPECT_EQ(host.index().grids, QSet<QString>{QStringLiteral("FN42")});
}

TEST_F(SpotStoreTest, FollowUpSkipsWhatTheFiltersRefuse)
{
    // The three spots share a call so that one counter covers them. They fail the table filter,
    // pass both filters and fail the panadapter filter, in that order.
    host.qualifiesForTable = false;
    add(makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet));
    host.qualifiesForTable = true;
    add(makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginLookup));
    host.qualifiesForPanadapter = false;
    add(makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginExternal));
    EXPECT_EQ(host.count(QStringLiteral("spotStored:K1ABC")), 3) << "the watched calls hear of every spot";
    EXPECT_EQ(host.count(QStringLiteral("panadapters:K1ABC")), 1) << "only the lookup spot passed both filters";
    EXPECT_EQ(host.count(QStringLiteral("showSpotAllPanels:K1ABC")), 0) << "not shown without display";
}

TEST_F(SpotStoreTest, OwnStationSpotGoesToHistoryAndViewsButNotTheList)
{
    add(makeSpot(QStringLiteral("N0CALL"), DXSpotObject::OriginOwnStation), true);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(host.count(QStringLiteral("history:N0CALL")), 1);
    EXPECT_EQ(host.count(QStringLiteral("showSpotAllPanels:N0CALL")), 1);
    EXPECT_EQ(host.count(QStringLiteral("index")), 0) << "no index of an empty list";
}

TEST_F(SpotStoreTest, NewSpotReplacesItsOlderDuplicates)
{
    // Both older K1ABC spots must go, although one was given in lower case and the other has a
    // different origin and lies 0.00005 MHz, or 50 Hz, away.
    settings.ageSpotsIgnoreTime.set(true);
    auto first = makeSpot(QStringLiteral("k1abc"), DXSpotObject::OriginTelnet, 30, 14.0250);
    auto other = makeSpot(QStringLiteral("DL1XYZ"), DXSpotObject::OriginTelnet, 20);
    auto second = makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginExternal, 10, 14.02505);
    for (const auto &spot : {first, other, second})
        store->appendStationSpot(spot);
    add(makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet));
    // The new spot comes first because storing puts it at the front, while appendStationSpot adds
    // at the end.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("K1ABC"), QStringLiteral("DL1XYZ")}));
    EXPECT_EQ(store->getFullSpotsArrayCount(), 2);

    // Without ignoring time, another spotter's spot of the same station stays.
    settings.ageSpotsIgnoreTime.set(false);
    auto fromAnother = makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet);
    fromAnother->dxde = QStringLiteral("G4ABC");
    add(fromAnother);
    EXPECT_EQ(stored().count(QStringLiteral("K1ABC")), 2);
}

TEST_F(SpotStoreTest, AgeingKeepsWhatMayNotAgeAndRemovesTheRest)
{
    auto selected = makeSpot(QStringLiteral("SELECTED"), DXSpotObject::OriginTelnet, 3601);
    host.selected = selected;
    struct Case
    {
        const char *call;
        qint16 origin;
        double secondsAgo;
        bool keptWithoutLookupAgeing;
        bool keptWithLookupAgeing;
    };
    // With ageing after one hour, 3601 seconds is just over the limit and 3599 just under it.
    // LOOKUP and DXDE age only when lookup ageing is on, REPORTER ages either way, and the last
    // two stay even at 90000 seconds, which is 25 hours.
    const Case cases[] = {
        {"OLD", DXSpotObject::OriginTelnet, 3601, false, false},
        {"YOUNG", DXSpotObject::OriginTelnet, 3599, true, true},
        {"LOOKUP", DXSpotObject::OriginLookup, 3601, true, false},
        {"DXDE", DXSpotObject::OriginDXdeLookup, 3601, true, false},
        {"REPORTER", DXSpotObject::OriginReporterLookup, 3601, false, false},
        {"LOGGED", DXSpotObject::OriginLoggedContact, 90000, true, true},
        {"HOME", DXSpotObject::OriginOwnStation, 90000, true, true},
    };
    for (const bool ageLookups : {false, true}) {
        // Each round on a new, empty store.
        store.reset();
        // SetUp() puts ageLookupSpots back to false, so the value for this round has to be set
        // after it. The host is not made anew, and the round before left its selected spot null,
        // so that is set again too.
        SetUp();
        settings.ageLookupSpots.set(ageLookups);
        host.selected = selected;
        store->appendStationSpot(selected);
        for (const Case &c : cases)
            store->appendStationSpot(makeSpot(QString::fromLatin1(c.call), c.origin, c.secondsAgo));
        age();
        for (const Case &c : cases) {
            const bool kept = ageLookups ? c.keptWithLookupAgeing : c.keptWithoutLookupAgeing;
            EXPECT_EQ(stored().contains(QString::fromLatin1(c.call)), kept) << c.call << " lookups age " << ageLookups;
        }
        EXPECT_TRUE(stored().contains(QStringLiteral("SELECTED"))) << "the selected spot stays";
        host.selected = nullptr;
        age();
        EXPECT_FALSE(stored().contains(QStringLiteral("SELECTED"))) << "it ages once no longer selected";
    }
}

TEST_F(SpotStoreTest, AgedOutSpotsLeaveThePanadapterAndUnusedThumbnails)
{
    host.picturesInUse = {QStringLiteral("DL1XYZ")};
    store->appendStationSpot(makeSpot(QStringLiteral("K1ABC/P"), DXSpotObject::OriginTelnet, 4000));
    store->appendStationSpot(makeSpot(QStringLiteral("DL1XYZ"), DXSpotObject::OriginTelnet, 4000));
    EXPECT_EQ(age(), 2);
    EXPECT_EQ(host.count(QStringLiteral("agedOut:K1ABC/P")), 1);
    EXPECT_EQ(host.count(QStringLiteral("agedOut:DL1XYZ")), 1);
    // The two notices use different calls: K1ABC/P ages out under its full call, but its picture
    // is purged as K1ABC. The picture of DL1XYZ is in use and stays, though its spot is gone.
    EXPECT_EQ(host.purged(), QStringList{QStringLiteral("K1ABC")});
}

TEST_F(SpotStoreTest, YoungSpotsAreCountedAndMissingGeometryFilled)
{
    // Just the positions are given here. Once the ageing pass is over, both distances and the path
    // between the positions must be there.
    auto young = makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet, 30);
    young->latitude = 42.5;
    young->longitude = -71.0;
    young->locator = 11;
    young->reportingLatitude = 51.5;
    young->reportingLongitude = -0.1;
    store->appendStationSpot(young);
    store->appendStationSpot(makeSpot(QStringLiteral("G3XYZ"), DXSpotObject::OriginTelnet, 90));
    age();
    // The spot of 30 seconds counts and the one of 90 does not, although both are young enough to
    // stay in the list.
    EXPECT_EQ(store->spots_per_minute(), 1);
    EXPECT_GT(young->spotDistance, 0.0);
    EXPECT_GT(young->reportingDistance, 5000.0);
    EXPECT_FALSE(young->greatCircleSegments.isEmpty()) << "the path follows the filled positions";
}

TEST_F(SpotStoreTest, SpotsFarInTheFutureAreReDatedOneDayPerPass)
{
    auto ahead = makeSpot(QStringLiteral("ZL1ABC"), DXSpotObject::OriginTelnet, -(23.5 * 3600));
    auto farAhead = makeSpot(QStringLiteral("VK2XYZ"), DXSpotObject::OriginTelnet, -(50 * 3600));
    store->appendStationSpot(ahead);
    store->appendStationSpot(farAhead);
    LogCapture log;
    age();
    // A pass takes 24 hours off a spot that is more than 23 hours ahead: 23.5 - 24 = -0.5 and 50 -
    // 24 = 26. As 26 is still over 23, the second pass brings that spot to 2, while the first one,
    // now half an hour old, is left alone.
    EXPECT_EQ(ahead->timestamp, kNow.addSecs(qint64(-0.5 * 3600)));
    EXPECT_EQ(farAhead->timestamp, kNow.addSecs(26 * 3600));
    EXPECT_EQ(log.count(QStringLiteral("is more than 23 hours in the future")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("ageSpots:[ZL1ABC] is more than 23 hours in the future:[")));
    age();
    EXPECT_EQ(farAhead->timestamp, kNow.addSecs(2 * 3600));
    EXPECT_EQ(ahead->timestamp, kNow.addSecs(qint64(-0.5 * 3600))) << "re-dated once only";
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(SpotStoreTest, FullListAlsoLosesItsOldestAgeableSpot)
{
    // The three caps lie on one line, 16384 + 4096 * hours: a quarter of an hour adds 1024, one
    // hour 4096 and 24 hours 98304.
    EXPECT_EQ(SpotStore::spotCap(0.25), 17408);
    EXPECT_EQ(SpotStore::spotCap(1), 20480);
    EXPECT_EQ(SpotStore::spotCap(24), 114688);
    settings.ageSpotsTitle.set(QStringLiteral("15 Minutes"));
    // The limit is now 900 seconds, so neither 800 nor 700 is too old and it must be the cap that
    // removes a spot. LOGGED is the older of the two, but its origin does not age, so the choice
    // falls on OLDEST.
    store->appendStationSpot(makeSpot(QStringLiteral("LOGGED"), DXSpotObject::OriginLoggedContact, 800));
    store->appendStationSpot(makeSpot(QStringLiteral("OLDEST"), DXSpotObject::OriginTelnet, 700));
    // Counting from 2 to 17407 adds 17406 spots to the two above, which fills the list exactly to
    // its cap of 17408. The next spot then has to push one out.
    for (int i = 2; i < 17408; ++i)
        store->appendStationSpot(makeSpot(QStringLiteral("N%1").arg(i), DXSpotObject::OriginTelnet, 10));
    add(makeSpot(QStringLiteral("NEWEST"), DXSpotObject::OriginTelnet));
    EXPECT_EQ(store->getFullSpotsArrayCount(), 17408);
    const QStringList calls = stored();
    EXPECT_FALSE(calls.contains(QStringLiteral("OLDEST")));
    EXPECT_TRUE(calls.contains(QStringLiteral("LOGGED")));
    EXPECT_EQ(calls.first(), QStringLiteral("NEWEST"));
}

TEST_F(SpotStoreTest, LockTimeOutsAreLoggedAndSkipped)
{
    store->setLockDeadline(std::chrono::milliseconds(20));
    store->appendStationSpot(makeSpot(QStringLiteral("OLD"), DXSpotObject::OriginTelnet, 4000));
    LogCapture log;
    ASSERT_TRUE(spotsLock.lock("test"));
    // Another thread than the holder (the lock is recursive).
    std::optional<SpotsArray> tried = SpotsArray();
    // Both start out holding a list, so finding them empty afterwards shows that the reader's
    // calls answered without a value.
    std::optional<SpotsArray> full = SpotsArray();
    std::thread reader([&] {
        tried = store->tryGetFullSpotsArraySnapShot();
        full = store->getFullSpotsArraySnapShot();
    });
    reader.join();
    EXPECT_FALSE(tried.has_value());
    EXPECT_FALSE(full.has_value());
    store->addSpotToList(makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet), false);
    // Drained while this thread still holds the lock, so the store job runs into its deadline both
    // when ageing and when inserting. Unlocking earlier would let it succeed.
    ASSERT_TRUE(storeQueue->drain(TestWait::limit));
    spotsLock.unlock();
    settle();
    EXPECT_TRUE(log.contains(QStringLiteral("ageSpots:1 Timed out locking _dx_spots_array_lock 0.020000 seconds")));
    EXPECT_TRUE(log.contains(QStringLiteral("storeSpot:_dx_spots_array_lock time out")));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("OLD")}) << "nothing aged, nothing inserted";
    EXPECT_EQ(host.count(QStringLiteral("history:K1ABC")), 1) << "the history and views still get it";
    EXPECT_EQ(host.count(QStringLiteral("countAlarms")), 1);
}

TEST_F(SpotStoreTest, SnapshotsOfAnEmptyStoreAndTheSpotOnAFrequency)
{
    // For an empty list the waiting form answers no value, but the trying form answers an empty
    // list. No value from the trying form therefore means that the lock was taken.
    EXPECT_FALSE(store->getFullSpotsArraySnapShot().has_value());
    EXPECT_FALSE(store->getQualifiedSpotsArraySnapShot().has_value());
    ASSERT_TRUE(store->tryGetFullSpotsArraySnapShot().has_value()) << "free, just empty";
    EXPECT_TRUE(store->tryGetFullSpotsArraySnapShot()->isEmpty());
    EXPECT_EQ(store->spotOnFrequency(14.025), nullptr);

    add(makeSpot(QStringLiteral("OLDER"), DXSpotObject::OriginTelnet, 60, 14.0250));
    add(makeSpot(QStringLiteral("LOOKUP"), DXSpotObject::OriginLookup, 0, 14.0251));
    add(makeSpot(QStringLiteral("NEWER"), DXSpotObject::OriginWSJTX, 30, 14.0255));
    EXPECT_EQ(callsOf(store->getQualifiedSpotsArraySnapShot()), callsOf(store->getFullSpotsArraySnapShot()));
    // OLDER is 0.2 kHz away and NEWER 0.3 kHz, so among spots in reach the more recent one wins
    // over the nearer one. LOOKUP is both nearest and newest, yet it is passed over because of its
    // origin.
    ASSERT_NE(store->spotOnFrequency(14.0252), nullptr);
    EXPECT_EQ(store->spotOnFrequency(14.0252)->combinedCallsign, QStringLiteral("NEWER"));
    // From here OLDER is 0.6 kHz away and NEWER 1.1 kHz, which is out of reach. From 14.0235 even
    // OLDER, at 1.5 kHz, is too far.
    EXPECT_EQ(store->spotOnFrequency(14.0244)->combinedCallsign, QStringLiteral("OLDER"));
    EXPECT_EQ(store->spotOnFrequency(14.0235), nullptr);
}

namespace {

// The spot table's list as the store's qualified forms read it.
struct TableList : FilteredSpotList
{
    bool dataFromFindArray() const override { return filtering; }
    std::optional<SpotsArray> findSpotsArraySnapShot(std::chrono::milliseconds deadline) override
    {
        lastDeadline = deadline;
        return spots;
    }
    qsizetype findSpotsArrayCount() const override { return spots.size(); }
    bool filtering = false;
    SpotsArray spots;
    // The start value of -1 means that no snapshot was asked for yet. Zero would not do, since
    // that is what the trying form passes.
    std::chrono::milliseconds lastDeadline{-1};
};

} // namespace

// While the table filters, the qualified forms answer its list (the GUI
// thread's form without waiting); otherwise the master list.
TEST_F(SpotStoreTest, QualifiedFormsFollowTheSpotTable)
{
    TableList table;
    host.filtered = &table;
    add(makeSpot(QStringLiteral("SHOWN"), DXSpotObject::OriginTelnet, 60));
    add(makeSpot(QStringLiteral("HIDDEN"), DXSpotObject::OriginTelnet, 30));
    // New spots go to the front, so last() is SHOWN, the one added first. The table's list is
    // ready but filtering is still off, so the two checks below must see both spots of the master
    // list.
    table.spots = {store->getFullSpotsArraySnapShot()->last()};
    EXPECT_EQ(callsOf(store->getQualifiedSpotsArraySnapShot()).size(), 2);
    EXPECT_EQ(store->getQualifiedSpotsArrayCount(), 2);

    table.filtering = true;
    EXPECT_EQ(callsOf(store->getQualifiedSpotsArraySnapShot()), QStringList{QStringLiteral("SHOWN")});
    EXPECT_EQ(table.lastDeadline, NamedLock::defaultDeadline);
    EXPECT_EQ(callsOf(store->tryGetQualifiedSpotsArraySnapShot()), QStringList{QStringLiteral("SHOWN")});
    EXPECT_EQ(table.lastDeadline.count(), 0);
    EXPECT_EQ(store->getQualifiedSpotsArrayCount(), 1);
    EXPECT_EQ(store->getFullSpotsArrayCount(), 2);
    table.spots.clear();
    EXPECT_FALSE(store->getQualifiedSpotsArraySnapShot().has_value()) << "no spot qualifies";
    // The table is a local and is gone before TearDown() runs, so the host must not go on pointing
    // at it.
    host.filtered = nullptr;
}

// Spots stored faster than the main queue runs make one redisplay, which
// shows the last spot to show; each spot still has its follow-up.
TEST_F(SpotStoreTest, SpotsStoredTogetherMakeOneRedisplay)
{
    // Replaces the zero intervals of the fixture, with which each spot's redisplay is due at once,
    // by the default ones that let redisplays gather.
    store->setRefreshIntervals(SpotStore::defaultRedisplayInterval, SpotStore::defaultIndexInterval);
    for (int i = 0; i < 20; ++i) {
        const auto spot = makeSpot(QStringLiteral("K%1ABC").arg(i), DXSpotObject::OriginTelnet, i);
        // storeSpot runs on the store queue, and sync() returns when it is done, so the 20 spots
        // are in the list before settle() drains the main queue.
        storeQueue->sync([&] { store->storeSpot(spot, i % 5 == 0); });
    }
    settle();
    EXPECT_EQ(host.count(QStringLiteral("reloadClusterSpotsData")), 1);
    EXPECT_EQ(host.countStartingWith(QStringLiteral("spotStored:")), 20);
    const QStringList shown = host.calls().filter(QStringLiteral("showSpotAllPanels"));
    ASSERT_EQ(shown.size(), 1);
    // Display was asked for at i = 0, 5, 10 and 15, so the last spot to show is K15ABC and not
    // K19ABC, the last one stored.
    EXPECT_TRUE(shown.constFirst().contains(QStringLiteral("K15ABC"))) << shown.constFirst().toStdString();
}

TEST_F(SpotStoreTest, IndexHoldsTheStoredReferencesAndWaitsForTheWorkedMaps)
{
    auto us = makeSpot(QStringLiteral("w1aw"), DXSpotObject::OriginTelnet);
    us->dxcc_id = 291;
    us->state = QStringLiteral("ct");
    us->sota = QStringLiteral("w1/hb-001");
    us->pota = QStringLiteral("k-0001");
    auto canada = makeSpot(QStringLiteral("VE3ABC"), DXSpotObject::OriginTelnet, 0, 7.010);
    canada->dxcc_id = 1;
    canada->state = QStringLiteral("ON");
    canada->wwff = QStringLiteral("vef-0001");
    canada->grid = QStringLiteral("FN0");
    add(us);
    add(canada);
    const SpotIndexSets sets = host.index();
    EXPECT_EQ(sets.calls, (QSet<QString>{QStringLiteral("W1AW"), QStringLiteral("VE3ABC")}));
    // FN0 has three characters and so names no whole square, and the other spot has no grid. The
    // remaining references were partly given in lower case and are expected in capitals.
    EXPECT_TRUE(sets.grids.isEmpty());
    EXPECT_EQ(sets.states, QSet<QString>{QStringLiteral("CT")});
    // The same field feeds two sets: the state of the spot with dxcc_id 291 is filed under states,
    // that of the spot with dxcc_id 1 under provinces.
    EXPECT_EQ(sets.provinces, QSet<QString>{QStringLiteral("ON")});
    EXPECT_EQ(sets.sotas, QSet<QString>{QStringLiteral("W1/HB-001")});
    EXPECT_EQ(sets.potas, QSet<QString>{QStringLiteral("K-0001")});
    EXPECT_EQ(sets.wwffs, QSet<QString>{QStringLiteral("VEF-0001")});

    host.calculationRunning = true;
    // Forgets the rebuilds made for the first two spots, so the count below speaks for the third
    // one alone.
    host.clearCalls();
    add(makeSpot(QStringLiteral("G3XYZ"), DXSpotObject::OriginTelnet, 0, 3.5));
    EXPECT_EQ(host.count(QStringLiteral("index")), 0) << "no rebuild while the worked maps are computed";
}

TEST_F(SpotStoreTest, NothingIsStoredWhileShuttingDownAndTheSaveIsReported)
{
    host.shutting = true;
    add(makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(store->removeAgedSpots(), 0);
    // Saving is not blocked by the shutdown as storing and ageing are, and the host must hear of
    // its end even though the list is empty.
    store->saveSessionsSpots();
    settle();
    EXPECT_TRUE(host.sessionSpotsSaved);
}

TEST_F(SpotStoreTest, AgeChangeAgesAtOnceAndRedisplays)
{
    // At 1000 seconds the spot is within the hour that SetUp() chose but past the 900 seconds of
    // the new setting, so it is the change that ages it.
    store->appendStationSpot(makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet, 1000));
    settings.ageSpotsTitle.set(QStringLiteral("15 Minutes"));
    LogCapture log;
    store->ageSpotsPopupChanged();
    settle();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("ageSpotsPopupChanged:1 spots aged.")));
    EXPECT_EQ(host.count(QStringLiteral("reloadClusterSpotsData")), 1);
    EXPECT_DOUBLE_EQ(SpotStore::ageHoursPopup(QStringLiteral("8 Hours")), 8.0);
    // A title without a number falls back to one hour.
    EXPECT_DOUBLE_EQ(SpotStore::ageHoursPopup(QString()), 1.0);
}

} // namespace

namespace {

// The road of a cluster line: the parser's spot goes into the store as it
// is and on to the watched-call tracker's hook.
TEST_F(SpotStoreTest, ParsedClusterLineIsStoredAndHandedOn)
{
    buildModeAndBandTables();
    const FakeClusterParserHost parserHost;
    const QBClusterParser parser(parserHost);
    // The line gives the frequency in kHz, and its time of 1159Z is one minute before the noon at
    // which the clock stands, so the spot isn't aged out as it is stored.
    const QString line = QStringLiteral("DX de W3LPL:     14025.0  K1ABC        UP 2                           1159Z FN20");
    const std::shared_ptr<DXSpotObject> spot = parser.parseLine(line, DXSpotObject::OriginTelnet);
    ASSERT_TRUE(spot);
    add(spot);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("K1ABC")});
    EXPECT_TRUE(host.calls().contains(QStringLiteral("spotStored:K1ABC")));
    EXPECT_EQ(store->tryGetFullSpotsArraySnapShot()->first(), spot) << "the list holds the parsed record itself";
}

} // namespace
