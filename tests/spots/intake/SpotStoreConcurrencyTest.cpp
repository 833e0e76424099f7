/*
 * Stores 600 spots from four threads in one SpotStore while a fifth thread takes snapshots, looks
 * up a frequency and starts ageing, then checks that none was lost or doubled. Producers call the
 * store directly, whereas ageSpots is posted to the serial store queue. Once the threads have
 * ended and the queues are empty, the list, the index and the host's record of stored spots must
 * agree on the number.
 */
#include "tests/spots/intake/FakeSpotStoreHost.h"

#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"
#include "tests/support/TestWait.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Producers on several threads store spots while readers copy the list,
// look spots up by frequency, register alarms and age the lists: every spot
// arrives once, and no reader ever sees a half-changed list.
TEST(SpotStoreConcurrency, StoresAndReadersShareTheListUnderItsLock)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());
    ManualClock clock(now);
    NamedLock spotsLock(QStringLiteral("com.quenbrysoftware.vlmr_dx_spots_array_lock"));
    NamedLock indexLock(QStringLiteral("com.quenbrysoftware.vlmr_allSpotsSetLock"));
    NamedLock alarmsLock(QStringLiteral("com.quenbrysoftware.vlmr_alarm_spots_lock"));
    FakeSpotStoreHost host;
    SpotSettings settings;
    settings.ageSpotsTitle.set(QStringLiteral("1 Hour"));
    settings.ageSpotsIgnoreTime.set(false);
    const DispatchQueuePtr storeQueue = DispatchQueue::createSerial(QStringLiteral("test_spot_store_queue"));
    const DispatchQueuePtr indexQueue = DispatchQueue::createSerial(QStringLiteral("test_spot_index_queue"));
    SpotStore store(host, settings, {spotsLock, indexLock, alarmsLock},
                    {storeQueue, indexQueue, DispatchQueue::main()});

    constexpr int producers = 4;
    constexpr int spotsEach = 150;
    std::atomic<bool> producing{true};
    std::atomic<int> copies{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < spotsEach; ++i) {
                auto spot = std::make_shared<DXSpotObject>();
                // Thread and counter together make the call unique, such as K2AB17 for p = 2 and i
                // = 17, so no spot replaces another as a duplicate.
                spot->loadSpotWithCall(QStringLiteral("K%1AB%2").arg(p).arg(i));
                spot->origin = DXSpotObject::OriginTelnet;
                spot->megahertz = 14.0 + i * 0.001;
                spot->band_numeric = 20;
                // The spot is zero seconds old on a clock that stands still, so the ageing that
                // runs meanwhile has nothing to remove and the final count can be exact.
                spot->timestamp = now;
                store.addSpotToList(spot, i % 10 == 0);
                store.duplicateAlarm(spot, true);
            }
        });
    }
    threads.emplace_back([&] {
        while (producing) {
            if (const std::optional<SpotsArray> spots = store.getFullSpotsArraySnapShot()) {
                for (const std::shared_ptr<DXSpotObject> &spot : *spots)
                    ASSERT_TRUE(spot);
                ++copies;
            }
            store.tryGetFullSpotsArraySnapShot();
            store.spotOnFrequency(14.05);
            store.ageAlarms();
            storeQueue->async([&store] { store.ageSpots(); });
        }
    });
    for (int p = 0; p < producers; ++p)
        threads[size_t(p)].join();
    // Cleared after the producers are joined, so the reader works for as long as spots arrive.
    // Joining the reader before this would never return.
    producing = false;
    threads.back().join();
    ASSERT_TRUE(TestWait::until([&] {
        return storeQueue->pendingJobs() == 0 && indexQueue->pendingJobs() == 0
            && DispatchQueue::main()->pendingJobs() == 0;
    }));
    // The store queue is drained first because its jobs hand work on to the other two.
    ASSERT_TRUE(storeQueue->drain(TestWait::limit));
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
    ASSERT_TRUE(indexQueue->drain(TestWait::limit));

    EXPECT_EQ(store.getFullSpotsArrayCount(), producers * spotsEach);
    EXPECT_EQ(store.getFullSpotsArraySnapShot()->size(), producers * spotsEach);
    // The index follows the list within its interval.
    EXPECT_TRUE(TestWait::until([&] { return host.index().calls.size() == producers * spotsEach; }))
        << host.index().calls.size();
    EXPECT_EQ(host.countStartingWith(QStringLiteral("spotStored:")), producers * spotsEach);
}

} // namespace
