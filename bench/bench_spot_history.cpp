// Shut-down waits at most 10 s for the spot history: the save of a
// 200,000-entry history and its load at the next start must each take at
// most 2 s. The file's size is reported as a counter.

#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotArchiveFiles.h"
#include "spots/views/HistoryDataSource.h"
#include "spots/views/SpotHistorySettings.h"
#include "tests/spots/views/FakeSpotHistoryHost.h"

#include <QCoreApplication>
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

constexpr qsizetype historyEntries = 200000;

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

struct HistoryFixture
{
    HistoryFixture()
    {
        host.folder = folder.path();
        source = makeSource();
        // The history of a busy day, written as a shut-down leaves it and
        // loaded as the next start does.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<DXSpotPtr> spots;
        spots.reserve(historyEntries);
        for (qsizetype i = 0; i < historyEntries; ++i)
            spots.append(clusterSpot(i, now));
        encodeSpots(spots, folder.path() + QStringLiteral("/") + HistoryDataSource::historyFileName(), false);
        source->startUp();
        drain(*source);
    }
    std::unique_ptr<HistoryDataSource> makeSource()
    {
        return std::make_unique<HistoryDataSource>(host, settings, mainQueue);
    }
    void drain(HistoryDataSource &history)
    {
        for (int round = 0; round < 3; ++round) {
            history.historyQueue()->drain(std::chrono::minutes(10));
            mainQueue->drain(std::chrono::minutes(10));
        }
    }

    QTemporaryDir folder;
    // Stands in for the main queue: the bench thread runs no event loop.
    DispatchQueuePtr mainQueue = DispatchQueue::createSerial(QStringLiteral("bench_main_queue"));
    FakeSpotHistoryHost host;
    SpotHistorySettings settings;
    std::unique_ptr<HistoryDataSource> source;
};

void BM_SaveSpotHistory(benchmark::State &state)
{
    HistoryFixture fixture;
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = processCpuSeconds();
        fixture.source->shutDown();
        fixture.drain(*fixture.source);
        cpu += processCpuSeconds() - start;
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["file_MiB"] =
        double(QFileInfo(fixture.host.folder + QStringLiteral("/") + HistoryDataSource::historyFileName()).size())
        / 1048576.0;
}
BENCHMARK(BM_SaveSpotHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadSpotHistory(benchmark::State &state)
{
    HistoryFixture fixture;
    double cpu = 0.0;
    for (auto _ : state) {
        std::unique_ptr<HistoryDataSource> next = fixture.makeSource();
        const double start = processCpuSeconds();
        next->startUp();
        fixture.drain(*next);
        cpu += processCpuSeconds() - start;
        if (next->shownSnapshot()->historyCount != historyEntries) {
            state.SkipWithError("the history did not come back whole");
            break;
        }
        state.PauseTiming();
        next.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
}
BENCHMARK(BM_LoadSpotHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
