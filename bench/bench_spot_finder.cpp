// The spot finder on every pointer move over a map: 5,000 spots and a
// 200,000-contact log searched for what lies within 50 km of the pointer,
// and the status line written for the answer. Two logs: contacts spread over
// the world, and a log with half its contacts crowded into a 2 x 2 degree
// square (central Europe) with the pointer in its middle, the worst case;
// and the ordering of a new copy of the shown log's positions.

#include "maps/MapStatusHost.h"
#include "maps/MapStatusLine.h"
#include "maps/SpotFinder.h"
#include "bench/BenchLogGenerator.h"
#include "core/ModeAndBandTables.h"
#include "records/DXSpotObject.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int spotCount = 5000;
constexpr int contactCount = 200000;

SpotsArray makeSpots()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitude(-70.0, 70.0);
    std::uniform_real_distribution<double> longitude(-180.0, 180.0);
    SpotsArray spots;
    spots.reserve(spotCount);
    for (int i = 0; i < spotCount; ++i) {
        auto spot = std::make_shared<DXSpotObject>();
        spot->loadSpotWithCall(QStringLiteral("SP%1").arg(i));
        spot->latitude = latitude(random);
        spot->longitude = longitude(random);
        spot->megahertz = 14.0 + i * 1e-5;
        spot->timestamp = QDateTime::currentDateTimeUtc();
        spots.append(spot);
    }
    return spots;
}

std::shared_ptr<const QSOList> makeLog(bool crowded)
{
    LogGenerator generator;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> offset(-1.0, 1.0);
    QSOList log;
    log.reserve(contactCount);
    for (int i = 0; i < contactCount; ++i) {
        QSORecord qso = makeQSORecord(generator.contact(i));
        if (crowded && i % 2 == 0) {
            qso->setLatitude(50.0 + offset(random));
            qso->setLongitude(8.0 + offset(random));
        }
        log.append(qso);
    }
    return std::make_shared<const QSOList>(std::move(log));
}

class BenchMapStatusHost : public MapStatusHost
{
public:
    std::optional<SpotsArray> tryGetFullSpotsArraySnapShot() override { return spots; }
    bool showLogOnMap() const override { return true; }
    std::shared_ptr<const QSOList> shownLog() const override { return log; }
    double stationLatitude() const override { return 41.7; }
    double stationLongitude() const override { return -72.7; }
    QString distanceString(double kilometres) const override { return QString::number(qRound(kilometres)); }
    int modeStringToNum(const QString &) const override { return 3; }
    double mapStatusFieldWidth() const override { return 800.0; }
    void setMapStatusText(const QString &text, bool) override { benchmark::DoNotOptimize(text.size()); }
    void setEntryCallFields(const QString &) override {}
    void lookupSpot(const std::shared_ptr<DXSpotObject> &, bool) override {}
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &) override {}
    void setMainStatusText(const QString &) override {}

    SpotsArray spots;
    std::shared_ptr<const QSOList> log;
};

// Pointer positions along a path over the world (the spread log) or over
// the crowded square.
void pointerMoves(benchmark::State &state, bool crowded)
{
    BenchMapStatusHost host;
    host.spots = makeSpots();
    host.log = makeLog(crowded);
    MapStatusLine line(host);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> wide(-60.0, 60.0);
    std::uniform_real_distribution<double> near(-0.5, 0.5);
    int found = 0;
    for (auto _ : state) {
        const double latitude = crowded ? 50.0 + near(random) : wide(random);
        const double longitude = crowded ? 8.0 + near(random) : wide(random) * 3.0;
        found += line.showMapStatusClicks(0, latitude, longitude) ? 1 : 0;
    }
    state.counters["spots"] = spotCount;
    state.counters["contacts"] = contactCount;
    state.counters["found"] = double(found);
}

// Ordering the positions of a new copy of the shown log, then one search
// (the program orders them off the GUI thread, which meanwhile searches
// the last ordered copy; here the line orders them in place).
void BM_FirstMoveAfterLogChange(benchmark::State &state)
{
    BenchMapStatusHost host;
    host.spots = makeSpots();
    const std::shared_ptr<const QSOList> log = makeLog(true);
    MapStatusLine line(host);
    for (auto _ : state) {
        state.PauseTiming();
        host.log = std::make_shared<const QSOList>(*log);
        state.ResumeTiming();
        benchmark::DoNotOptimize(line.showMapStatusClicks(0, 50.0, 8.0));
    }
    state.counters["contacts"] = contactCount;
}
BENCHMARK(BM_FirstMoveAfterLogChange)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PointerMoveSpreadLog(benchmark::State &state) { pointerMoves(state, false); }
void BM_PointerMoveCrowdedLog(benchmark::State &state) { pointerMoves(state, true); }
BENCHMARK(BM_PointerMoveSpreadLog)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PointerMoveCrowdedLog)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    buildModeAndBandTables();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
