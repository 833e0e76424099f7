// Opening a 100,000-contact log: the whole open sequence (version check, row
// load, fix-ups, index sets) against the sqlite3 program merely printing the
// same table, measured on the same file in the same run. Also reports the
// resident memory the loaded log takes per contact.

#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "bench/BenchLogGenerator.h"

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
