// The rotctld reply path on the GUI thread while the read-back holds the
// reply queue: each socket read is split into lines, grouped into reply
// blocks and handed to the queue. The hand-over never waits for the lock, so
// the longest read ("longest_stall_us", "longest_hand_over_us") is the same
// whether another thread keeps the queue for 50 ms at a time (Arg 50) or lets
// go at once (Arg 0, the machine's own scheduling noise). Reads come every
// 100 us, far more often than rotctld answers a 2 s poll.

#include "rig/serial/SerialTiming.h"
#include "rotor/RotctldReplies.h"
#include "rotor/RotorLink.h"

#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QByteArray kRotorBenchBlock = "get_pos:\nAzimuth: 123.000000\nElevation: 0.000000\nRPRT 0\n";

// state.range(0): how many milliseconds the read-back keeps the queue each
// time; 0 shows the machine's own scheduling noise, to compare with.
void BM_RotctldHandOverWhileReadBackHoldsTheQueue(benchmark::State &state)
{
    const auto hold = std::chrono::milliseconds(state.range(0));
    SystemSerialTiming timing;
    RotorLink link(timing);
    RotctldReplies replies;
    std::atomic<bool> running{true};
    // The read-back: takes the queue for 50 ms, lets go briefly, again.
    std::thread readBack([&] {
        while (running.load()) {
            QList<HamlibReport> taken;
            link.reportLock().lock("bench", std::chrono::milliseconds(5000));
            std::this_thread::sleep_for(hold);
            link.reportLock().unlock();
            link.takeRotctlReports(taken);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::chrono::nanoseconds longest{0};
    int overOneMillisecond = 0;
    std::chrono::nanoseconds longestHandOver{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QList<HamlibReport> reports;
        replies.composeRotReports(replies.takeLines(kRotorBenchBlock), reports);
        const auto handOver = std::chrono::steady_clock::now();
        if (!link.appendRotctlReports(reports))
            link.deliverWaiting();
        longestHandOver = std::max(longestHandOver, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                        std::chrono::steady_clock::now() - handOver));
        const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
        longest = std::max(longest, took);
        overOneMillisecond += took > std::chrono::milliseconds(1) ? 1 : 0;
        // rotctld answers once per poll: a read every 100 us is already a flood.
        while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(100)) {
        }
    }
    running.store(false);
    readBack.join();
    state.counters["longest_stall_us"] = double(longest.count()) / 1000.0;
    state.counters["over_1ms"] = overOneMillisecond;
    state.counters["longest_hand_over_us"] = double(longestHandOver.count()) / 1000.0;
}
BENCHMARK(BM_RotctldHandOverWhileReadBackHoldsTheQueue)->Arg(0)->Arg(50)->Iterations(5000);

} // namespace

BENCHMARK_MAIN();
