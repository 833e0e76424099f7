#pragma once

#include "platform/NamedLock.h"

#include <future>
#include <thread>

// Holds a named lock on another thread, as a second job of the program would,
// from construction (which returns once the lock is held) until release() or
// destruction.
class HeldLock
{
public:
    explicit HeldLock(NamedLock &lock)
        : m_holder([this, &lock] {
            lock.lock("test");
            m_held.set_value();
            m_release.get_future().wait();
            lock.unlock();
        })
    {
        m_held.get_future().wait();
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    ~HeldLock() { release(); }

    void release()
    {
        if (!m_holder.joinable())
            return;
        m_release.set_value();
        m_holder.join();
    }

private:
    std::promise<void> m_held;
    std::promise<void> m_release;
    std::thread m_holder;
};
