// One full frame of the 3D globe at 1024 by 768 with every slot in use:
// 4096 spots, 2048 contacts and 256 country boundaries, labels already made.
// The frame is drawn through the view's own OpenGL window, so the figure
// includes choosing the content, the rendering pass and getting the frame
// to the screen. Run it on the display whose OpenGL the figure is for;
// scripts/bench runs it under a virtual X server on Mesa's llvmpipe.
#include "maps/MapSettings.h"
#include "maps/MapViewHost.h"
#include "maps/globe/Globe3DPanel.h"
#include "maps/globe/GlobeHost.h"
#include "maps/globe/GlobeSettings.h"
#include "maps/globe/Quesa3DView.h"
#include "platform/Clock.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int benchSpots = 4096;
constexpr int benchContacts = 2048;
constexpr int benchBoundaries = 256;

// Places spread evenly over the earth (a Fibonacci lattice), so labels
// overlap no more than real ones do.
QPointF spreadPlace(int index, int count)
{
    const double golden = 2.399963229728653;
    const double z = 1.0 - 2.0 * (index + 0.5) / count;
    const double latitude = std::asin(z) * 180.0 / M_PI;
    const double longitude = std::remainder(index * golden * 180.0 / M_PI, 360.0);
    return {longitude, latitude};
}

// Every run draws the same frame: the sun, and so the day's edge and the
// lighting, stand where they stood at this moment, and the spots' ages with them.
const QDateTime benchNow(QDate(2024, 3, 20), QTime(16, 0), Qt::UTC);

SpotsArray benchSpotList()
{
    const qint64 now = benchNow.toSecsSinceEpoch();
    SpotsArray spots;
    spots.reserve(benchSpots);
    for (int i = 0; i < benchSpots; ++i) {
        auto spot = std::make_shared<DXSpotObject>();
        const QPointF place = spreadPlace(i, benchSpots);
        spot->combinedCallsign = QStringLiteral("K%1XY").arg(i);
        // The map shows one spot per grid square: every spot has its own.
        spot->grid = QStringLiteral("G%1").arg(i);
        spot->locator = 8;
        spot->latitude = place.y();
        spot->longitude = place.x();
        spot->megahertz = 14.0 + (i % 300) / 1000.0;
        spot->band = QStringLiteral("20M");
        spot->timestamp = QDateTime::fromSecsSinceEpoch(now - (i % 1800), Qt::UTC);
        spots.append(spot);
    }
    return spots;
}

std::shared_ptr<const QSOList> benchLog()
{
    auto log = std::make_shared<QSOList>();
    log->reserve(benchContacts);
    for (int i = 0; i < benchContacts; ++i) {
        const QPointF place = spreadPlace(i, benchContacts);
        QSOObject qso;
        qso.setCall(QStringLiteral("W%1QSO").arg(i));
        qso.setLatitude(place.y() * 0.98);
        qso.setLongitude(place.x() * 0.98);
        log->append(makeQSORecord(std::move(qso)));
    }
    return log;
}

// Country-sized rings of 48 points each.
std::shared_ptr<const QList<QPolygonF>> benchBoundaryList()
{
    auto rings = std::make_shared<QList<QPolygonF>>();
    for (int i = 0; i < benchBoundaries; ++i) {
        const QPointF centre = spreadPlace(i, benchBoundaries);
        QPolygonF ring;
        for (int k = 0; k <= 48; ++k) {
            const double angle = 2.0 * M_PI * k / 48;
            ring << centre + QPointF(4.0 * std::cos(angle), 3.0 * std::sin(angle));
        }
        rings->append(ring);
    }
    return rings;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct BenchGlobeHost : MapViewHost, GlobeHost
{
    bool showMapStatusClicks(int, double, double) override { return false; }
    bool mapPanelActive(int map) const override { return map == Quesa3DView::threeDMap; }
    bool mapsDetached() const override { return false; }
    double stationLongitude() const override { return -71.0; }
    bool shuttingDown() const override { return false; }
    void beep() override {}
    void fullScreenMenu(bool) override {}
    void enableAllDetachedMenus(bool) override {}
    int qualifiedSpotsCount() const override { return int(spots.size()); }
    int fullSpotsCount() const override { return int(spots.size()); }
    QString snapShotPath() const override { return {}; }
    void playCameraShutterSound() override {}
    void showSnapshotStatus(const QString &) override {}
    QString mapImagesFolder() const override { return QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files"); }
    SpotsArray allMapSpots() const override { return spots; }
    std::shared_ptr<const QSOList> shownLog() const override { return log; }
    bool dataBaseBusy() const override { return false; }
    std::shared_ptr<const DXSpotObject> lastSpot() const override { return nullptr; }
    double stationLatitude() const override { return 42.0; }
    QColor spotAge5Color() const override { return Qt::red; }
    QColor spotAge30Color() const override { return Qt::yellow; }
    QColor spotLogColor() const override { return Qt::cyan; }
    QString currentBand() const override { return QStringLiteral("20M"); }
    double rotorReadbackAzimuth() const override { return 2147483647.0; }
    QString distanceString(double kilometres) const override { return QString::number(kilometres); }
    QString countryBoundaryFile() const override { return {}; }
    void setCountryBoundaries(QList<QPolygonF>) override {}
    std::shared_ptr<const QList<QPolygonF>> countryBoundaries() const override { return boundaries; }
    QList<CountryName> countryNames() const override { return {}; }
    std::optional<QList<VuccSquare>> vuccSquares() const override { return std::nullopt; }
    double map3DWindowBackingScaleFactor() const override { return 1.0; }

    SpotsArray spots = benchSpotList();
    std::shared_ptr<const QSOList> log = benchLog();
    std::shared_ptr<const QList<QPolygonF>> boundaries = benchBoundaryList();
};

// The globe's page shown at the benchmark's size, with all it draws from.
struct BenchGlobe
{
    BenchGlobe()
    {
        mapSettings.numberOfSpots.set(benchSpots);
        mapSettings.numberOfLogSpots.set(benchContacts);
        mapSettings.showSpots.set(true);
        mapSettings.showSpotLabels.set(true);
        mapSettings.showLog.set(true);
        mapSettings.showLogLabels.set(true);
        view().setFixedSize(1024, 768);
        panel.show();
    }
    Quesa3DView &view() { return panel.view(); }

    MapSettings mapSettings;
    GlobeSettings settings;
    BenchGlobeHost host;
    Globe3DPanel panel{host, host, settings, mapSettings};
};

// One frame as the render tick asks for it: an update, then the event loop
// until the frame is out (the count says so).
template<typename FrameCount>
void drawOneFrame(Quesa3DView &view, const FrameCount &frames)
{
    const int before = frames();
    view.update();
    while (frames() == before)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Times every frame on its own: the medians of wall time and of the whole
// process's processor time (Mesa's software renderer draws on threads of
// its own), and the mean of the latter.
template<typename FrameCount>
void timeFrames(benchmark::State &state, Quesa3DView &view, const FrameCount &frames)
{
    std::vector<double> wallMs;
    std::vector<double> processMs;
    wallMs.reserve(std::size_t(state.max_iterations));
    processMs.reserve(std::size_t(state.max_iterations));
    const double processBefore = processCpuSeconds();
    QElapsedTimer wall;
    for (auto _ : state) {
        const double process = processCpuSeconds();
        wall.start();
        drawOneFrame(view, frames);
        wallMs.push_back(double(wall.nsecsElapsed()) / 1e6);
        processMs.push_back((processCpuSeconds() - process) * 1000.0);
    }
    state.counters["process_cpu_ms"] = benchmark::Counter(
        (processCpuSeconds() - processBefore) * 1000.0 / double(state.iterations()));
    state.counters["wall_median_ms"] = median(wallMs);
    state.counters["process_cpu_median_ms"] = median(processMs);
    state.counters["frame_width"] = view.width() * view.devicePixelRatioF();
    state.counters["frame_height"] = view.height() * view.devicePixelRatioF();
}

bool openGLHere(benchmark::State &state)
{
    QOpenGLContext probe;
    if (probe.create())
        return true;
    state.SkipWithError("no OpenGL context on this display");
    return false;
}

void BM_GlobeFullFrame(benchmark::State &state)
{
    if (!openGLHere(state))
        return;
    BenchGlobe globe;
    Quesa3DView &view = globe.view();
    view.start3DMapController();
    view.makeMapActive();
    QElapsedTimer waited;
    waited.start();
    while (!(view.hasEarthModel() && view.glReady()) && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!view.hasEarthModel() || !view.glReady()) {
        state.SkipWithError("the globe did not get its earth model");
        return;
    }
    view.countryBoundariesCheckBoxChanged(true);
    const auto framesDrawn = [&view] { return view.framesDrawn(); };
    // The first frame makes the labels; the timed ones find them cached.
    drawOneFrame(view, framesDrawn);
    const int framesBefore = view.framesDrawn();
    timeFrames(state, view, framesDrawn);
    state.counters["frames_drawn"] = view.framesDrawn() - framesBefore;
    state.counters["boundaries"] = view.boundaryCount();
    // The last frame as a PNG, to compare the picture before and after a
    // change to the drawing.
    const QString framePng = qEnvironmentVariable("VELLUMAR_BENCH_FRAME_PNG");
    if (!framePng.isEmpty()) {
        QFile file(framePng);
        if (!file.open(QIODevice::WriteOnly) || file.write(view.get3dPngData(1.0)) <= 0)
            std::fprintf(stderr, "bench_globe_frame: cannot write %s\n", qPrintable(framePng));
    }
    view.makeMapQuiet();
}
BENCHMARK(BM_GlobeFullFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

// A frame that only clears (the globe not started): what getting a frame
// to the screen costs beside drawing it.
void BM_GlobeClearFrame(benchmark::State &state)
{
    if (!openGLHere(state))
        return;
    BenchGlobe globe;
    Quesa3DView &view = globe.view();
    GlobeSurfaceWindow *surface = view.surface();
    const auto framesSwapped = [surface] { return surface->framesSwapped(); };
    QElapsedTimer waited;
    waited.start();
    while (framesSwapped() == 0 && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (framesSwapped() == 0) {
        state.SkipWithError("the globe's window was never shown");
        return;
    }
    const int framesBefore = framesSwapped();
    timeFrames(state, view, framesSwapped);
    state.counters["frames_drawn"] = framesSwapped() - framesBefore;
}
BENCHMARK(BM_GlobeClearFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir configFolder;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Clock::setSource([] { return benchNow.toMSecsSinceEpoch(); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
