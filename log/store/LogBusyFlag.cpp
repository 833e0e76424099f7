/*
 * Keeps one atomic owner number: 0 is free, all bits set is taken for good, and another value is
 * the id of the holding token. tryAcquire swaps 0 for a fresh id, release swaps that id back to 0,
 * and setForGood overwrites whatever is there.
 */
#include "log/store/LogBusyFlag.h"

#include <thread>

bool LogBusyFlag::isHeldBy(const LogBusyToken &token) const
{
    return token.isValid() && m_owner.load(std::memory_order_acquire) == token.id();
}

LogBusyToken LogBusyFlag::tryAcquire()
{
    const quint64 id = m_nextId.fetch_add(1, std::memory_order_relaxed);
    quint64 expected = 0;
    if (m_owner.compare_exchange_strong(expected, id, std::memory_order_acq_rel))
        return LogBusyToken(id);
    return {};
}

LogBusyToken LogBusyFlag::acquireWithin(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (LogBusyToken token = tryAcquire())
            return token;
        // Tested after an attempt, so even a zero timeout tries once, and a mark set for good ends
        // the wait early.
        if (isSetForGood() || std::chrono::steady_clock::now() >= deadline)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool LogBusyFlag::release(const LogBusyToken &token)
{
    if (!token.isValid())
        return false;
    // After setForGood the owner no longer equals this id, so a late release changes nothing.
    quint64 expected = token.id();
    return m_owner.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

void LogBusyFlag::setForGood()
{
    m_owner.store(forGood, std::memory_order_release);
}
