#pragma once

#include "platform/DispatchTimer.h"

#include <atomic>
#include <mutex>

// The delegate's run flags, read by jobs on other queues, which may outlive
// the delegate: they hold it by a shared pointer.
struct AppRunFlags
{
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> controllersStarted{false};
    std::atomic<bool> gone{false};
    std::atomic<bool> geolocsLoaded{false};
    std::atomic<bool> updatingFiles{false};
    std::atomic<bool> historySaved{false};
    std::atomic<bool> sessionSpotsSaved{false};
    std::atomic<bool> shutDownJobRunning{false};
    std::atomic<bool> finalAnswerGiven{false};
    std::atomic<bool> midnightActionScheduled{false};
    // The log file's close: not begun, under way, or done.
    enum LogClose { NotBegun, Closing, Closed };
    std::atomic<int> logClose{NotBegun};
    std::mutex timersMutex;
    DispatchTimerPtr cacheTimer;
    DispatchTimerPtr debugTimer;
};
