// The scripting property qso_array on a 50,000- and a 200,000-contact log,
// as a D-Bus read is answered: the shown list taken from the store, its
// field maps (made anew after a change, or kept from the last read while the
// log did not change) and the answer written into a D-Bus message. The main
// thread only takes the shown list; the maps and the message are made on a
// reply thread. The maps made on one thread show what a read cost before
// they were kept and shared out.

#include "bench/BenchLogGenerator.h"
#include "core/ModeAndBandTables.h"
#include "log/store/LogIndexSets.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOFieldMapCache.h"
#include "platform/DebugLog.h"
#include "records/QSOList.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDateTime>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct LoadedLog
{
    NullLogStoreHost host;
    QSODataSource log{&host};
    explicit LoadedLog(int count)
    {
        LogGenerator generator;
        QSOList records;
        records.reserve(count);
        for (int index = 0; index < count; ++index)
            records.append(makeQSORecord(generator.contact(index)));
        if (!log.replaceLog(records, LogIndexSets::build(records, QDateTime::currentMSecsSinceEpoch())))
            qFatal("cannot load the benchmark log");
        log.setDataBaseOpen(true);
    }
};

// One log per size, made once: making it takes longer than the reads.
LoadedLog &loadedLog(int count)
{
    static std::map<int, std::unique_ptr<LoadedLog>> logs;
    std::unique_ptr<LoadedLog> &loaded = logs[count];
    if (!loaded) {
        DebugLog::setEchoToStandardError(false);
        buildModeAndBandTables();
        qDBusRegisterMetaType<QList<QVariantMap>>();
        loaded = std::make_unique<LoadedLog>(count);
    }
    return *loaded;
}

// What the property read hands to D-Bus: the maps in a variant.
qsizetype answered(QSOFieldMapCache &cache, const QSODataSource &log)
{
    const QSOList shown = log.getQualifiedLogSnapShot().value_or(QSOList());
    const std::optional<QList<QVariantMap>> maps = cache.fieldMaps(log, shown);
    if (!maps)
        qFatal("the log's lock was not had");
    QDBusArgument reply;
    reply << QDBusVariant(QVariant::fromValue(*maps));
    benchmark::DoNotOptimize(reply);
    return maps->size();
}

// A read after the log changed: the maps made anew.
void BM_QsoArrayAfterAChange(benchmark::State &state)
{
    LoadedLog &loaded = loadedLog(int(state.range(0)));
    QSOFieldMapCache cache;
    qsizetype contacts = 0;
    for (auto _ : state) {
        cache.clear();
        contacts = answered(cache, loaded.log);
    }
    state.counters["contacts"] = double(contacts);
}
BENCHMARK(BM_QsoArrayAfterAChange)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A script polling an unchanged log.
void BM_QsoArrayUnchanged(benchmark::State &state)
{
    LoadedLog &loaded = loadedLog(int(state.range(0)));
    QSOFieldMapCache cache;
    answered(cache, loaded.log);
    qsizetype contacts = 0;
    for (auto _ : state)
        contacts = answered(cache, loaded.log);
    state.counters["contacts"] = double(contacts);
}
BENCHMARK(BM_QsoArrayUnchanged)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main thread's share of a read: the shown list refreshed.
void BM_QsoArrayMainThreadShare(benchmark::State &state)
{
    LoadedLog &loaded = loadedLog(int(state.range(0)));
    qsizetype contacts = 0;
    for (auto _ : state)
        contacts = loaded.log.getQualifiedLogSnapShot().value_or(QSOList()).size();
    state.counters["contacts"] = double(contacts);
}
BENCHMARK(BM_QsoArrayMainThreadShare)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts: the maps on one thread, on the threads a read uses, and the
// writing into the D-Bus message alone.
void BM_QsoArrayMapsOneThread(benchmark::State &state)
{
    LoadedLog &loaded = loadedLog(int(state.range(0)));
    const QSOList shown = loaded.log.getFullLogArrayPointer();
    for (auto _ : state)
        benchmark::DoNotOptimize(QSOFieldMapCache::makeFieldMaps(shown, 1));
    state.counters["contacts"] = double(shown.size());
}
BENCHMARK(BM_QsoArrayMapsOneThread)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QsoArrayMarshalOnly(benchmark::State &state)
{
    LoadedLog &loaded = loadedLog(int(state.range(0)));
    const QList<QVariantMap> maps = QSOFieldMapCache::makeFieldMaps(loaded.log.getFullLogArrayPointer(), 4);
    for (auto _ : state) {
        QDBusArgument reply;
        reply << QDBusVariant(QVariant::fromValue(maps));
        benchmark::DoNotOptimize(reply);
    }
    state.counters["contacts"] = double(maps.size());
    state.counters["fields"] = double(maps.isEmpty() ? 0 : maps.first().size());
}
BENCHMARK(BM_QsoArrayMarshalOnly)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
