/*
 * Keeps pending functions in a heap under one mutex, and a thread started by the first schedule
 * sleeps until the front entry is due, then runs it. A slow function delays those behind it.
 */
#include "platform/DelayScheduler.h"

#include <algorithm>
#include <thread>

DelayScheduler &DelayScheduler::instance()
{
    // Never destroyed: its detached thread waits on it until the process ends.
    static DelayScheduler *scheduler = new DelayScheduler;
    return *scheduler;
}

// Reversed on purpose: the standard heap puts its largest element first, so "later" ordering
// brings the earliest deadline to the front.
bool DelayScheduler::later(const Entry &a, const Entry &b)
{
    if (a.due != b.due)
        return a.due > b.due;
    return a.sequence > b.sequence;
}

void DelayScheduler::schedule(TimePoint due, Fire fire)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_started) {
        std::thread(&DelayScheduler::run, this).detach();
        m_started = true;
    }
    // Only a new earliest deadline must cut the thread's sleep short.
    const bool newFirst = m_heap.empty() || due < m_heap.front().due;
    m_heap.push_back(Entry{due, m_nextSequence++, std::move(fire)});
    std::push_heap(m_heap.begin(), m_heap.end(), later);
    if (newFirst)
        m_changed.notify_one();
}

void DelayScheduler::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_heap.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const TimePoint due = m_heap.front().due;
        if (std::chrono::steady_clock::now() < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        std::pop_heap(m_heap.begin(), m_heap.end(), later);
        Fire fire = std::move(m_heap.back().fire);
        m_heap.pop_back();
        lock.unlock();
        // Runs and is destroyed unlocked, so it may schedule again without deadlock.
        fire();
        fire = nullptr;
        lock.lock();
    }
}
