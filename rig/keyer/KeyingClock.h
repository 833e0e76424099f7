#pragma once

#include <chrono>

// Monotonic time for the keyer: the fetch tick's type-ahead and repeat gates
// and the element deadlines of DTR keying. Tests hand in a clock whose sleeps
// only move its time, so keying runs in no real time at all.
class KeyingClock
{
public:
    virtual ~KeyingClock() = default;
    virtual std::chrono::nanoseconds now() const = 0;
    // Returns once now() has reached the deadline (at once when it has).
    virtual void sleepUntil(std::chrono::nanoseconds deadline) = 0;
};

// The machine's monotonic clock; sleeps to absolute deadlines so the wake-up
// latency of one element never moves the next. The last spinMargin of each
// wait is spent watching the clock instead of sleeping.
class SteadyKeyingClock : public KeyingClock
{
public:
    std::chrono::nanoseconds now() const override;
    void sleepUntil(std::chrono::nanoseconds deadline) override;

    static constexpr std::chrono::nanoseconds spinMargin = std::chrono::milliseconds(2);
};
