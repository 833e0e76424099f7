// The DXpedition tracker's refresh that follows every stored spot, on the GUI
// thread: 20 watched calls, a log of 100,000 contacts and 20,000 stored
// spots. It must take at most 5 ms. The host copies the log and the spots
// element by element, as the log store's and the spot store's snapshots do.
// For comparison, the same refresh when the log changed just before.

#include "core/ModeAndBandTables.h"
#include "platform/Clock.h"
#include "records/QSOObject.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/WatchedCallTracker.h"
#include "spots/views/WatchedCallsHost.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

const QDateTime benchNow(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());
const char *const benchBands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M"};
const char *const benchModes[] = {"CW", "SSB", "FT8", "RTTY"};

QString watchedCallSign(qsizetype i) { return QStringLiteral("3Y%1J").arg(i); }

struct BenchStore : NullSpotStoreControl
{
    SpotsArray spots;
    std::optional<SpotsArray> tryGetQualifiedSpotsArraySnapShot() override
    {
        return SpotsArray(spots.cbegin(), spots.cend());
    }
    bool withSpotsArrayLock(std::chrono::milliseconds, const std::function<void()> &work) override
    {
        work();
        return true;
    }
};

struct BenchHost : WatchedCallsHost
{
    QSOList log;
    QSet<QString> callsInLog;
    BenchStore store;

    bool logOpenAndNotBusy() const override { return true; }
    bool controllersStarted() const override { return true; }
    bool callInLog(const QString &call) const override { return callsInLog.contains(call); }
    // Moves on every call when each refresh is to follow a change of the log.
    bool logChangesEveryTime = false;
    mutable quint64 generation = 1;
    quint64 logGeneration() const override { return logChangesEveryTime ? ++generation : generation; }
    std::optional<QSOList> fullLogSnapShot(bool *lockHeld) override
    {
        *lockHeld = false;
        return QSOList(log.cbegin(), log.cend());
    }
    SpotStoreControl &spotStore() override { return store; }
    bool spotQualifiesForTable(const DXSpotObject &) override { return true; }
    void requestLookup(const DXSpotPtr &) override {}
    void queueTuneWithSpot(const DXSpotPtr &) override {}
    void setMainStatusText(const QString &) override {}
    void beep() override {}
};

// Every 50th contact is with a watched call, so each has about 100.
void fillLog(BenchHost &host, qsizetype contacts)
{
    host.log.reserve(contacts);
    for (qsizetype i = 0; i < contacts; ++i) {
        QSOObject qso;
        const QString call = i % 50 == 0 ? watchedCallSign(i / 50 % 20) : QStringLiteral("K%1AB").arg(i);
        qso.setCall(call);
        qso.setBand_rx(QString::fromLatin1(benchBands[i % 10]));
        qso.setMode(QString::fromLatin1(benchModes[i % 4]));
        qso.setRx_frequency(14.0 + double(i % 350) / 1000.0);
        qso.setQso_start(benchNow.addSecs(-(i % 1000) * 3600));
        host.callsInLog.insert(call);
        host.log.append(makeQSORecord(std::move(qso)));
    }
}

// Every 100th spot is of a watched call.
void fillSpots(BenchHost &host, qsizetype spots)
{
    host.store.spots.reserve(spots);
    for (qsizetype i = 0; i < spots; ++i) {
        auto spot = std::make_shared<DXSpotObject>();
        spot->loadSpotWithCall(i % 100 == 0 ? watchedCallSign(i / 100 % 20) : QStringLiteral("DL%1X").arg(i));
        spot->origin = DXSpotObject::OriginTelnet;
        spot->band = QString::fromLatin1(benchBands[i % 10]);
        spot->mode = QString::fromLatin1(benchModes[i % 3]);
        spot->timestamp = benchNow.addSecs(-i);
        host.store.spots.append(spot);
    }
}

// The log unchanged since the last refresh (a spot stored), or changed
// before every refresh (a contact logged), which walks the whole log.
void refreshBenchmark(benchmark::State &state, bool logChangesEveryTime)
{
    buildModeAndBandTables();
    ManualClock clock(benchNow);
    BenchHost host;
    fillLog(host, 100000);
    fillSpots(host, 20000);
    host.logChangesEveryTime = logChangesEveryTime;
    SpotSettings settings;
    settings.watchedAlarm.set(true);
    WatchedCallTracker tracker(settings, host);
    for (qsizetype i = 0; i < 20; ++i)
        tracker.addCallToWatch(watchedCallSign(i));
    tracker.trackCallTimePopupChanged(QStringLiteral("1 year"));
    const DXSpotPtr stored = host.store.spots.first();
    for (auto _ : state)
        tracker.spotStored(stored);
    state.counters["qsos_per_call"] = double(tracker.watchedCalls().first().qsos.size());
    state.counters["spots_per_call"] = double(tracker.watchedCalls().first().spots.size());
}

void BM_RefreshAfterStoredSpot(benchmark::State &state) { refreshBenchmark(state, false); }
BENCHMARK(BM_RefreshAfterStoredSpot)->Unit(benchmark::kMillisecond);

void BM_RefreshAfterLogChange(benchmark::State &state) { refreshBenchmark(state, true); }
BENCHMARK(BM_RefreshAfterLogChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The tracker saves its list: into a preferences folder of the bench's
    // own, never the operator's.
    QTemporaryDir configFolder;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
