// DTR keying on the machine's own clock: a text keyed at 20 and 50 WPM
// through a line driver that records the time of every edge. Each mark and
// space between edges should last a whole number of dits (60 and 24 ms);
// "worst_error_ms" is the largest distance from that, "mean_error_us" the
// average, "over_2ms" how many missed the 2 ms operators hear as uneven
// keying. The keying thread takes real-time priority where the system
// allows it ("realtime_priority" 1), as the keyer's own does.

#include "rig/keyer/DtrKeyer.h"
#include "rig/keyer/KeyingClock.h"
#include "rig/keyer/KeyingPriority.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void BM_DtrKeyingTiming(benchmark::State &state)
{
    const int wordsPerMinute = int(state.range(0));
    const double ditMs = DtrKeyer::ditMs(wordsPerMinute);
    const QByteArray text = wordsPerMinute < 30 ? QByteArrayLiteral("CQ TEST DE K1ABC") : QByteArrayLiteral("CQ TEST DE K1ABC K1ABC TEST");
    SteadyKeyingClock clock;
    // As the keyer's keying thread does.
    const KeyingPriority priority;
    double worstMs = 0.0;
    double totalUs = 0.0;
    long intervals = 0;
    long over2ms = 0;
    for (auto _ : state) {
        std::vector<std::chrono::nanoseconds> edges;
        edges.reserve(4096);
        bool level = false;
        DtrKeyer keyer(clock, {[&](bool down) {
                                   if (down != level) {
                                       edges.push_back(clock.now());
                                       level = down;
                                   }
                                   return true;
                               },
                               [](bool) {}});
        keyer.key(text, wordsPerMinute, 4, [] { return false; }, [](char) {});
        for (std::size_t i = 1; i < edges.size(); ++i) {
            const double ms = std::chrono::duration<double, std::milli>(edges[i] - edges[i - 1]).count();
            const double error = std::abs(ms - std::round(ms / ditMs) * ditMs);
            worstMs = std::max(worstMs, error);
            totalUs += error * 1000.0;
            ++intervals;
            over2ms += error > 2.0;
        }
    }
    state.counters["dit_ms"] = ditMs;
    state.counters["worst_error_ms"] = worstMs;
    state.counters["mean_error_us"] = intervals ? totalUs / double(intervals) : 0.0;
    state.counters["intervals"] = double(intervals);
    state.counters["over_2ms"] = double(over2ms);
    state.counters["realtime_priority"] = priority.raised() ? 1.0 : 0.0;
}
BENCHMARK(BM_DtrKeyingTiming)->Arg(20)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
