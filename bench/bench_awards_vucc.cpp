// One VUCC award pass over a generated 200,000-contact log (target 50 ms, as
// every award pass): with the VUCC-only option, which keeps the 50 MHz
// contacts, and without it, which counts every contact into some eight
// thousand grid squares and sorts them.

#include "awards/VuccCounting.h"
#include "bench/BenchLogGenerator.h"
#include "core/ModeAndBandTables.h"
#include "records/QSOList.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int logSize = 200000;

const QSOList &generatedLog()
{
    static const QSOList log = [] {
        LogGenerator generator;
        QSOList contacts;
        contacts.reserve(logSize);
        for (int index = 0; index < logSize; ++index) {
            QSOObject qso = generator.contact(index);
            // A contact on a grid line names both squares.
            if (index % 50 == 0)
                qso.setGrid(qso.grid().left(4) + QStringLiteral(",") + qso.grid().left(2) + QStringLiteral("00"));
            contacts.append(makeQSORecord(std::move(qso)));
        }
        return contacts;
    }();
    return log;
}

void vuccPass(benchmark::State &state, bool vuccOnly)
{
    buildModeAndBandTables();
    const QSOList &log = generatedLog();
    VuccCounting::Inputs inputs;
    inputs.vuccOnly = vuccOnly;
    for (auto _ : state) {
        VuccCounting::Result result = VuccCounting::count(&log, inputs);
        benchmark::DoNotOptimize(result.table.unitsConfirmed);
        state.counters["squares"] = double(result.table.rows.size());
    }
}

void BM_VuccPassVuccOnly200k(benchmark::State &state) { vuccPass(state, true); }
BENCHMARK(BM_VuccPassVuccOnly200k)->Unit(benchmark::kMillisecond);

void BM_VuccPassAllContacts200k(benchmark::State &state) { vuccPass(state, false); }
BENCHMARK(BM_VuccPassAllContacts200k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
