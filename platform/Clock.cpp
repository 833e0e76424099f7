/*
 * Answers requests for the time from a replacement source when one is set, and from the system
 * clock otherwise. The seconds and UTC forms derive from the same milliseconds, so they follow a
 * replacement too. The process has one source slot: a newer manual clock displaces an older one,
 * and destroying either empties it.
 */
#include "platform/Clock.h"

#include <atomic>
#include <mutex>

namespace {

using Source = std::function<qint64()>;

struct ClockState
{
    std::mutex mutex;
    std::shared_ptr<const Source> source;
    // Lets the common case (no test clock) skip the lock.
    std::atomic<bool> replaced{false};
};

ClockState &state()
{
    static ClockState *instance = new ClockState;
    return *instance;
}

} // namespace

qint64 Clock::nowMSecsSinceEpoch()
{
    ClockState &clock = state();
    if (clock.replaced.load(std::memory_order_acquire)) {
        // This copy keeps the source alive while it runs outside the lock, even if another thread
        // replaces it meanwhile. It is null when the source was removed after the flag was read.
        std::shared_ptr<const Source> source;
        {
            std::lock_guard<std::mutex> guard(clock.mutex);
            source = clock.source;
        }
        if (source)
            return (*source)();
    }
    return QDateTime::currentMSecsSinceEpoch();
}

double Clock::nowSecondsSinceEpoch() { return double(nowMSecsSinceEpoch()) / 1000.0; }

QDateTime Clock::nowUtc() { return QDateTime::fromMSecsSinceEpoch(nowMSecsSinceEpoch(), Qt::UTC); }

void Clock::setSource(std::function<qint64()> msecsSinceEpoch)
{
    ClockState &clock = state();
    std::shared_ptr<const Source> source;
    if (msecsSinceEpoch)
        source = std::make_shared<const Source>(std::move(msecsSinceEpoch));
    std::lock_guard<std::mutex> guard(clock.mutex);
    clock.source = std::move(source);
    clock.replaced.store(bool(clock.source), std::memory_order_release);
}

struct ManualClock::State
{
    std::atomic<qint64> msecs{0};
};

ManualClock::ManualClock(const QDateTime &start) : m_state(std::make_shared<State>())
{
    m_state->msecs.store(start.toMSecsSinceEpoch());
    // The source shares the counter rather than pointing at this object, so a call still running
    // when the clock is destroyed reads valid memory.
    std::shared_ptr<State> state = m_state;
    Clock::setSource([state] { return state->msecs.load(); });
}

ManualClock::~ManualClock() { Clock::setSource({}); }

void ManualClock::set(const QDateTime &when) { m_state->msecs.store(when.toMSecsSinceEpoch()); }

void ManualClock::advanceMSecs(qint64 msecs) { m_state->msecs.fetch_add(msecs); }

// Rounds to the nearest millisecond: 1.2346 seconds advances 1235.
void ManualClock::advanceSeconds(double seconds) { advanceMSecs(qRound64(seconds * 1000.0)); }

QDateTime ManualClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(m_state->msecs.load(), Qt::UTC);
}
