// A log search on a 200,000-contact log: the call "K1", the band "20" and
// the mode "SSB" matched by its kind (fuzzy modes), the result sorted by the
// log's order on a copy and handed to the store as the shown list; and the
// same search started from the log window's fields (its table, selection and
// status line included).

#include "log/window/LogSearch.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogTableDisplayHost.h"
#include "log/window/LogTablePanel.h"
#include "bench/BenchLogGenerator.h"
#include "core/ModeAndBandTables.h"
#include "log/store/LogIndexSets.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOSortDescriptor.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "tests/log/window/PlainLogTableDisplay.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int contactCount = 200000;

struct LoadedLog
{
    NullLogStoreHost host;
    QSODataSource log{&host};
    LoadedLog()
    {
        LogGenerator generator;
        QSOList records;
        records.reserve(contactCount);
        for (int index = 0; index < contactCount; ++index)
            records.append(makeQSORecord(generator.contact(index)));
        if (!log.replaceLog(records, LogIndexSets::build(records, QDateTime::currentMSecsSinceEpoch())))
            qFatal("cannot load the benchmark log");
        log.setDataBaseOpen(true);
        log.setUseFuzzyModes(true);
        log.setRecordOrder(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("qso_start"), false)}));
    }
};

LogSearchCriteria benchCriteria()
{
    LogSearchCriteria criteria;
    criteria.callText = QStringLiteral("K1");
    criteria.bandText = QStringLiteral("20");
    criteria.modeText = QStringLiteral("SSB");
    criteria.fuzzyModes = true;
    return criteria;
}

void BM_FindCallInLog(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    LoadedLog loaded;
    LogSearch search(loaded.log);
    const LogSearchCriteria criteria = benchCriteria();
    qsizetype found = 0;
    for (auto _ : state) {
        const LogSearch::Outcome outcome = search.findCallInLog(criteria);
        if (outcome.kind != LogSearch::Outcome::Shown)
            qFatal("the search did not run");
        found = outcome.count;
    }
    state.counters["contacts"] = contactCount;
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindCallInLog)->Unit(benchmark::kMillisecond)->Iterations(20);

// From the window's fields, with the table showing the result.
void BM_LogWindowSearch(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    LoadedLog loaded;
    LogTablePanel panel(loaded.log, std::make_shared<PlainLogTableDisplay>());
    panel.reloadLogTable();
    panel.searchFields()->callSearchField()->setText(QStringLiteral("K1"));
    panel.searchFields()->bandSearchField()->setText(QStringLiteral("20"));
    panel.searchFields()->modeSearchField()->setText(QStringLiteral("SSB"));
    for (auto _ : state)
        panel.findCallInLog();
    if (!loaded.log.dataFromFindArray())
        qFatal("the search did not run");
    state.counters["contacts"] = contactCount;
}
BENCHMARK(BM_LogWindowSearch)->Unit(benchmark::kMillisecond)->Iterations(20);

// Every field emptied again: the whole log, sorted, shown again.
void BM_WholeLogAgain(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    LoadedLog loaded;
    LogSearch search(loaded.log);
    const LogSearchCriteria everything;
    for (auto _ : state)
        if (search.findCallInLog(everything).kind != LogSearch::Outcome::Shown)
            qFatal("the search did not run");
    state.counters["contacts"] = contactCount;
}
BENCHMARK(BM_WholeLogAgain)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DispatchQueue::main()->drain();
    return 0;
}
