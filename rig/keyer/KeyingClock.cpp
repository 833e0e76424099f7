#include "rig/keyer/KeyingClock.h"

#include <cerrno>
#include <ctime>

std::chrono::nanoseconds SteadyKeyingClock::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void SteadyKeyingClock::sleepUntil(std::chrono::nanoseconds deadline)
{
    // The thread sleeps to just before the deadline and watches the clock
    // for the rest: a wake-up from sleep comes a scheduler's latency late,
    // which on a busy machine is milliseconds, more than an operator
    // accepts in the rhythm of the keying.
    const std::chrono::nanoseconds wakeUp = deadline - spinMargin;
    if (wakeUp > now()) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wakeUp);
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(seconds.count());
        ts.tv_nsec = static_cast<long>((wakeUp - seconds).count());
        // A signal cuts the sleep short; the deadline itself stays the same.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
    while (now() < deadline) {
    }
}
