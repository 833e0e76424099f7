/*
 * Passes its arguments on to DispatchTimer::start, moving queue and handler, and answers its
 * result.
 */
#include "core/DispatchTimers.h"

DispatchTimerPtr qb_create_dispatch_timer(std::uint64_t intervalNs, std::uint64_t leewayNs,
                                          DispatchQueuePtr queue, DispatchTimer::Handler handler)
{
    return DispatchTimer::start(intervalNs, leewayNs, std::move(queue), std::move(handler));
}
