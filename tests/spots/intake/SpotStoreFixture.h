#pragma once

#include "tests/spots/intake/FakeSpotStoreHost.h"

#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QTimeZone>
#include <gtest/gtest.h>

// A store over a fake host, its own queues and locks, a clock standing at
// noon and a data folder of its own; spots are aged after an hour.
class SpotStoreFixture : public ::testing::Test
{
protected:
    static inline const QDateTime kNoon{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};

    void SetUp() override
    {
        settings.ageSpotsTitle.set(QStringLiteral("1 Hour"));
        settings.ageLookupSpots.set(false);
        settings.ageSpotsIgnoreTime.set(false);
        host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("spot_store"));
        store = makeStore();
    }
    void TearDown() override { store.reset(); }

    std::unique_ptr<SpotStore> makeStore()
    {
        auto made = std::make_unique<SpotStore>(host, settings, SpotStore::Locks{spotsLock, indexLock, alarmsLock},
                                                SpotStore::Queues{storeQueue, indexQueue, DispatchQueue::main()});
        // Each store's redisplay and index rebuild are looked at at once.
        made->setRefreshIntervals(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
        return made;
    }

    static std::shared_ptr<DXSpotObject> makeSpot(const QString &call, qint16 origin, double secondsAgo = 0)
    {
        auto spot = std::make_shared<DXSpotObject>();
        spot->loadSpotWithCall(call);
        spot->origin = origin;
        spot->megahertz = 14.025;
        spot->dxde = QStringLiteral("W1AW");
        spot->timestamp = kNoon.addMSecs(qint64(-secondsAgo * 1000));
        return spot;
    }

    // Every queued store job and what it sent to the main and index queues
    // have run.
    void settle()
    {
        ASSERT_TRUE(storeQueue->drain(TestWait::limit));
        ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        ASSERT_TRUE(indexQueue->drain(TestWait::limit));
    }
    // Puts spots at the end of the list as they are, without the store's
    // ageing and duplicate steps (fast for long lists).
    void fill(const SpotsArray &spots)
    {
        for (const std::shared_ptr<DXSpotObject> &spot : spots)
            store->appendStationSpot(spot);
    }
    int age()
    {
        int removed = -1;
        storeQueue->sync([&] { removed = store->removeAgedSpots(); });
        return removed;
    }
    QStringList stored()
    {
        QStringList calls;
        if (const std::optional<SpotsArray> spots = store->tryGetFullSpotsArraySnapShot()) {
            for (const std::shared_ptr<DXSpotObject> &spot : *spots)
                calls.append(spot->combinedCallsign);
        }
        return calls;
    }

    ManualClock clock{kNoon};
    NamedLock spotsLock{QStringLiteral("com.quenbrysoftware.vlmr_dx_spots_array_lock")};
    NamedLock indexLock{QStringLiteral("com.quenbrysoftware.vlmr_allSpotsSetLock")};
    NamedLock alarmsLock{QStringLiteral("com.quenbrysoftware.vlmr_alarm_spots_lock")};
    DispatchQueuePtr storeQueue = DispatchQueue::createSerial(QStringLiteral("test_spot_store_queue"));
    DispatchQueuePtr indexQueue = DispatchQueue::createSerial(QStringLiteral("test_spot_index_queue"));
    FakeSpotStoreHost host;
    SpotSettings settings;
    std::unique_ptr<SpotStore> store;
};
