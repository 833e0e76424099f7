#include "awards/AwardsRecalculation.h"

#include "platform/DebugLog.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr double logWaitSeconds = 5.0;
// Each job waits at most 5 s for the log before it computes; a run left
// longer than this at destruction is logged and left to finish alone.
constexpr int destructionWaitMs = 60000;

} // namespace

// What the jobs share with the delegate: the run flag and the sources. The
// sources are read and written under the mutex; the flag is atomic, read
// without a lock from every queue.
struct AwardsRecalculation::State
{
    mutable std::mutex mutex;
    AwardSources sources;
    std::atomic<bool> running{false};
    // Runs whose jobs are queued or running (the flag may also be set by hand).
    std::atomic<int> activeRuns{0};
    // A recalculation was asked for while a run counted.
    std::atomic<bool> again{false};
    // Set at destruction: no run starts another.
    std::atomic<bool> closing{false};
};

AwardsRecalculation::AwardsRecalculation(Services services)
    : m_services(std::move(services))
    , m_state(std::make_shared<State>())
{
}

AwardsRecalculation::~AwardsRecalculation()
{
    m_state->closing = true;
    if (!waitUntilFinished(destructionWaitMs))
        debugLog(QStringLiteral("AwardsRecalculation:an award run is still under way at the end"));
}

void AwardsRecalculation::setSources(const AwardSources &sources)
{
    std::lock_guard lock(m_state->mutex);
    m_state->sources = sources;
}

AwardSources AwardsRecalculation::sources() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->sources;
}

bool AwardsRecalculation::awardsCalculationRunning() const
{
    return m_state->running.load();
}

void AwardsRecalculation::setAwardsCalculationRunning(bool running)
{
    m_state->running = running;
}

bool AwardsRecalculation::awardsCalculating() const
{
    if (m_state->running)
        return true;
    const AwardSources s = sources();
    for (AwardSource *source : {s.dxcc, s.cqZone, s.vucc, s.state, s.iota}) {
        if (source && !source->idle())
            return true;
    }
    return false;
}

void AwardsRecalculation::recalculateAwardsThread()
{
    // A run under way may already have counted past the change that calls:
    // the run after it takes that change in.
    if (m_state->running) {
        m_state->again = true;
        return;
    }
    // Without any source there is nothing to compute, nor to wait for.
    const AwardSources s = sources();
    if (!s.dxcc && !s.cqZone && !s.vucc && !s.state && !s.iota && !s.sota)
        return;
    // An empty or closed log has nothing to count: no use waiting for it.
    if (!m_services.logEmpty || m_services.logEmpty())
        return;
    if (m_services.isLogBusyTimeout && m_services.isLogBusyTimeout(logWaitSeconds))
        return;
    // Only one caller may start a run.
    bool expected = false;
    if (!m_state->running.compare_exchange_strong(expected, true)) {
        m_state->again = true;
        return;
    }
    ++m_state->activeRuns;
    AwardSource *const inOrder[] = {s.dxcc, s.cqZone, s.vucc, s.state, s.iota, s.sota};
    const DispatchQueuePtr queue = m_services.groupedAwards;
    // The group: the last of the six jobs queues the final one, which ends the run.
    auto remaining = std::make_shared<std::atomic<int>>(int(std::size(inOrder)));
    std::shared_ptr<State> state = m_state;
    const auto busy = m_services.isLogBusyTimeout;
    for (AwardSource *source : inOrder) {
        queue->async([this, source, remaining, state, busy, queue] {
            if (source && !(busy && busy(logWaitSeconds)) && source->idle())
                source->fillInStats();
            if (remaining->fetch_sub(1) == 1)
                queue->async([this, state] {
                    // The destructor waits for activeRuns before it lets go
                    // of this; past its limit only the state is touched.
                    if (state->closing) {
                        state->running = false;
                        --state->activeRuns;
                        return;
                    }
                    finishRun();
                });
        });
    }
}

void AwardsRecalculation::finishRun()
{
    m_state->running = false;
    // The next run counts before this one is let go of, so the destructor
    // still waits for it.
    if (m_state->again.exchange(false))
        recalculateAwardsThread();
    --m_state->activeRuns;
}

void AwardsRecalculation::reloadAwardsTableData()
{
    const AwardSources s = sources();
    for (AwardSource *source : {s.dxcc, s.iota, s.state, s.cqZone, s.vucc}) {
        if (source)
            source->reloadData();
    }
}

bool AwardsRecalculation::waitUntilFinished(int limitMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (m_state->activeRuns > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
