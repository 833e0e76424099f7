#pragma once

#include "platform/DispatchQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

class DispatchTimer;
using DispatchTimerPtr = std::shared_ptr<DispatchTimer>;

// A repeating timer whose handler runs on a dispatch queue. The first tick is
// due at once; later ticks follow on a fixed grid from the start, so they do not
// drift. A tick that comes while the previous one still waits on its queue is
// folded into it, and the handler never runs twice at the same time. Cancelling
// is safe from anywhere, the handler included; once cancel() has returned no
// handler call starts (one already running finishes). The timer also stops when
// its last owner lets go of it.
class DispatchTimer : public std::enable_shared_from_this<DispatchTimer>
{
public:
    using Handler = std::function<void()>;

    // An interval of 0 (or the largest value) makes a timer that ticks once.
    // Answers nothing without a queue or a handler.
    static DispatchTimerPtr start(std::uint64_t intervalNs, std::uint64_t leewayNs,
                                  DispatchQueuePtr queue, Handler handler);
    ~DispatchTimer();

    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    std::uint64_t intervalNs() const { return m_intervalNs; }
    std::uint64_t leewayNs() const { return m_leewayNs; }
    const DispatchQueuePtr &queue() const { return m_queue; }

private:
    DispatchTimer(std::uint64_t intervalNs, std::uint64_t leewayNs, DispatchQueuePtr queue, Handler handler);
    bool repeats() const;
    void fire();
    void scheduleNextFire();
    void runTick();

    std::uint64_t m_intervalNs;
    std::uint64_t m_leewayNs;
    DispatchQueuePtr m_queue;
    std::chrono::steady_clock::time_point m_start;

    std::mutex m_mutex; // guards the handler and the flags below
    Handler m_handler;
    bool m_handlerRunning = false;
    bool m_tickAgain = false;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_tickPending{false};
};
