#include "tests/spots/intake/SpotStoreFixture.h"

#include <future>

namespace {

class SpotStoreCommandsTest : public SpotStoreFixture
{
protected:
    // One spot of every origin, each called after its origin ("O1" ... "O10"),
    // and the own-station marker with its position code.
    void fillEveryOrigin()
    {
        SpotsArray spots;
        for (qint16 origin = 1; origin <= 10; ++origin)
            spots.append(makeSpot(QStringLiteral("O%1").arg(origin), origin));
        auto marker = makeSpot(QStringLiteral("MYCALL"), DXSpotObject::OriginOwnStation);
        marker->locator = 1;
        spots.append(marker);
        fill(spots);
    }
};

TEST_F(SpotStoreCommandsTest, ClearAllSpotsKeepsOnlyTheOwnStationMarker)
{
    fillEveryOrigin();
    store->clearAllSpots();
    settle();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("MYCALL")}) << "O7 has no position code 1, so it goes too";
    const QStringList calls = host.callsBesideTheIndex();
    EXPECT_EQ(calls.mid(calls.indexOf(QStringLiteral("reloadTables")), 3),
              (QStringList{QStringLiteral("reloadTables"), QStringLiteral("countAlarms"),
                           QStringLiteral("spotsCleared:all")}));
}

TEST_F(SpotStoreCommandsTest, ClearLookupSpotsKeepsSpotsFromSpotSources)
{
    fillEveryOrigin();
    store->clearLookupSpots();
    settle();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("O1"), QStringLiteral("O2"), QStringLiteral("O3"),
                                     QStringLiteral("O7"), QStringLiteral("O8"), QStringLiteral("MYCALL")}));
    EXPECT_EQ(host.count(QStringLiteral("spotsCleared:lookup")), 1);
}

// The command judges the list as it is when it runs, so a spot stored while
// it waited for its turn is not lost.
TEST_F(SpotStoreCommandsTest, ClearKeepsASpotStoredWhileItWaited)
{
    fillEveryOrigin();
    std::promise<void> release;
    storeQueue->async([future = release.get_future().share()] { future.wait(); });
    store->addSpotToList(makeSpot(QStringLiteral("K1NEW"), DXSpotObject::OriginTelnet), false);
    store->clearLookupSpots();
    release.set_value();
    settle();
    EXPECT_TRUE(stored().contains(QStringLiteral("K1NEW")));
    EXPECT_FALSE(stored().contains(QStringLiteral("O5")));
}

TEST_F(SpotStoreCommandsTest, HideAllAlarmsHidesEveryRaisedAlarm)
{
    auto raised = makeSpot(QStringLiteral("K1ABC"), DXSpotObject::OriginTelnet);
    raised->alarm_raised = true;
    auto quiet = makeSpot(QStringLiteral("W1AW"), DXSpotObject::OriginTelnet);
    fill({raised, quiet});
    store->hideAllAlarms();
    settle();
    EXPECT_TRUE(raised->alarm_hidden);
    EXPECT_FALSE(quiet->alarm_hidden);
    EXPECT_EQ(host.count(QStringLiteral("countAlarms")), 1);
    EXPECT_EQ(host.count(QStringLiteral("reloadTables")), 1);
    EXPECT_EQ(host.countStartingWith(QStringLiteral("spotsCleared")), 0);
}

// A lock held past the deadline leaves the list as it was; the views reload
// all the same.
TEST_F(SpotStoreCommandsTest, LockTimeOutKeepsTheListAndStillReloads)
{
    fillEveryOrigin();
    store->setLockDeadline(std::chrono::milliseconds(1));
    spotsLock.lock("test");
    store->clearAllSpots();
    ASSERT_TRUE(storeQueue->drain(TestWait::limit));
    spotsLock.unlock();
    settle();
    EXPECT_EQ(stored().size(), 11);
    EXPECT_EQ(host.count(QStringLiteral("reloadTables")), 1);
}

TEST_F(SpotStoreCommandsTest, DistanceFromMeIsTheGreatCircleFromTheStation)
{
    host.latitude = 0.0;
    host.longitude = 0.0;
    EXPECT_NEAR(store->calculateDistanceFromMe(0.0, 90.0), 10007.5, 15.0); // a quarter of the equator
    EXPECT_NEAR(store->calculateDistanceFromMe(1.0, 0.0), 111.2, 0.5);
}

} // namespace
