// Shut-down waits at most 10 s for the session spots: the save of a full
// 24-hour list (114,688 spots, the list's cap) and its load at the next start
// must each take at most 2 s. The file's size is reported as a counter.

#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"
#include "tests/spots/intake/FakeSpotStoreHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// CPU seconds of the whole process (every queue's thread): the machine is
// shared, so the wall time alone says little.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

const qsizetype fullDayOfSpots = SpotStore::spotCap(24.0);

// A spot with what a cluster spot carries: call, spotter, comment, grid,
// position and path.
std::shared_ptr<DXSpotObject> clusterSpot(qsizetype i, const QDateTime &now)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("K%1ABC").arg(i % 10) + QString::number(i));
    spot->origin = DXSpotObject::OriginTelnet;
    spot->megahertz = 14.0 + double(i % 350) / 1000.0;
    spot->dxde = QStringLiteral("DL%1XYZ-#").arg(i % 100);
    spot->comments = QStringLiteral("CW 24 dB 28 WPM CQ");
    spot->grid = QStringLiteral("FN42");
    spot->latitude = 42.5;
    spot->longitude = -71.0;
    spot->timestamp = now.addSecs(-(i % 86400));
    spot->calculateSegments();
    return spot;
}

struct SessionFixture
{
    SessionFixture()
    {
        host.dataFolder = folder.path();
        store = makeStore();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (qsizetype i = 0; i < fullDayOfSpots; ++i)
            store->appendStationSpot(clusterSpot(i, now));
    }
    std::unique_ptr<SpotStore> makeStore()
    {
        return std::make_unique<SpotStore>(host, settings, SpotStore::Locks{spotsLock, indexLock, alarmsLock},
                                           SpotStore::Queues{storeQueue, indexQueue, mainQueue});
    }
    void drain()
    {
        storeQueue->drain(std::chrono::minutes(5));
        mainQueue->drain(std::chrono::minutes(5));
    }

    QTemporaryDir folder;
    NamedLock spotsLock{QStringLiteral("bench_spots")};
    NamedLock indexLock{QStringLiteral("bench_index")};
    NamedLock alarmsLock{QStringLiteral("bench_alarms")};
    DispatchQueuePtr storeQueue = DispatchQueue::createSerial(QStringLiteral("bench_spot_store_queue"));
    DispatchQueuePtr indexQueue = DispatchQueue::createSerial(QStringLiteral("bench_spot_index_queue"));
    // Stands in for the main queue: the bench thread runs no event loop.
    DispatchQueuePtr mainQueue = DispatchQueue::createSerial(QStringLiteral("bench_main_queue"));
    FakeSpotStoreHost host;
    SpotSettings settings;
    std::unique_ptr<SpotStore> store;
};

void BM_SaveFullDayOfSessionSpots(benchmark::State &state)
{
    SessionFixture fixture;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = processCpuSeconds();
        fixture.store->saveSessionsSpots();
        fixture.drain();
        cpu += processCpuSeconds() - start;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["file_MiB"] =
        double(QFileInfo(fixture.host.dataFolder + QStringLiteral("/") + SpotStore::sessionSpotsFileName).size())
        / 1048576.0;
}
BENCHMARK(BM_SaveFullDayOfSessionSpots)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadFullDayOfSessionSpots(benchmark::State &state)
{
    SessionFixture fixture;
    fixture.store->saveSessionsSpots();
    fixture.drain();
    double cpu = 0.0;
    for (auto _ : state) {
        std::unique_ptr<SpotStore> next = fixture.makeStore();
        const double start = processCpuSeconds();
        next->loadSessionSpots();
        fixture.drain();
        cpu += processCpuSeconds() - start;
        if (next->getFullSpotsArrayCount() != fullDayOfSpots) {
            state.SkipWithError("the list did not come back whole");
            break;
        }
        state.PauseTiming();
        next.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
}
BENCHMARK(BM_LoadFullDayOfSessionSpots)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
