// Sixty spot-table cells asking for their stations' thumbnails on the GUI
// thread, with the thumbnail cache free and while another thread holds its
// lock. The GUI thread never waits for the lock: a cell whose thumbnail it
// cannot read shows the country's flag until the redraw.

#include "core/AppFolderPaths.h"
#include "pictures/FlagImages.h"
#include "pictures/QSLPictures.h"
#include "platform/NamedLock.h"
#include "records/DXSpotObject.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kCells = 60;

struct Table
{
    QTemporaryDir folder;
    AppFolderPaths paths;
    FlagImages flags{QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files")};
    std::unique_ptr<QSLPictures> pictures;
    std::vector<DXSpotObject> spots;

    Table()
    {
        paths.picPath = folder.path() + QStringLiteral("/pics/");
        paths.thumbPath = folder.path() + QStringLiteral("/thumbs/");
        pictures = std::make_unique<QSLPictures>(paths, flags);
        const char *countries[] = {"United States", "Japan", "Germany", "Brazil", "Australia", "Canada"};
        QImage thumbnail(96, 64, QImage::Format_RGB32);
        thumbnail.fill(Qt::darkGreen);
        for (int i = 0; i < kCells; ++i) {
            DXSpotObject spot;
            spot.baseCall = QStringLiteral("K%1ABC").arg(i);
            spot.combinedCallsign = spot.baseCall;
            spot.dxcc_country = QString::fromLatin1(countries[i % 6]);
            pictures->addThumbnail(thumbnail, spot.baseCall);
            spots.push_back(spot);
        }
        drawCells(); // the flags are read once, as in a running program
    }
    void drawCells()
    {
        for (const DXSpotObject &spot : spots)
            benchmark::DoNotOptimize(pictures->thumbnailImageForSpot(spot));
    }
};

Table &table()
{
    static Table shared;
    return shared;
}

void BM_SixtyThumbnailCellsCacheFree(benchmark::State &state)
{
    for (auto _ : state)
        table().drawCells();
}
BENCHMARK(BM_SixtyThumbnailCellsCacheFree)->Unit(benchmark::kMicrosecond);

void BM_SixtyThumbnailCellsWhileAnotherThreadHoldsTheLock(benchmark::State &state)
{
    Table &t = table();
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        t.pictures->thumbnailCacheLock().lock("bench");
        held = true;
        while (!release)
            std::this_thread::yield();
        t.pictures->thumbnailCacheLock().unlock();
    });
    while (!held)
        std::this_thread::yield();
    for (auto _ : state)
        t.drawCells();
    release = true;
    holder.join();
}
BENCHMARK(BM_SixtyThumbnailCellsWhileAnotherThreadHoldsTheLock)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
