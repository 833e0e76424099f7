// The cluster's telnet line entry on the path of every node line: parse, the
// skimmer flood rule and the validation that resolves the spotted call and
// the spotter to their entities through the program's DXCC service (the
// shipped prefix list, its exceptions and call cache), over 100,000 lines
// made from the calls of MASTER.SCP (ordinary and skimmer spotters, splits
// in some comments). Target: at least 1,000,000 lines a second on one core.
// Anchor, in the same run: mawk cutting the same lines into the five columns
// a spot line has (spotter, frequency, call, comment, time), in CPU time;
// "mawk_ratio" is our rate over its rate.
//
// Also the rate through the enrichment and the main-thread step, with a host
// that knows nothing (no reply caches, no member lists, no log): the cost of
// the road itself, not of the lookups the program makes along it. The spots
// it hands on are stored in the program's spot store (its host a recording
// stand-in), so the storing is measured too; bench_spot_store measures the
// store with the program's own host.

#include "bench/BenchCpuTime.h"
#include "bench/BenchDxccService.h"
#include "bench/BenchMasterCalls.h"
#include "core/ModeAndBandTables.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "spots/cluster/ClusterIntakeHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/ClusterParserHost.h"
#include "spots/intake/CombinedCallSplit.h"
#include "spots/intake/QBClusterParser.h"
#include "spots/intake/SpotSettings.h"
#include "spots/intake/SpotStore.h"
#include "spots/intake/WholeCallResolver.h"
#include "platform/NamedLock.h"
#include "tests/spots/intake/FakeSpotStoreHost.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

class IntakeBenchParserHost : public ClusterParserHost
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

// The program's own answer for a call: the DXCC service over the shipped
// prefix list, asked as the entry panel asks it (its zone suggestions off).
class DxccServiceResolver : public WholeCallResolver
{
public:
    DxccPtr getDXCCFromCombinedCall(const QString &call) override { return m_service.getDXCCFromCombinedCall(call); }
    DxccPtr getDXCCException(const QString &call) override { return m_service.getDXCCException(call); }
    bool validDXCCPrefix(const QString &part) override { return m_service.validDXCCPrefix(part); }
    bool suggestCqZone() const override { return false; }
    bool suggestItuZone() const override { return false; }

private:
    QBDXCCController &m_service = benchDxccService();
};

class IntakeBenchHost : public ClusterIntakeHost
{
public:
    IntakeBenchHost()
    {
        spotSettings.ageSpotsTitle.set(QStringLiteral("24 Hours"));
    }
    DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override
    {
        return CombinedCallSplit::splitCallAndGetDXCC(spot, call, resolver);
    }
    DxccPtr entityOfCall(const QString &call) override { return CombinedCallSplit::entityOfCall(call, resolver); }
    void prefetchCall(const QString &call) override { benchDxccService().prefetchCall(call); }
    bool spotQualifiesForTable(const SpotPtr &) override { return true; }
    void addSpotToList(const SpotPtr &spot, bool display) override
    {
        store.addSpotToList(spot, display);
        ++stored;
    }

    DxccServiceResolver resolver;
    qint64 stored = 0;
    FakeSpotStoreHost storeHost;
    SpotSettings spotSettings;
    NamedLock spotsLock{QStringLiteral("bench.spots")};
    NamedLock indexLock{QStringLiteral("bench.index")};
    NamedLock alarmsLock{QStringLiteral("bench.alarms")};
    DispatchQueuePtr storeQueue = DispatchQueue::createSerial(QStringLiteral("bench.store"));
    SpotStore store{storeHost, spotSettings, SpotStore::Locks{spotsLock, indexLock, alarmsLock},
                    SpotStore::Queues{storeQueue, DispatchQueue::createSerial(QStringLiteral("bench.index")),
                                      DispatchQueue::main()}};
};

QStringList generatedLines(int count)
{
    const QStringList calls = benchMasterCalls();
    QRandomGenerator random(71);
    const QString comments[] = {QStringLiteral("CQ"), QStringLiteral("UP 2"), QStringLiteral("CW    24 dB  22 WPM  CQ"),
                                QStringLiteral("QSX 14.030"), QStringLiteral("tnx QSO")};
    const double bases[] = {7000.0, 14000.0, 21000.0};
    // A time just past, as a node sends it: a future one is logged by the parser.
    const QString time = QDateTime::currentDateTimeUtc().addSecs(-600).toString(QStringLiteral("HHmm")) + u'Z';
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString spotter = calls[random.bounded(int(calls.size()))].left(8);
        if (i % 3 == 0)
            spotter += QStringLiteral("-#");
        const double kilohertz = bases[i % 3] + random.bounded(300) + 0.1 * random.bounded(10);
        QString line(80, u' ');
        const auto put = [&line](qsizetype column, const QString &text) { line.replace(column, text.size(), text); };
        put(0, QStringLiteral("DX de %1:").arg(spotter));
        const QString frequency = QString::number(kilohertz, 'f', 1);
        put(24 - frequency.size(), frequency);
        put(26, calls[random.bounded(int(calls.size()))].left(12));
        put(39, comments[i % 5]);
        put(70, time);
        lines.append(line);
    }
    return lines;
}

const QStringList &benchLines()
{
    static const QStringList lines = generatedLines(100000);
    return lines;
}

// The anchor: lines a second of mawk cutting the five columns of the same
// lines, from its CPU time (the median of three runs); negative when mawk
// cannot be run.
double mawkLinesPerSecond(const QStringList &lines)
{
    QTemporaryDir folder;
    QFile file(folder.path() + QStringLiteral("/lines.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // Five times the lines: a run of a tenth of a second or so, which the
    // start of the process does not sway.
    constexpr int copies = 5;
    for (int copy = 0; copy < copies; ++copy)
        for (const QString &line : lines)
            file.write(line.toLatin1() + '\n');
    file.close();
    const QString program = QStringLiteral("{ print substr($0, 7, 11), substr($0, 15, 12), substr($0, 27, 13), "
                                           "substr($0, 40, 31), substr($0, 71, 5) }");
    std::vector<double> rates;
    for (int run = 0; run < 3; ++run) {
        QProcess mawk;
        mawk.setStandardOutputFile(QProcess::nullDevice());
        const double before = cpuMSecs(RUSAGE_CHILDREN);
        mawk.start(QStringLiteral("mawk"), {program, file.fileName()});
        if (!mawk.waitForFinished(60000) || mawk.exitStatus() != QProcess::NormalExit || mawk.exitCode() != 0)
            return -1;
        rates.push_back(double(copies * lines.size()) / ((cpuMSecs(RUSAGE_CHILDREN) - before) / 1000.0));
    }
    std::sort(rates.begin(), rates.end());
    return rates[1];
}

void BM_TelnetLineEntry(benchmark::State &state)
{
    buildModeAndBandTables();
    const IntakeBenchParserHost parserHost;
    const QBClusterParser parser(parserHost);
    ClusterSettings settings;
    IntakeBenchHost host;
    NullClusterControl session;
    ClusterSpotIntake intake(host, settings, session, DispatchQueue::createSerial(QStringLiteral("bench.worked")));
    const QStringList &lines = benchLines();
    qint64 valid = 0;
    const double cpuBefore = cpuMSecs(RUSAGE_SELF);
    for (auto _ : state) {
        for (const QString &line : lines) {
            std::shared_ptr<DXSpotObject> spot = parser.parseLine(line, DXSpotObject::OriginTelnet);
            if (spot && !intake.floodDrops(*spot) && intake.validateAndFillInSpot(*spot))
                ++valid;
            benchmark::DoNotOptimize(spot);
        }
    }
    const double cpuUsed = cpuMSecs(RUSAGE_SELF) - cpuBefore;
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.counters["valid"] = double(valid) / double(state.iterations());
    state.counters["target_lines_per_second"] = 1000000;
    const double anchor = mawkLinesPerSecond(lines);
    if (anchor > 0) {
        state.counters["mawk_lines_per_second"] = anchor;
        // Our CPU time: the work of one core, pinned or not.
        state.counters["mawk_ratio"] = double(state.iterations() * lines.size()) / (cpuUsed / 1000.0) / anchor;
    }
}
BENCHMARK(BM_TelnetLineEntry)->Iterations(5)->Unit(benchmark::kMillisecond);

// The parser alone over the same lines: the share of the entry that is parsing.
void BM_ParseOnly(benchmark::State &state)
{
    buildModeAndBandTables();
    const IntakeBenchParserHost parserHost;
    const QBClusterParser parser(parserHost);
    const QStringList &lines = benchLines();
    for (auto _ : state)
        for (const QString &line : lines)
            benchmark::DoNotOptimize(parser.parseLine(line, DXSpotObject::OriginTelnet));
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ParseOnly)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ThroughEnrichment(benchmark::State &state)
{
    buildModeAndBandTables();
    const IntakeBenchParserHost parserHost;
    const QBClusterParser parser(parserHost);
    ClusterSettings settings;
    IntakeBenchHost host;
    NullClusterControl session;
    ClusterSpotIntake intake(host, settings, session, DispatchQueue::createSerial(QStringLiteral("bench.worked")));
    const QStringList &lines = benchLines();
    for (auto _ : state) {
        const qint64 before = host.stored;
        for (const QString &line : lines) {
            std::shared_ptr<DXSpotObject> spot = parser.parseLine(line, DXSpotObject::OriginTelnet);
            if (!spot || !intake.validateAndFillInSpot(*spot))
                continue;
            intake.countValidatedSpot(*spot);
            intake.processSpotInBackground(spot);
        }
        while (host.stored - before < lines.size() && intake.spots_queued() > 0)
            QCoreApplication::processEvents();
        host.storeQueue->drain(std::chrono::minutes(5));
        DispatchQueue::main()->drain(std::chrono::minutes(1));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ThroughEnrichment)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
