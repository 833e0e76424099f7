#pragma once

#include <chrono>

// Paces a long job's progress lines: one at most every interval, plus the
// last one, so a job over 100,000 records does not flood the main queue with
// lines nobody can read.
class JobProgress
{
public:
    explicit JobProgress(std::chrono::milliseconds interval = std::chrono::milliseconds(100))
        : m_interval(interval)
    {
    }

    // True when a line is due for this step (always for the last one).
    bool due(bool lastStep)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!lastStep && m_posted && now - m_last < m_interval)
            return false;
        m_posted = true;
        m_last = now;
        return true;
    }

private:
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_last;
    bool m_posted = false;
};
