#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

// Names recorded from any thread, in the order they came. onCall, when set,
// runs after each name is recorded (outside the lock), so a test can act as
// the controller would (say so when a save has ended).
class CallRecorder
{
public:
    std::function<void(const QString &name)> onCall;

    void add(const QString &name)
    {
        {
            std::lock_guard lock(m_mutex);
            m_names.append(name);
        }
        if (onCall)
            onCall(name);
    }
    QStringList names() const
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }
    int count(const QString &name) const
    {
        std::lock_guard lock(m_mutex);
        return int(m_names.count(name));
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_names.clear();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_names;
};
