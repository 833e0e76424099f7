/*
 * Keeps an owner thread and a depth under a short-held mutex, so lock, tryLock and unlock agree on
 * who holds the lock. Waiters sleep on the condition variable until the depth is 0, and the guard
 * releases only what it obtained.
 */
#include "platform/NamedLock.h"

#include "platform/DebugLog.h"

NamedLock::NamedLock(QString name) : m_name(std::move(name)) {}

bool NamedLock::lock(const char *method, std::chrono::milliseconds deadline)
{
    const std::thread::id me = std::this_thread::get_id();
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        // The last unlock clears the owner, so a match means this thread already holds the lock.
        if (m_owner == me) {
            ++m_depth;
            return true;
        }
        if (m_released.wait_for(guard, deadline, [this] { return m_depth == 0; })) {
            m_owner = me;
            m_depth = 1;
            return true;
        }
    }
    // Logged after the inner scope has released the mutex.
    debugLog(m_name + QStringLiteral(":timeout in ") + QString::fromUtf8(method));
    return false;
}

bool NamedLock::tryLock()
{
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_depth > 0 && m_owner != me)
        return false;
    m_owner = me;
    ++m_depth;
    return true;
}

void NamedLock::unlock()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Unlocking a lock this thread does not hold is a bug in the caller; it
    // must not release another thread's hold.
    if (m_depth == 0 || m_owner != std::this_thread::get_id()) {
        debugLog(m_name + QStringLiteral(":unlock by a thread that does not hold it"));
        return;
    }
    if (--m_depth == 0) {
        m_owner = std::thread::id();
        // One waiter is enough, since only one can take the lock.
        m_released.notify_one();
    }
}

NamedLockGuard::NamedLockGuard(NamedLock &lock, const char *method, std::chrono::milliseconds deadline)
    : m_lock(lock), m_owns(lock.lock(method, deadline))
{
}

NamedLockGuard::~NamedLockGuard() { unlock(); }

void NamedLockGuard::unlock()
{
    if (!m_owns)
        return;
    // Cleared first, so the destructor does not release a second time.
    m_owns = false;
    m_lock.unlock();
}
