/*
 * Exercises a spot table that filters and sorts its own copy of a master list, against a fake host
 * whose store, radio band and beep count the tests control. A change to a filter, sort order or
 * band queues a job on the source's filter queue; that job takes a snapshot of the store, and its
 * completion runs on the main queue. Results are therefore read only after both queues have been
 * drained. Time comes from a hand-moved clock, which decides whether a routine refilter runs or is
 * skipped. Filter choices go to saved settings, so they are reset before each test.
 */
#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterSettings.h"
#include "tests/spots/views/FakeSpotTableHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The manual clock starts here and spot times count back from it, so ages and sort order do not
// depend on when the tests run.
const QDateTime kNoon{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};

// Every filter key absent: the filters start open.
void forgetFilterSettings(SpotFilterSettings &settings)
{
    for (Setting<bool> *band : settings.bands())
        band->reset();
    // Only the bool settings fit in this list; the rejected calls text and the distance have other
    // types and are reset on their own below.
    for (Setting<bool> *flag : {&settings.followBand, &settings.onlyCq, &settings.phone, &settings.cw,
                                &settings.data, &settings.local, &settings.worked, &settings.confirmed,
                                &settings.ignoreBand, &settings.rejectCalls, &settings.rejectCallsOnBandToday,
                                &settings.kilometers})
        flag->reset();
    settings.rejectedCallsText.reset();
    settings.localDistanceKm.reset();
}

// Gives each test four spots, K0ABC to K3ABC, one minute apart: the even ones on 20M, the odd ones
// on 40M. Hiding one band therefore leaves exactly two rows.
class ClusterSpotsDataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        // Must come before the source is made, so that it cannot start from filters an earlier
        // test saved.
        forgetFilterSettings(settings);
        source = std::make_unique<ClusterSpotsDataSource>(host, settings);
        // A short deadline lets the test that holds the store's lock see the filter job give up
        // after 50 ms instead of stalling.
        source->setLockDeadline(std::chrono::milliseconds(50));
        // Newest first, as the store keeps them.
        for (int i = 0; i < 4; ++i)
            host.store.spots.append(spot(QStringLiteral("K%1ABC").arg(i), i % 2 ? "40M" : "20M", i));
    }

    static std::shared_ptr<DXSpotObject> spot(const QString &call, const char *band, int minutesAgo)
    {
        auto s = std::make_shared<DXSpotObject>();
        s->loadSpotWithCall(call);
        // The origin matters: a telnet spot is subject to the band boxes, while a lookup stays in
        // the table even with every box off.
        s->origin = DXSpotObject::OriginTelnet;
        s->band = QString::fromLatin1(band);
        s->mode = QStringLiteral("CW");
        s->mode_type = 1;
        s->timestamp = kNoon.addSecs(-60 * minutesAgo);
        return s;
    }
    // The queued filter job and its completion have run.
    void settle()
    {
        // The order matters: the filter job is what posts the completion, so draining the main
        // queue first could return before there is anything on it. ASSERT only leaves this helper,
        // not the test that called it.
        ASSERT_TRUE(source->filterQueue()->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    }
    // Calls in table order. The zero wait means it does not block, and a snapshot that cannot be
    // had reads as an empty list.
    QStringList shown()
    {
        QStringList calls;
        for (const auto &s : source->findSpotsArraySnapShot(std::chrono::milliseconds(0)).value_or(SpotsArray()))
            calls.append(s->combinedCallsign);
        return calls;
    }
    QStringList stored()
    {
        QStringList calls;
        for (const auto &s : host.store.spots)
            calls.append(s->combinedCallsign);
        return calls;
    }
    // Opens the band boxes only; the other buttons keep the defaults of FilterButtons.
    ClusterSpotsDataSource::FilterButtons openBoxes() const
    {
        ClusterSpotsDataSource::FilterButtons boxes;
        boxes.bands.fill(true);
        return boxes;
    }

    // Members are destroyed in reverse order, so the source goes first, while the settings, host
    // and clock it works with still exist.
    ManualClock clock{kNoon};
    FakeSpotTableHost host;
    SpotFilterSettings settings;
    std::unique_ptr<ClusterSpotsDataSource> source;
};

} // namespace

// With every filter open the table shows its own sorted copy of the master
// list; sorting it never reorders the store.
TEST_F(ClusterSpotsDataSourceTest, OpenFiltersShowASortedCopyAndLeaveTheStoreAlone)
{
    source->startClusterTable();
    settle();
    EXPECT_FALSE(source->dataFromFindArray());
    EXPECT_EQ(shown(), stored());
    EXPECT_EQ(source->numberOfRows(), 4);

    const QStringList newestFirst = stored();
    // The comparator returns true when a belongs ahead of b. The table is expected to turn to K3,
    // K2, K1, K0 while the store stays K0 to K3.
    source->setSortOrder([](const DXSpotObject &a, const DXSpotObject &b) { return a.compareTimes(b) > 0; });
    settle();
    QStringList oldestFirst = newestFirst;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    EXPECT_EQ(shown(), oldestFirst);
    EXPECT_EQ(stored(), newestFirst);
}

TEST_F(ClusterSpotsDataSourceTest, ABandBoxOffFiltersAndIsSaved)
{
    source->startClusterTable();
    settle();
    // Created after the first settle, so the reload from the start is not counted and the single
    // one expected below belongs to the box change.
    QSignalSpy reloaded(source.get(), &ClusterSpotsDataSource::tableReloaded);
    ClusterSpotsDataSource::FilterButtons boxes = openBoxes();
    boxes.bands[SpotFilterState::band40M] = false;
    source->bandButtonsChanged(boxes, SpotFilterState::band40M);
    settle();
    EXPECT_TRUE(source->dataFromFindArray());
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("K0ABC"), QStringLiteral("K2ABC")}));
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_FALSE(settings.band40M.value());
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("spot_bands_prefs_saved"), false));
    EXPECT_EQ(host.panadapterReloads, 2); // the start and the change were asked for
    EXPECT_GE(host.watchedCallRefreshes, 2);

    // Command-click: every band box takes the clicked box's state.
    source->bandButtonsChanged(boxes, SpotFilterState::band40M, true);
    settle();
    // The clicked 40M box is still off in boxes, so 20M goes off with it and its two spots leave
    // as well.
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(settings.band20M.value());
}

// Routine refilters 0.3 s apart: only the first runs; asked-for ones both.
TEST_F(ClusterSpotsDataSourceTest, RoutineRefiltersAreThinnedToOnePerHalfSecond)
{
    source->startClusterTable();
    settle();
    // Moves past the half second since the start's own refilter, which could otherwise cause the
    // first reload below to be skipped too.
    clock.advanceMSecs(600);
    const int before = host.store.snapshots;
    source->reloadClusterSpotsData();
    clock.advanceMSecs(300);
    source->reloadClusterSpotsData();
    settle();
    // Each filter run takes one snapshot of the store, so the snapshot count shows how many
    // refilters really ran.
    EXPECT_EQ(host.store.snapshots - before, 1);
    QSignalSpy busy(source.get(), &ClusterSpotsDataSource::filterBusy);
    source->filterAndSortSpots(true);
    clock.advanceMSecs(300);
    source->filterAndSortSpots(true);
    settle();
    EXPECT_EQ(host.store.snapshots - before, 3);
    // The spy was made after the routine reloads, so these four signals come from the two
    // asked-for runs alone.
    EXPECT_EQ(busy.count(), 4);
    // While scrolling pauses the table, even an asked-for refilter takes no snapshot, so the count
    // stays at 3.
    source->setScrollingPause(true);
    source->filterAndSortSpots(true);
    settle();
    EXPECT_EQ(host.store.snapshots - before, 3);
}

// A refilter whose master list is not had keeps the list it had.
TEST_F(ClusterSpotsDataSourceTest, ALockTimeOutKeepsTheOldList)
{
    ClusterSpotsDataSource::FilterButtons boxes = openBoxes();
    boxes.bands[SpotFilterState::band40M] = false;
    source->startClusterTable();
    source->bandButtonsChanged(boxes);
    settle();
    ASSERT_EQ(shown().size(), 2);

    LogCapture log;
    ASSERT_TRUE(host.store.lock.lock("test"));
    source->filterAndSortSpots(true);
    // The lock must stay held until the job has finished. Unlocking earlier would let the job get
    // its snapshot within the 50 ms, and the time-out would not be tested.
    ASSERT_TRUE(source->filterQueue()->drain(TestWait::limit));
    host.store.lock.unlock();
    settle();
    EXPECT_EQ(shown().size(), 2);
    // The flag has to survive along with the rows: the two spots kept are still a filtered list.
    EXPECT_TRUE(source->dataFromFindArray());
    EXPECT_GE(log.count(QStringLiteral("the table keeps its list")), 1);
}

TEST_F(ClusterSpotsDataSourceTest, AnEmptyStoreEmptiesTheTable)
{
    // Cleared before the start, so the first filter job already meets an empty list.
    host.store.spots.clear();
    source->startClusterTable();
    settle();
    EXPECT_EQ(source->numberOfRows(), 0);
    EXPECT_TRUE(shown().isEmpty());
}

// 50 km becomes 100.0 with a beep; 20000 mi becomes 6213.7 mi.
TEST_F(ClusterSpotsDataSourceTest, LocalDistanceIsClampedAndHeldInKilometres)
{
    settings.kilometers.set(true);
    source->unitsChanged();
    source->localDistanceChanged(50.0);
    EXPECT_EQ(source->localDistanceText(), QStringLiteral("100.0"));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(settings.localDistanceKm.value(), 100.0);

    settings.kilometers.set(false);
    // 20000 mi is about 32187 km, above the upper limit of 10000 km. The limit divided by 1.609344
    // gives 6213.7 mi, which the tool tip rounds to 6214.
    source->localDistanceChanged(20000.0);
    EXPECT_EQ(source->localDistanceText(), QStringLiteral("6213.7"));
    EXPECT_EQ(source->unitLabel(), QStringLiteral("mi"));
    EXPECT_EQ(host.beeps, 2);
    EXPECT_EQ(source->localButtonToolTip(),
              QStringLiteral("Only show spots where DX de spotter is closer to you than 6214 mi"));

    // A unit change shows the same distance in the new unit.
    settings.kilometers.set(true);
    source->unitsChanged();
    // The limit comes back as exactly 10000.0 because the distance is held in kilometres;
    // converting the displayed 6213.7 mi would give about 9999.98.
    EXPECT_EQ(source->localDistanceText(), QStringLiteral("10000.0"));
    EXPECT_EQ(source->unitLabel(), QStringLiteral("km"));
}

// Radio on 23CM while following: every band box goes off and only lookups
// and logged contacts stay in the table.
TEST_F(ClusterSpotsDataSourceTest, FollowingTheRadioOutsideTheBoxesHidesEverySpot)
{
    auto lookup = spot(QStringLiteral("N0CALL"), "20M", 0);
    lookup->origin = DXSpotObject::OriginLookup;
    host.store.spots.prepend(lookup);
    source->startClusterTable();
    settle();
    // Set before following is turned on, because that call takes the radio's current band from the
    // host.
    host.bandNumber = 28;
    host.bandName = QStringLiteral("23CM");
    LogCapture log;
    source->followBandButtonChanged(true);
    EXPECT_EQ(log.count(QStringLiteral("is not in a Ham band")), 1);
    for (bool on : source->filterState().bands)
        EXPECT_FALSE(on);
    EXPECT_TRUE(settings.followBand.value());
    EXPECT_TRUE(source->clusterBandFiltersFollowRadio());
    // This reload and the band change below are each given more than half a second, so neither can
    // be thinned out.
    clock.advanceMSecs(600);
    source->reloadClusterSpotsData();
    settle();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("N0CALL")});

    // The radio's band notification turns on its one box and refilters.
    clock.advanceMSecs(600);
    source->radioBandChanged(9, QStringLiteral("40M"));
    settle();
    EXPECT_TRUE(source->filterState().bands[SpotFilterState::band40M]);
    // The lookup plus the two 40M spots, K1ABC and K3ABC.
    EXPECT_EQ(shown().size(), 3);
}

// The GUI thread's questions never wait for the master list's lock.
TEST_F(ClusterSpotsDataSourceTest, QuestionsFromAnyThreadReadThePublishedFilters)
{
    source->startClusterTable();
    ClusterSpotsDataSource::FilterButtons boxes = openBoxes();
    boxes.bands[SpotFilterState::band20M] = false;
    source->bandButtonsChanged(boxes);
    settle();
    ASSERT_TRUE(host.store.lock.lock("test"));
    // Starts as true so that only the call on the other thread can make it false; K0ABC is on 20M,
    // whose box is off.
    bool answer = true;
    std::thread other([&] { answer = source->spotQualifiesForTable(host.store.spots.first()); });
    other.join();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(source->spotQualifiesForTable(*host.store.spots.at(1)));
    EXPECT_EQ(source->numberOfRows(), 2);
    // Succeeds with no wait while the store is locked, so the table's own list does not depend on
    // that lock.
    EXPECT_TRUE(source->findSpotsArraySnapShot(std::chrono::milliseconds(0)).has_value());
    host.store.lock.unlock();
    source->setSelectedSpot(host.store.spots.first());
    EXPECT_EQ(source->selectedSpot(), host.store.spots.first());
}
