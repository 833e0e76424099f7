#pragma once

#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"

#include <atomic>
#include <functional>
#include <mutex>

class GlobeMotion;

// Decides when the globe draws. Every 250 ms (on its own queue, while the
// globe is active) it picks the render rate: 30 frames a second while the
// globe spins or swings toward a destination, else one frame in 20 s. On a
// change of rate the render timer is remade on the main queue at the new
// rate; the rate starts slow without a timer, so an idle globe gets none
// until it has been fast once. Whatever the rate, a redraw is asked for when
// more than 5 s (the platform's clock) have passed since the last one it
// asked for.
class GlobeAnimationSupervisor
{
public:
    static constexpr double fastRate = 30.0;
    static constexpr double slowRate = 0.05;
    static constexpr qint64 forcedRedrawMs = 5000;

    // renderTick runs on the render timer's ticks and redraw on each
    // forced redraw, both on the main queue.
    GlobeAnimationSupervisor(const GlobeMotion &motion, std::function<void()> renderTick,
                             std::function<void()> redraw);
    ~GlobeAnimationSupervisor();

    // The globe became active: the 250 ms timer starts; quiet: both timers
    // stop and the rate is slow again.
    void start();
    void stop();
    bool isRunning() const;

    // One look at the motion; the supervisor timer calls it, tests too.
    void supervise();

    bool fastRendering() const { return m_fastRendering.load(); }
    // The render timer's rate in frames a second; 0 while none runs.
    double renderTimerRate() const;
    qint64 lastForcedRedrawMs() const { return m_lastRender.load(); }

private:
    void remakeRenderTimer(double rate);

    const GlobeMotion &m_motion;
    std::function<void()> m_renderTick;
    std::function<void()> m_redraw;
    DispatchQueuePtr m_queue;
    std::atomic<bool> m_fastRendering{false};
    std::atomic<qint64> m_lastRender;
    mutable std::mutex m_timersLock; // guards the two timers and the rate
    DispatchTimerPtr m_supervisorTimer;
    DispatchTimerPtr m_renderTimer;
    double m_renderRate = 0.0;
};
