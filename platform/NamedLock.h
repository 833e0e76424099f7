#pragma once

#include <QString>
#include <chrono>
#include <mutex>

// A lock with a name, always taken with a deadline. On time-out the caller gets
// false and the line "<name>:timeout in <method>" is logged, so a stuck job
// shows up in the debug log instead of freezing the program.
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
    std::recursive_timed_mutex m_mutex;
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
