// The spot table's GUI-thread work while another thread holds the store's
// lock for 2 s: painting 50 rows (every column's text, font, colour and
// alignment), their tool tips and a Return press must not wait for it.
// Reported: the time of one pass and, as "slowest_gui_call_ms", the slowest
// pass made under the held lock.

#include "core/ModeAndBandTables.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterSettings.h"
#include "spots/views/SpotTableModel.h"
#include "spots/views/SpotTableSettings.h"
#include "spots/views/SpotTableWindow.h"
#include "tests/spots/views/FakeSpotTableCellHost.h"
#include "tests/spots/views/FakeSpotTableHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <thread>

namespace {

struct TableFixture
{
    TableFixture()
    {
        buildModeAndBandTables();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 50; ++i) {
            auto spot = std::make_shared<DXSpotObject>();
            spot->loadSpotWithCall(QStringLiteral("K%1ABC").arg(i));
            spot->origin = DXSpotObject::OriginTelnet;
            spot->band = QStringLiteral("20M");
            spot->mode = QStringLiteral("CW");
            spot->megahertz = 14.0 + i / 1000.0;
            spot->grid = QStringLiteral("FN42ab");
            spot->bandWorkedMap = 0x2f;
            spot->timestamp = now.addSecs(-i);
            host.store.spots.append(spot);
        }
        window.reset(source.makeTableWindow(cellHost, tableSettings));
        source.startClusterTable();
        source.filterQueue()->drain(std::chrono::minutes(1));
        DispatchQueue::main()->drain(std::chrono::minutes(1));
    }
    // Every cell of every row, as the view asks when it paints, with tool tips.
    void paintAndTip()
    {
        SpotTableModel &model = *window->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex cell = model.index(row, column);
                for (int role : {int(Qt::DisplayRole), int(Qt::FontRole), int(Qt::ForegroundRole),
                                 int(Qt::TextAlignmentRole), int(Qt::ToolTipRole), SpotTableModel::ColouredTextRole})
                    benchmark::DoNotOptimize(cell.data(role));
            }
        }
        window->returnKeyPressed(0, false);
    }

    FakeSpotTableHost host;
    FakeSpotTableCellHost cellHost;
    SpotFilterSettings filterSettings;
    SpotTableSettings tableSettings;
    ClusterSpotsDataSource source{host, filterSettings};
    std::unique_ptr<SpotTableWindow> window;
};

void BM_PaintFiftyRows(benchmark::State &state)
{
    TableFixture fixture;
    for (auto _ : state)
        fixture.paintAndTip();
}
BENCHMARK(BM_PaintFiftyRows)->Unit(benchmark::kMillisecond);

void BM_PaintWhileStoreLocked(benchmark::State &state)
{
    TableFixture fixture;
    for (auto _ : state) {
        std::atomic<bool> held{false};
        std::thread holder([&] {
            fixture.host.store.lock.lock("bench_holder");
            held = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
            fixture.host.store.lock.unlock();
        });
        while (!held)
            std::this_thread::yield();
        QElapsedTimer timer;
        timer.start();
        fixture.paintAndTip();
        const qint64 elapsed = timer.elapsed();
        state.counters["slowest_gui_call_ms"] = double(elapsed);
        holder.join();
        if (elapsed > 100)
            state.SkipWithError("a GUI-thread call waited for the store's lock");
    }
}
BENCHMARK(BM_PaintWhileStoreLocked)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The window saves its boxes: into a preferences folder of the bench's
    // own, never the operator's.
    QTemporaryDir configFolder;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
