// The cluster's telnet line entry on the path of every node line: parse, the
// skimmer flood rule and the validation that resolves the spotted call and
// the spotter to their entities, over 100,000 lines made from the calls of
// MASTER.SCP (ordinary and skimmer spotters, splits in some comments).
// Target: at least 1,000,000 lines a second on one core.
//
// Also the rate through the enrichment and the main-thread step, with a host
// that knows nothing (no reply caches, no member lists, no log): the cost of
// the road itself, not of the lookups the program makes along it. The spots
// it hands on are stored in the program's spot store (its host a recording
// stand-in), so the storing is measured too; bench_spot_store measures the
// store with the program's own host.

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
#include <QHash>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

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

// Entities by the call's first one to three characters, longest first: the
// shape of the reference data's prefix search, without its size.
class PrefixResolver : public WholeCallResolver
{
public:
    PrefixResolver()
    {
        int number = 1;
        for (const char *prefix : {"K", "W", "N", "AA", "VE", "G", "M", "DL", "F", "I", "EA", "JA", "VK", "ZL", "PY",
                                   "LU", "UA", "R", "SP", "OK", "OH", "SM", "LA", "OZ", "PA", "ON", "HB", "OE", "YO",
                                   "LZ", "EA8", "ZS", "3B8", "VU", "BY", "HL", "DU", "YB", "9V", "A6"}) {
            auto entity = std::make_shared<dxcc>();
            entity->dxcc_numeric = number++;
            entity->dxccEntity = QString::fromLatin1(prefix);
            m_entities.insert(keyOf(QString::fromLatin1(prefix)), entity);
        }
    }
    DxccPtr getDXCCFromCombinedCall(const QString &call) override
    {
        for (qsizetype length = 3; length > 0; --length)
            if (const DxccPtr entity = m_entities.value(keyOf(QStringView(call).left(length))))
                return entity;
        return nullptr;
    }
    DxccPtr getDXCCException(const QString &) override { return nullptr; }
    bool validDXCCPrefix(const QString &part) override
    {
        return part.size() <= longestPrefix && m_entities.contains(keyOf(part));
    }
    bool suggestCqZone() const override { return false; }
    bool suggestItuZone() const override { return false; }

private:
    static constexpr qsizetype longestPrefix = 3;

    // A prefix of up to three characters packed into one number: the real
    // search probes its tables without building a string per probe, and a
    // stand-in that allocated three strings a call would measure itself.
    static quint64 keyOf(QStringView prefix)
    {
        quint64 key = quint64(prefix.size());
        for (QChar c : prefix.left(longestPrefix))
            key = (key << 16) | c.unicode();
        return key;
    }

    QHash<quint64, DxccPtr> m_entities;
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
    bool spotQualifiesForTable(const SpotPtr &) override { return true; }
    void addSpotToList(const SpotPtr &spot, bool display) override
    {
        store.addSpotToList(spot, display);
        ++stored;
    }

    PrefixResolver resolver;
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

QStringList masterCalls()
{
    QStringList calls;
    QFile file(QStringLiteral("/usr/share/hamradio-files/MASTER.SCP"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        while (!file.atEnd()) {
            const QString call = QString::fromLatin1(file.readLine()).trimmed();
            if (!call.isEmpty() && !call.startsWith(u'#'))
                calls.append(call);
        }
    if (calls.isEmpty())
        calls = {QStringLiteral("K1ABC"), QStringLiteral("DL1XYZ"), QStringLiteral("JA1ABC")};
    return calls;
}

QStringList generatedLines(int count)
{
    const QStringList calls = masterCalls();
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
    for (auto _ : state) {
        for (const QString &line : lines) {
            std::shared_ptr<DXSpotObject> spot = parser.parseLine(line, DXSpotObject::OriginTelnet);
            if (spot && !intake.floodDrops(*spot) && intake.validateAndFillInSpot(*spot))
                ++valid;
            benchmark::DoNotOptimize(spot);
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.counters["valid"] = double(valid) / double(state.iterations());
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
