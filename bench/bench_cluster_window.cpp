// The cluster window's side of a flooding node: every line the node sends is
// appended on the GUI thread to a window already at its 22800-character
// limit, so each append also trims the top. The longest single append is the
// longest the GUI thread stalls on the flood (reported as longest_append_us).
// Target: the longest append stays under 16 ms (one frame), the mean under 1 ms.

#include "spots/cluster/ClusterConsoleWindow.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterWindowHost.h"
#include "spots/cluster/DXClusterController.h"
#include "spots/intake/ClusterParserHost.h"
#include "spots/intake/QBClusterParser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <benchmark/benchmark.h>

namespace {

// Gives one fixed answer whatever the frequency, band or mode, and the answers agree with each
// other: 20M and CW, limits of 14.0 to 14.35, and 3, the number the other parser benches also
// return for CW.
class QuietParserHost : public ClusterParserHost
{
public:
    void frequencyToBandAndMode(double, QString *band, QString *mode) const override
    {
        *band = QStringLiteral("20M");
        *mode = QStringLiteral("CW");
    }
    void getBandLimits(const QString &, double *lower, double *upper) const override
    {
        *lower = 14.0;
        *upper = 14.35;
    }
    int modeStringToNum(const QString &) const override { return 3; }
};

class QuietSessionHost : public ClusterSessionHost
{
public:
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    QStringList nodeListFolders() const override { return {}; }
    bool shuttingDown() const override { return false; }
    void postNotification(const QString &, const QString &) override {}
    void updateMainWindowTitle() override {}
    // The callback is dropped, not queued, so work the controller asks to have done later through
    // this host does not run during the bench.
    void onMainQueueAfter(int, std::function<void()>) override {}
};

class QuietWindowHost : public ClusterWindowHost
{
public:
    const QBClusterParser &clusterParser() const override { return parser; }
    void lookupSpotNow(const std::shared_ptr<DXSpotObject> &) override {}
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &) override {}
    void clusterSpot(const QString &) override {}
    void autoRotateToLatitude(double, double, const QString &) override {}
    void showMainStatus(const QString &) override {}
    std::optional<SpotsArray> tryQualifiedSpots() override { return std::nullopt; }
    void beep() override {}
    bool clusterTabShown() const override { return true; }
    QStringList commandListFolders() const override { return {}; }
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }

    QuietParserHost parserHost;
    // Built from parserHost, so it has to stay declared after it: members are initialised in
    // declaration order.
    QBClusterParser parser{parserHost};
};

// The objects are declared in order of dependence, so the window is destroyed first, then the
// controller, and the hosts and settings they were given go last.
void BM_FloodIntoFullWindow(benchmark::State &state)
{
    ClusterSettings settings;
    QuietSessionHost sessionHost;
    QuietWindowHost host;
    DXClusterController controller(settings, sessionHost);
    ClusterConsoleWindow window(controller, settings, host);
    window.resize(900, 600);
    window.show();
    const bool withSelection = state.range(0) != 0;
    const QString line = QStringLiteral("DX de W3LPL:     14025.0  K1ABC        CQ").leftJustified(70, u' ')
                         + QStringLiteral("1234Z FN20\n");
    // Fills the window before timing starts. Each line is 70 padded columns plus 11 characters
    // with the newline, so 400 lines make 32,400 characters, well past the 22,800 limit.
    for (int i = 0; i < 400; ++i)
        window.appendTextToView(line);
    if (withSelection) {
        QTextCursor cursor = window.clusterTextView()->textCursor();
        // The first call sets the anchor and the second moves only the position, which selects 40
        // characters. textCursor() returns a copy, so the selection takes effect only through
        // setTextCursor().
        cursor.setPosition(20000);
        cursor.setPosition(20040, QTextCursor::KeepAnchor);
        window.clusterTextView()->setTextCursor(cursor);
    }
    qint64 longest = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        window.appendTextToView(line);
        // The framework's own time is a mean over the iterations and would hide a single slow
        // append, so the maximum is kept by hand.
        longest = std::max(longest, timer.nsecsElapsed());
    }
    state.counters["longest_append_us"] = double(longest) / 1000.0;
}
// Argument 0 runs without a selection and 1 with one, each on a freshly filled window.
BENCHMARK(BM_FloodIntoFullWindow)->Arg(0)->Arg(1)->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed. It replaces a value already in the environment, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
