#pragma once

#include <sys/resource.h>

// CPU time in milliseconds, user and system, of this process (RUSAGE_SELF:
// every thread) or of its finished children (RUSAGE_CHILDREN). The machine
// the benchmarks run on is shared, so wall times say as much about the
// others' load as about the work; CPU times compare the work itself.
inline double cpuMSecs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto msecs = [](const timeval &time) { return double(time.tv_sec) * 1000.0 + double(time.tv_usec) / 1000.0; };
    return msecs(usage.ru_utime) + msecs(usage.ru_stime);
}
