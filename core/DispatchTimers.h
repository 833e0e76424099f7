#pragma once

#include "platform/DispatchTimer.h"

#include <cstdint>

// The one way the program makes a periodic timer: the first tick comes at
// once, then one every interval on the given queue, until the caller cancels
// the answered timer (or lets go of it). Callers pass a leeway of a tenth of
// the interval. Answers nothing when no timer can be made (no queue, no
// handler).
DispatchTimerPtr qb_create_dispatch_timer(std::uint64_t intervalNs, std::uint64_t leewayNs,
                                          DispatchQueuePtr queue, DispatchTimer::Handler handler);
