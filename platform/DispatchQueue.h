#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class DispatchQueue;
using DispatchQueuePtr = std::shared_ptr<DispatchQueue>;

// A named queue of jobs. Serial queues run one job at a time, in order, on a
// shared elastic thread pool (there are dozens of queues in the program, not a
// thread each). The main queue runs its jobs on Qt's event loop in the GUI
// thread. Global queues are concurrent.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue>
{
public:
    using Job = std::function<void()>;
    enum class Kind { Serial, Concurrent, Main };
    enum class Priority { Background, Default, High };

    // A new serial queue, labelled as given (e.g. "com.quenbrysoftware.vlmr_qso_import_queue").
    static DispatchQueuePtr createSerial(const QString &label);
    // The queue of the GUI thread; needs a QCoreApplication for its jobs to run.
    static DispatchQueuePtr main();
    // The process-wide concurrent queue of a priority.
    static DispatchQueuePtr global(Priority priority = Priority::Default);

    static bool isMainThread();

    // Threads of the shared pool now alive (diagnostics and tests). The pool
    // grows while every worker is busy and jobs wait, up to maxWorkerThreads,
    // and a worker idle for a few seconds retires.
    static int workerThreadCount();
    static constexpr int maxWorkerThreads = 64;

    virtual ~DispatchQueue();

    const QString &label() const { return m_label; }
    Kind kind() const { return m_kind; }

    void async(Job job);
    // Runs the job and returns when it has run. A sync onto the queue the caller
    // is already running on runs the job in place instead of deadlocking.
    void sync(const Job &job);
    // Queues the job once the delay has passed (steady clock, so changes of
    // the wall clock do not move it). The queue stays alive until then.
    void after(std::chrono::nanoseconds delay, Job job);

    // True when the calling thread is running a job of this queue (for the main
    // queue: when it is the GUI thread).
    bool isCurrent() const;

    // Test helper: waits until the queue has no queued or running job, running
    // the main event loop meanwhile when called on the GUI thread. Returns false
    // on time-out.
    bool drain(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Jobs queued or running now (delayed jobs not yet due are not counted).
    int pendingJobs() const;

protected:
    DispatchQueue(const QString &label, Kind kind);

private:
    friend class DispatchQueuePrivate;
    QString m_label;
    Kind m_kind;
    std::unique_ptr<class DispatchQueuePrivate> d;
};
