// The cluster line parser on the path of every telnet line: lines as a busy
// node sends them (ordinary spots, skimmer spots, comments announcing a
// split) parsed one after the other into fresh spot records on one core.
// Target: at least 1,000,000 lines a second.

#include "core/ModeAndBandTables.h"
#include "records/DXSpotObject.h"
#include "spots/intake/ClusterParserHost.h"
#include "spots/intake/QBClusterParser.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

// A band plan of the contest bands' CW, digital and phone segments.
class BenchParserHost : public ClusterParserHost
{
public:
    void frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const override
    {
        static const QString bands[] = {QStringLiteral("40M"), QStringLiteral("20M"), QStringLiteral("15M")};
        static const QString cw = QStringLiteral("CW"), digital = QStringLiteral("RTTY"), phone = QStringLiteral("USB");
        const int index = megahertz < 10 ? 0 : megahertz < 18 ? 1 : 2;
        const double offset = megahertz - (index == 0 ? 7.0 : index == 1 ? 14.0 : 21.0);
        *band = bands[index];
        *mode = offset < 0.070 ? cw : offset < 0.150 ? digital : phone;
    }
    void getBandLimits(const QString &band, double *lower, double *upper) const override
    {
        *lower = band == QLatin1String("40M") ? 7.0 : band == QLatin1String("20M") ? 14.0 : 21.0;
        *upper = *lower + 0.350;
    }
    int modeStringToNum(const QString &mode) const override { return mode == QLatin1String("CW") ? 3 : 12; }
};

// A time the given minutes ago, as a node sends it: a future one is logged by
// the parser, which would then measure the log.
QString minutesAgo(int minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(-60 * minutes).toString(QStringLiteral("HHmm")) + u'Z';
}

QStringList capturedLines()
{
    const auto at = [](const char *line, int minutes) { return QString::fromLatin1(line).arg(minutesAgo(minutes)); };
    return {
        at("DX de W3LPL:     14025.0  K1ABC        UP 2                           %1 FN20", 12),
        at("DX de DL0ABC-#:  14023.5  EA8/DL1XYZ   CW    24 dB  22 WPM  CQ        %1 JO62", 12),
        at("DX de N1MM:      21250.0  ZS6ABC       QSX 21.300 tnx QSO             %1 FN42", 11),
        at("DX de VE3XYZ-@:   7005.0  3B8/G4ABC    pile up, listening 2 dwn       %1 FN03", 10),
        at("DX de OH6BG-#:   14080.0  JA1ABC       RTTY  12 dB  45 BPS  CQ        %1 KP22", 9),
        at("DX de G3XYZ:     14205.0  VK9XX        UP 5-10                        %1 IO91", 8),
    };
}

void BM_ParseClusterLines(benchmark::State &state)
{
    buildModeAndBandTables();
    const BenchParserHost host;
    const QBClusterParser parser(host);
    const QStringList lines = capturedLines();
    qsizetype next = 0;
    for (auto _ : state) {
        std::shared_ptr<DXSpotObject> spot = parser.parseLine(lines[next], DXSpotObject::OriginTelnet);
        benchmark::DoNotOptimize(spot);
        next = next + 1 == lines.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseClusterLines)->Iterations(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
