// Opening a 100,000-contact log: the whole open sequence (version check, row
// load, fix-ups, index sets) against the sqlite3 program merely printing the
// same table, measured on the same file in the same run. Also reports the
// resident memory the loaded log takes per contact.

#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int contactCount = 100000;

class BenchHost : public NullLogStoreHost
{
public:
    QString notePath() const override { return m_folder.path() + QStringLiteral("/notes"); }
    QString stationGridSquare() const override { return QStringLiteral("FN31pr"); }
    double stationLatitude() const override { return 41.7; }
    double stationLongitude() const override { return -72.7; }

    QString logFile() const { return m_folder.path() + QStringLiteral("/Vellumar.sql"); }

private:
    QTemporaryDir m_folder;
};

// A log as an operator of some years has it: a few thousand distinct calls
// worked again and again, names and places filled by the callbook for most
// of them, the own station's fields the same on every contact, a handful of
// modes and bands, confirmations for about half.
class LogGenerator
{
public:
    QSOObject contact(int index)
    {
        QSOObject qso;
        const int station = int(pick(30000));
        qso.setCall(callOf(station));
        qso.setMy_call(QStringLiteral("W1XYZ"));
        qso.setMy_grid(QStringLiteral("FN31pr"));
        qso.setMy_rig(QStringLiteral("IC-7610"));
        qso.setFirst_name(pickOf(firstNames));
        qso.setLast_name(pickOf(lastNames) + QString::number(station % 97));
        qso.setCity(pickOf(cities));
        const int entity = entities[station % entities.size()];
        qso.setDxcc_id(entity);
        qso.setDxcc_country(QStringLiteral("Entity %1").arg(entity));
        if (entity == 291 || entity == 1) {
            qso.setState(pickOf(states));
            qso.setExt_val_3(qso.state());
        }
        qso.setGrid(QStringLiteral("%1%2%3%4%5%6")
                        .arg(QChar(u'A' + station % 18))
                        .arg(QChar(u'A' + (station / 18) % 18))
                        .arg(station % 10)
                        .arg((station / 10) % 10)
                        .arg(QChar(u'a' + station % 24))
                        .arg(QChar(u'a' + (station / 24) % 24)));
        qso.setCq_zone(QString::number(1 + station % 40));
        qso.setItu(QString::number(1 + station % 90));
        const int band = int(pick(bands.size()));
        qso.setBand_rx(bands[band].first);
        qso.setBand_tx(bands[band].first);
        qso.setRx_frequency(bands[band].second + double(pick(100000)) / 1.0e6);
        qso.setTx_frequency(qso.rx_frequency());
        qso.setMode(pickOf(modes));
        qso.setRst_sent(QStringLiteral("59"));
        qso.setRst_received(QStringLiteral("57"));
        qso.setQsl_sent(QStringLiteral("Y"));
        qso.setQsl_received(pick(2) ? QStringLiteral("Y") : QStringLiteral("N"));
        qso.setQsl_via(pick(10) == 0 ? QStringLiteral("LoTW") : QString(QLatin1String("")));
        if (pick(5) == 0)
            qso.setComments(QStringLiteral("Nice signal on the long path, QSB at the end of contact %1").arg(index));
        if (pick(20) == 0)
            qso.setContest_id(QStringLiteral("CQ-WW-CW"));
        const qint64 start = 1262304000LL + qint64(index) * 4000LL; // 2010 onwards
        qso.setQso_start(QDateTime::fromSecsSinceEpoch(start, Qt::UTC));
        qso.setQso_done(QDateTime::fromSecsSinceEpoch(start + 120, Qt::UTC));
        qso.setPower(100);
        qso.setLatitude(double(pick(180000)) / 1000.0 - 90.0);
        qso.setLongitude(double(pick(360000)) / 1000.0 - 180.0);
        qso.setDistance(double(pick(200000)) / 10.0 + 1.0);
        qso.setAzimuth(double(pick(360)));
        qso.setSrx_numeric(int(pick(2000)));
        qso.setStx_numeric(index);
        return qso;
    }

private:
    quint32 pick(qsizetype bound) { return quint32(m_random() % quint32(bound)); }
    QString pickOf(const QStringList &list) { return list.at(pick(list.size())); }
    static QString callOf(int station)
    {
        static const QStringList prefixes{QStringLiteral("W"), QStringLiteral("K"), QStringLiteral("N"),
                                          QStringLiteral("DL"), QStringLiteral("G"), QStringLiteral("JA"),
                                          QStringLiteral("VE"), QStringLiteral("EA"), QStringLiteral("I")};
        return prefixes.at(station % prefixes.size()) + QString::number(station % 10)
               + QChar(u'A' + (station / 10) % 26) + QChar(u'A' + (station / 260) % 26)
               + QChar(u'A' + (station / 6760) % 26);
    }

    std::mt19937 m_random{20240601};
    const QStringList firstNames{QStringLiteral("John"), QStringLiteral("Hans"), QStringLiteral("Maria"),
                                 QStringLiteral("Yuki"), QStringLiteral("Pierre"), QStringLiteral("Bob"),
                                 QStringLiteral("Ana"), QStringLiteral("Giuseppe")};
    const QStringList lastNames{QStringLiteral("Smith"), QStringLiteral("Müller"), QStringLiteral("Rossi"),
                                QStringLiteral("Tanaka"), QStringLiteral("Dupont")};
    const QStringList cities{QStringLiteral("Springfield"), QStringLiteral("München"), QStringLiteral("Osaka"),
                             QStringLiteral("Toronto"), QStringLiteral("Madrid"), QStringLiteral("Lyon")};
    const QStringList states{QStringLiteral("CT"), QStringLiteral("MA"), QStringLiteral("ON"), QStringLiteral("TX")};
    const QStringList modes{QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("FT8"), QStringLiteral("FT4"),
                            QStringLiteral("RTTY")};
    const std::vector<int> entities{291, 230, 223, 339, 1, 281, 248, 227, 110, 6};
    const std::vector<std::pair<QString, double>> bands{
        {QStringLiteral("160M"), 1.8}, {QStringLiteral("80M"), 3.5},  {QStringLiteral("40M"), 7.0},
        {QStringLiteral("30M"), 10.1}, {QStringLiteral("20M"), 14.0}, {QStringLiteral("17M"), 18.068},
        {QStringLiteral("15M"), 21.0}, {QStringLiteral("12M"), 24.89}, {QStringLiteral("10M"), 28.0},
        {QStringLiteral("6M"), 50.0}};
};

void writeLog(const QString &path)
{
    QSODatabase database;
    if (!database.open(path) || !database.createLogTable())
        qFatal("cannot create the benchmark log");
    LogGenerator generator;
    const bool written = database.runInTransaction([&] {
        for (int index = 0; index < contactCount; ++index) {
            QSOObject qso = generator.contact(index);
            if (!database.insertRecord(qso))
                return false;
        }
        return true;
    });
    if (!written)
        qFatal("cannot write the benchmark log");
    database.close();
}

double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

double childrenCpuMSecs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double processCpuMSecs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// The sqlite3 program printing every row to /dev/null.
double sqliteCliMSecs(const QString &path, double *cpuMSecs = nullptr)
{
    const double cpuBefore = childrenCpuMSecs();
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT * FROM qso_table_v008")});
    if (!sqlite.waitForFinished(120000) || sqlite.exitCode() != 0)
        qFatal("sqlite3 failed on the benchmark log");
    const double wall = double(timer.nsecsElapsed()) / 1.0e6;
    if (cpuMSecs)
        *cpuMSecs = childrenCpuMSecs() - cpuBefore;
    return wall;
}

void openLog(QSODataSource &source, const QString &path)
{
    source.openDBSync(path);
    DispatchQueue::main()->drain();
    source.queues().updateDB->drain();
    source.queues().index->drain();
    if (!source.openQSOsToSaveToDisk().isEmpty())
        qFatal("the benchmark log needed fixing up");
    if (!source.dataBaseOpen() || source.getFullLogArrayPointer().size() != contactCount)
        qFatal("the benchmark log did not open whole");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The open and the sqlite3 program take turns, so both meet the same load
// of the machine; the medians are compared.
void BM_OpenLog(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    BenchHost host;
    const QString path = host.logFile();
    writeLog(path);
    sqliteCliMSecs(path); // file into the page cache

    auto source = std::make_unique<QSODataSource>(&host);
    // The first open into a fresh controller shows what the log costs in memory.
    const double residentBefore = residentBytes();
    openLog(*source, path);
    const double residentPerContact = (residentBytes() - residentBefore) / contactCount;

    std::vector<double> openMSecs;
    std::vector<double> openCpuMSecs;
    std::vector<double> cliMSecs;
    std::vector<double> cliCpuMSecs;
    for (auto _ : state) {
        state.PauseTiming();
        source->closeDB();
        double cliCpu = 0;
        cliMSecs.push_back(sqliteCliMSecs(path, &cliCpu));
        cliCpuMSecs.push_back(cliCpu);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuMSecs();
        openLog(*source, path);
        openCpuMSecs.push_back(processCpuMSecs() - cpuBefore);
        openMSecs.push_back(double(timer.nsecsElapsed()) / 1.0e6);
    }
    state.counters["sqlite3_cli_ms"] = median(cliMSecs);
    state.counters["open_ms"] = median(openMSecs);
    state.counters["ratio"] = median(openMSecs) / median(cliMSecs);
    // The same in processor time, which a busy machine disturbs less.
    state.counters["cpu_ratio"] = median(openCpuMSecs) / median(cliCpuMSecs);
    state.counters["rss_bytes_per_contact"] = residentPerContact;
    source->closeDB();
    source.reset();
    DispatchQueue::main()->drain();
}
BENCHMARK(BM_OpenLog)->Unit(benchmark::kMillisecond)->Iterations(9);

// The row reading alone, records dropped as they come: the share of the open
// that the file layer takes.
void BM_ReadRowsOnly(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    BenchHost host;
    const QString path = host.logFile();
    writeLog(path);
    QSODatabase database;
    database.open(path);
    for (auto _ : state) {
        int rows = 0;
        database.loadRecords([&rows](QSOObject &&) { ++rows; });
        if (rows != contactCount)
            qFatal("rows missing");
    }
}
BENCHMARK(BM_ReadRowsOnly)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
