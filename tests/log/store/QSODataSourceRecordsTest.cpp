#include "core/GreatCircle.h"
#include "core/GridSquare.h"
#include "platform/Clock.h"
#include "log/store/QSOSortDescriptor.h"
#include "tests/log/store/HeldLock.h"
#include "tests/log/store/QSODataSourceFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <thread>

namespace {

using RecordsTest = QSODataSourceFixture;

TEST_F(RecordsTest, AddStoresTheRowIndexesAndAppends)
{
    const QSORecord qso = contact(QStringLiteral("k1abc"));
    qso->setQsl_received(QStringLiteral("Y"));
    ASSERT_TRUE(source->addRecord(qso, false));
    EXPECT_GT(qso->primaryKey(), 0);
    EXPECT_EQ(qso->database(), database.get());
    EXPECT_EQ(cli(QStringLiteral("SELECT pk, call FROM qso_table_v008;")),
              QStringLiteral("%1,'k1abc'").arg(qso->primaryKey()));
    const auto snapshot = source->getFullLogSnapShot();
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->size(), 1);
    EXPECT_EQ(snapshot->first().get(), qso.get());
    EXPECT_TRUE(source->indexSets().confirmedCallsInLogSet.contains(QStringLiteral("K1ABC")));
    EXPECT_FALSE(source->dataBaseBusy());
}

TEST_F(RecordsTest, CoordinatesOutOfRangeAreStoredAsZeroAndLogged)
{
    LogCapture log;
    const QSORecord qso = contact(QStringLiteral("K1ABC"));
    qso->setLatitude(95);
    qso->setLongitude(-180.5);
    ASSERT_TRUE(source->addRecord(qso, false));
    EXPECT_TRUE(log.contains(QStringLiteral("addRecord:latitude out of range: 95, setting to 0")));
    EXPECT_TRUE(log.contains(QStringLiteral("addRecord:longitude out of range: -180.5, setting to 0")));
    EXPECT_EQ(cli(QStringLiteral("SELECT latitude, longitude FROM qso_table_v008;")), QStringLiteral("0.0,0.0"));

    const QSORecord edge = contact(QStringLiteral("K2ABC"));
    edge->setLatitude(-90);
    edge->setLongitude(180);
    ASSERT_TRUE(source->addRecord(edge, false));
    EXPECT_EQ(edge->latitude(), -90);
    EXPECT_EQ(edge->longitude(), 180);
}

TEST_F(RecordsTest, AddThatCannotStoreChangesNothingInMemory)
{
    LogCapture log;
    EXPECT_FALSE(source->addRecord(contact(QString()), false));
    EXPECT_TRUE(log.contains(QStringLiteral("addRecord:insertIntoDatabase failed")));
    EXPECT_FALSE(source->getFullLogSnapShot());
    EXPECT_TRUE(source->indexSets().callsInLogSet.isEmpty());
    EXPECT_FALSE(source->dataBaseBusy());

    source->setMainDatabase(nullptr, QString());
    EXPECT_FALSE(source->addRecord(contact(QStringLiteral("K1ABC")), false));
    EXPECT_TRUE(log.contains(QStringLiteral("addRecord:main_database closed")));
    EXPECT_FALSE(source->getFullLogSnapShot());
}

TEST_F(RecordsTest, AddDuringASearchPutsTheContactIntoTheResult)
{
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K1ABC")), false));
    source->setFindArray(source->getFullLogArrayPointer());
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("ZZ9ZZ")), false));
    const auto found = source->getQualifiedLogSnapShot();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2);
    EXPECT_EQ(found->last()->call(), QStringLiteral("ZZ9ZZ"));

    source->clearFindArray();
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("W1AW")), false));
    EXPECT_FALSE(source->getFindLogSnapShot());
    EXPECT_EQ(source->getQualifiedLogArrayCount(), 3);
}

TEST_F(RecordsTest, AddWithReloadSortsShowsAndCounts)
{
    source->setRecordOrder(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("call"), true)}));
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("W1AW")), false));
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K1ABC")), true));
    drainAll();
    const QSOList log = source->getFullLogArrayPointer();
    EXPECT_EQ(log.at(0)->call(), QStringLiteral("K1ABC"));
    EXPECT_EQ(log.at(1)->call(), QStringLiteral("W1AW"));
    EXPECT_GE(host.reloads(), 1);
    EXPECT_TRUE(host.statusTexts().contains(QStringLiteral("QSO with K1ABC logged, 2 Records in %1").arg(logPath)));
    EXPECT_EQ(host.uniqueCallsTexts().last(), QStringLiteral("2/0"));
}

TEST_F(RecordsTest, SnapshotsAreNothingForAnEmptyLogAndStayAsTaken)
{
    EXPECT_FALSE(source->getFullLogSnapShot());
    EXPECT_FALSE(source->getFindLogSnapShot());
    EXPECT_FALSE(source->getQualifiedLogSnapShot());
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K1ABC")), false));
    const auto taken = source->getFullLogSnapShot();
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K2ABC")), false));
    EXPECT_EQ(taken->size(), 1);
    EXPECT_EQ(source->getFullLogSnapShot()->size(), 2);
}

TEST_F(RecordsTest, SnapshotGivesNothingWhenItsLockIsNotHad)
{
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K1ABC")), false));
    source->setLockDeadline(std::chrono::milliseconds(20));
    HeldLock holder(source->qso_array_lock());
    LogCapture log;
    EXPECT_FALSE(source->getFullLogSnapShot());
    // Only the lock's own time-out line; the snapshot adds none.
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("com.quenbrysoftware.vlmr_qso_array_lock:timeout in getFullLogSnapShot")});
    holder.release();
    EXPECT_TRUE(source->getFullLogSnapShot());
}

TEST_F(RecordsTest, SafeSortSortsByTheRecordOrderOrLeavesTheLogAlone)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    for (const auto &[call, hours] : {std::pair{"B", 2}, std::pair{"A", 1}, std::pair{"C", 1}})
        ASSERT_TRUE(source->addRecord(contact(QLatin1String(call), start.addSecs(hours * 3600)), false));
    const auto calls = [this] {
        QStringList list;
        for (const QSORecord &qso : source->getFullLogArrayPointer())
            list.append(qso->call());
        return list.join(QLatin1Char(','));
    };

    LogCapture log;
    source->safeSort(false);
    EXPECT_TRUE(log.contains(QStringLiteral("safeSort:sortDescriptors.count:0")));
    EXPECT_EQ(calls(), QStringLiteral("B,A,C"));

    source->setRecordOrder(QSOSortDescriptor::lessThan(
        {QSOSortDescriptor(QStringLiteral("qso_start"), false), QSOSortDescriptor(QStringLiteral("call"), false)}));
    source->safeSort(false);
    EXPECT_EQ(calls(), QStringLiteral("B,C,A"));

    // Taking the order away leaves the lists as they are again.
    source->setRecordOrder({});
    log.clear();
    source->safeSort(false);
    EXPECT_TRUE(log.contains(QStringLiteral("safeSort:sortDescriptors.count:0")));
    EXPECT_EQ(calls(), QStringLiteral("B,C,A"));
}

TEST_F(RecordsTest, WaitingForTheLogSeesItFreedOrTimesOut)
{
    const double generousSeconds = std::chrono::duration<double>(TestWait::limit).count();
    EXPECT_TRUE(source->waitForLogReadyTimeout(generousSeconds));
    const LogBusyToken job = source->lockDatabase();
    ASSERT_TRUE(job);

    LogCapture log;
    EXPECT_FALSE(source->waitForLogReadyTimeout(0.05));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("waitForLogReadyTimeout:timed out ")));

    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        source->unlockDatabase(job);
    });
    EXPECT_TRUE(source->waitForLogReadyTimeout(generousSeconds));
    finisher.join();
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("waitForLogReadyTimeout:waited ")));

    source->setDataBaseOpen(false);
    EXPECT_FALSE(source->waitForLogReadyTimeout(0.01));
}

TEST_F(RecordsTest, DistanceIsCutToOneDecimal)
{
    const std::pair<double, double> cases[] = {{1234.56, 1234.5}, {12.349, 12.3}, {0.09, 0.0}, {99.99, 99.9}};
    for (const auto &[distance, stored] : cases)
        EXPECT_DOUBLE_EQ(QSODataSource::cutToOneDecimal(distance), stored) << distance;
}

TEST_F(RecordsTest, DistanceIsMeasuredFromTheStationOrTheOwnGrid)
{
    host.setStation(QStringLiteral("FN42aa"), 42.3, -71.1);
    const auto expected = [](double ownLat, double ownLon, double lat, double lon) {
        double bearing = 0, distance = 0;
        bearing_Distance(bearing, distance, ownLon, ownLat, lon, lat);
        return QSODataSource::cutToOneDecimal(distance);
    };
    double jo01Lon = 0, jo01Lat = 0, fn31Lon = 0, fn31Lat = 0;
    ASSERT_TRUE(Grid2LatLon(QStringLiteral("JO01"), &jo01Lon, &jo01Lat));
    ASSERT_TRUE(Grid2LatLon(QStringLiteral("FN31"), &fn31Lon, &fn31Lat));

    QSOObject qso;
    qso.setGrid(QStringLiteral("JO01"));
    qso.setDistance(77);
    source->calculateDistance(qso);
    EXPECT_EQ(qso.distance(), 0) << "no own grid";

    qso.setMy_grid(QStringLiteral("fn42AA"));
    source->calculateDistance(qso);
    EXPECT_DOUBLE_EQ(qso.distance(), expected(42.3, -71.1, jo01Lat, jo01Lon)) << "station position";

    qso.setMy_grid(QStringLiteral("FN31"));
    source->calculateDistance(qso);
    EXPECT_DOUBLE_EQ(qso.distance(), expected(fn31Lat, fn31Lon, jo01Lat, jo01Lon)) << "centre of my_grid";

    qso.setLatitude(-33.9);
    qso.setLongitude(18.4);
    source->calculateDistance(qso);
    EXPECT_DOUBLE_EQ(qso.distance(), expected(fn31Lat, fn31Lon, -33.9, 18.4)) << "own coordinates of the contact";

    qso.setMy_grid(QStringLiteral("ZZ99"));
    source->calculateDistance(qso);
    EXPECT_EQ(qso.distance(), 0) << "unreadable my_grid";

    QSOObject noPosition;
    noPosition.setMy_grid(QStringLiteral("FN31"));
    noPosition.setGrid(QStringLiteral("??"));
    noPosition.setDistance(5);
    source->calculateDistance(noPosition);
    EXPECT_EQ(noPosition.distance(), 0) << "unreadable grid";
}

// A job's additions reach the shown list together, not one copy of the log
// per contact: the table sees them at the job's end, or once the last copy
// is older than the interval, and a plain add shows at once.
TEST_F(RecordsTest, JobAdditionsReachTheShownListOncePerIntervalAndAtTheEnd)
{
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("W1AW")), false));
    EXPECT_EQ(source->shownLogSnapshot()->size(), 1) << "an add outside a job shows at once";

    const LogBusyToken job = source->lockDatabase();
    ASSERT_TRUE(job);
    const quint64 before = source->logGeneration();
    for (const char *call : {"K1ABC", "K2ABC", "K3ABC"})
        ASSERT_TRUE(source->addRecord(contact(QLatin1String(call)), false, job));
    EXPECT_EQ(source->shownLogSnapshot()->size(), 1);
    EXPECT_EQ(source->getFullLogArrayPointer().size(), 4) << "the live log has them all";
    EXPECT_NE(source->logGeneration(), before);

    clock.advanceMSecs(QSODataSource::shownRepublishInterval.count());
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K4ABC")), false, job));
    EXPECT_EQ(source->shownLogSnapshot()->size(), 5) << "progress once the interval has passed";
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K5ABC")), false, job));
    EXPECT_EQ(source->shownLogSnapshot()->size(), 5);

    EXPECT_TRUE(source->unlockDatabase(job));
    EXPECT_EQ(source->shownLogSnapshot()->size(), 6) << "the job's end shows the rest";
}

// The search result shown takes a job's additions at the job's end too.
TEST_F(RecordsTest, JobAdditionsReachTheShownSearchResultAtTheEnd)
{
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    source->setFindArray({});
    const LogBusyToken job = source->lockDatabase();
    ASSERT_TRUE(job);
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("K1ABC")), false, job));
    EXPECT_TRUE(source->shownLogSnapshot()->isEmpty());
    EXPECT_TRUE(source->unlockDatabase(job));
    ASSERT_EQ(source->shownLogSnapshot()->size(), 1);
    EXPECT_EQ(source->shownLogSnapshot()->first()->call(), QStringLiteral("K1ABC"));
}

// A job's publishes refill the copy they replaced two publishes before
// instead of copying the whole list afresh, but never one a reader still
// holds: the table's snapshot stays as it was until the table lets it go.
TEST_F(RecordsTest, JobPublishesRefillOnlyACopyNoReaderHolds)
{
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("W1AW")), false));
    const LogBusyToken job = source->lockDatabase();
    ASSERT_TRUE(job);
    const auto addAndPublish = [&](const char *call) {
        ASSERT_TRUE(source->addRecord(contact(QLatin1String(call)), false, job));
        source->publishPendingAdditions();
    };

    addAndPublish("K1ABC");
    const QSOList *unheld = source->shownLogSnapshot().get(); // nobody keeps this one
    addAndPublish("K2ABC");
    QSODataSource::ShownSnapshot held = source->shownLogSnapshot();
    const QSOList heldRows(held->cbegin(), held->cend()); // a buffer of its own
    addAndPublish("K3ABC");
    EXPECT_EQ(source->shownLogSnapshot().get(), unheld) << "the copy no one holds is refilled";
    EXPECT_EQ(*source->shownLogSnapshot(), source->getFullLogArrayPointer());

    addAndPublish("K4ABC");
    addAndPublish("K5ABC");
    EXPECT_NE(source->shownLogSnapshot().get(), held.get());
    EXPECT_EQ(*held, heldRows) << "the copy the table holds was changed under it";
    EXPECT_EQ(*source->shownLogSnapshot(), source->getFullLogArrayPointer());

    // Once let go, it serves again; the job's end publishes the rest.
    held.reset();
    addAndPublish("K6ABC");
    EXPECT_TRUE(source->unlockDatabase(job));
    EXPECT_EQ(*source->shownLogSnapshot(), source->getFullLogArrayPointer());
    EXPECT_EQ(source->shownLogSnapshot()->size(), 7);
}

// The spare a job leaves behind for the next job pins no contacts once the
// log lets them go: the publish after the delete uses it up.
TEST_F(RecordsTest, NoSpareKeepsContactsTheLogLetGo)
{
    std::vector<std::weak_ptr<QSOObject>> added;
    const LogBusyToken job = source->lockDatabase();
    ASSERT_TRUE(job);
    for (const char *call : {"K1ABC", "K2ABC", "K3ABC"}) {
        const QSORecord qso = contact(QLatin1String(call));
        ASSERT_TRUE(source->addRecord(qso, false, job));
        added.push_back(qso);
        source->publishPendingAdditions();
    }
    EXPECT_TRUE(source->unlockDatabase(job));

    ASSERT_TRUE(source->replaceLog({}, LogIndexSets{}));
    EXPECT_TRUE(source->shownLogSnapshot()->isEmpty());
    for (const std::weak_ptr<QSOObject> &qso : added)
        EXPECT_TRUE(qso.expired());
}

} // namespace
