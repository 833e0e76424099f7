#pragma once

#include <chrono>

// The waits of start-up and shut-down; tests shorten them.
struct AppControllerTimings
{
    std::chrono::milliseconds featureSwitchTimeout{5000};
    std::chrono::milliseconds stationToolTipsDelay{5000};
    std::chrono::milliseconds updateCheckDelay{5000};
    std::chrono::milliseconds showMyStationDelay{10000};
    std::chrono::milliseconds cacheMaintenanceDelay{30000};
    std::chrono::milliseconds fileCacheCleanUpDelay{300000};
    std::chrono::milliseconds debugLogCheckDelay{900000};
    // How long a contact shown through the delegate keeps the radio's report
    // off the entry panel.
    std::chrono::milliseconds screenDisplayingQSOTime{5000};
    // Shut-down: the fallback final answer, the wait for the history and the
    // session spots, its poll, and the pause before the final answer.
    std::chrono::milliseconds terminateFallback{10000};
    // How long the steps that run on the main thread wait for it in all:
    // the final answer and the end of the event loop must still come within
    // the quit's ten seconds when the main thread is slow to take them.
    std::chrono::milliseconds mainThreadStepsLimit{5000};
    std::chrono::milliseconds savedWaitLimit{10000};
    std::chrono::milliseconds savedPollInterval{33};
    std::chrono::milliseconds finalAnswerDelay{1000};
};
