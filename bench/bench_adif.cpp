// ADIF speed on a log of 100,000 contacts with the fields real logs carry
// (about 30 MB): the whole file cut into records and read into contacts, and
// the contacts written back as one ADIF text. Bytes per second count the ADIF
// text read or written.

#include "core/ModeAndBandTables.h"
#include "log/exchange/AdifDateFormatter.h"
#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordReader.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int contactCount = 100000;

// The application's side as the benchmark needs it: an entity table of the
// entities the log holds and a band plan of the bands it uses.
class BenchHost : public RecordCompletionHost
{
public:
    BenchHost()
        : m_table(DxccPrefixTables::fromListData(QByteArrayLiteral("K\tUnited States\tNA\t8\t5\t291\n"
                                                                   "DL\tFed. Rep. of Germany\tEU\t28\t14\t230\n"
                                                                   "G\tEngland\tEU\t27\t14\t223\n"
                                                                   "JA\tJapan\tAS\t45\t25\t339\n"
                                                                   "VK\tAustralia\tOC\t59\t30\t150\n")))
        , m_station(m_table->dxccDictionary().value(291))
    {
    }

    DxccPtr station_dxcc() const override { return m_station; }
    DxccPrefixTablesPtr publishedDxccTable() const override { return m_table; }
    QString frequencyToBand(double megahertz) const override
    {
        return megahertz < 10 ? QStringLiteral("40M") : megahertz < 20 ? QStringLiteral("20M") : QStringLiteral("10M");
    }
    DxccPtr getDXCCFromCombinedCall(const QString &call) override
    {
        return m_table->longestPrefixMatch(call).record;
    }
    qsizetype getDXCCByName(const QString &name) override
    {
        const DxccPtr record = m_table->dxccNameDictionary().value(name.toUpper());
        return record ? record->dxcc_numeric : std::numeric_limits<qsizetype>::max();
    }
    QString getDXCCName(qint32 number) override
    {
        const DxccPtr record = m_table->dxccDictionary().value(number);
        return record ? record->dxccEntity : unknownDxccName;
    }
    bool fillInQSOBandAndFrequency(QSOObject *) override { return false; }
    bool fillInMyStationDetails(QSOObject *) override { return false; }

private:
    DxccPrefixTablesPtr m_table;
    DxccPtr m_station;
};

class LogGenerator
{
public:
    QSOObject next()
    {
        QSOObject qso;
        qso.initStrings();
        const int entity = number(0, 4);
        static const char *const prefixes[] = {"K", "DL", "G", "JA", "VK"};
        static const qint32 numbers[] = {291, 230, 223, 339, 150};
        static const char *const countries[] = {"United States", "Fed. Rep. of Germany", "England", "Japan",
                                                "Australia"};
        qso.setCall(QLatin1String(prefixes[entity]) + QString::number(number(0, 9)) + letters(number(2, 3)));
        qso.setDxcc_id(numbers[entity]);
        qso.setDxcc_country(QLatin1String(countries[entity]));
        qso.setFirst_name(pick({"Ann", "Robert", "Carla", "Dieter", "Emiko", "Frank", "Gustav"}));
        qso.setLast_name(pick({"Lee", "Smith", "Yamada", "Schulz", "Brown", ""}));
        if (entity == 0) {
            qso.setCity(pick({"Acton", "Springfield", "Austin"}));
            qso.setState(pick({"MA", "NH", "CA", "TX"}));
            qso.setCounty(pick({"Middlesex", "Grafton", "Orange", "Travis"}));
        }
        const QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)
                                    .addSecs(qint64(number(0, 1460)) * 86400 + number(0, 86399));
        qso.setQso_start(start);
        qso.setQso_done(start.addSecs(number(15, 600)));
        const double megahertz = pick({7.074, 14.074, 14.025, 14.250, 28.074}) + number(0, 2999) / 1e6;
        qso.setRx_frequency(megahertz);
        qso.setTx_frequency(megahertz);
        qso.setBand_rx(frequencyBand(megahertz));
        qso.setBand_tx(frequencyBand(megahertz));
        qso.setMode(pick({"FT8", "FT8", "CW", "USB", "FT4"}));
        qso.setPower(pick({5, 100, 100, 500}));
        qso.setRst_sent(pick({"-10", "599", "59", "+02"}));
        qso.setRst_received(pick({"-15", "579", "57", "-03"}));
        qso.setQsl_received(pick({"", "", "", "Y", "LoTW:20240301 Confirmed"}));
        qso.setCq_zone(QString::number(number(1, 40)));
        // As digital-mode programs log them: a locator and no position.
        qso.setGrid(pick({"FN42", "JO31", "PM95", "QF56", "IO93"}) + subsquare());
        qso.setDistance(number(100, 19000));
        qso.setMy_call(QStringLiteral("W1AW"));
        qso.setMy_grid(QStringLiteral("FN31pr"));
        qso.setComments(pick({"", "", "", "", "tnx fer QSO", "Worked on the dipole, nice signal"}));
        return qso;
    }

private:
    QString pick(std::initializer_list<const char *> choices)
    {
        return QString::fromLatin1(*(choices.begin() + number(0, int(choices.size()) - 1)));
    }
    double pick(std::initializer_list<double> choices) { return *(choices.begin() + number(0, int(choices.size()) - 1)); }
    int number(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(m_random); }
    QString subsquare()
    {
        return QString(QChar(u'a' + number(0, 23))) + QChar(u'a' + number(0, 23));
    }
    QString letters(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'A' + number(0, 25));
        return text;
    }
    static QString frequencyBand(double megahertz)
    {
        return megahertz < 10 ? QStringLiteral("40M") : megahertz < 20 ? QStringLiteral("20M") : QStringLiteral("10M");
    }

    std::mt19937 m_random{20240105};
};

struct Fixture
{
    BenchHost host;
    std::vector<QSOObject> contacts;
    QByteArray file;
};

QByteArray writeLog(BenchHost &host, const std::vector<QSOObject> &contacts)
{
    QByteArray file;
    file.reserve(qsizetype(contacts.size()) * 600);
    AdifFieldWriter::appendHeader(file, QStringLiteral("1.0"));
    const AdifDateFormatter dates = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter times = AdifDateFormatter::createADIFTimeFormatter();
    const AdifRecordWriter writer(&host);
    for (const QSOObject &qso : contacts)
        writer.appendAdifQSO(file, qso, false, &dates, &times);
    return file;
}

std::vector<QSOObject> parseLog(BenchHost &host, const QByteArray &file)
{
    const AdifRecordReader reader(&host);
    const std::optional<QList<QByteArrayView>> records = AdifRecordSplitter::adifRecordsInUtf8(file);
    AdifReadPass pass;
    std::vector<QSOObject> contacts;
    contacts.reserve(size_t(records->size()));
    for (const QByteArrayView record : *records) {
        QSOObject qso;
        if (reader.importAdifRecord(record, &qso, false, pass))
            contacts.push_back(std::move(qso));
    }
    return contacts;
}

Fixture &fixture()
{
    static Fixture *instance = [] {
        auto *f = new Fixture;
        DebugLog::setEchoToStandardError(false);
        buildModeAndBandTables();
        LogGenerator generator;
        f->contacts.reserve(contactCount);
        for (int i = 0; i < contactCount; ++i)
            f->contacts.push_back(generator.next());
        f->file = writeLog(f->host, f->contacts);
        // One untimed pass first: the memory a log of contacts takes is then
        // the process's already, and the timed passes measure the reading
        // rather than the system handing out fresh pages.
        parseLog(f->host, f->file);
        return f;
    }();
    return *instance;
}

// Timed: cutting the file into records and reading each into a new contact.
// Not timed: giving the contacts back, which belongs to whoever keeps them.
void BM_ParseAdifFile(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        std::vector<QSOObject> contacts = parseLog(f.host, f.file);
        if (contacts.size() != size_t(contactCount))
            state.SkipWithError("not every record was read");
        benchmark::DoNotOptimize(contacts.data());
        state.PauseTiming();
        std::vector<QSOObject>().swap(contacts);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.file.size());
    state.counters["records"] = contactCount;
    state.counters["file_MB"] = double(f.file.size()) / 1e6;
}
BENCHMARK(BM_ParseAdifFile)->Unit(benchmark::kMillisecond);

// An export streams its records to the file through one buffer of its own,
// written out whenever it fills: the same here, without the file.
void BM_WriteAdifFile(benchmark::State &state)
{
    Fixture &f = fixture();
    constexpr qsizetype bufferSize = 1 << 20;
    QByteArray buffer;
    buffer.reserve(bufferSize + 64 * 1024);
    const AdifDateFormatter dates = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter times = AdifDateFormatter::createADIFTimeFormatter();
    const AdifRecordWriter writer(&f.host);
    qint64 written = 0;
    for (auto _ : state) {
        AdifFieldWriter::appendHeader(buffer, QStringLiteral("1.0"));
        for (const QSOObject &qso : f.contacts) {
            writer.appendAdifQSO(buffer, qso, false, &dates, &times);
            if (buffer.size() >= bufferSize) {
                written += buffer.size();
                benchmark::DoNotOptimize(buffer.data());
                buffer.resize(0);
            }
        }
        written += buffer.size();
        buffer.resize(0);
    }
    state.SetBytesProcessed(written);
}
BENCHMARK(BM_WriteAdifFile)->Unit(benchmark::kMillisecond);

// A damaged file: one long record of fields whose length runs far past the
// end, each followed by 100 bytes of text. Reading must grow in step with the
// file's size; the argument is the size in MB (1 to 8), and the complexity
// fit at the end should say O(N).
QByteArray damagedLengthFile(qint64 bytes)
{
    const QByteArray line = QByteArrayLiteral("<CALL:99999999>") + QByteArray(100, 'x') + '\n';
    QByteArray file;
    file.reserve(bytes + line.size() + 8);
    while (file.size() < bytes)
        file += line;
    file += "<EOR>";
    return file;
}

void BM_ParseDamagedLengthAdif(benchmark::State &state)
{
    static BenchHost host = [] {
        DebugLog::setEchoToStandardError(false);
        buildModeAndBandTables();
        return BenchHost();
    }();
    const QByteArray file = damagedLengthFile(state.range(0) * 1000 * 1000);
    for (auto _ : state) {
        std::vector<QSOObject> contacts = parseLog(host, file);
        benchmark::DoNotOptimize(contacts.data());
    }
    state.SetBytesProcessed(state.iterations() * file.size());
    state.SetComplexityN(file.size());
}
BENCHMARK(BM_ParseDamagedLengthAdif)
    ->Unit(benchmark::kMillisecond)
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
