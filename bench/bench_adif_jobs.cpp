// ADIF import and confirmation speed against the sqlite3 program's own CSV
// import of the same rows, on a log of 100,000 contacts:
//  - BM_ImportWithDuplicateRejection: a 100,000-record ADIF file (calls the
//    log already holds, new times) cut into records, read (entity, band,
//    own station), reviewed for duplicates against the log and in the file,
//    and added; against `sqlite3 .import` of those 100,000 rows as CSV.
//  - BM_ConfirmationReport: a 50,000-record LoTW report matched against the
//    log, every match stamped and saved; against `sqlite3 .import` of the
//    50,000 matched rows as CSV.
// The job and the sqlite3 program take turns on fresh copies of the same log,
// so both meet the same load of the machine; the medians are compared
// ("ratio", target at most 2), and for the confirmation report their CPU
// times too ("cpu_ratio": the job's over all its threads).

#include "core/ModeAndBandTables.h"
#include "log/exchange/AdifConfirmation.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/AdifImport.h"
#include "log/exchange/AdifSettings.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/store/LogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOSchema.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "bench/BenchCpuTime.h"
#include "bench/BenchLogGenerator.h"
#include "bench/BenchImportHosts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int contactCount = 100000;
constexpr int importCount = 100000;
// Must not exceed contactCount, since the report starts at index contactCount - reportCount of the
// log.
constexpr int reportCount = 50000;

QString tableName()
{
    return QSOSchema::currentTableName();
}

void writeLog(const QString &path)
{
    // The later "pk > n" clauses count on this being a new table filled in index order, so that
    // index 0 has pk 1 and index 99999 has pk 100000.
    QSODatabase database;
    if (!database.open(path) || !database.createLogTable())
        qFatal("cannot create the benchmark log");
    LogGenerator generator;
    // One transaction for the whole log spares SQLite a commit per row. Returning false at the
    // first failed insert leads to the qFatal below, so no benchmark runs on a partial log.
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

// ADIF of generated contacts: the import's new ones come after the log's.
void writeAdif(const QString &path, RecordCompletionHost &host, int first, int count, const QByteArray &extra,
               const QByteArray &header = {})
{
    // Contacts before first are generated and dropped because the engine must pass through their
    // draws. With first = 50000 the records then repeat the log's contacts 50000 to 99999; with
    // first = 100000 they carry on after its last.
    LogGenerator generator;
    for (int index = 0; index < first; ++index)
        generator.contact(index); // the same random sequence as the log's
    QByteArray text = header;
    if (header.isEmpty())
        AdifFieldWriter::appendHeader(text, QStringLiteral("1.0"));
    const AdifRecordWriter writer(&host);
    for (int index = first; index < first + count; ++index) {
        QSOObject qso = generator.contact(index);
        // The generated Y or N is cleared before writing, so that the confirmation comes from the
        // field in extra.
        if (!extra.isEmpty())
            qso.setQsl_received(QString());
        writer.appendAdifQSO(text, qso, false);
        // The 6 is the length of "<EOR>\n", so this holds only while the writer ends a record with
        // exactly those bytes. Inserting there moves just six bytes, however long the text has
        // grown.
        if (!extra.isEmpty())
            text.insert(text.size() - 6, extra); // before "<EOR>\n"
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the benchmark ADIF file");
}

void runSqlite(const QStringList &arguments)
{
    // Blocks until sqlite3 has ended, which both the wall time and the children's CPU time depend
    // on. A failed start, a run over five minutes or a non-zero exit code aborts the benchmark.
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start(QStringLiteral("sqlite3"), arguments);
    if (!sqlite.waitForFinished(300000) || sqlite.exitCode() != 0)
        qFatal("sqlite3 failed: %s", sqlite.readAllStandardError().constData());
}

// The rows as CSV, as the sqlite3 program writes them.
void exportCsv(const QString &logPath, const QString &where, const QString &csvPath)
{
    QProcess sqlite;
    sqlite.setStandardOutputFile(csvPath);
    // The rows are written without a header and with all columns, pk included, in table order.
    // That is what .import needs for a table that already exists, where it takes the first line as
    // data too.
    sqlite.start(QStringLiteral("sqlite3"),
                 {QStringLiteral("-csv"), logPath, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(tableName(), where)});
    if (!sqlite.waitForFinished(300000) || sqlite.exitCode() != 0)
        qFatal("sqlite3 could not write the CSV rows");
}

// The figure includes starting the sqlite3 process. The path stands between single quotes in the
// command, so it must not contain one itself.
double sqliteImportMSecs(const QString &logPath, const QString &csvPath)
{
    QElapsedTimer timer;
    timer.start();
    runSqlite({logPath, QStringLiteral(".import --csv '%1' %2").arg(csvPath, tableName())});
    return double(timer.nsecsElapsed()) / 1.0e6;
}

void freshCopy(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so the previous turn's copy has to go
    // first. On the first turn there is none, and the result of remove is not looked at.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy the benchmark log");
}

void openLog(QSODataSource &source, const QString &path)
{
    // The queues are drained before the count is checked, so that work queued by the opening is
    // neither missed by the check nor carried into the timed part.
    source.openDBSync(path);
    DispatchQueue::main()->drain();
    source.queues().updateDB->drain();
    source.queues().index->drain();
    if (!source.dataBaseOpen() || source.getFullLogArrayPointer().size() != contactCount)
        qFatal("the benchmark log did not open whole");
}

void settle(QSODataSource &source)
{
    // Finishes work the job has left on these queues, so that it does not run on while the log is
    // closed or sqlite3 takes its turn.
    source.queues().index->drain();
    DispatchQueue::main()->drain();
}

// Sorts its own copy, leaving the caller's values in order. Five values give the third smallest;
// an even count gives the upper of the middle two, and none gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ImportWithDuplicateRejection(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    BenchLogHost host;
    BenchAdifHost adifHost;
    BenchJobHost jobHost(host.folder());
    AdifSettings adifSettings;
    const QString base = host.folder() + QStringLiteral("/base.sql");
    const QString work = host.folder() + QStringLiteral("/work.sql");
    const QString adif = host.folder() + QStringLiteral("/import.adi");
    const QString csv = host.folder() + QStringLiteral("/import.csv");
    writeLog(base);
    writeAdif(adif, adifHost, contactCount, importCount, {});

    std::vector<double> importMSecs;
    std::vector<double> cliMSecs;
    bool csvWritten = false;
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy(base, work);
        auto source = std::make_unique<QSODataSource>(&host);
        openLog(*source, work);
        AdifImport import(*source, adifHost, jobHost, adifSettings);
        state.ResumeTiming();
        // A timer of its own keeps each turn's figure, which the median needs; the benchmark's own
        // clock gives no figure per turn. Cutting the file into records is part of the measured
        // time.
        QElapsedTimer timer;
        timer.start();
        const std::optional<AdifFileRecords> records = AdifRecordSplitter::adifRecordsInFile(adif);
        const AdifImport::Outcome outcome = import.importAdifThread(*records, false, true);
        importMSecs.push_back(double(timer.nsecsElapsed()) / 1.0e6);
        state.PauseTiming();
        // The new records reuse the log's calls but start later than its last contact, so none
        // should be turned away as a duplicate. A different count would make the comparison with
        // the CSV rows meaningless.
        if (outcome.loadedCount != importCount)
            qFatal("the import added %d of %d", outcome.loadedCount, importCount);
        settle(*source);
        // The log must be closed and its source gone before sqlite3 reads the file and freshCopy
        // replaces it.
        source->closeDB();
        source.reset();
        DispatchQueue::main()->drain();
        // The added rows, pk 100001 onwards, exist only after the job has run, so the CSV is taken
        // here, before the next freshCopy discards them. Later turns import the same file again.
        if (!csvWritten) {
            exportCsv(work, QStringLiteral("pk > %1").arg(contactCount), csv);
            csvWritten = true;
        }
        freshCopy(base, work);
        cliMSecs.push_back(sqliteImportMSecs(work, csv));
        state.ResumeTiming();
    }
    state.counters["sqlite3_import_ms"] = median(cliMSecs);
    state.counters["adif_import_ms"] = median(importMSecs);
    // Above 1 means the job took longer than sqlite3.
    state.counters["ratio"] = median(importMSecs) / median(cliMSecs);
}
// With a fixed count the function is not run again to find a suitable number of iterations, which
// would rebuild the log and the ADIF file each time.
BENCHMARK(BM_ImportWithDuplicateRejection)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ConfirmationReport(benchmark::State &state)
{
    DebugLog::setEchoToStandardError(false);
    buildModeAndBandTables();
    BenchLogHost host;
    BenchAdifHost adifHost;
    BenchJobHost jobHost(host.folder() + QStringLiteral("/confirmations"));
    const QString base = host.folder() + QStringLiteral("/base.sql");
    const QString work = host.folder() + QStringLiteral("/work.sql");
    const QString report = host.folder() + QStringLiteral("/lotw.adi");
    const QString csv = host.folder() + QStringLiteral("/report.csv");
    writeLog(base);
    // The log's latest 50,000 contacts confirmed by LoTW.
    const int first = contactCount - reportCount;
    writeAdif(report, adifHost, first, reportCount, QByteArrayLiteral("<QSL_RCVD:1>Y "),
              QByteArrayLiteral("ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n<EOH>\n"));
    // These rows are already in the base log, so the CSV can be written before the loop. They hold
    // the contacts as they were before confirmation.
    exportCsv(base, QStringLiteral("pk > %1").arg(first), csv);

    std::vector<double> confirmMSecs;
    std::vector<double> cliMSecs;
    std::vector<double> confirmCpuMSecs;
    std::vector<double> cliCpuMSecs;
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy(base, work);
        auto source = std::make_unique<QSODataSource>(&host);
        openLog(*source, work);
        AdifConfirmation confirmation(*source, adifHost, jobHost);
        state.ResumeTiming();
        QElapsedTimer timer;
        // Read before the timer starts and again after it is read, so the CPU readings stay out of
        // the wall time. RUSAGE_SELF covers all threads of this process.
        const double cpuBefore = cpuMSecs(RUSAGE_SELF);
        timer.start();
        const std::optional<AdifFileRecords> records = AdifRecordSplitter::adifRecordsInFile(report);
        const AdifConfirmation::Outcome outcome = confirmation.confirmWithAdifThread(*records, report);
        confirmMSecs.push_back(double(timer.nsecsElapsed()) / 1.0e6);
        confirmCpuMSecs.push_back(cpuMSecs(RUSAGE_SELF) - cpuBefore);
        state.PauseTiming();
        // Each report record repeats a contact of the log, so all 50,000 must be both matched and
        // saved for the times to count.
        if (outcome.confirmed != reportCount || outcome.saved != reportCount)
            qFatal("confirmed %d, saved %d of %d", outcome.confirmed, outcome.saved, reportCount);
        settle(*source);
        source->closeDB();
        source.reset();
        DispatchQueue::main()->drain();
        freshCopy(base, work);
        // The CSV carries the pk values 50001 to 100000, which the copied log already holds.
        // Deleting those rows first lets the import insert them without clashing.
        runSqlite({work, QStringLiteral("DELETE FROM %1 WHERE pk > %2").arg(tableName()).arg(first)});
        // Taken after the DELETE, so that run's CPU time is left out. RUSAGE_CHILDREN counts
        // children that have ended and been waited for, as runSqlite does.
        const double childrenBefore = cpuMSecs(RUSAGE_CHILDREN);
        cliMSecs.push_back(sqliteImportMSecs(work, csv));
        cliCpuMSecs.push_back(cpuMSecs(RUSAGE_CHILDREN) - childrenBefore);
        state.ResumeTiming();
    }
    state.counters["sqlite3_import_ms"] = median(cliMSecs);
    state.counters["confirmation_ms"] = median(confirmMSecs);
    state.counters["ratio"] = median(confirmMSecs) / median(cliMSecs);
    state.counters["sqlite3_import_cpu_ms"] = median(cliCpuMSecs);
    state.counters["confirmation_cpu_ms"] = median(confirmCpuMSecs);
    state.counters["cpu_ratio"] = median(confirmCpuMSecs) / median(cliCpuMSecs);
}
BENCHMARK(BM_ConfirmationReport)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Created before the benchmarks run and alive until they are done, which BENCHMARK_MAIN()
    // would not provide.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
