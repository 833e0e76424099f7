#include "platform/DispatchQueue.h"

#include "platform/DebugLog.h"
#include "platform/DelayScheduler.h"
#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <unistd.h>

namespace {

thread_local const DispatchQueue *t_currentQueue = nullptr;

// Marks the calling thread as running jobs of a queue, and puts back whatever
// it was running before (a sync in place nests).
class CurrentQueueScope
{
public:
    explicit CurrentQueueScope(const DispatchQueue *queue) : m_previous(t_currentQueue) { t_currentQueue = queue; }
    ~CurrentQueueScope() { t_currentQueue = m_previous; }
    CurrentQueueScope(const CurrentQueueScope &) = delete;
    CurrentQueueScope &operator=(const CurrentQueueScope &) = delete;

private:
    const DispatchQueue *m_previous;
};

// A serial queue gives other queues a turn at the pool after this many jobs.
constexpr int serialBatchLimit = 32;

// How often a drain on the GUI thread goes back to the event loop.
constexpr std::chrono::milliseconds guiDrainSlice{2};

} // namespace

class DispatchQueuePrivate
{
public:
    explicit DispatchQueuePrivate(DispatchQueue *queue) : q(queue) {}

    void runJob(const DispatchQueue::Job &job) const;
    int pendingLocked() const { return int(jobs.size()) + running; }
    void finishOneLocked();

    void asyncSerial(DispatchQueue::Job job);
    void serviceSerial(const DispatchQueuePtr &self);
    void asyncConcurrent(DispatchQueue::Job job);
    void asyncMain(DispatchQueue::Job job);
    void postMainEventsLocked();
    bool runOneMainJob();
    void syncByWaiting(const DispatchQueue::Job &job);
    bool syncInPlaceWhenIdle(const DispatchQueue::Job &job);

    DispatchQueue *q;
    mutable std::mutex mutex;
    std::condition_variable becameIdle;
    std::deque<DispatchQueue::Job> jobs;
    int running = 0;
    bool serviceQueued = false; // serial: a service task sits in the pool
    int postedEvents = 0;       // main: events posted to Qt and not yet run
};

void DispatchQueuePrivate::runJob(const DispatchQueue::Job &job) const
{
    // A job that throws must not take a pool thread (or the event loop) down.
    try {
        job();
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("DispatchQueue:job on %1 threw [%2]").arg(q->label(), QString::fromLocal8Bit(error.what())));
    } catch (...) {
        debugLog(QStringLiteral("DispatchQueue:job on %1 threw").arg(q->label()));
    }
}

void DispatchQueuePrivate::finishOneLocked()
{
    --running;
    if (pendingLocked() == 0)
        becameIdle.notify_all();
}

void DispatchQueuePrivate::asyncSerial(DispatchQueue::Job job)
{
    std::lock_guard<std::mutex> guard(mutex);
    jobs.push_back(std::move(job));
    if (serviceQueued)
        return;
    serviceQueued = true;
    DispatchQueuePtr self = q->shared_from_this();
    WorkerPool::instance().submit([self] { self->d->serviceSerial(self); });
}

void DispatchQueuePrivate::serviceSerial(const DispatchQueuePtr &self)
{
    CurrentQueueScope scope(q);
    for (int done = 0;; ++done) {
        DispatchQueue::Job job;
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (jobs.empty()) {
                serviceQueued = false;
                return;
            }
            if (done == serialBatchLimit) {
                WorkerPool::instance().submit([self] { self->d->serviceSerial(self); });
                return;
            }
            job = std::move(jobs.front());
            jobs.pop_front();
            ++running;
        }
        runJob(job);
        job = nullptr; // captures die before the queue can count as idle
        std::lock_guard<std::mutex> guard(mutex);
        finishOneLocked();
    }
}

void DispatchQueuePrivate::asyncConcurrent(DispatchQueue::Job job)
{
    {
        std::lock_guard<std::mutex> guard(mutex);
        ++running;
    }
    DispatchQueuePtr self = q->shared_from_this();
    WorkerPool::instance().submit([self, job = std::move(job)]() mutable {
        DispatchQueuePrivate *d = self->d.get();
        {
            CurrentQueueScope scope(self.get());
            d->runJob(job);
            job = nullptr;
        }
        std::lock_guard<std::mutex> guard(d->mutex);
        d->finishOneLocked();
    });
}

void DispatchQueuePrivate::asyncMain(DispatchQueue::Job job)
{
    std::lock_guard<std::mutex> guard(mutex);
    jobs.push_back(std::move(job));
    postMainEventsLocked();
}

// One posted event per job, so the main queue's jobs interleave with the rest
// of Qt's events in order. Qt's own hand-over between threads is invisible to
// the thread sanitizer, so the posted function captures nothing and the job
// crosses through our mutex, under which the event is also posted.
void DispatchQueuePrivate::postMainEventsLocked()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return; // kept until an application exists (or a drain on the GUI thread runs them)
    while (postedEvents < int(jobs.size())) {
        QMetaObject::invokeMethod(application, [] { DispatchQueue::main()->d->runOneMainJob(); }, Qt::QueuedConnection);
        ++postedEvents;
    }
}

bool DispatchQueuePrivate::runOneMainJob()
{
    DispatchQueue::Job job;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (postedEvents > 0)
            --postedEvents;
        if (jobs.empty())
            return false; // already run by a drain
        job = std::move(jobs.front());
        jobs.pop_front();
        ++running;
    }
    runJob(job);
    job = nullptr;
    std::lock_guard<std::mutex> guard(mutex);
    finishOneLocked();
    return true;
}

// A serial queue with nothing queued or running takes a sync job on the
// caller's own thread, as the queue: no pool thread is woken and the caller
// does not sleep, which at a contest's spot rate is most of a hand-over's
// cost. Jobs queued meanwhile wait behind it, as behind any job of the queue.
// The GUI thread never runs a queue's job this way: what asks whether it is
// on the GUI thread keeps its answer.
bool DispatchQueuePrivate::syncInPlaceWhenIdle(const DispatchQueue::Job &job)
{
    if (DispatchQueue::isMainThread())
        return false;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (serviceQueued || running > 0 || !jobs.empty())
            return false;
        serviceQueued = true; // the queue is taken: async jobs line up
        ++running;
    }
    {
        CurrentQueueScope scope(q);
        runJob(job);
    }
    std::lock_guard<std::mutex> guard(mutex);
    finishOneLocked();
    if (jobs.empty()) {
        serviceQueued = false;
    } else {
        DispatchQueuePtr self = q->shared_from_this();
        WorkerPool::instance().submit([self] { self->d->serviceSerial(self); });
    }
    return true;
}

void DispatchQueuePrivate::syncByWaiting(const DispatchQueue::Job &job)
{
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    q->async([&] {
        runJob(job);
        std::lock_guard<std::mutex> guard(doneMutex);
        done = true;
        doneChanged.notify_one();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneChanged.wait(lock, [&] { return done; });
}

DispatchQueue::DispatchQueue(const QString &label, Kind kind)
    : m_label(label), m_kind(kind), d(std::make_unique<DispatchQueuePrivate>(this))
{
}

DispatchQueue::~DispatchQueue() = default;

DispatchQueuePtr DispatchQueue::createSerial(const QString &label)
{
    return DispatchQueuePtr(new DispatchQueue(label, Kind::Serial));
}

DispatchQueuePtr DispatchQueue::main()
{
    // Never destroyed: jobs may be queued to it while the process exits.
    static const DispatchQueuePtr *queue = new DispatchQueuePtr(new DispatchQueue(QStringLiteral("main"), Kind::Main));
    return *queue;
}

DispatchQueuePtr DispatchQueue::global(Priority priority)
{
    static const DispatchQueuePtr *queues = new DispatchQueuePtr[3]{
        DispatchQueuePtr(new DispatchQueue(QStringLiteral("global.background"), Kind::Concurrent)),
        DispatchQueuePtr(new DispatchQueue(QStringLiteral("global.default"), Kind::Concurrent)),
        DispatchQueuePtr(new DispatchQueue(QStringLiteral("global.high"), Kind::Concurrent)),
    };
    switch (priority) {
    case Priority::Background:
        return queues[0];
    case Priority::High:
        return queues[2];
    case Priority::Default:
        break;
    }
    return queues[1];
}

bool DispatchQueue::isMainThread()
{
    // Qt's GUI thread is the thread that started the process, whose thread id
    // on Linux equals the process id.
    static thread_local const bool mainThread = ::gettid() == ::getpid();
    return mainThread;
}

int DispatchQueue::workerThreadCount() { return WorkerPool::instance().workerCount(); }

void DispatchQueue::async(Job job)
{
    if (!job)
        return;
    switch (m_kind) {
    case Kind::Serial:
        d->asyncSerial(std::move(job));
        break;
    case Kind::Concurrent:
        d->asyncConcurrent(std::move(job));
        break;
    case Kind::Main:
        d->asyncMain(std::move(job));
        break;
    }
}

void DispatchQueue::sync(const Job &job)
{
    if (!job)
        return;
    if (isCurrent()) {
        d->runJob(job);
        return;
    }
    if (m_kind == Kind::Concurrent) {
        // A concurrent queue has no order to keep: run on the caller's thread.
        {
            std::lock_guard<std::mutex> guard(d->mutex);
            ++d->running;
        }
        {
            CurrentQueueScope scope(this);
            d->runJob(job);
        }
        std::lock_guard<std::mutex> guard(d->mutex);
        d->finishOneLocked();
        return;
    }
    if (m_kind == Kind::Serial && d->syncInPlaceWhenIdle(job))
        return;
    d->syncByWaiting(job);
}

void DispatchQueue::after(std::chrono::nanoseconds delay, Job job)
{
    if (!job)
        return;
    const auto due = std::chrono::steady_clock::now()
                     + std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay);
    DispatchQueuePtr self = shared_from_this();
    DelayScheduler::instance().schedule(due, [self, job = std::move(job)]() mutable { self->async(std::move(job)); });
}

bool DispatchQueue::isCurrent() const
{
    if (m_kind == Kind::Main)
        return isMainThread();
    return t_currentQueue == this;
}

bool DispatchQueue::drain(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const bool onGuiThread = isMainThread();
    for (;;) {
        if (onGuiThread) {
            if (QCoreApplication::instance()) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            } else if (m_kind == Kind::Main) {
                while (d->runOneMainJob()) {
                }
            }
        }
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->pendingLocked() == 0)
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto wakeUp = onGuiThread ? std::min(deadline, now + guiDrainSlice) : deadline;
        d->becameIdle.wait_until(lock, wakeUp);
    }
}

int DispatchQueue::pendingJobs() const
{
    std::lock_guard<std::mutex> guard(d->mutex);
    return d->pendingLocked();
}
