#include "platform/WorkerPool.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <system_error>
#include <thread>

WorkerPool &WorkerPool::instance()
{
    // Never destroyed: detached workers may still wait on it while the
    // process exits.
    static WorkerPool *pool = new WorkerPool(DispatchQueue::maxWorkerThreads, std::chrono::seconds(5));
    return *pool;
}

WorkerPool::WorkerPool(int maxWorkers, std::chrono::milliseconds idleTimeout)
    : m_maxWorkers(maxWorkers), m_idleTimeout(idleTimeout)
{
}

void WorkerPool::submit(Task task)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_tasks.push_back(std::move(task));
    // Idle workers already woken still count as idle until they take a task,
    // so this spots exactly the tasks no worker will pick up.
    if (m_tasks.size() > std::size_t(m_idleWorkers) && m_workers < m_maxWorkers)
        startWorkerLocked();
    if (m_idleWorkers > 0)
        m_taskArrived.notify_one();
}

int WorkerPool::workerCount() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_workers;
}

void WorkerPool::startWorkerLocked()
{
    try {
        std::thread(&WorkerPool::workerLoop, this).detach();
        ++m_workers;
    } catch (const std::system_error &error) {
        // The task stays queued for the workers we have.
        debugLog(QStringLiteral("WorkerPool:cannot start a thread [%1]").arg(QString::fromLocal8Bit(error.what())));
    }
}

void WorkerPool::workerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idleWorkers;
        const bool gotTask = m_taskArrived.wait_for(lock, m_idleTimeout, [this] { return !m_tasks.empty(); });
        --m_idleWorkers;
        if (!gotTask) {
            --m_workers;
            return;
        }
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr; // its captures die before the worker counts as idle
        lock.lock();
    }
}
