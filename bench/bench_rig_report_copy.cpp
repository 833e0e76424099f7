// The rig report's copy for the GUI thread while the tune queue publishes
// polls back to back: the reader takes 1,000,000 copies and never waits for
// the writer. "worst_copy_us" is the longest single copy (the machine's own
// scheduling noise included), "mean_copy_ns" the average one. Arg 0 runs the
// reader alone, the machine's noise to compare with; Arg 1 with the writer.

#include "rig/core/RigReportSnapshot.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

void BM_RigReportCopyWhileTheWriterPublishesAtFullSpeed(benchmark::State &state)
{
    RigReportSnapshot snapshot;
    std::atomic<bool> running{state.range(0) != 0};
    std::thread writer([&] {
        RigReport report;
        for (std::uint64_t hertz = 1; running.load(std::memory_order_relaxed); ++hertz) {
            report.setRxCycles(hertz);
            report.report_number = hertz;
            snapshot.publish(report);
        }
    });
    constexpr int copies = 1000000;
    double worstNs = 0.0;
    double totalNs = 0.0;
    std::uint64_t torn = 0;
    for (auto _ : state) {
        for (int i = 0; i < copies; ++i) {
            const auto started = std::chrono::steady_clock::now();
            const RigReport copy = snapshot.read();
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
            worstNs = std::max(worstNs, ns);
            totalNs += ns;
            torn += copy.report_number != copy.rxCycles;
            benchmark::DoNotOptimize(copy);
        }
    }
    running = false;
    writer.join();
    state.counters["worst_copy_us"] = worstNs / 1000.0;
    state.counters["mean_copy_ns"] = totalNs / (double(copies) * double(state.iterations()));
    state.counters["torn_copies"] = double(torn);
}
BENCHMARK(BM_RigReportCopyWhileTheWriterPublishesAtFullSpeed)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
