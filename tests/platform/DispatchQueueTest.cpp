/*
 * Checks serial, main and global queues by what their jobs record: order, thread and how many run
 * at once. Jobs write to locals captured by reference, so a test waits for them, mainly with
 * drain, before it reads the results or returns. The test body runs on the GUI thread, so
 * main-queue jobs get their turn when the test drains or processes events, and a test that needs
 * sync from elsewhere starts its own thread. Waits are bounded, so a stuck queue shows up as a
 * failed check.
 */
#include "platform/DispatchQueue.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Lets a test wait until a number of jobs stand at the same point at once.
class Rendezvous
{
public:
    explicit Rendezvous(int expected) : m_expected(expected) {}

    // Returns true once the expected number has arrived and false when the timeout passes first.
    // Arrivals are never taken back, so an object serves one meeting: with 2 expected, a third
    // caller would pass at once.
    bool arriveAndWait(std::chrono::milliseconds timeout = TestWait::limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        return m_changed.wait_for(lock, timeout, [this] { return m_arrived >= m_expected; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_expected;
    int m_arrived = 0;
};

} // namespace

TEST(DispatchQueueTest, SerialQueueRunsJobsOneAtATimeInOrder)
{
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_order_queue"));
    std::vector<int> order; // touched only by the queue's jobs
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    for (int i = 0; i < 2000; ++i) {
        queue->async([&, i] {
            const int now = ++inside;
            mostInside = std::max(mostInside.load(), now);
            order.push_back(i);
            --inside;
        });
    }
    // The vector has no lock of its own; it may be read here because the drain has seen the last
    // job finish.
    ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_EQ(queue->pendingJobs(), 0);
    EXPECT_EQ(mostInside.load(), 1);
    ASSERT_EQ(order.size(), 2000u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(order[size_t(i)], i);
}

TEST(DispatchQueueTest, ManyQueuesShareFewThreads)
{
    std::vector<DispatchQueuePtr> queues;
    std::mutex threadsMutex;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 300; ++i)
        queues.push_back(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_%1_queue").arg(i)));
    for (const DispatchQueuePtr &queue : queues) {
        for (int job = 0; job < 3; ++job) {
            // 300 queues with 3 jobs make 900 jobs, yet the set of thread ids they leave behind
            // must stay within the pool's limit.
            queue->async([&] {
                std::lock_guard<std::mutex> guard(threadsMutex);
                threads.insert(std::this_thread::get_id());
            });
        }
    }
    for (const DispatchQueuePtr &queue : queues)
        ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_LE(int(threads.size()), DispatchQueue::maxWorkerThreads);
    EXPECT_LE(DispatchQueue::workerThreadCount(), DispatchQueue::maxWorkerThreads);
}

TEST(DispatchQueueTest, PoolGrowsWhileJobsBlock)
{
    // Eight jobs that each wait for all the others only finish if the pool
    // gives them eight threads at once.
    constexpr int count = 8;
    // With fewer threads the early jobs would hold theirs until the timeout and get false, so met
    // would end below 8.
    Rendezvous rendezvous(count);
    std::atomic<int> met{0};
    std::vector<DispatchQueuePtr> queues;
    for (int i = 0; i < count; ++i) {
        queues.push_back(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_block_%1_queue").arg(i)));
        queues.back()->async([&] {
            if (rendezvous.arriveAndWait())
                ++met;
        });
    }
    for (const DispatchQueuePtr &queue : queues)
        ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_EQ(met.load(), count);
}

TEST(DispatchQueueTest, SyncRunsBeforeReturningAndInPlaceOnTheCurrentQueue)
{
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_sync_queue"));
    int value = 0;
    queue->sync([&] { value = 1; });
    EXPECT_EQ(value, 1);

    bool nestedRan = false;
    bool wasCurrent = false;
    queue->sync([&] {
        wasCurrent = queue->isCurrent();
        queue->sync([&] { nestedRan = true; }); // would deadlock if it queued
    });
    EXPECT_TRUE(wasCurrent);
    EXPECT_TRUE(nestedRan);
    EXPECT_FALSE(queue->isCurrent());
}

TEST(DispatchQueueTest, SyncWaitsForEarlierJobs)
{
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_sync_order_queue"));
    std::vector<int> order;
    queue->async([&] {
        // Keeps the first job unfinished while sync is called; a sync that jumped the queue would
        // put 2 before 1.
        std::this_thread::sleep_for(50ms);
        order.push_back(1);
    });
    queue->sync([&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Off the GUI thread, a sync onto an idle serial queue runs on the caller's
// thread as that queue; what is queued meanwhile, async or sync, waits behind it.
TEST(DispatchQueueTest, SyncOntoAnIdleSerialQueueRunsOnTheCallerAndKeepsTheOrder)
{
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_sync_in_place_queue"));
    std::mutex mutex;
    std::condition_variable changed;
    bool othersQueued = false;
    std::vector<int> order;
    std::thread::id ranOn;
    std::atomic<bool> started{false};
    bool wasCurrent = false;
    // The test's own thread is the GUI thread, where sync takes another path, so the caller has to
    // be a separate thread.
    std::thread caller([&] {
        queue->sync([&] {
            ranOn = std::this_thread::get_id();
            started = true;
            wasCurrent = queue->isCurrent();
            std::unique_lock lock(mutex);
            // Holds the queue until the other jobs have had their chance to come in; if they did
            // not wait, 2 or 3 would land before 1.
            changed.wait(lock, [&] { return othersQueued; });
            order.push_back(1);
        });
    });
    const std::thread::id callerId = caller.get_id();
    // The sync job has started (the queue is taken) before the others come.
    ASSERT_TRUE(TestWait::until([&] { return started.load(); }));
    queue->async([&] { order.push_back(2); });
    // This sync blocks while the queue is taken, so it needs its own thread. The async job is
    // queued before the thread starts, so 3 comes after 2 however late the thread gets going.
    std::thread later([&] { queue->sync([&] { order.push_back(3); }); });
    {
        // Set under the mutex, so the change cannot slip in between the waiting job's test of the
        // flag and its going to sleep.
        std::lock_guard lock(mutex);
        othersQueued = true;
    }
    changed.notify_all();
    caller.join();
    later.join();
    ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_EQ(ranOn, callerId);
    EXPECT_TRUE(wasCurrent);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // On the GUI thread a sync still runs on a pool thread.
    std::thread::id onGuiThreadRanOn;
    queue->sync([&] { onGuiThreadRanOn = std::this_thread::get_id(); });
    EXPECT_NE(onGuiThreadRanOn, std::this_thread::get_id());
}

TEST(DispatchQueueTest, AfterRunsOnceTheDelayHasPassedInDeadlineOrder)
{
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_after_queue"));
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> order;
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration firstAfter{};
    // The later deadline is asked for first, so running in order of the calls would give 2, 1 and
    // fail.
    queue->after(150ms, [&] {
        std::lock_guard<std::mutex> guard(mutex);
        order.push_back(2);
        changed.notify_all();
    });
    queue->after(60ms, [&] {
        std::lock_guard<std::mutex> guard(mutex);
        firstAfter = std::chrono::steady_clock::now() - started;
        order.push_back(1);
        changed.notify_all();
    });
    // Each delay counts from its own call: a thread held up between the two
    // calls for 90 ms or more moves the second deadline past the first.
    const auto bothAsked = std::chrono::steady_clock::now() - started;
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, TestWait::limit, [&] { return order.size() == 2; }));
    // The gap between the two calls is at most bothAsked. At a gap of 80 ms the second deadline is
    // 80 + 60 = 140 ms, still before 150; beyond that the order is left unchecked, since either
    // may be right.
    if (bothAsked < 80ms) {
        EXPECT_EQ(order, (std::vector<int>{1, 2}));
    }
    // The clock was read before the call, so a slow machine can only make this longer and 60 ms is
    // a firm lower bound.
    EXPECT_GE(firstAfter, 60ms);
}

TEST(DispatchQueueTest, MainQueueRunsWorkerJobsOnTheGuiThread)
{
    DispatchQueuePtr worker = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_worker_queue"));
    DispatchQueuePtr main = DispatchQueue::main();
    ASSERT_TRUE(DispatchQueue::isMainThread());
    EXPECT_TRUE(main->isCurrent());

    // Starts at the failing value, as asyncOnMain does, so a job that never ran cannot pass the
    // check.
    std::atomic<bool> workerOnMain{true};
    std::atomic<bool> asyncOnMain{false};
    bool syncOnMain = false;
    int syncValue = 0;
    worker->async([&] {
        workerOnMain = DispatchQueue::isMainThread() || main->isCurrent();
        main->async([&] { asyncOnMain = DispatchQueue::isMainThread(); });
        // Blocks this worker until the GUI thread, draining below, has run it.
        main->sync([&] {
            syncOnMain = DispatchQueue::isMainThread();
            syncValue = 42;
        });
    });
    // Called on the GUI thread, this drain must run main-queue jobs while it waits. If it merely
    // slept, the worker would stay blocked in its sync and the drain would time out.
    ASSERT_TRUE(worker->drain(TestWait::limit));
    ASSERT_TRUE(main->drain(TestWait::limit));
    EXPECT_FALSE(workerOnMain.load());
    EXPECT_TRUE(asyncOnMain.load());
    EXPECT_TRUE(syncOnMain);
    EXPECT_EQ(syncValue, 42);
}

TEST(DispatchQueueTest, MainQueueJobsRunInOrderFromTheEventLoop)
{
    DispatchQueuePtr main = DispatchQueue::main();
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        main->async([&, i] { order.push_back(i); });
    // The test holds the GUI thread and has not yet let the event loop run, so all 50 jobs are
    // still waiting. Jobs left on the shared main queue by another test would upset this count.
    EXPECT_EQ(main->pendingJobs(), 50);
    QCoreApplication::processEvents();
    ASSERT_TRUE(main->drain(TestWait::limit));
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST(DispatchQueueTest, DrainTimesOutWhileAJobRuns)
{
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_drain_queue"));
    std::atomic<bool> release{false};
    queue->async([&] {
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    EXPECT_FALSE(queue->drain(50ms));
    // A job that is running still counts as pending, not just those waiting behind it.
    EXPECT_EQ(queue->pendingJobs(), 1);
    // The job spins on this local by reference, so it has to be let go before the test returns.
    release = true;
    EXPECT_TRUE(queue->drain(TestWait::limit));
    EXPECT_EQ(queue->pendingJobs(), 0);
}

TEST(DispatchQueueTest, GlobalQueueRunsJobsSideBySide)
{
    DispatchQueuePtr global = DispatchQueue::global();
    EXPECT_EQ(global->kind(), DispatchQueue::Kind::Concurrent);
    EXPECT_EQ(global, DispatchQueue::global(DispatchQueue::Priority::Default));
    EXPECT_NE(global, DispatchQueue::global(DispatchQueue::Priority::High));
    // Both jobs must be inside at once to get past this; run one after the other, the first would
    // time out and met would stay below 2.
    Rendezvous rendezvous(2);
    std::atomic<int> met{0};
    std::atomic<int> current{0};
    for (int i = 0; i < 2; ++i) {
        global->async([&] {
            current += global->isCurrent() ? 1 : 0;
            if (rendezvous.arriveAndWait())
                ++met;
        });
    }
    ASSERT_TRUE(global->drain(TestWait::limit));
    EXPECT_EQ(met.load(), 2);
    EXPECT_EQ(current.load(), 2);
}

TEST(DispatchQueueTest, ThrowingJobIsLoggedAndTheQueueGoesOn)
{
    LogCapture log;
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_throw_queue"));
    bool ranAfter = false;
    // The exception must stop at this job: the queue runs the next one, and the log gets the
    // queue's name and the exception's text.
    queue->async([] { throw std::runtime_error("boom"); });
    queue->async([&] { ranAfter = true; });
    ASSERT_TRUE(queue->drain(TestWait::limit));
    EXPECT_TRUE(ranAfter);
    EXPECT_TRUE(log.contains(QStringLiteral("DispatchQueue:job on com.quenbrysoftware.vlmr_test_throw_queue threw [boom]")));
}

TEST(DispatchQueueTest, QueueLivesUntilItsJobsHaveRun)
{
    std::atomic<bool> ran{false};
    std::weak_ptr<DispatchQueue> weak;
    {
        DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_test_orphan_queue"));
        weak = queue;
        // The delay lets the block end first, so the test's only strong reference is gone before
        // the job is due and the queue has to be kept alive by its pending work.
        queue->after(30ms, [&] { ran = true; });
    }
    // Waits for the queue to go, not for the job to run: if it went while ran was still false, it
    // would have dropped its delayed job.
    TestWait::until([&] { return weak.expired(); });
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(weak.expired());
}
