// The worked band maps after one logged contact: 100,000 contacts against
// 20,000 stored spots, on one core (the database-changed queue's pass).
#include "core/ModeAndBandTables.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "spots/intake/BandsWorkedMaps.h"
#include "spots/intake/BandsWorkedMapsHost.h"
#include "spots/intake/NullSpotStoreControl.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

const QStringList benchBands{QStringLiteral("160M"), QStringLiteral("80M"), QStringLiteral("40M"),
                             QStringLiteral("20M"),  QStringLiteral("15M"), QStringLiteral("10M")};
const QStringList benchModes{QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("FT8")};

// Holds the spots in memory and hands out the list as its snapshot. The entries are shared
// pointers, so a copied list still refers to the same spot objects, and what a pass writes into
// them can be read back through this store.
struct BenchWorkedStore : NullSpotStoreControl
{
    SpotsArray spots;
    qsizetype getFullSpotsArrayCount() const override { return spots.size(); }
    std::optional<SpotsArray> getFullSpotsArraySnapShot() override { return spots; }
};

struct BenchWorkedHost : BandsWorkedMapsHost
{
    BenchWorkedStore store;
    QSOList log;
    bool running = false;
    bool shuttingDown() const override { return false; }
    DispatchQueuePtr databaseChangedQueue() const override { return nullptr; }
    SpotStoreControl &spotStore() override { return store; }
    bool useFuzzyModes() const override { return true; }
    bool isLogBusyTimeout(double) override { return false; }
    std::optional<QSOList> getFullLogSnapShot() override { return log; }
    QString getContinentForDXCC(qint32 number) override
    {
        // Spreads the entity numbers over the seven names by remainder: 1 gives "NA", 291 gives
        // "OC" (291 % 7 = 4). The number must not be negative, or the index would be out of range.
        static const QStringList continents{"EU", "NA", "AS", "AF", "OC", "SA", "AN"};
        return continents.at(number % continents.size());
    }
    void setContinentCounts(const WorkedMapsTally::ContinentCounts &) override {}
    bool bandMapCalculationRunning() const override { return running; }
    // Sets the flag and succeeds only if it was clear before. A second start is refused until
    // finishBandMapCalculation() clears it.
    bool tryStartBandMapCalculation() override { return !std::exchange(running, true); }
    void finishBandMapCalculation() override { running = false; }
    void displayBandMapChanges() override {}
};

// Yields 30,000 different calls, so a log of 100,000 contacts has each call three or four times.
QString benchCall(int i) { return QStringLiteral("K%1AB").arg(i % 30000); }

// Band and mode both follow i, with six bands and three modes, so a band is always paired with the
// same mode: 160M and 20M with CW, 80M and 15M with SSB, 40M and 10M with FT8. Contacts are one
// minute apart, and every third one is confirmed.
void fillBenchLog(BenchWorkedHost &host, int count)
{
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        auto qso = std::make_shared<QSOObject>();
        qso->setCall(benchCall(i));
        qso->setDxcc_id(1 + i % 340);
        qso->setBand_rx(benchBands.at(i % benchBands.size()));
        qso->setMode(benchModes.at(i % benchModes.size()));
        qso->setGrid(QStringLiteral("FN%1").arg(10 + i % 90));
        qso->setQsl_received(i % 3 == 0 ? QStringLiteral("Y") : QString());
        qso->setQso_start(start.addSecs(i * 60));
        host.log.append(qso);
    }
}

void fillBenchSpots(BenchWorkedHost &host, int count)
{
    for (int i = 0; i < count; ++i) {
        auto spot = std::make_shared<DXSpotObject>();
        // Steps through every third call. With 20,000 spots the index runs to 59,997 and wraps at
        // 30,000, so 10,000 calls are spotted twice each (spots 0 and 10,000 are both K0AB), and
        // all of them are in the log of 100,000.
        spot->loadSpotWithCall(benchCall(i * 3));
        spot->dxcc_id = 1 + i % 340;
        spot->band = benchBands.at(i % benchBands.size());
        // The numeric band and mode are derived from the names just set; change them together so a
        // spot does not contradict itself.
        spot->band_numeric = quint32(bandToInteger(spot->band));
        spot->mode = benchModes.at(i % benchModes.size());
        spot->mode_type = quint32(mappedModeType(spot->mode));
        spot->grid = QStringLiteral("FN%1").arg(10 + i % 90);
        spot->continent = QStringLiteral("EU");
        host.store.spots.append(spot);
    }
}

void BM_WorkedMapsAfterLoggedContact(benchmark::State &state)
{
    // Comes before the filling, since fillBenchSpots() turns band and mode names into numbers.
    buildModeAndBandTables();
    BenchWorkedHost host;
    fillBenchLog(host, 100000);
    fillBenchSpots(host, 20000);
    BandsWorkedMaps job(host, nullptr);
    // The log and spots are built once, outside the timing. Later iterations run over the same
    // spot objects, including whatever earlier passes left in them.
    for (auto _ : state)
        job.calculateAllBandsWorkedMaps(QStringLiteral("bench"));
    // Reads the status from the host's own list, which shares its spot objects with the snapshots.
    state.counters["call_status_of_first"] = double(host.store.spots.first()->callStatus);
}
BENCHMARK(BM_WorkedMapsAfterLoggedContact)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
