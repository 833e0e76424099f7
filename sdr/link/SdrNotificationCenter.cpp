/*
 * Carries notifications from any posting thread to observers on the main queue. post wraps the
 * notification in a job for that queue; when the job runs, deliver picks the observers whose name
 * fits and calls them one after another. The observer table is shared between threads and is
 * touched only under the mutex.
 */
#include "sdr/link/SdrNotificationCenter.h"

#include "platform/DispatchQueue.h"

#include <vector>

SdrNotificationCenter &SdrNotificationCenter::defaultCenter()
{
    static SdrNotificationCenter center;
    return center;
}

SdrNotificationCenter::Token SdrNotificationCenter::addObserver(const QString &name, Observer observer)
{
    std::lock_guard lock(m_mutex);
    const Token token = m_nextToken++;
    m_observers.emplace(token, std::make_pair(name, std::make_shared<Observer>(std::move(observer))));
    return token;
}

void SdrNotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

void SdrNotificationCenter::post(SdrNotification notification, std::chrono::milliseconds delay)
{
    auto job = [this, notification = std::move(notification)] { deliver(notification); };
    if (delay > std::chrono::milliseconds::zero())
        DispatchQueue::main()->after(delay, std::move(job));
    else
        DispatchQueue::main()->async(std::move(job));
}

void SdrNotificationCenter::deliver(const SdrNotification &notification)
{
    // Matches are copied under the lock and called without it, because the mutex is not recursive
    // and an observer may itself add or remove observers. The shared pointer keeps a callable
    // alive even if it is removed while running.
    std::vector<std::pair<Token, std::shared_ptr<Observer>>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[token, entry] : m_observers) {
            if (entry.first.isEmpty() || entry.first == notification.name)
                matching.emplace_back(token, entry.second);
        }
    }
    for (const auto &[token, observer] : matching) {
        // An observer removed by an earlier one in this round is skipped.
        bool stillRegistered = false;
        {
            std::lock_guard lock(m_mutex);
            stillRegistered = m_observers.count(token) > 0;
        }
        if (stillRegistered)
            (*observer)(notification);
    }
}
