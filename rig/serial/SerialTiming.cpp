/*
 * Carries out pauses and bounded waits by sleeping on the calling thread, which stays blocked
 * meanwhile.
 */
#include "rig/serial/SerialTiming.h"

#include <chrono>
#include <thread>

void SystemSerialTiming::pause(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool SystemSerialTiming::waitUntil(const std::function<bool()> &ready, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Tested before the clock, so ready runs at least once even for zero seconds, and once
        // more after the last sleep.
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
