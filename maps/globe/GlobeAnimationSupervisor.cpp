#include "maps/globe/GlobeAnimationSupervisor.h"

#include "maps/globe/GlobeMotion.h"
#include "platform/Clock.h"

#include <chrono>

namespace {
constexpr std::uint64_t nanosecondsPerSecond = 1'000'000'000ULL;
constexpr std::uint64_t supervisorIntervalNs = 250'000'000ULL;
constexpr std::uint64_t supervisorLeewayNs = 25'000'000ULL;
} // namespace

GlobeAnimationSupervisor::GlobeAnimationSupervisor(const GlobeMotion &motion, std::function<void()> renderTick,
                                                   std::function<void()> redraw)
    : m_motion(motion)
    , m_renderTick(std::move(renderTick))
    , m_redraw(std::move(redraw))
    , m_queue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_3d_animation_supervisor_queue")))
    , m_lastRender(Clock::nowMSecsSinceEpoch())
{
}

GlobeAnimationSupervisor::~GlobeAnimationSupervisor()
{
    stop();
    // A look already running finishes before the fields it reads go.
    m_queue->sync([] {});
}

void GlobeAnimationSupervisor::start()
{
    std::lock_guard lock(m_timersLock);
    if (m_supervisorTimer)
        m_supervisorTimer->cancel();
    m_supervisorTimer = DispatchTimer::start(supervisorIntervalNs, supervisorLeewayNs, m_queue, [this] { supervise(); });
}

void GlobeAnimationSupervisor::stop()
{
    {
        std::lock_guard lock(m_timersLock);
        for (DispatchTimerPtr *timer : {&m_supervisorTimer, &m_renderTimer}) {
            if (*timer)
                (*timer)->cancel();
            timer->reset();
        }
        m_renderRate = 0.0;
    }
    // A look already under way on the supervisor's queue may have found the
    // globe still running and be marking it fast; once it is done the quiet
    // state set here stays (a look never waits on the caller's thread).
    m_queue->sync([] {});
    m_fastRendering = false;
}

bool GlobeAnimationSupervisor::isRunning() const
{
    std::lock_guard lock(m_timersLock);
    return m_supervisorTimer != nullptr;
}

double GlobeAnimationSupervisor::renderTimerRate() const
{
    std::lock_guard lock(m_timersLock);
    return m_renderRate;
}

void GlobeAnimationSupervisor::supervise()
{
    if (!isRunning())
        return;
    const bool fast = m_motion.moving();
    if (fast != m_fastRendering.exchange(fast))
        remakeRenderTimer(fast ? fastRate : slowRate);
    const qint64 now = Clock::nowMSecsSinceEpoch();
    qint64 last = m_lastRender.load();
    if (now - last > forcedRedrawMs && m_lastRender.compare_exchange_strong(last, now))
        DispatchQueue::main()->async(m_redraw);
}

void GlobeAnimationSupervisor::remakeRenderTimer(double rate)
{
    const auto intervalNs = std::uint64_t(double(nanosecondsPerSecond) / rate);
    std::lock_guard lock(m_timersLock);
    if (!m_supervisorTimer) {
        m_fastRendering = false; // stopped while this look ran
        return;
    }
    if (m_renderTimer)
        m_renderTimer->cancel();
    m_renderTimer = DispatchTimer::start(intervalNs, intervalNs / 10, DispatchQueue::main(), m_renderTick);
    m_renderRate = rate;
}
