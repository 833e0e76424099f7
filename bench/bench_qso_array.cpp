// The scripting property qso_array on a 50,000- and a 200,000-contact log:
// every shown contact made a map of its fields, as the answer to one script's
// read is built.

#include "app/AppLogFacade.h"
#include "bench/BenchLogGenerator.h"
#include "core/ModeAndBandTables.h"
#include "platform/DebugLog.h"
#include "records/QSOList.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <benchmark/benchmark.h>

namespace {

QSOList generatedLog(int count)
{
    LogGenerator generator;
    QSOList records;
    records.reserve(count);
    for (int index = 0; index < count; ++index)
        records.append(makeQSORecord(generator.contact(index)));
    return records;
}

void BM_QsoArrayFieldMaps(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    const QSOList log = generatedLog(int(state.range(0)));
    qsizetype fields = 0;
    for (auto _ : state) {
        QList<QVariantMap> maps;
        maps.reserve(log.size());
        for (const QSORecord &qso : log)
            maps.append(AppLogFacade::fieldMap(*qso));
        fields = maps.isEmpty() ? 0 : maps.first().size();
        benchmark::DoNotOptimize(maps);
    }
    state.counters["contacts"] = double(log.size());
    state.counters["fields"] = double(fields);
}
BENCHMARK(BM_QsoArrayFieldMaps)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
