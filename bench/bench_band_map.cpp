// One band-map redraw with 20,000 stored spots, 5,000 of them on 20 m: the
// GUI thread's time, once with the store free and once while another thread
// holds the store's lock (the redraw must not wait for it).
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/views/BandMapSettings.h"
#include "spots/views/BandsController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

struct BenchBandStore : NullSpotStoreControl
{
    NamedLock lock{QStringLiteral("bench_dx_spots_array_lock")};
    SpotsArray spots;
    // Never waits: a held lock gives nullopt at once, and the caller has to do without new spots.
    // The copy is made under the lock, so it cannot mix two states of the array.
    std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() override
    {
        if (!lock.tryLock())
            return std::nullopt;
        SpotsArray copy = spots;
        lock.unlock();
        return copy;
    }
    qsizetype getFullSpotsArrayCount() const override { return spots.size(); }
};

struct BenchBandHost : BandMapHost
{
    BenchBandStore store;
    std::function<void()> delayed;
    SpotStoreControl &spotStore() override { return store; }
    QColor spotAgeColor(int) const override { return Qt::red; }
    bool darkWindows() const override { return false; }
    double bandLowerLimit(const QString &band) const override
    {
        const int index = BandMapBands::indexOfName(band);
        // An unknown band name has a negative index and gets 0 instead of reading outside the band
        // table.
        return index < 0 ? 0.0 : BandMapBands::all()[index].layoutLower;
    }
    double bandUpperLimit(const QString &band) const override
    {
        const int index = BandMapBands::indexOfName(band);
        return index < 0 ? 0.0 : BandMapBands::all()[index].layoutUpper;
    }
    SubBandEdges subBandEdges(const QString &) const override { return {}; }
    QString frequencyToBand(double) const override { return QStringLiteral("20M"); }
    int frequencyToBandNumeric(double) const override { return 12; }
    bool radioConnected() const override { return true; }
    double getRxFrequency() const override { return 14.074; }
    bool canTune(double) const override { return true; }
    void setPollingDisabled(bool) override {}
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &) override {}
    void queueTuneWithFrequency(double) override {}
    VisualScanState visualScan() const override { return {}; }
    void emptyVisualScanReadings() override {}
    void requestLookup(const std::shared_ptr<DXSpotObject> &) override {}
    void clusterSpot(const QString &) override {}
    void autoRotateToLatitude(double, double, const QString &) override {}
    void showMainStatus(const QString &) override {}
    void beep() override {}
    bool bandMapShowing() const override { return true; }
    bool detachedBandsActive() const override { return false; }
    void calculateAllBandsWorkedMaps(const QString &) override {}
    // Keeps the work instead of scheduling it, so the fixture decides when it runs. The delay is
    // ignored, and a later request replaces an earlier one.
    void runOnMainAfter(std::chrono::milliseconds, std::function<void()> work) override { delayed = std::move(work); }
    // The repeated work is dropped, so no timer tick can fall into a measured redraw; the returned
    // stop function has nothing to stop.
    std::function<void()> startRepeatingTimer(std::chrono::milliseconds, std::function<void()>) override
    {
        return [] {};
    }
};

// 5,000 spots on 20 m, the rest spread over the other bands.
SpotsArray benchBandSpots()
{
    SpotsArray spots;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 20000; ++i) {
        // Index 5 is kept for every fourth spot. The others take 0 to 4 as they are and move 5 to
        // 12 up by one, so they skip it: spot 3 goes to index 3, spot 5 to index 6.
        const int band = i % 4 == 0 ? 5 : (i % 13 < 5 ? i % 13 : i % 13 + 1);
        const BandMapBand &info = BandMapBands::all()[band];
        auto spot = std::make_shared<DXSpotObject>();
        spot->combinedCallsign = QStringLiteral("K%1AB").arg(i);
        spot->band_numeric = quint32(info.number);
        spot->band = QLatin1String(info.name);
        // The fraction runs from 0 to 0.999, so a spot never reaches the upper edge. Spot 4 gives
        // 31676 % 1000 = 676, or 0.676 of the band's width; spot 1004 lands on the same place, so
        // labels crowd there.
        spot->megahertz = info.layoutLower + (info.layoutUpper - info.layoutLower) * ((i * 7919) % 1000) / 1000.0;
        spot->origin = DXSpotObject::OriginTelnet;
        spot->timestamp = now.addSecs(-(i % 3600));
        spots << spot;
    }
    return spots;
}

struct BenchBandFixture
{
    // Settings and host come before the controller, which is given both and must be destroyed
    // first.
    BandMapSettings settings;
    BenchBandHost host;
    BandsController bands{host, settings};
    BenchBandFixture()
    {
        host.store.spots = benchBandSpots();
        bands.resize(1400, 900);
        bands.show();
        bands.startBandsController();
        // Runs the work kept by runOnMainAfter(). Calling an empty std::function throws, so this
        // relies on the start above having asked for some.
        host.delayed();
    }
};

void BM_BandMapRedraw(benchmark::State &state)
{
    BenchBandFixture fixture;
    for (auto _ : state)
        fixture.bands.grab();
    state.counters["labels"] = double(fixture.bands.labels().size());
}
BENCHMARK(BM_BandMapRedraw)->Unit(benchmark::kMillisecond)->Iterations(20);

// Another thread holds the store's lock 2 s while the GUI thread redraws;
// redraw_ms is the redraw alone.
void BM_BandMapRedrawWhileStoreLockHeld(benchmark::State &state)
{
    BenchBandFixture fixture;
    // One redraw with the lock free keeps first-time work out of the measured one.
    fixture.bands.grab();
    for (auto _ : state) {
        std::atomic<bool> held{false};
        std::thread holder([&] {
            NamedLockGuard guard(fixture.host.store.lock, "bench holder");
            held = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
        });
        // The timer may start only once the lock is really taken; otherwise the redraw could
        // finish before the holder gets it.
        while (!held)
            std::this_thread::yield();
        QElapsedTimer timer;
        timer.start();
        fixture.bands.grab();
        // Read before the join, which lasts until the holder's two seconds are over.
        const qint64 elapsed = timer.nsecsElapsed();
        holder.join();
        state.counters["redraw_ms"] = double(elapsed) / 1e6;
        // One second is half the hold: a redraw that waited for the lock would take close to two.
        if (elapsed > 1'000'000'000)
            state.SkipWithError("the redraw waited for the store's lock");
    }
}
BENCHMARK(BM_BandMapRedrawWhileStoreLockHeld)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // The band map saves its boxes: into a preferences folder of the
    // bench's own, never the operator's.
    QTemporaryDir configFolder;
    // Both variables must be set before the application object exists, since Qt chooses its
    // platform plugin while constructing it.
    qputenv("XDG_CONFIG_HOME", configFolder.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
