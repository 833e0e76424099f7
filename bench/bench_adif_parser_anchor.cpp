// Reading ADIF records into contacts beside the npm package adif-parser-ts
// (run by node) parsing the same file, both in CPU time:
//  - BM_ReadShortRecords/0, /1, /2: 100,000 short records of about 150, 220
//    and 300 bytes (the sizes real logs have), with real calls;
//  - BM_ReadGeneratedRecords: 100,000 records of the big-log generator.
// Our side cuts the file into records and reads each into a contact (the
// entity from the program's DXCC service over the shipped list, band,
// times); the package only cuts it into field maps. "ratio" is the
// package's CPU time over ours, both measured on the same processor. The
// package is looked for in the folder named by VELLUMAR_ADIF_PARSER_TS (a
// node_modules/adif-parser-ts folder, made by `npm install adif-parser-ts`);
// without it or node the anchor is skipped.

#include "bench/BenchCpuTime.h"
#include "bench/BenchImportHosts.h"
#include "bench/BenchLogGenerator.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordReader.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int recordCount = 100000;

void appendField(QByteArray &text, const char *name, const QByteArray &value)
{
    text += '<';
    text += name;
    text += ':';
    text += QByteArray::number(value.size());
    text += '>';
    text += value;
}

// Real calls (with their portable marks) from the super-check-partial list
// when it is installed, so that the DXCC service resolves what logs hold.
QList<QByteArray> recordCalls()
{
    QList<QByteArray> calls;
    QFile file(QStringLiteral("/usr/share/hamradio-files/MASTER.SCP"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QByteArray call = line.trimmed();
            if (!call.isEmpty() && !call.startsWith('#'))
                calls.append(call);
        }
    if (calls.isEmpty())
        calls = {"K1ABC", "DL1XYZ", "JA1ABC", "G4ABC", "VE3XYZ", "EA8/DL1ABC", "I2ABC", "W1AW/4"};
    return calls;
}

// Short records as logging programs write them, in three sizes: the fields
// of a digital-mode contact with the own call (about 160 bytes); with the
// end time and own locator (about 220: a digital-mode program's own log);
// and with power, name, operator and a comment (about 300).
QByteArray shortRecordsFile(int size)
{
    static const char *const bands[] = {"20m", "40m", "15m", "10m", "80m"};
    static const QByteArray frequencies[] = {"14.074", "7.074", "21.074", "28.074", "3.573"};
    static const char *const modes[] = {"FT8", "FT8", "FT4", "CW", "SSB"};
    static const char *const names[] = {"Bob", "Hans-Peter", "Akira", "Maria", "Jean", "Giovanni"};
    static const char *const comments[] = {"FT8  Sent: -10  Rcvd: -12", "tnx fer QSO, 73", "POTA activation",
                                           "Nice signal into FN31"};
    const QList<QByteArray> calls = recordCalls();
    std::mt19937 random(20240105);
    const auto number = [&](int highest) { return int(random() % unsigned(highest + 1)); };
    QByteArray text;
    text.reserve(qsizetype(recordCount) * 320);
    AdifFieldWriter::appendHeader(text, QStringLiteral("1.0"));
    for (int index = 0; index < recordCount; ++index) {
        const int band = number(4);
        const QByteArray date = QByteArray::number(20200101 + number(3) * 10000 + number(11) * 100 + number(27));
        const int hour = number(22);
        const int minute = number(58);
        appendField(text, "CALL", calls.at(int(random() % unsigned(calls.size()))));
        appendField(text, "QSO_DATE", date);
        appendField(text, "TIME_ON", QByteArray::number(1000000 + hour * 10000 + minute * 100 + number(59)).mid(1));
        appendField(text, "BAND", bands[band]);
        appendField(text, "FREQ", frequencies[band] + QByteArray::number(100 + number(899)));
        appendField(text, "MODE", modes[number(4)]);
        appendField(text, "RST_SENT", QByteArray::number(-20 + number(30)));
        appendField(text, "RST_RCVD", QByteArray::number(-20 + number(30)));
        QByteArray grid;
        grid += char('A' + number(17));
        grid += char('A' + number(17));
        grid += QByteArray::number(number(99)).rightJustified(2, '0');
        appendField(text, "GRIDSQUARE", grid);
        appendField(text, "STATION_CALLSIGN", "W1XYZ");
        if (size >= 1) {
            appendField(text, "QSO_DATE_OFF", date);
            appendField(text, "TIME_OFF", QByteArray::number(1000000 + hour * 10000 + (minute + 1) * 100 + number(59)).mid(1));
            appendField(text, "MY_GRIDSQUARE", "FN31pr");
        }
        if (size >= 2) {
            appendField(text, "TX_PWR", QByteArray::number(5 + number(95)));
            appendField(text, "NAME", names[number(5)]);
            appendField(text, "OPERATOR", "W1XYZ");
            appendField(text, "COMMENT", comments[number(3)]);
        }
        text += "<EOR>\n";
    }
    return text;
}

QByteArray generatedRecordsFile(RecordCompletionHost &host)
{
    LogGenerator generator;
    const AdifRecordWriter writer(&host);
    QByteArray text;
    AdifFieldWriter::appendHeader(text, QStringLiteral("1.0"));
    for (int index = 0; index < recordCount; ++index)
        writer.appendAdifQSO(text, generator.contact(index), false);
    return text;
}

// The package's parse of the file, in CPU milliseconds measured inside node
// (its start-up left out); a negative figure when it cannot be run.
double anchorCpuMSecs(const QString &file, int runs)
{
    const QString package = qEnvironmentVariable("VELLUMAR_ADIF_PARSER_TS");
    if (package.isEmpty() || !QFile::exists(package + QStringLiteral("/package.json")))
        return -1;
    const QString script = QStringLiteral(
        "const {AdifParser} = require(process.argv[1]);"
        "const text = require('fs').readFileSync(process.argv[2], 'utf8');"
        "const times = [];"
        "for (let run = 0; run < Number(process.argv[3]); ++run) {"
        "  const before = process.cpuUsage();"
        "  const parsed = AdifParser.parseAdi(text);"
        "  const used = process.cpuUsage(before);"
        "  if (!parsed.records || parsed.records.length === 0) process.exit(2);"
        "  times.push((used.user + used.system) / 1000);"
        "}"
        "times.sort((a, b) => a - b);"
        "console.log(times[Math.floor(times.length / 2)]);");
    QProcess node;
    node.start(QStringLiteral("node"),
               {QStringLiteral("-e"), script, QDir(package).absolutePath(), file, QString::number(runs)});
    if (!node.waitForFinished(600000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
        return -1;
    bool ok = false;
    const double msecs = node.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? msecs : -1;
}

// Holds this thread, and the node process it starts, on the processor it
// runs on, for as long as it lives. The machine the benchmarks share runs
// this work up to 1.7 times faster on some of its processors than on others
// at the same moment (a plain scanning loop without any project code splits
// the processors the same way), so a ratio of two timings taken on different processors
// said more about where each side ran than about the two readers.
class OneProcessor
{
public:
    OneProcessor()
    {
#if defined(__linux__)
        const int processor = sched_getcpu();
        if (processor < 0 || sched_getaffinity(0, sizeof m_allowed, &m_allowed) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        m_held = sched_setaffinity(0, sizeof one, &one) == 0;
#endif
    }
    ~OneProcessor()
    {
#if defined(__linux__)
        if (m_held)
            sched_setaffinity(0, sizeof m_allowed, &m_allowed);
#endif
    }
    OneProcessor(const OneProcessor &) = delete;
    OneProcessor &operator=(const OneProcessor &) = delete;

private:
#if defined(__linux__)
    cpu_set_t m_allowed;
#endif
    bool m_held = false;
};

qsizetype readAll(RecordCompletionHost &host, const QByteArray &file)
{
    const AdifRecordReader reader(&host);
    const std::optional<QList<QByteArrayView>> records = AdifRecordSplitter::adifRecordsInUtf8(file);
    if (!records)
        return 0;
    AdifReadPass pass;
    qsizetype read = 0;
    for (const QByteArrayView record : *records) {
        QSOObject qso;
        if (reader.importAdifRecord(record, &qso, false, pass))
            ++read;
    }
    return read;
}

void readBesideAnchor(benchmark::State &state, const QByteArray &file)
{
    DebugLog::setEchoToStandardError(false);
    BenchAdifHost host;
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/records.adi");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        qFatal("cannot write the benchmark file");
    out.close();

    const OneProcessor sameProcessorForBothSides;
    std::vector<double> cpu;
    for (auto _ : state) {
        const double before = cpuMSecs(RUSAGE_SELF);
        const qsizetype read = readAll(host, file);
        if (read != recordCount) {
            const std::string message = QStringLiteral("%1 of %2 records read").arg(read).arg(recordCount).toStdString();
            state.SkipWithError(message.c_str());
            return;
        }
        cpu.push_back(cpuMSecs(RUSAGE_SELF) - before);
    }
    std::sort(cpu.begin(), cpu.end());
    const double ours = cpu[cpu.size() / 2];
    state.counters["records"] = recordCount;
    state.counters["bytes_per_record"] = double(file.size()) / recordCount;
    state.counters["read_cpu_ms"] = ours;
    const double anchor = anchorCpuMSecs(path, int(state.iterations()));
    if (anchor < 0) {
        state.SetLabel("no anchor: set VELLUMAR_ADIF_PARSER_TS to an adif-parser-ts package folder; node needed");
        return;
    }
    state.counters["adif_parser_ts_cpu_ms"] = anchor;
    state.counters["ratio"] = anchor / ours;
    state.counters["target_ratio"] = 7;
}

void BM_ReadShortRecords(benchmark::State &state)
{
    readBesideAnchor(state, shortRecordsFile(int(state.range(0))));
}
BENCHMARK(BM_ReadShortRecords)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadGeneratedRecords(benchmark::State &state)
{
    BenchAdifHost host;
    readBesideAnchor(state, generatedRecordsFile(host));
}
BENCHMARK(BM_ReadGeneratedRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
