#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The threads behind every dispatch queue but the main one. Starts a worker
// only when a task would otherwise wait for one (a worker blocked in a sync
// counts as busy), so a program with dozens of mostly idle queues runs on a
// handful of threads. Workers idle for a while retire.
class WorkerPool
{
public:
    using Task = std::function<void()>;

    static WorkerPool &instance();

    void submit(Task task);
    int workerCount() const;

    WorkerPool(int maxWorkers, std::chrono::milliseconds idleTimeout);
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

private:
    void startWorkerLocked();
    void workerLoop();

    const int m_maxWorkers;
    const std::chrono::milliseconds m_idleTimeout;
    mutable std::mutex m_mutex;
    std::condition_variable m_taskArrived;
    std::deque<Task> m_tasks;
    int m_workers = 0;
    int m_idleWorkers = 0;
};
