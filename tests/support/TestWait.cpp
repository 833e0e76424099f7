#include "tests/support/TestWait.h"

#include "platform/DispatchQueue.h"

#include <QCoreApplication>

#include <thread>

namespace TestWait {

bool until(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const bool onMainThread = QCoreApplication::instance() && DispatchQueue::isMainThread();
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (onMainThread)
            DispatchQueue::main()->drain(std::chrono::milliseconds(0)); // runs what is due
        // A short pause between looks keeps the waiting thread from taking
        // the processor the awaited work needs.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace TestWait
