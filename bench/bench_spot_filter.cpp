// The spot table's filter job over a full master list, and the GUI thread's
// calls while another thread holds the master list's lock for 2 s: none of
// them may wait for it (each must answer in far less than the 2 s).
// Reported: the job's time at 20,000 and 100,000 spots, and the slowest GUI
// call under the held lock as the counter "slowest_gui_call_ms".

#include "core/ModeAndBandTables.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterSettings.h"
#include "spots/views/SpotTableHost.h"
#include "tests/spots/intake/FakeSpotStoreHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <thread>

namespace {

const char *const bands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M"};
const char *const modes[] = {"CW", "SSB", "FT8", "RTTY"};

std::shared_ptr<DXSpotObject> clusterSpot(qsizetype i, const QDateTime &now)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(QStringLiteral("K%1ABC").arg(i % 10) + QString::number(i));
    spot->origin = DXSpotObject::OriginTelnet;
    spot->band = QString::fromLatin1(bands[i % 10]);
    spot->mode = QString::fromLatin1(modes[i % 4]);
    spot->mode_type = quint32(mappedModeType(spot->mode));
    spot->megahertz = 14.0 + double(i % 350) / 1000.0;
    spot->dxde = QStringLiteral("DL%1XYZ-#").arg(i % 100);
    spot->dxcc_country = QStringLiteral("United States");
    spot->dxcc_id = 291;
    spot->dxccBandStatus = quint32(i % 3);
    spot->comments = QStringLiteral("CW 24 dB 28 WPM CQ");
    spot->timestamp = now.addSecs(-(i % 86400));
    return spot;
}

class BenchTableHost : public SpotTableHost
{
public:
    explicit BenchTableHost(SpotStoreControl &store) : m_store(store) {}
    bool shuttingDown() const override { return false; }
    SpotStoreControl &spotStore() override { return m_store; }
    QSOList workedTodayArray() const override { return {}; }
    bool radioConnected() const override { return false; }
    double currentRxMhz() const override { return 0.0; }
    int frequencyToBandNumeric(double) const override { return 0; }
    QString frequencyToBand(double) const override { return QString(); }
    void refreshWatchedCalls() override {}
    void reloadPanadapterSpots() override {}
    void beep() override {}

private:
    SpotStoreControl &m_store;
};

// A store holding the spots, and a spot table filtering 20M, unconfirmed
// entities and a rejected-calls list out of it.
struct FilterFixture
{
    explicit FilterFixture(qsizetype count)
    {
        buildModeAndBandTables();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (qsizetype i = 0; i < count; ++i)
            store.appendStationSpot(clusterSpot(i, now));
        ClusterSpotsDataSource::FilterButtons boxes;
        boxes.bands.fill(true);
        boxes.bands[SpotFilterState::band20M] = false;
        boxes.confirmed = false;
        source.startClusterTable();
        source.rejectCallsChanged(true, QStringLiteral("K1ABC1, 14.100, ITALY, DL7XYZ-#"), false);
        source.bandButtonsChanged(boxes);
        drain();
    }
    void drain()
    {
        source.filterQueue()->drain(std::chrono::minutes(5));
        mainQueue->drain(std::chrono::minutes(5));
    }

    NamedLock spotsLock{QStringLiteral("bench_spots")};
    NamedLock indexLock{QStringLiteral("bench_index")};
    NamedLock alarmsLock{QStringLiteral("bench_alarms")};
    DispatchQueuePtr storeQueue = DispatchQueue::createSerial(QStringLiteral("bench_spot_store_queue"));
    DispatchQueuePtr indexQueue = DispatchQueue::createSerial(QStringLiteral("bench_spot_index_queue"));
    // Stands in for the main queue: the bench thread runs no event loop.
    DispatchQueuePtr mainQueue = DispatchQueue::createSerial(QStringLiteral("bench_main_queue"));
    FakeSpotStoreHost storeHost;
    SpotSettings spotSettings;
    SpotStore store{storeHost, spotSettings, SpotStore::Locks{spotsLock, indexLock, alarmsLock},
                    SpotStore::Queues{storeQueue, indexQueue, mainQueue}};
    BenchTableHost tableHost{store};
    SpotFilterSettings filterSettings;
    ClusterSpotsDataSource source{tableHost, filterSettings, mainQueue};
};

void BM_FilterJob(benchmark::State &state)
{
    FilterFixture fixture(state.range(0));
    for (auto _ : state) {
        fixture.source.filterAndSortSpots(true);
        fixture.drain();
    }
    state.counters["shown_spots"] = double(fixture.source.numberOfRows());
}
BENCHMARK(BM_FilterJob)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Another thread holds the master list's lock for 2 s; meanwhile the bench
// thread makes the GUI thread's calls and times the slowest.
void BM_GuiCallsWhileStoreLockHeld(benchmark::State &state)
{
    FilterFixture fixture(20000);
    const std::shared_ptr<DXSpotObject> spot = fixture.store.tryGetFullSpotsArraySnapShot()->first();
    fixture.source.setSelectedSpot(spot);
    for (auto _ : state) {
        std::atomic<bool> held{false};
        std::thread holder([&] {
            NamedLockGuard guard(fixture.spotsLock, "bench holder");
            held = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
        });
        while (!held)
            std::this_thread::yield();
        qint64 slowestNs = 0;
        const auto timed = [&slowestNs](const auto &call) {
            QElapsedTimer timer;
            timer.start();
            call();
            slowestNs = std::max(slowestNs, timer.nsecsElapsed());
        };
        timed([&] { benchmark::DoNotOptimize(fixture.source.spotQualifiesForTable(spot)); });
        timed([&] { benchmark::DoNotOptimize(fixture.source.numberOfRows()); });
        timed([&] { benchmark::DoNotOptimize(fixture.source.selectedSpot()); });
        timed([&] { benchmark::DoNotOptimize(fixture.source.findSpotsArraySnapShot(std::chrono::milliseconds(0))); });
        timed([&] { benchmark::DoNotOptimize(fixture.store.tryGetQualifiedSpotsArraySnapShot()); });
        timed([&] { benchmark::DoNotOptimize(fixture.store.getQualifiedSpotsArrayCount()); });
        timed([&] { fixture.source.filterAndSortSpots(true); });
        timed([&] { fixture.source.sortArrays(); });
        timed([&] { fixture.source.reloadClusterSpotsData(); });
        holder.join();
        fixture.drain();
        state.counters["slowest_gui_call_ms"] = double(slowestNs) / 1e6;
        if (slowestNs > 100'000'000)
            state.SkipWithError("a GUI-thread call waited for the master list's lock");
    }
}
BENCHMARK(BM_GuiCallsWhileStoreLockHeld)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The filters save themselves: into a preferences folder of the bench's
    // own, never the operator's.
    QTemporaryDir configFolder;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
