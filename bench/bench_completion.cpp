// One keystroke of the two lists beside the entry panel, on the GUI thread:
// the call completion search over the whole installed MASTER.SCP, and the
// contest helper's search over the snapshot of a 200,000-contact log. Neither
// takes a lock: the helper's snapshot is taken on its own queue (measured
// apart, as the work kept off the GUI thread).

#include "bench/BenchLogGenerator.h"
#include "log/entry/CallCompletionDataSource.h"
#include "log/entry/CompletionSettings.h"
#include "log/entry/LogCompletionDataSource.h"
#include "log/entry/LogCompletionHost.h"
#include "records/QSOList.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

// Both keystroke benchmarks step through these six texts in turn, so consecutive searches differ.
// Their fixed iteration counts, 300 and 60, are multiples of six, which gives each text equal
// weight: 50 and 10 searches.
const QStringList typedCalls{QStringLiteral("K1"),  QStringLiteral("K1A"), QStringLiteral("W*1"),
                             QStringLiteral("DL1"), QStringLiteral("JA1"), QStringLiteral("VK2*B")};

// Answers the helper with constants and holds the log in a public field, which the benchmark fills
// before it builds the helper on this host.
class QuietHelperHost : public LogCompletionHost
{
public:
    QString currentBand() const override { return QStringLiteral("20M"); }
    QDateTime lastQSO() const override { return {}; }
    QDateTime lastBandChange() const override { return {}; }
    double qsosPerMinute() const override { return 0; }
    std::optional<QString> skccNumber(const QString &) override { return std::nullopt; }
    void showContactOnPanel(const QSORecord &) override {}
    std::optional<QSOList> fullLogSnapshot() override { return log; }
    QSOList log;
};

void BM_CallCompletionKeystroke(benchmark::State &state)
{
    CompletionSettings settings;
    CallCompletionDataSource source(settings, {});
    // The load has to come before the check of call_array() below. An empty list would time a
    // search over nothing, so the benchmark is skipped instead.
    source.loadCallCompletions(QString(), QStringLiteral("/usr/share/hamradio-files"));
    source.scpPrefsChanged(true);
    source.setWindowVisible(true);
    if (source.call_array().isEmpty()) {
        state.SkipWithError("no MASTER.SCP installed");
        return;
    }
    qsizetype index = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The index grows by one per search and wraps by the remainder: 0 to 5 take the six texts,
        // 6 takes "K1" again.
        source.callChanged(typedCalls.at(index++ % typedCalls.size()));
        // The library expects seconds, so 2,500,000 ns is handed over as 0.0025.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["calls"] = double(source.call_array().size());
}

QSOList generatedLog(int contacts)
{
    LogGenerator generator;
    QSOList log;
    log.reserve(contacts);
    for (int index = 0; index < contacts; ++index)
        log.append(makeQSORecord(generator.contact(index)));
    return log;
}

void BM_ContestHelperKeystroke(benchmark::State &state)
{
    CompletionSettings settings;
    QuietHelperHost host;
    // The argument of the registration, 200000, sets the size of the log.
    host.log = generatedLog(int(state.range(0)));
    LogCompletionDataSource helper(host, settings);
    // Made and handed over before the loop, so the cost of building the snapshot stays out of the
    // keystroke time.
    helper.setSnapshot(LogCompletionDataSource::makeSnapshot(host.log));
    helper.setWindowVisible(true);
    helper.dupesPrefsChanged(true, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), LogCompletionDataSource::anyBandItem);
    qsizetype index = 0;
    qsizetype listed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        helper.callChanged(typedCalls.at(index++ % typedCalls.size()));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Read after the iteration's time is set, so counting the rows costs the figure nothing.
        listed += helper.listedCount();
    }
    helper.setWindowVisible(false);
    // By now index equals the number of searches: 1,500 rows over 60 searches give 25. The lower
    // bound of 1 prevents a division by zero.
    state.counters["listed_per_search"] = double(listed) / double(std::max<qsizetype>(1, index));
}

// The snapshot of the search keys, taken on the helper's queue after a change of the log.
void BM_ContestHelperSnapshotOffMainThread(benchmark::State &state)
{
    const QSOList log = generatedLog(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The result is a temporary that dies at the end of this statement, so releasing it is
        // part of the measured time. DoNotOptimize keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(LogCompletionDataSource::makeSnapshot(log));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

BENCHMARK(BM_CallCompletionKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ContestHelperKeystroke)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_ContestHelperSnapshotOffMainThread)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    DebugLog::setEchoToStandardError(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
