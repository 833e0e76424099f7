/*
 * Tests how award recalculation is started, joined and skipped, using sources whose computation
 * can be held open. A call checks that the log is neither empty nor busy and then gives each idle
 * source a job on a concurrent queue, and each job waits for the log again before it computes.
 * Calls made during a run are merged into one further run. Counters shared with the worker threads
 * show what ran, and tests wait for the end before reading final totals.
 */
#include "awards/AwardsRecalculation.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// An award source whose computation a test can hold open.
class HeldSource : public AwardSource
{
public:
    bool idle() const override { return m_idle; }
    // Counts the run before blocking, so a test can see that the computation has begun while it is
    // still held. The source reports idle again only once it is let go.
    void fillInStats() override
    {
        m_idle = false;
        ++runs;
        std::unique_lock lock(m_mutex);
        // The condition is checked before sleeping and after each wake-up, so a source that is not
        // held passes straight through.
        m_opened.wait(lock, [this] { return !m_held; });
        m_idle = true;
    }
    void reloadData() override { ++reloads; }

    void hold() { m_held = true; }
    void release()
    {
        {
            // The flag changes under the mutex the waiter uses, so the change cannot slip in
            // between its check and its sleep and leave it waiting for good.
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_opened.notify_all();
    }
    // A computation left over from an earlier run.
    void setBusy(bool busy) { m_idle = !busy; }

    // Atomic because worker threads count while the test thread reads.
    std::atomic<int> runs{0};
    std::atomic<int> reloads{0};

private:
    std::atomic<bool> m_idle{true};
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_held = false;
};

// Polls until the condition holds and gives up after 20 seconds, so a job that never starts fails
// the test instead of hanging it.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

struct AwardsRecalculationTest : ::testing::Test
{
    // Declared before the recalculation, as are the flags, so they outlive it: its jobs and
    // callbacks use them.
    HeldSource dxcc, cqZone, vucc, state, iota, sota;
    std::atomic<bool> logEmpty{false};
    std::atomic<bool> logBusy{false};
    std::atomic<int> logWaits{0};
    AwardsRecalculation recalculation{AwardsRecalculation::Services{
        DispatchQueue::global(DispatchQueue::Priority::Default),
        [this](double seconds) {
            // Stands in for the wait and returns at once; true means that the log is still busy
            // after the given time.
            EXPECT_EQ(seconds, 5.0);
            ++logWaits;
            return logBusy.load();
        },
        [this] { return logEmpty.load(); }}};

    void SetUp() override { recalculation.setSources({&dxcc, &cqZone, &vucc, &state, &iota, &sota}); }
    // Releases before waiting, because a test that stopped at a failed ASSERT may leave sources
    // held, and the wait would then run to its limit.
    void TearDown() override
    {
        for (HeldSource *source : all())
            source->release();
        EXPECT_TRUE(recalculation.waitUntilFinished(20000));
    }
    QList<HeldSource *> all() { return {&dxcc, &cqZone, &vucc, &state, &iota, &sota}; }
    int totalRuns()
    {
        int total = 0;
        for (HeldSource *source : all())
            total += source->runs;
        return total;
    }
};


TEST_F(AwardsRecalculationTest, AnEmptyOrBusyLogStartsNothing)
{
    logEmpty = true;
    recalculation.recalculateAwardsThread();
    EXPECT_FALSE(recalculation.awardsCalculationRunning());
    logEmpty = false;
    // The empty check is switched off so that the busy log alone has to stop the start.
    logBusy = true;
    recalculation.recalculateAwardsThread();
    EXPECT_FALSE(recalculation.awardsCalculationRunning());
    EXPECT_EQ(totalRuns(), 0);
    EXPECT_FALSE(recalculation.awardsCalculating());
}

TEST_F(AwardsRecalculationTest, SixRunSideBySideAndCallsDuringTheRunGiveOneMoreRunAfterIt)
{
    for (HeldSource *source : all())
        source->hold();
    recalculation.recalculateAwardsThread();
    EXPECT_TRUE(recalculation.awardsCalculationRunning());
    // All six are computing at once: the queue is concurrent.
    ASSERT_TRUE(waitFor([&] { return totalRuns() == 6; }));
    EXPECT_TRUE(recalculation.awardsCalculating());

    // The start and all six jobs have finished waiting for the log by now, so the number can only
    // grow if the calls below wait too.
    const int waitsBefore = logWaits;
    recalculation.recalculateAwardsThread();
    recalculation.recalculateAwardsThread();
    EXPECT_EQ(logWaits, waitsBefore) << "a call during a run returns before waiting for the log";
    EXPECT_EQ(totalRuns(), 6) << "nothing starts beside the run under way";

    // The change behind those calls may have come after a source had
    // counted: one more run, not two, follows.
    for (HeldSource *source : all())
        source->release();
    ASSERT_TRUE(recalculation.waitUntilFinished(20000));
    EXPECT_FALSE(recalculation.awardsCalculating());
    // Six from the first run and six from the single follow-up; two follow-ups would make 18.
    EXPECT_EQ(totalRuns(), 12);
    recalculation.recalculateAwardsThread();
    ASSERT_TRUE(recalculation.waitUntilFinished(20000));
    EXPECT_EQ(totalRuns(), 18) << "a call after the runs starts a run of its own";
}

TEST_F(AwardsRecalculationTest, ABusySourceIsSkippedWhileTheOtherFiveCompute)
{
    vucc.setBusy(true);
    EXPECT_TRUE(recalculation.awardsCalculating()) << "a busy source counts as calculating";
    recalculation.recalculateAwardsThread();
    ASSERT_TRUE(recalculation.waitUntilFinished(20000));
    // A source busy when the run starts gets no computation at all, while the others are not
    // delayed by it.
    EXPECT_EQ(vucc.runs, 0);
    for (HeldSource *source : {&dxcc, &cqZone, &state, &iota, &sota})
        EXPECT_EQ(source->runs, 1);
    vucc.setBusy(false);
    EXPECT_FALSE(recalculation.awardsCalculating());

    // SOTA is not part of the calculating test.
    sota.setBusy(true);
    EXPECT_FALSE(recalculation.awardsCalculating());
    sota.setBusy(false);
}

TEST_F(AwardsRecalculationTest, ALogBusyForOneJobSkipsItsComputationOnly)
{
    // The start's own wait answers free; every job's wait then answers busy.
    std::atomic<int> calls{0};
    AwardsRecalculation busyJobs{AwardsRecalculation::Services{
        DispatchQueue::global(), [&](double) { return calls++ > 0; }, [] { return false; }}};
    busyJobs.setSources({&dxcc, &cqZone, &vucc, &state, &iota, &sota});
    busyJobs.recalculateAwardsThread();
    ASSERT_TRUE(busyJobs.waitUntilFinished(20000));
    // One wait by the start and one by each of the six jobs. The first sees 0 > 0 and answers
    // free, and the rest answer busy, so no source computes.
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(totalRuns(), 0);
}

TEST_F(AwardsRecalculationTest, ReloadTouchesTheFiveTablesAndNoSourceMeansNoWait)
{
    recalculation.reloadAwardsTableData();
    for (HeldSource *source : {&dxcc, &cqZone, &vucc, &state, &iota})
        EXPECT_EQ(source->reloads, 1);
    // SOTA takes part in recalculation but not in the table reload.
    EXPECT_EQ(sota.reloads, 0);

    // No setSources() call is made on this one, so the start must return before it asks about the
    // log.
    AwardsRecalculation none{AwardsRecalculation::Services{DispatchQueue::global(),
                                                           [&](double) {
                                                               ADD_FAILURE() << "no source: no wait";
                                                               return false;
                                                           },
                                                           [] { return false; }}};
    none.recalculateAwardsThread();
    EXPECT_FALSE(none.awardsCalculationRunning());
}

} // namespace
