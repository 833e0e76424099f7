// The WAS, CQ-zone and IOTA award passes over a generated 200,000-contact
// log (target 50 ms each, as every award pass), and the look-ups the spot
// table and the entry panel ask: getIota and findCQZone against an idle
// table and while passes run one after another on another thread.

#include "awards/AwardsCQZONEDataSource.h"
#include "awards/AwardsHost.h"
#include "awards/AwardsIotaDataSource.h"
#include "awards/CqZoneCounting.h"
#include "awards/IotaCounting.h"
#include "awards/StateCounting.h"
#include "core/ModeAndBandTables.h"
#include "records/QSOList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

// Measures three counting passes directly on parsed lists, then look-ups on live data sources. One
// generated log, built at the first call of generatedLog(), serves the passes and, through
// BenchAwardsHost, the data sources. LoadedTables writes a made-up group list to a temporary
// folder, loads both tables and counts them once. lookUps() then queries them, with PassesRunning
// recounting on a second thread where asked. main() creates the application object and the mode
// and band tables before any benchmark runs.
constexpr int logSize = 200000;
constexpr int islandGroups = 1200;

const char *const continents[] = {"AF", "AN", "AS", "EU", "NA", "OC", "SA"};

// The remainder picks the continent and the quotient the number, so no two indexes share a
// reference: 0 gives AF-001, 8 gives AN-002 and 1199 gives AS-172.
QString groupReference(int index)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(continents[index % 7])).arg(index / 7 + 1, 3, 10, QLatin1Char('0'));
}

QByteArray groupListJson()
{
    QJsonArray groups;
    for (int index = 0; index < islandGroups; ++index) {
        const double latitude = -80.0 + (index * 7) % 160;
        // The remainder is at most 357, so a box starts at 177 degrees at the latest and ends at
        // 179: none crosses the 180 degree line.
        const double longitude = -180.0 + (index * 13) % 358;
        groups.append(QJsonObject{{QStringLiteral("refno"), groupReference(index)},
                                  {QStringLiteral("name"), QStringLiteral("Group %1").arg(index)},
                                  {QStringLiteral("dxcc_num"), QString::number(index % 340)},
                                  {QStringLiteral("latitude_min"), latitude},
                                  {QStringLiteral("latitude_max"), latitude + 1.5},
                                  {QStringLiteral("longitude_min"), longitude},
                                  {QStringLiteral("longitude_max"), longitude + 2.0}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("content"), groups}}).toJson(QJsonDocument::Compact);
}

QString stateList()
{
    QFile file(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/us_states.dat"));
    // A file that cannot be opened gives an empty text, not an error, and the pass then runs on
    // whatever list parseList() makes of that.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString zoneList()
{
    QFile file(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/cq_zone.dat"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QSOList &generatedLog()
{
    // A function-local static is built once, even if two threads ask at the same time. Callers
    // fetch the log before their timed loop, so its building is not measured.
    static const QSOList log = [] {
        static const char *const bands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "60M"};
        static const char *const states[] = {"NY", "ca", "TX", "DC", "MD", "HI", "AK", "WA", "FL", "ZZ"};
        QSOList contacts;
        contacts.reserve(logSize);
        const QDateTime start(QDate(2010, 1, 1), QTime(0, 0), QTimeZone::utc());
        for (int i = 0; i < logSize; ++i) {
            QSOObject qso;
            qso.initStrings();
            qso.setCall(QStringLiteral("K%1ABC").arg(i % 10000));
            const char *state = states[i % 10];
            // Every fourth contact gets 230 whatever its state; the others go by the state's first
            // letter. Contact 5 (HI) gets 110, contact 6 (AK) gets 6, and contact 16, also AK,
            // gets 230.
            qso.setDxcc_id(i % 4 == 0 ? 230 : (state[0] == 'H' ? 110 : state[0] == 'A' ? 6 : 291));
            qso.setState(QString::fromLatin1(state));
            // Zones run from 1 to 41, one more than the 40 CQ zones, so the pass also meets a
            // number outside the list: contact 35 gives 245 % 41 = 40, zone 41.
            qso.setCq_zone(QString::number(1 + (i * 7) % 41));
            // Two contacts in three name a group. The range is 50 wider than the list, so some
            // references are unknown to it: contact 110 gives index 1210, SA-173, while the list
            // ends at index 1199.
            if (i % 3 != 0)
                qso.setIota(groupReference((i * 11) % (islandGroups + 50)));
            // Eleven bands against ten states share no factor, so every state turns up on every
            // band.
            qso.setBand_rx(QString::fromLatin1(bands[i % 11]));
            qso.setMode(QStringLiteral("CW"));
            if (i % 3 == 0)
                qso.setQsl_received(QStringLiteral("L"));
            qso.setQso_start(start.addSecs(qint64(i) * 600));
            contacts.append(makeQSORecord(std::move(qso)));
        }
        return contacts;
    }();
    return log;
}

void BM_StatePass200k(benchmark::State &state)
{
    buildModeAndBandTables();
    const StateTable list = StateCounting::parseList(stateList());
    const QSOList &log = generatedLog();
    for (auto _ : state) {
        StateCounting::Result result = StateCounting::count(list, &log, StateCounting::Inputs());
        benchmark::DoNotOptimize(result.table.unitsWorked);
    }
}
BENCHMARK(BM_StatePass200k)->Unit(benchmark::kMillisecond);

void BM_CqZonePass200k(benchmark::State &state)
{
    const CqZoneTable list = CqZoneCounting::parseList(zoneList());
    const QSOList &log = generatedLog();
    for (auto _ : state) {
        CqZoneCounting::Result result = CqZoneCounting::count(list, &log, CqZoneCounting::Inputs());
        benchmark::DoNotOptimize(result.table.unitsWorked);
    }
}
BENCHMARK(BM_CqZonePass200k)->Unit(benchmark::kMillisecond);

void BM_IotaPass200k(benchmark::State &state)
{
    const IotaTable list = IotaCounting::parseJson(groupListJson(), nullptr);
    const QSOList &log = generatedLog();
    for (auto _ : state) {
        IotaCounting::Result result = IotaCounting::count(list, &log, IotaCounting::Inputs());
        benchmark::DoNotOptimize(result.table.unitsWorked);
    }
}
BENCHMARK(BM_IotaPass200k)->Unit(benchmark::kMillisecond);

// The program around the tables: the generated log, always open and free,
// and a data folder holding the lists.
class BenchAwardsHost : public AwardsHost
{
public:
    explicit BenchAwardsHost(const QString &folder)
        : m_folder(folder)
    {
    }
    // These three fixed answers describe a program that is ready for a pass at all times.
    bool dataBaseBusy() const override { return false; }
    bool dataBaseOpen() const override { return true; }
    bool shuttingDown() const override { return false; }
    std::optional<QSOList> getFullLogSnapShot() const override { return generatedLog(); }
    bool checkAwardGains() const override { return false; }
    bool useFuzzyModes() const override { return false; }
    QString dataPath() const override { return m_folder; }
    QString shippedDataFilesPath() const override { return QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files"); }
    QString getDXCCPrefixList(int) const override { return {}; }
    double stationLatitude() const override { return 0; }
    double stationLongitude() const override { return 0; }
    void showNotificationWithTitle(const QString &, const QString &) override {}
    QColor confirmedColor() const override { return {}; }
    QColor unConfirmedColor() const override { return {}; }
    QColor defaultTableTextColor() const override { return {}; }
    QImage flagImage(const QString &, const QString &) override { return {}; }
    void deselectAllQSOs() override {}
    void selectConfirmedCallsInLog(const QSet<QString> &) override {}
    void setMainTab(int) override {}
    void loadDXCCPopupFromArray(const QStringList &) override {}
    void setAwardSummary(int, const QString &) override {}

private:
    QString m_folder;
};

// The IOTA and CQ-zone tables loaded and counted once.
struct LoadedTables
{
    // Members are built in this order and destroyed in reverse: the host needs the folder's path,
    // and both data sources are handed the host, so neither may move above it.
    QTemporaryDir folder;
    BenchAwardsHost host{folder.path()};
    AwardsIotaDataSource iota{host};
    AwardsCQZONEDataSource cqZone{host};

    LoadedTables()
    {
        // The list has to be complete on disk before the load below. Closing the file flushes what
        // is still buffered.
        QFile list(folder.path() + QStringLiteral("/fulllist.json"));
        if (list.open(QIODevice::WriteOnly))
            list.write(groupListJson());
        list.close();
        iota.loadIotaAwardsJson();
        cqZone.loadCQZONEAwardsNow();
        // Counting comes after both loads, since a pass needs the list it counts against. Running
        // it here also means that the idle look-ups meet counted tables.
        iota.fillInIotaStats(nullptr);
        cqZone.fillInCQZONEStats(nullptr);
    }
};

LoadedTables &tables()
{
    // Built at the first call, when main() already has its application object, and then shared by
    // both look-up benchmarks.
    static LoadedTables loaded;
    return loaded;
}

// Passes of both tables one after another on another thread while alive.
class PassesRunning
{
public:
    explicit PassesRunning(LoadedTables &loaded)
        : m_thread([this, &loaded] {
            // The flag is read once per round, so a stop takes effect only after both passes of
            // the current round are done.
            while (!m_stop.load()) {
                loaded.iota.fillInIotaStats(nullptr);
                loaded.cqZone.fillInCQZONEStats(nullptr);
            }
        })
    {
    }
    ~PassesRunning()
    {
        // The flag must be set before the join, or the thread would never end. The join must come
        // before the events are removed, or a last pass could still post new ones.
        m_stop.store(true);
        m_thread.join();
        // The results the passes handed to the (absent) main loop.
        QCoreApplication::removePostedEvents(nullptr);
    }

private:
    // Declared before the thread because members are initialised in this order: the thread reads
    // the flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void lookUps(benchmark::State &state, bool duringPasses)
{
    // Fetching the tables here keeps their loading out of the timed loop and has them ready before
    // the second thread touches them.
    LoadedTables &loaded = tables();
    // A null pointer means no background passes. Otherwise the thread runs until this function
    // returns, thus through the whole loop.
    std::unique_ptr<PassesRunning> passes = duringPasses ? std::make_unique<PassesRunning>(loaded) : nullptr;
    int index = 0;
    for (auto _ : state) {
        // References are asked in lower case although the list has them in upper case: index 8
        // asks for "an-002". The remainder keeps each one within the list.
        const QString reference = groupReference(index % islandGroups).toLower();
        benchmark::DoNotOptimize(loaded.iota.getIota(reference));
        // Zones cycle from 1 to 40: index 39 asks for zone 40 and index 40 for zone 1 again.
        benchmark::DoNotOptimize(loaded.cqZone.findCQZone(1 + index % 40));
        ++index;
    }
}

void BM_GetIotaAndFindCQZoneIdle(benchmark::State &state) { lookUps(state, false); }
BENCHMARK(BM_GetIotaAndFindCQZoneIdle)->Unit(benchmark::kMicrosecond);

void BM_GetIotaAndFindCQZoneDuringPasses(benchmark::State &state) { lookUps(state, true); }
// CPU time would leave out the time a look-up spends blocked on the other thread; real time
// includes it.
BENCHMARK(BM_GetIotaAndFindCQZoneDuringPasses)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The application object is the reason for a main() of its own in place of the library's
    // macro.
    QCoreApplication app(argc, argv);
    buildModeAndBandTables();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
