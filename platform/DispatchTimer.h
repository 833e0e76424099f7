#pragma once

#include "platform/DispatchQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>

class DispatchTimer;
using DispatchTimerPtr = std::shared_ptr<DispatchTimer>;

// A repeating timer whose handler runs on a dispatch queue. The first tick is
// due at once; later ticks follow on a fixed grid from the start, so they do not
// drift. A tick that comes while the previous one still waits on its queue is
// folded into it. Cancelling is safe from anywhere, the handler included.
class DispatchTimer : public std::enable_shared_from_this<DispatchTimer>
{
public:
    using Handler = std::function<void()>;

    static DispatchTimerPtr start(std::uint64_t intervalNs, std::uint64_t leewayNs,
                                  DispatchQueuePtr queue, Handler handler);
    ~DispatchTimer();

    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    std::uint64_t intervalNs() const { return m_intervalNs; }
    std::uint64_t leewayNs() const { return m_leewayNs; }

private:
    DispatchTimer(std::uint64_t intervalNs, std::uint64_t leewayNs, DispatchQueuePtr queue, Handler handler);
    friend class DispatchTimerScheduler;
    std::uint64_t m_intervalNs;
    std::uint64_t m_leewayNs;
    DispatchQueuePtr m_queue;
    Handler m_handler;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_tickPending{false};
};
