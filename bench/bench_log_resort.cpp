// Re-sorting a 200,000- and a 1,000,000-contact log after a click on a column header: the
// store's sort of a copy swapped in under a short lock, and the whole click
// in the log window (sort, the table's new snapshot, the selected contacts
// selected again at their new rows).

#include "log/window/LogTableDisplayHost.h"
#include "log/window/LogTableModel.h"
#include "log/window/LogTablePanel.h"
#include "bench/BenchLogGenerator.h"
#include "log/store/LogIndexSets.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOSortDescriptor.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "tests/log/window/PlainLogTableDisplay.h"

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

QSOList generatedLog(int contactCount)
{
    LogGenerator generator;
    QSOList records;
    records.reserve(contactCount);
    const QDateTime first(QDate(2015, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (int index = 0; index < contactCount; ++index) {
        QSOObject qso = generator.contact(index);
        if (!qso.qso_start().isValid())
            qso.setQso_start(first.addSecs(qint64(index) * 600));
        records.append(makeQSORecord(std::move(qso)));
    }
    return records;
}

struct LoadedLog
{
    NullLogStoreHost host;
    QSODataSource log{&host};
    explicit LoadedLog(int contactCount)
    {
        const QSOList records = generatedLog(contactCount);
        if (!log.replaceLog(records, LogIndexSets::build(records, QDateTime::currentMSecsSinceEpoch())))
            qFatal("cannot load the benchmark log");
    }
};

// The store's sort of the whole log, turning between the call and the start
// time as two header clicks do.
void BM_SafeSortWholeLog(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    const int contactCount = int(state.range(0));
    LoadedLog loaded(contactCount);
    const QString keys[] = {QStringLiteral("call"), QStringLiteral("qso_start")};
    int turn = 0;
    for (auto _ : state) {
        const QList<QSOSortDescriptor> descriptors = {QSOSortDescriptor(keys[turn++ % 2], true)};
        loaded.log.setRecordOrder(QSOSortDescriptor::lessThan(descriptors));
        loaded.log.safeSort(false);
    }
    state.counters["contacts"] = contactCount;
}
BENCHMARK(BM_SafeSortWholeLog)->Arg(100000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

// A header click in the log window with 100 contacts selected: the GUI
// thread's share (the click returns while the sort runs on its queue), and
// the click until the table shows the sorted list with the selection kept.
void headerClicks(benchmark::State &state, bool untilShown)
{
    DebugLog::setEchoToStandardError(false);
    const int contactCount = int(state.range(0));
    LoadedLog loaded(contactCount);
    LogTablePanel panel(loaded.log, std::make_shared<PlainLogTableDisplay>());
    panel.reloadLogTable();
    QList<qsizetype> rows;
    for (qsizetype row = 0; row < 100; ++row)
        rows.append(row * (contactCount / 100));
    panel.selectRows(rows);
    const int columns[] = {int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("call"))),
                           int(LogTableModel::columnIdentifiers().indexOf(QStringLiteral("qso_start")))};
    int turn = 0;
    const auto finish = [&panel] {
        panel.sortQueue()->drain(std::chrono::minutes(1));
        DispatchQueue::main()->drain(std::chrono::minutes(1));
    };
    for (auto _ : state) {
        panel.sortByColumn(columns[turn++ % 2]);
        if (untilShown) {
            finish();
        } else {
            state.PauseTiming();
            finish();
            state.ResumeTiming();
        }
    }
    if (panel.selectedQSOs().size() != 100)
        qFatal("the selection was not kept");
    state.counters["contacts"] = contactCount;
}

void BM_HeaderClickGuiThread(benchmark::State &state) { headerClicks(state, false); }
BENCHMARK(BM_HeaderClickGuiThread)->Arg(100000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HeaderClickUntilShown(benchmark::State &state) { headerClicks(state, true); }
BENCHMARK(BM_HeaderClickUntilShown)->Arg(100000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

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
