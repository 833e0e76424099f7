// Storing ages the list before each spot. Between whole passes the store
// looks only at the spots its time order says can be due; a feed of spots
// (repeats, lookups, logged contacts, spots dated far ahead, equal times,
// the selected spot, the list's cap) must leave the list exactly as a whole
// pass before every spot leaves it.

#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"
#include "tests/spots/intake/FakeSpotStoreHost.h"
#include "tests/support/TestWait.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The feed's running time and the test clock both start here and advance by the same steps, so a
// spot dated against one is just as old by the other.
const QDateTime feedStart{QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()};

// One store with everything of its own.
struct FeedStore
{
    // The settings are filled before the store is made from them. An interval of zero asks for a
    // whole pass before each spot, which makes that store the yardstick.
    FeedStore(bool ageLookupSpots, bool ignoreTime, std::chrono::milliseconds wholeAgeing)
    {
        settings.ageSpotsTitle.set(QStringLiteral("15 Minutes"));
        settings.ageLookupSpots.set(ageLookupSpots);
        settings.ageSpotsIgnoreTime.set(ignoreTime);
        store = std::make_unique<SpotStore>(host, settings, SpotStore::Locks{spotsLock, indexLock, alarmsLock},
                                            SpotStore::Queues{queue, indexQueue, DispatchQueue::main()});
        // Low enough for a feed of 700 spots to reach, so trimming at the cap is compared too.
        store->setSpotCapForTests(120);
        store->setWholeAgeingInterval(wholeAgeing);
    }

    // sync returns only when the block has run, so the lambda may hold references and the list can
    // be read straight after.
    void storeSpot(const std::shared_ptr<DXSpotObject> &spot)
    {
        queue->sync([&] { store->storeSpot(spot, false); });
    }

    // Each stored spot as its feed number and time, top first.
    QStringList contents()
    {
        // Text is compared because each store holds objects of its own. The comments field carries
        // the feed number, so a different spot, order or time shows up. A missing snapshot reads
        // as an empty list.
        QStringList lines;
        if (const std::optional<SpotsArray> spots = store->getFullSpotsArraySnapShot()) {
            for (const std::shared_ptr<DXSpotObject> &spot : *spots)
                lines.append(spot->comments + u' ' + spot->timestamp.toString(Qt::ISODateWithMs));
        }
        return lines;
    }

    FakeSpotStoreHost host;
    SpotSettings settings;
    NamedLock spotsLock{QStringLiteral("feed.spots")};
    NamedLock indexLock{QStringLiteral("feed.index")};
    NamedLock alarmsLock{QStringLiteral("feed.alarms")};
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("feed.store"));
    DispatchQueuePtr indexQueue = DispatchQueue::createSerial(QStringLiteral("feed.index"));
    // Declared last so that it is destroyed first, while the host, settings, locks and queues
    // above still exist.
    std::unique_ptr<SpotStore> store;
};

struct FeedItem
{
    QString call;
    qint16 origin = DXSpotObject::OriginTelnet;
    double megahertz = 14.0;
    QString spotter;
    QDateTime timestamp;
    // How far the clock moves before this spot is stored.
    qint64 advanceMSecs = 0;
    bool select = false;
};

QList<FeedItem> makeFeed(int count)
{
    // The fixed seed gives the same feed on each run. Values are drawn in sequence, so adding,
    // dropping or moving a draw changes what comes after it.
    QRandomGenerator random(1480);
    QList<FeedItem> feed;
    QDateTime now = feedStart;
    QDateTime previousStamp = now;
    for (int i = 0; i < count; ++i) {
        FeedItem item;
        // Steps average about 450 ms, so 700 spots cover little more than five minutes, too short
        // for a fresh spot to reach 15 minutes. Ageing out therefore relies on the old stamps
        // below, which reach back up to 1099.999 s against a limit of 900 s.
        item.advanceMSecs = random.bounded(900);
        now = now.addMSecs(item.advanceMSecs);
        item.call = QStringLiteral("K%1AB").arg(random.bounded(90));
        item.megahertz = 14.0 + 0.0005 * random.bounded(4);
        item.spotter = QStringLiteral("W%1XX").arg(random.bounded(3));
        // The limits are cumulative: 4, 2, 1 and 13 in a hundred for the first four origins, and
        // the remaining 80 are telnet spots.
        const int kind = random.bounded(100);
        item.origin = kind < 4   ? DXSpotObject::OriginLookup
                      : kind < 6 ? DXSpotObject::OriginDXdeLookup
                      : kind < 7 ? DXSpotObject::OriginLoggedContact
                      : kind < 20 ? DXSpotObject::OriginWSJTX
                                  : DXSpotObject::OriginTelnet;
        const int when = random.bounded(100);
        if (when < 2)
            item.timestamp = now.addSecs(23 * 3600 + random.bounded(3600)); // dated a day ahead
        else if (when < 6)
            item.timestamp = previousStamp; // the same time as the spot before
        else
            item.timestamp = now.addMSecs(-qint64(random.bounded(1100)) * 1000 - random.bounded(1000));
        // Kept for stamps dated ahead as well, so an equal-time spot can repeat a far future time.
        previousStamp = item.timestamp;
        item.select = random.bounded(100) < 3;
        feed.append(item);
    }
    return feed;
}

// Makes a new object at each call, so the two stores never share a spot that one of them might
// change.
std::shared_ptr<DXSpotObject> spotOf(const FeedItem &item, int number)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(item.call);
    spot->origin = item.origin;
    spot->megahertz = item.megahertz;
    spot->dxde = item.spotter;
    spot->timestamp = item.timestamp;
    spot->comments = QString::number(number);
    return spot;
}

} // namespace

TEST(SpotStoreTimeOrder, StoringAgesAsAWholePassBeforeEverySpot)
{
    const QList<FeedItem> feed = makeFeed(700);
    for (const bool ageLookupSpots : {false, true}) {
        for (const bool ignoreTime : {false, true}) {
            SCOPED_TRACE(testing::Message() << "ageLookupSpots " << ageLookupSpots << " ignoreTime " << ignoreTime);
            ManualClock clock(feedStart);
            FeedStore byTimeOrder(ageLookupSpots, ignoreTime, SpotStore::defaultWholeAgeingInterval);
            FeedStore wholeEachTime(ageLookupSpots, ignoreTime, std::chrono::milliseconds(0));
            qsizetype longest = 0;
            for (int number = 0; number < feed.size(); ++number) {
                const FeedItem &item = feed.at(number);
                // The clock moves before the spot is stored, as makeFeed moved its own time before
                // dating it.
                clock.advanceMSecs(item.advanceMSecs);
                const std::shared_ptr<DXSpotObject> first = spotOf(item, number);
                const std::shared_ptr<DXSpotObject> second = spotOf(item, number);
                byTimeOrder.storeSpot(first);
                wholeEachTime.storeSpot(second);
                // Selected only after storing, so the selection first matters when the next spot
                // arrives. Each host gets the object its own store was given.
                if (item.select) {
                    byTimeOrder.host.selected = first;
                    wholeEachTime.host.selected = second;
                }
                const QStringList expected = wholeEachTime.contents();
                ASSERT_EQ(byTimeOrder.contents(), expected) << "after spot " << number;
                longest = std::max(longest, expected.size());
                // Both stores were handed the main queue, so it is emptied at spots 0, 100, 200
                // and so on.
                if (number % 100 == 0)
                    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
            }
            // The feed reached the cap; spots aged out and repeats went.
            EXPECT_GE(longest, 120);
            // With 700 spots stored, fewer than 200 left means that over 500 went.
            EXPECT_LT(byTimeOrder.contents().size(), 200);
            // The stores go before the last drain, so anything still waiting on the main queue
            // runs while their hosts and settings exist.
            byTimeOrder.store.reset();
            wholeEachTime.store.reset();
            ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));
        }
    }
}
