#include "app/AppRuntime.h"
#include "platform/DispatchQueue.h"
#include "tests/app/RecordingControllers.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

// A fresh run has no controllers: each duty answers as its null object, and
// a controller set in its place is the one called.
TEST(AppRuntime, AbsentControllersAnswerAsTheirNullObjects)
{
    AppRuntime runtime;
    EXPECT_EQ(runtime.controllers.rig, nullptr);
    EXPECT_EQ(runtime.controllers.maps, nullptr);
    EXPECT_FALSE(orNull<NullMapsControl>(runtime.controllers.maps).fullScreenMapVisible());
    EXPECT_FALSE(orNull<NullUtcClockControl>(runtime.controllers.utcClock).visible());

    CallRecorder calls;
    RecordingUtcClockControl clock(calls);
    clock.visibleAnswer = true;
    runtime.controllers.utcClock = &clock;
    EXPECT_TRUE(orNull<NullUtcClockControl>(runtime.controllers.utcClock).visible());
    orNull<NullUtcClockControl>(runtime.controllers.utcClock).tick();
    EXPECT_EQ(calls.names(), QStringList{QStringLiteral("utcClock.tick")});
}

// Jobs on other queues hold the run flags, not the runtime: a job that runs
// after the runtime is gone still reads them.
TEST(AppRuntime, RunFlagsOutliveTheRuntimeForQueuedJobs)
{
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.test_runtime_queue"));
    std::atomic<bool> sawGone{false};
    std::promise<void> runtimeGone;
    // The queue waits until the runtime is gone.
    queue->async([gate = runtimeGone.get_future().share()] { gate.wait(); });
    {
        auto runtime = std::make_unique<AppRuntime>();
        queue->async([flags = runtime->flags, &sawGone] { sawGone = flags->gone.load(); });
        runtime->flags->gone = true;
    }
    runtimeGone.set_value();
    ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_TRUE(sawGone.load());
}
