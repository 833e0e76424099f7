// Big logs, each cost beside its anchor measured in the same run:
//  - BM_ImportIntoFreshLog/N: N generated ADIF records imported into a fresh
//    log (cut, read, entity and band, duplicate review, added in one
//    transaction), against `sqlite3 .import` of the same N rows as CSV into a
//    fresh copy of the empty log. 10,000 and 100,000 run by default;
//    1,000,000 is its own case (--benchmark_filter=ImportIntoFreshLogMillion).
//    The program reads no ADIF file over 256 MB, so the million goes in as
//    five files of 200,000; every size goes in as five files, so that each
//    does the same work per record: the first file into the empty log, the
//    others reviewed against what the earlier ones added. Every size runs
//    the same iterations and reports the same figures.
//  - BM_OpenMillion: opening a 1,000,000-contact log against the sqlite3
//    program printing the same table to /dev/null, and the resident memory
//    the open log takes per contact; cpu_ratio compares CPU times (the
//    open's over all its threads, the sqlite3 program's), which a loaded
//    machine disturbs less than wall times.
//  - BM_SearchMillion: the log search of a call in 1,000,000 contacts (one
//    call, then "K1" in many, then a band: a tenth of the log); first_search_ms is the first search after the
//    log changed, which tests every contact while the calls are indexed;
//    index_build_ms the helper's indexing the log window starts on a change
//    and first_search_indexed_ms the first search once it is done. Its
//    anchor is no other program but the target: 50 ms from the first
//    search (target_ms).
//  - BM_SearchAfterOpenMillion: opening a 1,000,000-contact log as the
//    program does (the log window's order by time set, the search asked to
//    index the calls at every recordsChanged, as the log window does), then
//    the first search of a call: first_search_ms, once the index the open
//    started is done (index_ready_after_open_ms, counted from the end of the
//    open). Its anchors: the 50 ms target (target_ms) for the search, and
//    for the open the sqlite3 program printing the same table (ratio).
//    search_at_once_ms is the first search made as soon as the open ends, a
//    second open of each iteration, while the index is still being built.
// Every case reads and writes entities through the program's DXCC service
// over the shipped list (BenchImportHosts), not a table of a few entities.
// The import cases' Time column is the import's own wall time (opening and
// closing the log, the anchor and the preparation are not in it).
// "ratio" is the job's median over the anchor's; per_record_us lets the
// sizes be compared for linear growth (first_per_record_us and
// first_per_record_cpu_us: the first iteration alone, on memory no earlier
// iteration freed, as a first import into a big log is). The
// import's cpu_ms and per_record_cpu_us count every thread of the job: on a
// shared machine the wall time of a minutes-long import waits on the others'
// disk and CPU.

#include "bench/BenchCpuTime.h"
#include "bench/BenchImportHosts.h"
#include "bench/BenchLogGenerator.h"
#include "core/ModeAndBandTables.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifImport.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "log/exchange/AdifSettings.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOSchema.h"
#include "log/store/QSOSortDescriptor.h"
#include "log/window/LogSearch.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr int millionContacts = 1000000;

QString tableName()
{
    return QSOSchema::currentTableName();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double msecsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1.0e6;
}

void runSqlite(const QStringList &arguments, const QString &output = QProcess::nullDevice())
{
    QProcess sqlite;
    sqlite.setStandardOutputFile(output);
    sqlite.start(QStringLiteral("sqlite3"), arguments);
    if (!sqlite.waitForFinished(1800000) || sqlite.exitCode() != 0)
        qFatal("sqlite3 failed: %s", sqlite.readAllStandardError().constData());
}

void createEmptyLog(const QString &path)
{
    QFile::remove(path);
    QSODatabase database;
    if (!database.open(path) || !database.createLogTable())
        qFatal("cannot create the benchmark log");
    database.close();
}

void writeLog(const QString &path, int count)
{
    createEmptyLog(path);
    QSODatabase database;
    if (!database.open(path))
        qFatal("cannot open the benchmark log");
    LogGenerator generator;
    const bool written = database.runInTransaction([&] {
        for (int index = 0; index < count; ++index) {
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

// The program reads an ADIF file of at most 256 MB, so a log bigger than a
// few hundred thousand records goes in as several files, one job each. A
// smaller log goes in as as many files, or it would skip the review against
// the log that the bigger one does for four files of five.
constexpr int filesPerImport = 5;

QStringList writeAdif(const QString &basePath, RecordCompletionHost &host, int count)
{
    LogGenerator generator;
    const AdifRecordWriter writer(&host);
    QStringList paths;
    const int recordsPerFile = (count + filesPerImport - 1) / filesPerImport;
    for (int first = 0; first < count; first += recordsPerFile) {
        QByteArray text;
        AdifFieldWriter::appendHeader(text, QStringLiteral("1.0"));
        for (int index = first; index < std::min(count, first + recordsPerFile); ++index) {
            const QSOObject qso = generator.contact(index);
            writer.appendAdifQSO(text, qso, false);
        }
        const QString path = QStringLiteral("%1-%2.adi").arg(basePath).arg(paths.size());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write the benchmark ADIF file");
        paths.append(path);
    }
    return paths;
}

void freshCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy the benchmark log");
}

// Checks the count, not a copy of the log: a copy is no part of the open,
// and taking one here would hold the log's lock just when the readers the
// open's signals started (the search's indexing helper) copy it.
void openLog(QSODataSource &source, const QString &path, qsizetype expected)
{
    source.openDBSync(path);
    DispatchQueue::main()->drain();
    source.queues().updateDB->drain();
    source.queues().index->drain();
    if (!source.dataBaseOpen() || source.getFullLogArrayCount() != expected)
        qFatal("the benchmark log did not open whole");
}

void closeLog(std::unique_ptr<QSODataSource> &source)
{
    source->queues().index->drain();
    DispatchQueue::main()->drain();
    source->closeDB();
    source.reset();
    DispatchQueue::main()->drain();
}

double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// One size of the import, prepared once: its ADIF files, the empty log each
// run starts from, and (after the first run) the same rows as CSV for the
// sqlite3 program.
class ImportCase
{
public:
    struct Times
    {
        double wallMSecs = 0;
        double cpuMSecs = 0;
    };

    explicit ImportCase(int count)
        : m_count(count)
        , m_jobHost(m_host.folder())
    {
        createEmptyLog(m_empty);
        m_adifFiles = writeAdif(m_host.folder() + QStringLiteral("/import"), m_adifHost, count);
    }

    int count() const { return m_count; }

    // The whole import into a fresh log: only the reading and adding of the
    // files is timed, not opening and closing the log.
    Times importOnce()
    {
        freshCopy(m_empty, m_work);
        auto source = std::make_unique<QSODataSource>(&m_host);
        openLog(*source, m_work, 0);
        Times times;
        int loaded = 0;
        {
            AdifImport import(*source, m_adifHost, m_jobHost, m_adifSettings);
            QElapsedTimer timer;
            const double cpuBefore = cpuMSecs(RUSAGE_SELF);
            timer.start();
            for (const QString &path : std::as_const(m_adifFiles)) {
                QString refusal;
                const std::optional<AdifFileRecords> records = AdifRecordSplitter::adifRecordsInFile(path, &refusal);
                if (!records)
                    qFatal("the benchmark ADIF file was refused: %s", qPrintable(refusal));
                loaded += import.importAdifThread(*records, false, true).loadedCount;
            }
            times = {msecsOf(timer), cpuMSecs(RUSAGE_SELF) - cpuBefore};
        }
        if (loaded <= 0 || loaded > m_count)
            qFatal("the import added %d of %d", loaded, m_count);
        closeLog(source);
        if (!m_csvWritten) {
            runSqlite({QStringLiteral("-csv"), m_work, QStringLiteral("SELECT * FROM %1").arg(tableName())}, m_csv);
            m_csvWritten = true;
        }
        return times;
    }

    // The anchor: `sqlite3 .import` of the same rows into a fresh log. Needs
    // one importOnce() before it, which leaves the rows as CSV.
    Times sqliteOnce()
    {
        freshCopy(m_empty, m_work);
        QElapsedTimer cli;
        const double childrenBefore = cpuMSecs(RUSAGE_CHILDREN);
        cli.start();
        runSqlite({m_work, QStringLiteral(".import --csv '%1' %2").arg(m_csv, tableName())});
        return {msecsOf(cli), cpuMSecs(RUSAGE_CHILDREN) - childrenBefore};
    }

private:
    int m_count;
    BenchLogHost m_host;
    BenchAdifHost m_adifHost;
    BenchJobHost m_jobHost;
    AdifSettings m_adifSettings;
    QString m_empty = m_host.folder() + QStringLiteral("/empty.sql");
    QString m_work = m_host.folder() + QStringLiteral("/work.sql");
    QString m_csv = m_host.folder() + QStringLiteral("/import.csv");
    QStringList m_adifFiles;
    bool m_csvWritten = false;
};

// The figures of one size over its iterations.
struct ImportFigures
{
    std::vector<double> importMSecs;
    std::vector<double> importCpuMSecs;
    std::vector<double> cliMSecs;
    std::vector<double> cliCpuMSecs;

    void add(const ImportCase::Times &import, const ImportCase::Times &cli)
    {
        importMSecs.push_back(import.wallMSecs);
        importCpuMSecs.push_back(import.cpuMSecs);
        cliMSecs.push_back(cli.wallMSecs);
        cliCpuMSecs.push_back(cli.cpuMSecs);
    }

    void report(benchmark::State &state, int count) const
    {
        state.counters["records"] = count;
        state.counters["sqlite3_import_ms"] = median(cliMSecs);
        state.counters["import_ms"] = median(importMSecs);
        state.counters["per_record_us"] = median(importMSecs) * 1000.0 / count;
        state.counters["ratio"] = median(importMSecs) / median(cliMSecs);
        state.counters["import_cpu_ms"] = median(importCpuMSecs);
        state.counters["sqlite3_import_cpu_ms"] = median(cliCpuMSecs);
        state.counters["per_record_cpu_us"] = median(importCpuMSecs) * 1000.0 / count;
        state.counters["cpu_ratio"] = median(importCpuMSecs) / median(cliCpuMSecs);
        // The later iterations reuse the memory the first one freed.
        state.counters["first_per_record_cpu_us"] = importCpuMSecs.front() * 1000.0 / count;
        state.counters["first_per_record_us"] = importMSecs.front() * 1000.0 / count;
    }
};

void BM_ImportIntoFreshLog(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    ImportCase import(int(state.range(0)));
    ImportFigures figures;
    for (auto _ : state) {
        const ImportCase::Times imported = import.importOnce();
        state.SetIterationTime(imported.wallMSecs / 1000.0);
        figures.add(imported, import.sqliteOnce());
    }
    figures.report(state, import.count());
}
BENCHMARK(BM_ImportIntoFreshLog)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// The million-record import takes minutes to prepare and run: asked for by
// name. It runs as many iterations as the smaller sizes, so that its median
// and its first iteration each compare with theirs. Before each iteration
// it imports 100,000 records the same way, so that its growth over them
// (times_100k: the million's median over theirs, each timed a few seconds
// from the other) is measured under one load of the machine rather than
// over runs minutes apart; sqlite3_times_100k is the anchor's own growth.
void BM_ImportIntoFreshLogMillion(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    ImportCase hundredThousand(100000);
    ImportCase million(int(state.range(0)));
    ImportFigures smaller;
    ImportFigures figures;
    for (auto _ : state) {
        const ImportCase::Times smallerImported = hundredThousand.importOnce();
        smaller.add(smallerImported, hundredThousand.sqliteOnce());
        const ImportCase::Times imported = million.importOnce();
        state.SetIterationTime(imported.wallMSecs / 1000.0);
        figures.add(imported, million.sqliteOnce());
    }
    figures.report(state, million.count());
    state.counters["per_record_us_100k"] = median(smaller.importMSecs) * 1000.0 / hundredThousand.count();
    state.counters["first_per_record_us_100k"] = smaller.importMSecs.front() * 1000.0 / hundredThousand.count();
    state.counters["ratio_100k"] = median(smaller.importMSecs) / median(smaller.cliMSecs);
    state.counters["cpu_ratio_100k"] = median(smaller.importCpuMSecs) / median(smaller.cliCpuMSecs);
    state.counters["times_100k"] = median(figures.importMSecs) / median(smaller.importMSecs);
    state.counters["cpu_times_100k"] = median(figures.importCpuMSecs) / median(smaller.importCpuMSecs);
    state.counters["first_times_100k"] = figures.importMSecs.front() / smaller.importMSecs.front();
    state.counters["sqlite3_times_100k"] = median(figures.cliMSecs) / median(smaller.cliMSecs);
}
BENCHMARK(BM_ImportIntoFreshLogMillion)
    ->Arg(millionContacts)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

struct MillionLog
{
    BenchLogHost host;
    QString path = host.folder() + QStringLiteral("/million.sql");
    MillionLog() { writeLog(path, millionContacts); }
};

void BM_OpenMillion(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    MillionLog log;
    runSqlite({log.path, QStringLiteral("SELECT * FROM %1").arg(tableName())}); // into the page cache

    auto source = std::make_unique<QSODataSource>(&log.host);
    // The first open into a fresh controller shows what the log costs in memory.
    const double residentBefore = residentBytes();
    openLog(*source, log.path, millionContacts);
    const double residentPerContact = (residentBytes() - residentBefore) / millionContacts;

    std::vector<double> openMSecs;
    std::vector<double> cliMSecs;
    std::vector<double> openCpuMSecs;
    std::vector<double> cliCpuMSecs;
    for (auto _ : state) {
        state.PauseTiming();
        source->closeDB();
        DispatchQueue::main()->drain();
        QElapsedTimer cli;
        const double childrenBefore = cpuMSecs(RUSAGE_CHILDREN);
        cli.start();
        runSqlite({log.path, QStringLiteral("SELECT * FROM %1").arg(tableName())});
        cliMSecs.push_back(msecsOf(cli));
        cliCpuMSecs.push_back(cpuMSecs(RUSAGE_CHILDREN) - childrenBefore);
        state.ResumeTiming();
        QElapsedTimer timer;
        const double before = cpuMSecs(RUSAGE_SELF);
        timer.start();
        openLog(*source, log.path, millionContacts);
        openMSecs.push_back(msecsOf(timer));
        openCpuMSecs.push_back(cpuMSecs(RUSAGE_SELF) - before);
    }
    state.counters["sqlite3_cli_ms"] = median(cliMSecs);
    state.counters["open_ms"] = median(openMSecs);
    state.counters["ratio"] = median(openMSecs) / median(cliMSecs);
    state.counters["sqlite3_cli_cpu_ms"] = median(cliCpuMSecs);
    state.counters["open_cpu_ms"] = median(openCpuMSecs);
    state.counters["cpu_ratio"] = median(openCpuMSecs) / median(cliCpuMSecs);
    state.counters["rss_bytes_per_contact"] = residentPerContact;
    closeLog(source);
}
BENCHMARK(BM_OpenMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchMillion(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    BenchLogHost host;
    QSODataSource source(&host);
    LogGenerator generator;
    QSOList records;
    records.reserve(millionContacts);
    for (int index = 0; index < millionContacts; ++index)
        records.append(makeQSORecord(generator.contact(index)));
    if (!source.replaceLog(records, LogIndexSets::build(records, QDateTime::currentMSecsSinceEpoch())))
        qFatal("cannot load the benchmark log");
    records.clear();
    source.setDataBaseOpen(true);
    LogSearch search(source);
    LogSearchCriteria criteria;
    // 0: one call, 1: "K1" in many calls, 2: a band (a tenth of the log).
    if (state.range(0) == 2)
        criteria.bandText = QStringLiteral("20M");
    else
        criteria.callText = state.range(0) ? QStringLiteral("K1") : QStringLiteral("DL1AB");
    // The first search after a change of the log tests every contact while a
    // helper indexes the calls; the letters typed after it go by the index.
    QElapsedTimer first;
    first.start();
    if (search.findCallInLog(criteria).kind != LogSearch::Outcome::Shown)
        qFatal("the search did not run");
    state.counters["first_search_ms"] = msecsOf(first);
    search.finishCallIndex();
    qsizetype found = 0;
    for (auto _ : state) {
        const LogSearch::Outcome outcome = search.findCallInLog(criteria);
        if (outcome.kind != LogSearch::Outcome::Shown)
            qFatal("the search did not run");
        found = outcome.count;
    }
    // The log window indexes the calls as soon as the log changed: the first
    // search after a change goes by that index once it is built.
    source.recordEditedInPlace();
    QElapsedTimer indexing;
    indexing.start();
    search.prepareCallIndex();
    search.finishCallIndex();
    state.counters["index_build_ms"] = msecsOf(indexing);
    QElapsedTimer afterChange;
    afterChange.start();
    if (search.findCallInLog(criteria).kind != LogSearch::Outcome::Shown)
        qFatal("the search did not run");
    state.counters["first_search_indexed_ms"] = msecsOf(afterChange);
    state.counters["contacts"] = millionContacts;
    state.counters["found"] = double(found);
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_SearchMillion)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opens the log with a fresh search indexing it as the log window does and
// times the search made as soon as the open ends; leaves the log closed.
double firstSearchAtOnce(QSODataSource &source, const QString &path, const LogSearchCriteria &criteria)
{
    LogSearch search(source);
    const QMetaObject::Connection indexing =
        QObject::connect(&source, &QSODataSource::recordsChanged, [&search] { search.prepareCallIndex(); });
    openLog(source, path, millionContacts);
    QElapsedTimer atOnce;
    atOnce.start();
    if (search.findCallInLog(criteria).kind != LogSearch::Outcome::Shown)
        qFatal("the search did not run");
    const double msecs = msecsOf(atOnce);
    QObject::disconnect(indexing);
    search.finishCallIndex();
    source.closeDB();
    DispatchQueue::main()->drain();
    return msecs;
}

void BM_SearchAfterOpenMillion(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    MillionLog log;
    runSqlite({log.path, QStringLiteral("SELECT * FROM %1").arg(tableName())}); // into the page cache
    auto source = std::make_unique<QSODataSource>(&log.host);
    source->setRecordOrder(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("qso_start"), false)}));
    std::vector<double> openMSecs;
    std::vector<double> cliMSecs;
    std::vector<double> indexReadyMSecs;
    std::vector<double> firstSearchMSecs;
    std::vector<double> searchAtOnceMSecs;
    LogSearchCriteria criteria;
    criteria.callText = QStringLiteral("DL1AB");
    for (auto _ : state) {
        // A fresh search each time, as after a start of the program: nothing
        // kept from the last open.
        LogSearch search(*source);
        const QMetaObject::Connection indexing =
            QObject::connect(source.get(), &QSODataSource::recordsChanged, [&search] { search.prepareCallIndex(); });
        QElapsedTimer cli;
        cli.start();
        runSqlite({log.path, QStringLiteral("SELECT * FROM %1").arg(tableName())});
        cliMSecs.push_back(msecsOf(cli));
        QElapsedTimer open;
        open.start();
        openLog(*source, log.path, millionContacts);
        openMSecs.push_back(msecsOf(open));
        QElapsedTimer ready;
        ready.start();
        search.finishCallIndex();
        indexReadyMSecs.push_back(msecsOf(ready));
        QElapsedTimer first;
        first.start();
        if (search.findCallInLog(criteria).kind != LogSearch::Outcome::Shown)
            qFatal("the search did not run");
        firstSearchMSecs.push_back(msecsOf(first));
        QObject::disconnect(indexing);
        search.finishCallIndex();
        source->closeDB();
        DispatchQueue::main()->drain();
        searchAtOnceMSecs.push_back(firstSearchAtOnce(*source, log.path, criteria));
    }
    state.counters["sqlite3_cli_ms"] = median(cliMSecs);
    state.counters["open_ms"] = median(openMSecs);
    state.counters["ratio"] = median(openMSecs) / median(cliMSecs);
    state.counters["index_ready_after_open_ms"] = median(indexReadyMSecs);
    state.counters["first_search_ms"] = median(firstSearchMSecs);
    state.counters["search_at_once_ms"] = median(searchAtOnceMSecs);
    state.counters["target_ms"] = 50;
    closeLog(source);
}
BENCHMARK(BM_SearchAfterOpenMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
