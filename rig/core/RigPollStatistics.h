#pragma once

#include <QtGlobal>

// The rig controller's poll counts since the driver started.
struct RigPollStatistics
{
    quint32 failedRun = 0;
    quint32 successes = 0;
    quint32 totalFailures = 0;
    double errorRate = 0.0;
};
