// One DXCC award pass over a generated 200,000-contact log with the shipped
// entity list: the target of every award pass is 50 ms.

#include "awards/DxccCountingPass.h"
#include "awards/DxccListFile.h"
#include "core/ModeAndBandTables.h"
#include "records/QSOList.h"

#include <QFile>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// Times DxccCountingPass::count() alone: the entity list and the log are built before the loop, so
// reading the file and making contacts stay out of the figure. shippedList() fills the rows and
// then two look-ups into them; generatedLog() derives each contact from its index, so every run
// counts the same contacts.
DxccTable shippedList()
{
    DxccTable list;
    QFile file(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/dxccnumeric_1.dat"));
    if (file.open(QIODevice::ReadOnly))
        list.rows = DxccListFile::parse(QString::fromUtf8(file.readAll()));
    for (int index = 0; index < list.rows.size(); ++index) {
        // Both look-ups hold positions in rows, so rows must keep its order from here on. A file
        // that did not open leaves all three empty.
        list.byNumber.insert(list.rows.at(index).dxcc_id, index);
        list.byName.insert(list.rows.at(index).dxcc_name.toUpper(), index);
    }
    return list;
}

QSOList generatedLog(int count)
{
    static const char *const bands[] = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M", "2M", "60M"};
    static const char *const modes[] = {"CW", "SSB", "FT8", "RTTY"};
    QSOList log;
    log.reserve(count);
    const QDateTime start(QDate(2010, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        QSOObject qso;
        qso.initStrings();
        qso.setCall(QStringLiteral("K%1ABC").arg(i % 10000));
        qso.setDxcc_id(1 + (i * 7) % 520);
        // Four divides twelve, so a band always meets the same mode: contacts 4 and 16 are both
        // 20M in CW.
        qso.setBand_rx(QString::fromLatin1(bands[i % 12]));
        qso.setMode(QString::fromLatin1(modes[i % 4]));
        if (i % 3 == 0)
            qso.setQsl_received(QStringLiteral("L"));
        // Contacts lie ten minutes apart, so the last falls in October 2013, before the year 2026
        // handed to the pass.
        qso.setQso_start(start.addSecs(qint64(i) * 600));
        log.append(makeQSORecord(std::move(qso)));
    }
    return log;
}

void BM_DxccPass200k(benchmark::State &state)
{
    buildModeAndBandTables();
    const DxccTable list = shippedList();
    const QSOList log = generatedLog(200000);
    DxccCountingPass::Inputs inputs;
    inputs.year = 2026;
    inputs.cutShort = [] { return false; };
    for (auto _ : state) {
        DxccCountingPass::Result result = DxccCountingPass::count(list, &log, inputs);
        benchmark::DoNotOptimize(result.table.entitiesWorked);
    }
}
BENCHMARK(BM_DxccPass200k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
