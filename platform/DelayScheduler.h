#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// One thread that calls each scheduled function when its deadline comes, in
// deadline order. The functions only hand work to a queue, so they are short.
class DelayScheduler
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Fire = std::function<void()>;

    static DelayScheduler &instance();

    void schedule(TimePoint due, Fire fire);

    DelayScheduler() = default;
    DelayScheduler(const DelayScheduler &) = delete;
    DelayScheduler &operator=(const DelayScheduler &) = delete;

private:
    struct Entry
    {
        TimePoint due;
        std::uint64_t sequence; // keeps equal deadlines in the order scheduled
        Fire fire;
    };
    static bool later(const Entry &a, const Entry &b);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_heap;
    std::uint64_t m_nextSequence = 0;
    bool m_started = false;
};
