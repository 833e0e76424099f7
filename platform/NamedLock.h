#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A lock with a name, always taken with a deadline. On time-out the caller gets
// false and the line "<name>:timeout in <method>" is logged, so a stuck job
// shows up in the debug log instead of freezing the program. Recursive: the
// thread that holds it may take it again, and releases it as often.
//
// Built on a plain mutex and condition variable rather than
// std::recursive_timed_mutex, whose timed wait the thread sanitizer does not
// see, so every lock here stays visible to it.
class NamedLock
{
public:
    static constexpr std::chrono::milliseconds defaultDeadline{10000};

    explicit NamedLock(QString name);

    const QString &name() const { return m_name; }

    bool lock(const char *method, std::chrono::milliseconds deadline = defaultDeadline);
    bool tryLock();
    void unlock();

private:
    QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread::id m_owner;
    int m_depth = 0;
};

// Scoped holder: check owns() (or the bool) before touching what the lock guards.
class NamedLockGuard
{
public:
    NamedLockGuard(NamedLock &lock, const char *method,
                   std::chrono::milliseconds deadline = NamedLock::defaultDeadline);
    ~NamedLockGuard();
    NamedLockGuard(const NamedLockGuard &) = delete;
    NamedLockGuard &operator=(const NamedLockGuard &) = delete;

    bool owns() const { return m_owns; }
    explicit operator bool() const { return m_owns; }
    void unlock();

private:
    NamedLock &m_lock;
    bool m_owns;
};
