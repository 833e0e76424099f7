// The rotctld reply path on the GUI thread while the read-back holds the
// reply queue: each socket read is split into lines, grouped into reply
// blocks and handed to the queue. The hand-over must never wait for the
// lock, so the longest single hand-over ("longest_stall_us") stays in
// microseconds even while another thread keeps the queue for 50 ms at a time.

#include "rig/serial/SerialTiming.h"
#include "rotor/RotctldReplies.h"
#include "rotor/RotorLink.h"

#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QByteArray kRotorBenchBlock = "get_pos:\nAzimuth: 123.000000\nElevation: 0.000000\nRPRT 0\n";

void BM_RotctldHandOverWhileReadBackHoldsTheQueue(benchmark::State &state)
{
    SystemSerialTiming timing;
    RotorLink link(timing);
    RotctldReplies replies;
    std::atomic<bool> running{true};
    // The read-back: takes the queue for 50 ms, lets go briefly, again.
    std::thread readBack([&] {
        while (running.load()) {
            QList<HamlibReport> taken;
            link.reportLock().lock("bench", std::chrono::milliseconds(5000));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            link.reportLock().unlock();
            link.takeRotctlReports(taken);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::chrono::nanoseconds longest{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QList<HamlibReport> reports;
        replies.composeRotReports(replies.takeLines(kRotorBenchBlock), reports);
        if (!link.appendRotctlReports(reports))
            link.deliverWaiting();
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - start));
    }
    running.store(false);
    readBack.join();
    state.counters["longest_stall_us"] = double(longest.count()) / 1000.0;
}
BENCHMARK(BM_RotctldHandOverWhileReadBackHoldsTheQueue)->Iterations(20000);

} // namespace

BENCHMARK_MAIN();
