// The SDR radio's panadapter spot list under a busy radio: 5,000 spots in
// the list, and a "spot" status line every millisecond, each for a call
// already listed (its older spot removed, the new one appended under
// radio_spots_lock), parsed on the radio queue as received lines are. The
// GUI thread meanwhile reads the list between its event-loop runs, as a
// spot display would: by the published snapshot, and by a try-lock of
// radio_spots_lock that gives up at once when the parser holds it.
//
// Reported: "gui_worst_snapshot_us", the GUI thread's longest single read
// of the snapshot (a read never waits for a change in progress, so it stays
// at the machine's scheduling noise, which Arg 0 measures without spot
// lines), and "gui_snapshots_over_1ms" counts the reads that took longer
// than a millisecond; "gui_worst_trylock_us", the longest try-lock attempt (it never
// waits either; "gui_trylock_busy" counts the attempts that found the lock
// held); "spot_lines_per_s", the lines sent a second (1,000 expected), and
// "radio_queue_backlog_ms", how long the radio queue took to apply the lines
// still waiting when the run stopped (a queue that keeps up has next to none);
// "spots_listed", the list's length at the end (5,000 expected).

#include "platform/DispatchQueue.h"
#include "sdr/radio/Radio.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

constexpr int spotCount = 5000;

QString spotLine(long long index)
{
    return QStringLiteral("S1|spot %1 callsign=K%2AB rx_freq=%3 mode=CW spotter_callsign=W1AW "
                          "timestamp=1700000000 comment=cq lifetime_seconds=300")
        .arg(index)
        .arg(index % spotCount)
        .arg(14.0 + double(index % spotCount) / 10000.0, 0, 'f', 4);
}

void BM_RadioSpotsWhileTheGuiReadsThem(benchmark::State &state)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = closed.serverPort();
    closed.close();
    auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), 4992, QStringLiteral("FLEX-6600"),
                                                  QStringLiteral("B-E-N-C"), QStringLiteral("Bench"));
    record->applyVersion(QStringLiteral("3.3.28.0"));
    const auto radio = Radio::create(record, QStringLiteral("127.0.0.1"), closedPort, {}, QStringLiteral("Bench"));
    radio->radioRunQueue()->sync([&] {
        radio->parseRadioStream(QStringLiteral("H1"));
        for (long long index = 0; index < spotCount; ++index)
            radio->parseRadioStream(spotLine(index));
    });
    if (radio->radioSpots().size() != spotCount) {
        state.SkipWithError("the spot list was not filled");
        return;
    }

    const bool busy = state.range(0) != 0;
    std::atomic<bool> running{busy};
    std::atomic<long long> linesSent{0};
    // The radio: one spot line a millisecond, handed to the radio queue as the
    // socket reader hands each received line.
    std::thread radioSide([&] {
        auto next = std::chrono::steady_clock::now();
        for (long long index = spotCount; running.load(); ++index) {
            radio->testStatusMessage(spotLine(index));
            linesSent.fetch_add(1);
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
    });

    std::chrono::nanoseconds worstSnapshot{0};
    std::chrono::nanoseconds worstTryLock{0};
    long long reads = 0;
    long long tryLockBusy = 0;
    long long snapshotsOverOneMillisecond = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (int read = 0; read < 50; ++read) {
                auto start = std::chrono::steady_clock::now();
                const Radio::PanSpotList spots = radio->radioSpots();
                const auto took = std::chrono::steady_clock::now() - start;
                worstSnapshot = std::max(worstSnapshot, took);
                snapshotsOverOneMillisecond += took > std::chrono::milliseconds(1) ? 1 : 0;
                benchmark::DoNotOptimize(spots.size());

                start = std::chrono::steady_clock::now();
                std::unique_lock lock(radio->radio_spots_lock(), std::try_to_lock);
                worstTryLock = std::max(worstTryLock, std::chrono::steady_clock::now() - start);
                tryLockBusy += lock.owns_lock() ? 0 : 1;
                ++reads;
            }
        }
    }
    const auto stopped = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(stopped - began).count();
    running.store(false);
    radioSide.join();
    radio->radioRunQueue()->drain();
    const double backlogMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped).count();
    state.counters["gui_worst_snapshot_us"] = double(worstSnapshot.count()) / 1000.0;
    state.counters["gui_worst_trylock_us"] = double(worstTryLock.count()) / 1000.0;
    state.counters["gui_reads"] = double(reads);
    state.counters["gui_snapshots_over_1ms"] = double(snapshotsOverOneMillisecond);
    state.counters["radio_queue_backlog_ms"] = backlogMs;
    state.counters["gui_trylock_busy"] = double(tryLockBusy);
    state.counters["spot_lines_per_s"] = double(linesSent.load()) / seconds;
    state.counters["spots_listed"] = double(radio->radioSpots().size());
    radio->close();
    radio->radioRunQueue()->drain();
    DispatchQueue::main()->drain();
}
BENCHMARK(BM_RadioSpotsWhileTheGuiReadsThem)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
