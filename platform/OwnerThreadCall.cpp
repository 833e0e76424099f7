#include "platform/OwnerThreadCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Shared by the waiter and the job, so either may end first.
struct CallState
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool ran = false;
};

// Carries the job to the owner's thread as an event of high priority: a
// thread working through a long queue of its own jobs (a flood of contacts
// to show) takes it next, not after all of them.
class OwnerThreadJob : public QObject
{
public:
    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    explicit OwnerThreadJob(std::function<void()> job)
        : m_job(std::move(job))
    {
    }

    bool event(QEvent *event) override
    {
        if (event->type() != eventType())
            return QObject::event(event);
        m_job();
        deleteLater();
        return true;
    }

private:
    std::function<void()> m_job;
};

void postAheadOfQueuedJobs(QThread *thread, std::function<void()> job)
{
    auto *carrier = new OwnerThreadJob(std::move(job));
    carrier->moveToThread(thread);
    QCoreApplication::postEvent(carrier, new QEvent(OwnerThreadJob::eventType()), Qt::HighEventPriority);
}

} // namespace

void postToOwnerThread(QObject *owner, std::function<void()> job)
{
    if (!owner || !job)
        return;
    postAheadOfQueuedJobs(owner->thread(), [guard = QPointer<QObject>(owner), job = std::move(job)] {
        if (guard)
            job();
    });
}

bool runOnOwnerThread(QObject *owner, std::function<void()> job, std::chrono::milliseconds limit)
{
    if (!owner || !job)
        return false;
    QThread *ownerThread = owner->thread();
    if (ownerThread == QThread::currentThread()) {
        job();
        return true;
    }
    auto state = std::make_shared<CallState>();
    postAheadOfQueuedJobs(ownerThread, [state, guard = QPointer<QObject>(owner), job = std::move(job)] {
        const bool present = !guard.isNull();
        if (present)
            job();
        std::lock_guard lock(state->mutex);
        state->ran = present;
        state->done = true;
        state->ended.notify_all();
    });
    std::unique_lock lock(state->mutex);
    return state->ended.wait_for(lock, limit, [&] { return state->done; }) && state->ran;
}
