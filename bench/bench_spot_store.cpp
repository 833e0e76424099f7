// Storing cluster spots in the program's own spot store, with the host the
// program gives it (AppSpotStore in a whole AppController): ageing, the
// duplicate rule, the list, the history, the index and the redisplay and
// follow-up on the main queue, with 1,000, 10,000 and 20,000 spots held.
// Target: at least 10,000 stored spots a second with 20,000 held, and a cost
// per spot that does not grow with the spots held.
//
// Anchor, measured in the same run: the least any store does for a spot (put
// at the top of a list of the same size held and filed by its call), so the
// figures can be read against the machine's speed at that moment.

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/AppSpotStore.h"
#include "app/ControllerSet.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

constexpr qsizetype storedPerRound = 5000;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A cluster spot as the intake hands it on: a skimmer or an ordinary
// spotter, one of three bands, a time within the last hour. One spot in ten
// repeats an earlier call on its frequency from another spotter.
std::shared_ptr<DXSpotObject> clusterSpot(qsizetype i, QRandomGenerator &random, const QDateTime &now)
{
    auto spot = std::make_shared<DXSpotObject>();
    const qsizetype callNumber = i % 10 == 9 ? i - 9 : i;
    spot->loadSpotWithCall(QStringLiteral("K%1A").arg(callNumber % 10) + QString::number(callNumber, 36).toUpper());
    spot->origin = DXSpotObject::OriginTelnet;
    spot->megahertz = (callNumber % 3 == 0 ? 7.0 : callNumber % 3 == 1 ? 14.0 : 21.0) + double(callNumber % 300) / 1000.0;
    spot->band = callNumber % 3 == 0 ? QStringLiteral("40M") : callNumber % 3 == 1 ? QStringLiteral("20M")
                                                                                   : QStringLiteral("15M");
    spot->mode = QStringLiteral("CW");
    spot->dxde = QStringLiteral("DL%1XYZ-#").arg(i % 100);
    spot->dxde_skimmer = true;
    spot->comments = QStringLiteral("CW 24 dB 28 WPM CQ");
    spot->latitude = 42.5;
    spot->longitude = -71.0;
    spot->timestamp = now.addSecs(-random.bounded(3000));
    return spot;
}

class StoreBench
{
public:
    StoreBench()
    {
        controller = std::make_unique<AppController>();
        // Waking makes the store with the program's queues and locks.
        controller->initVarsAndContainers();
        controller->settings().spots.ageSpotsTitle.set(QStringLiteral("24 Hours"));
    }

    SpotStore &store() { return controller->spotStore()->store(); }

    // Until the list holds count spots besides the own-station marker a
    // clear keeps.
    void waitUntilHeld(qsizetype count)
    {
        while (store().getFullSpotsArrayCount() != m_kept + count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    void refill(qsizetype held)
    {
        store().clearAllSpots();
        controller->queues().spotStore->drain();
        DispatchQueue::main()->drain();
        m_kept = store().getFullSpotsArrayCount();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (qsizetype i = 0; i < held; ++i)
            store().addSpotToList(clusterSpot(m_next++ * 10, m_random, now), false);
        waitUntilHeld(held);
        DispatchQueue::main()->drain();
    }

    // The spots of one round, made before the clock starts.
    QList<std::shared_ptr<DXSpotObject>> newSpots()
    {
        QList<std::shared_ptr<DXSpotObject>> spots;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (qsizetype i = 0; i < storedPerRound; ++i)
            spots.append(clusterSpot(m_next++ * 10, m_random, now));
        return spots;
    }

    std::unique_ptr<AppController> controller;

private:
    QRandomGenerator m_random{148};
    qsizetype m_next = 1;
    qsizetype m_kept = 0;
};

StoreBench &bench()
{
    static StoreBench instance;
    return instance;
}

// Stores a round of new spots into a list holding state.range(0) spots and
// waits until every one is in the list and the main queue has run what the
// stores queued (redisplay, follow-ups).
void BM_StoreSpotWithHeld(benchmark::State &state)
{
    StoreBench &fixture = bench();
    const qsizetype held = state.range(0);
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.refill(held);
        const QList<std::shared_ptr<DXSpotObject>> spots = fixture.newSpots();
        const double cpuBefore = processCpuSeconds();
        state.ResumeTiming();
        for (const std::shared_ptr<DXSpotObject> &spot : spots)
            fixture.store().addSpotToList(spot, true);
        fixture.waitUntilHeld(held + storedPerRound);
        DispatchQueue::main()->drain();
        state.PauseTiming();
        cpu += processCpuSeconds() - cpuBefore;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * storedPerRound);
    state.counters["cpu_us_per_spot"] = cpu * 1e6 / double(state.iterations() * storedPerRound);
    state.counters["spot_table"] = fixture.controller->controllers().spotTable ? 1 : 0;
}
BENCHMARK(BM_StoreSpotWithHeld)->Arg(1000)->Arg(10000)->Arg(20000)->Iterations(3)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The anchor: each new spot put at the top of a list of the same size held
// and filed by its call.
void BM_AnchorListCopyWithHeld(benchmark::State &state)
{
    const qsizetype held = state.range(0);
    QRandomGenerator random(148);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<std::shared_ptr<DXSpotObject>> list;
    for (qsizetype i = 0; i < held; ++i)
        list.append(clusterSpot(i * 10, random, now));
    QList<std::shared_ptr<DXSpotObject>> spots;
    for (qsizetype i = 0; i < storedPerRound; ++i)
        spots.append(clusterSpot((held + i) * 10, random, now));
    for (auto _ : state) {
        state.PauseTiming();
        QList<std::shared_ptr<DXSpotObject>> grown(list.cbegin(), list.cend());
        QHash<QString, DXSpotObject *> byCall;
        for (const std::shared_ptr<DXSpotObject> &spot : std::as_const(grown))
            byCall.insert(spot->combinedCallsign, spot.get());
        state.ResumeTiming();
        for (const std::shared_ptr<DXSpotObject> &spot : spots) {
            grown.prepend(spot);
            byCall.insert(spot->combinedCallsign, spot.get());
        }
        benchmark::DoNotOptimize(grown);
    }
    state.SetItemsProcessed(state.iterations() * storedPerRound);
}
BENCHMARK(BM_AnchorListCopyWithHeld)->Arg(1000)->Arg(10000)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The program's preferences and data folders in a folder of their own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
    QApplication app(argc, argv);
    DebugLog::setEchoToStandardError(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench().controller.reset();
    return 0;
}
