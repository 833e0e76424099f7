#include "platform/DispatchTimer.h"

#include "platform/DelayScheduler.h"

#include <limits>

namespace {

// Intervals this long never come round again; treating them as one-shot also
// keeps the grid arithmetic clear of overflow.
constexpr std::uint64_t longestRepeatingIntervalNs = std::uint64_t(std::numeric_limits<std::int64_t>::max()) / 4;

} // namespace

DispatchTimerPtr DispatchTimer::start(std::uint64_t intervalNs, std::uint64_t leewayNs,
                                      DispatchQueuePtr queue, Handler handler)
{
    if (!queue || !handler)
        return nullptr;
    DispatchTimerPtr timer(new DispatchTimer(intervalNs, leewayNs, std::move(queue), std::move(handler)));
    timer->m_start = std::chrono::steady_clock::now();
    timer->fire();
    return timer;
}

DispatchTimer::DispatchTimer(std::uint64_t intervalNs, std::uint64_t leewayNs, DispatchQueuePtr queue, Handler handler)
    : m_intervalNs(intervalNs), m_leewayNs(leewayNs), m_queue(std::move(queue)), m_handler(std::move(handler))
{
}

DispatchTimer::~DispatchTimer() { cancel(); }

bool DispatchTimer::repeats() const
{
    return m_intervalNs > 0 && m_intervalNs <= longestRepeatingIntervalNs;
}

void DispatchTimer::cancel()
{
    Handler released;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_cancelled.load())
            return;
        m_cancelled.store(true);
        // A running handler is released by its tick when it returns.
        if (!m_handlerRunning)
            released = std::move(m_handler);
    }
    // The handler's captures (often the timer's owner) die outside the lock.
}

void DispatchTimer::fire()
{
    if (m_cancelled.load())
        return;
    if (!m_tickPending.exchange(true)) {
        std::weak_ptr<DispatchTimer> weak = weak_from_this();
        m_queue->async([weak] {
            if (DispatchTimerPtr timer = weak.lock())
                timer->runTick();
        });
    }
    if (repeats())
        scheduleNextFire();
}

void DispatchTimer::scheduleNextFire()
{
    // The next point of the grid after now: ticks missed while the machine was
    // busy are skipped, not bunched up.
    const auto interval = std::chrono::nanoseconds(std::int64_t(m_intervalNs));
    const auto elapsed = std::chrono::steady_clock::now() - m_start;
    const auto periods = elapsed / interval + 1;
    const auto due = m_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval * periods);
    std::weak_ptr<DispatchTimer> weak = weak_from_this();
    DelayScheduler::instance().schedule(due, [weak] {
        if (DispatchTimerPtr timer = weak.lock())
            timer->fire();
    });
}

void DispatchTimer::runTick()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_tickPending.store(false);
    if (m_handlerRunning) {
        // Only on a concurrent queue: the running call takes this tick too.
        m_tickAgain = true;
        return;
    }
    while (!m_cancelled.load()) {
        m_handlerRunning = true;
        m_tickAgain = false;
        lock.unlock();
        try {
            m_handler();
        } catch (...) {
            lock.lock();
            m_handlerRunning = false;
            throw;
        }
        lock.lock();
        m_handlerRunning = false;
        if (!m_tickAgain)
            break;
    }
    Handler released;
    if (m_cancelled.load())
        released = std::move(m_handler);
    lock.unlock();
}
