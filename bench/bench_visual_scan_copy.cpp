// The band map's copy of the band sweep's 400 readings on the GUI thread
// while the sweep updates them every 5 ms (Arg 1) or back to back (Arg 2,
// the worst contention there can be); Arg 0 reads with no sweep, the
// machine's own noise to compare with. "worst_copy_us" is the longest single
// copy, "mean_copy_ns" the average one; "wrong_size" counts copies that were
// not whole (always 0: each copy is one published list).

#include "rig/core/VisualScanReadings.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr quint64 readingCount = 400;

void BM_VisualScanCopyWhileTheSweepUpdates(benchmark::State &state)
{
    VisualScanReadings readings;
    for (quint64 step = 0; step < readingCount; ++step)
        readings.record({14000000 + step * 500, step % 60});
    const int mode = int(state.range(0));
    std::atomic<bool> running{mode != 0};
    std::thread sweep([&] {
        for (quint64 pass = 0; running.load(std::memory_order_relaxed); ++pass) {
            readings.record({14000000 + (pass % readingCount) * 500, pass % 60});
            if (mode == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    constexpr int copies = 1000000;
    double worstNs = 0.0;
    double totalNs = 0.0;
    std::uint64_t wrongSize = 0;
    for (auto _ : state) {
        for (int i = 0; i < copies; ++i) {
            const auto started = std::chrono::steady_clock::now();
            const QList<SignalStrengthReading> copy = readings.readings();
            const double ns =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
            worstNs = std::max(worstNs, ns);
            totalNs += ns;
            wrongSize += copy.size() != qsizetype(readingCount);
            benchmark::DoNotOptimize(copy);
        }
    }
    running = false;
    sweep.join();
    state.counters["worst_copy_us"] = worstNs / 1000.0;
    state.counters["mean_copy_ns"] = totalNs / (double(copies) * double(state.iterations()));
    state.counters["wrong_size"] = double(wrongSize);
}
BENCHMARK(BM_VisualScanCopyWhileTheSweepUpdates)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
