#include "app/AppController.h"
#include "app/AppMapStatus.h"
#include "app/AppSettings.h"
#include "app/AppSpotStore.h"
#include "platform/desktop/LauncherBadge.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotStore.h"
#include "tests/app/RecordingBadge.h"
#include "tests/app/RecordingControllers.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <future>
#include <thread>

namespace {

std::shared_ptr<DXSpotObject> alarmedSpot(const QString &call)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(call);
    spot->origin = DXSpotObject::OriginTelnet;
    spot->timestamp = Clock::nowUtc();
    spot->alarm_raised = true;
    return spot;
}

// Each queue may hand work on to the others: settled once a whole round
// finds all three idle.
void settle(AppController &controller)
{
    const DispatchQueuePtr queues[] = {controller.queues().spotStore, DispatchQueue::main(),
                                       controller.queues().spotIndex};
    ASSERT_TRUE(TestWait::until([&] {
        bool idle = true;
        for (const DispatchQueuePtr &queue : queues)
            idle = queue->drain(TestWait::limit) && queue->pendingJobs() == 0 && idle;
        return idle && std::all_of(std::begin(queues), std::end(queues),
                                   [](const DispatchQueuePtr &queue) { return queue->pendingJobs() == 0; });
    }));
}


// The delegate makes the store when it wakes; spots handed to it are what
// the map status line finds, the alarm count counts and the watched calls
// refresh after.
TEST(AppSpotStore, DelegateStoresSpotsCountsTheirAlarmsAndTellsTheWatchedCalls)
{
    AppController controller;
    controller.initVarsAndContainers();
    ASSERT_NE(controller.spotStore(), nullptr);
    ASSERT_EQ(controller.controllers().spotStore, &controller.spotStore()->store());
    auto badge = std::make_unique<RecordingBadge>();
    RecordingBadge *shown = badge.get();
    controller.mapStatus().setLauncherBadge(std::move(badge));
    CallRecorder calls;
    RecordingWatchedCallsControl watchedCalls(calls);
    ControllerScope scope(controller);
    controller.controllers().watchedCalls = &watchedCalls;

    SpotsArray spots;
    for (const QString &call : {QStringLiteral("K1ABC"), QStringLiteral("G3XYZ"), QStringLiteral("DL1AB")}) {
        spots.append(alarmedSpot(call));
        controller.addSpotToList(spots.last(), false);
    }
    settle(controller);
    // Redisplays and index rebuilds are spaced out: one that meets the last
    // too soon comes a moment later, past what settling waits for.
    EXPECT_TRUE(TestWait::until([&] { return controller.mapStatus().line().currentSpots().size() == 3; }));
    EXPECT_TRUE(TestWait::until([&] { return controller.allSpotCallsSet()->size() == 3; }))
        << "the spot index follows the store";
    EXPECT_EQ(calls.count(QStringLiteral("watchedCalls.spotStored")), 3);
    EXPECT_TRUE(TestWait::until([&] { return !shown->labels.isEmpty() && shown->labels.last() == QStringLiteral("3"); }));

    // Going from three alarms to none clears the badge once.
    const qsizetype before = shown->labels.size();
    for (const std::shared_ptr<DXSpotObject> &spot : spots)
        spot->alarm_hidden = true;
    controller.spotStore()->store().displayModifiedSpotsListOnMainQueue(nullptr);
    controller.spotStore()->store().displayModifiedSpotsListOnMainQueue(nullptr);
    settle(controller);
    ASSERT_TRUE(TestWait::until([&] { return shown->labels.size() > before; }));
    EXPECT_EQ(shown->labels.mid(before), QStringList{QString()});
}

// While another queue holds the spot lock the GUI thread does not wait: it
// counts again once the lock is free.
TEST(AppSpotStore, AlarmCountWaitsForNoLock)
{
    AppController controller;
    controller.initVarsAndContainers();
    auto badge = std::make_unique<RecordingBadge>();
    RecordingBadge *shown = badge.get();
    controller.mapStatus().setLauncherBadge(std::move(badge));
    const std::shared_ptr<DXSpotObject> quiet = alarmedSpot(QStringLiteral("G3XYZ"));
    quiet->alarm_raised = false;
    controller.addSpotToList(alarmedSpot(QStringLiteral("K1ABC")), false);
    controller.addSpotToList(quiet, false);
    settle(controller);
    // A count that met the lock held by a queue is taken again a little
    // later, past what settling waits for.
    ASSERT_TRUE(TestWait::until([&] { return shown->labels == QStringList{QStringLiteral("1")}; }))
        << shown->labels.join(QLatin1Char(',')).toStdString();

    // An alarm raised with no redisplay queued: only the count itself can see it.
    quiet->alarm_raised = true;
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        controller.dxSpotsArrayLock().lock("test");
        held.set_value();
        release.get_future().wait();
        controller.dxSpotsArrayLock().unlock();
    });
    held.get_future().wait();
    controller.countAlarms();
    EXPECT_EQ(shown->labels, QStringList{QStringLiteral("1")}) << "not counted while the lock is held";
    release.set_value();
    holder.join();
    EXPECT_TRUE(TestWait::until([&] { return shown->labels.last() == QStringLiteral("2"); }));
    settle(controller);
}

// Hiding every alarm takes the count on the task bar away; clearing all
// spots empties the open panadapters, a TCI radio then getting what is left.
TEST(AppSpotStore, HideAndClearReachTheBadgeAndTheFeeds)
{
    AppController controller;
    controller.initVarsAndContainers();
    auto badge = std::make_unique<RecordingBadge>();
    RecordingBadge *shown = badge.get();
    controller.mapStatus().setLauncherBadge(std::move(badge));
    CallRecorder calls;
    RecordingSdrSpotsControl sdrSpots(calls);
    sdrSpots.flexOpenForSpotsAnswer = true;
    sdrSpots.sunSDROpenForSpotsAnswer = true;
    ControllerScope scope(controller);
    controller.controllers().sdrSpots = &sdrSpots;
    controller.settings().spots.smartSdrSpots.set(true);
    controller.settings().spots.sunSdrSpots.set(true);

    controller.addSpotToList(alarmedSpot(QStringLiteral("K1ABC")), false);
    controller.addSpotToList(alarmedSpot(QStringLiteral("G3XYZ")), false);
    settle(controller);
    ASSERT_TRUE(TestWait::until([&] { return !shown->labels.isEmpty() && shown->labels.last() == QStringLiteral("2"); }));

    SpotStore &store = controller.spotStore()->store();
    store.hideAllAlarms();
    settle(controller);
    // The count follows the store through the index and the table filter,
    // each a hop of its own: wait for the badge rather than for the queues.
    EXPECT_TRUE(TestWait::until([&] { return shown->labels.last().isEmpty(); })) << "no alarm left to count";

    calls.clear();
    store.clearAllSpots();
    settle(controller);
    EXPECT_EQ(controller.spotStore()->store().getFullSpotsArrayCount(), 0);
    EXPECT_EQ(calls.names().filter(QStringLiteral("sdrSpots.")),
              (QStringList{QStringLiteral("sdrSpots.resetSmartSDRSpots"), QStringLiteral("sdrSpots.resetSunSDRSpots"),
                           QStringLiteral("sdrSpots.reloadSunSDRSpots")}));
}

} // namespace
