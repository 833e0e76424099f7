#pragma once

#include "log/store/LogBusyToken.h"

#include <atomic>
#include <chrono>

// The log's single mark that a job is using it. Taking it is one atomic
// compare-and-exchange, so of two jobs that try at once exactly one wins, and
// only the job that holds the winning token can clear it again: a finishing
// job can never clear the mark of a job that came after it.
class LogBusyFlag
{
public:
    LogBusyFlag() = default;
    LogBusyFlag(const LogBusyFlag &) = delete;
    LogBusyFlag &operator=(const LogBusyFlag &) = delete;

    bool isBusy() const { return m_owner.load(std::memory_order_acquire) != 0; }
    bool isHeldBy(const LogBusyToken &token) const;

    // A token when the mark was clear, else an empty one.
    LogBusyToken tryAcquire();
    // Polls every millisecond until the mark is had or the time has passed.
    LogBusyToken acquireWithin(std::chrono::milliseconds timeout);
    // Clears the mark when the token holds it; false (nothing changed) otherwise.
    bool release(const LogBusyToken &token);
    // Sets the mark for the rest of the run, whoever holds it now (shut-down).
    void setForGood();
    bool isSetForGood() const { return m_owner.load(std::memory_order_acquire) == forGood; }

private:
    static constexpr quint64 forGood = ~quint64(0);

    std::atomic<quint64> m_owner{0};
    std::atomic<quint64> m_nextId{1};
};
