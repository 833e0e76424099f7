// Call-sign resolution speed: every call of the super-check-partial list
// resolved against the shipped prefix list, with an empty call cache (every
// call walks the prefix index) and with a warm one (every call is a cache hit);
// and the calls with "/" parts alone, which take the whole-call rules.

#include "bench/BenchDxccService.h"
#include "reference/QBDXCCController.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// If this file can't be opened, the call lists stay empty and the benchmarks report themselves as
// skipped.
const char *const masterScpPath = "/usr/share/hamradio-files/MASTER.SCP";

struct Fixture
{
    // Declared before the controller, which is given a pointer to it, so the host would be
    // destroyed after its user.
    BenchReferenceHost host;
    std::unique_ptr<QBDXCCController> controller;
    QStringList calls;
    QStringList callsWithParts;
};

// Built on the first call and shared by the benchmarks from then on; it is not deleted before the
// process ends. The controller's cache therefore carries over from one benchmark to the next,
// which is why each of them resets it.
Fixture &fixture()
{
    static Fixture *instance = [] {
        auto *f = new Fixture;
        DebugLog::setEchoToStandardError(false);
        f->controller = std::make_unique<QBDXCCController>(&f->host);
        f->controller->loadDxccs();
        // Waits for the work queued on the loader's queue, so that no call is resolved while the
        // prefix list is still loading.
        f->controller->queue(QBDXCCController::LoaderQueue::Dxcc)->drain();
        QFile file(QString::fromLatin1(masterScpPath));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                // Trimming also removes the carriage return of a CRLF file: "K1A\r" becomes "K1A".
                // The empty piece after the last newline and the lines starting with "#" are
                // dropped.
                const QByteArray call = line.trimmed();
                if (!call.isEmpty() && !call.startsWith('#'))
                    f->calls.append(QString::fromLatin1(call));
            }
        }
        for (const QString &call : std::as_const(f->calls)) {
            if (call.contains(QLatin1Char('/')))
                f->callsWithParts.append(call);
        }
        return f;
    }();
    return *instance;
}

// Makes one pass over the list and counts the non-null records. The counter is assigned, not added
// to, so the report shows the count of the last pass, not a sum.
void resolveAll(benchmark::State &state, Fixture &f, const QStringList &calls)
{
    qsizetype resolved = 0;
    for (const QString &call : calls) {
        const DxccPtr record = f.controller->getDXCCFromCombinedCall(call);
        resolved += record ? 1 : 0;
        benchmark::DoNotOptimize(record);
    }
    state.counters["resolved"] = double(resolved);
}

void BM_ResolveMasterScpColdCache(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.calls.isEmpty()) {
        state.SkipWithError("MASTER.SCP not found (package hamradio-files)");
        return;
    }
    for (auto _ : state) {
        // Emptying the cache must happen before each pass but isn't part of the lookup, so the
        // clock stands still meanwhile.
        state.PauseTiming();
        f.controller->resetDxccCache();
        state.ResumeTiming();
        resolveAll(state, f, f.calls);
    }
    // Gives the rate per call rather than per pass: 10 passes over 50,000 calls count as 500,000
    // items.
    state.SetItemsProcessed(state.iterations() * f.calls.size());
    state.counters["calls"] = double(f.calls.size());
}
BENCHMARK(BM_ResolveMasterScpColdCache)->Unit(benchmark::kMillisecond);

void BM_ResolveMasterScpWarmCache(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.calls.isEmpty()) {
        state.SkipWithError("MASTER.SCP not found (package hamradio-files)");
        return;
    }
    // Starts from an empty cache whichever benchmark ran before; the untimed pass below then fills
    // it.
    f.controller->resetDxccCache();
    for (const QString &call : std::as_const(f.calls))
        f.controller->getDXCCFromCombinedCall(call);
    for (auto _ : state)
        resolveAll(state, f, f.calls);
    state.SetItemsProcessed(state.iterations() * f.calls.size());
    state.counters["calls"] = double(f.calls.size());
}
BENCHMARK(BM_ResolveMasterScpWarmCache)->Unit(benchmark::kMillisecond);

void BM_ResolveMasterScpCallsWithParts(benchmark::State &state)
{
    Fixture &f = fixture();
    if (f.callsWithParts.isEmpty()) {
        state.SkipWithError("MASTER.SCP not found (package hamradio-files)");
        return;
    }
    // Emptied once before the loop, not per pass, so later passes start with what earlier ones
    // left in the cache.
    f.controller->resetDxccCache();
    for (auto _ : state)
        resolveAll(state, f, f.callsWithParts);
    state.SetItemsProcessed(state.iterations() * f.callsWithParts.size());
    state.counters["calls"] = double(f.callsWithParts.size());
}
BENCHMARK(BM_ResolveMasterScpCallsWithParts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so anything left over is a mistyped option and
    // ends the run before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
