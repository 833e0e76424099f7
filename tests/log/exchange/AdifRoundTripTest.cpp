/*
 * Writes a thousand generated contacts into one ADIF text, splits it, reads each record back and
 * compares it with the contact it came from. The generator is limited to values that ADIF can
 * carry without loss, so any difference points to the writer, the splitter or the reader. Header
 * and records share one buffer, and the split records are views into it, so it has to stay
 * unchanged while they are read. One read pass serves all records, in file order, because the
 * header is read along with the first.
 */
#include "core/ModeAndBandTables.h"
#include "log/exchange/AdifDateFormatter.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordReader.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "records/QSOObject.h"
#include "tests/log/exchange/FakeAdifHost.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Field = QSOObject::TextField;

// Contacts as the log holds them after logging: every value in the form the
// program itself gives it, so that ADIF can carry each one there and back.
class ContactGenerator
{
public:
    // A fixed seed repeats the same contacts on each run with the same build, so a failing index
    // can be looked up again. Another standard library may draw other values from the same seed.
    explicit ContactGenerator(quint32 seed)
        : m_random(seed)
    {
    }

    // All the parts draw from one random sequence. One more draw in any of them therefore changes
    // everything drawn after it, in this contact and in the later ones.
    QSOObject next()
    {
        QSOObject qso;
        qso.initStrings();
        station(qso);
        timesAndFrequencies(qso);
        reportsAndConfirmations(qso);
        position(qso);
        programmes(qso);
        ownStation(qso);
        // The items in these comments are also written as fields of their own, yet the comment
        // must come back unchanged.
        qso.setComments(pick({"", "", "tnx fer QSO", "SAT_MODE:U/V", "MY_IOTA:EU-005, nice signal",
                              "Worked on the dipole, SAT_MODE:V/U"}));
        return qso;
    }

private:
    // The list must not be empty, or size() - 1 would wrap round. A repeated choice is more
    // likely: "" given twice among six choices comes up a third of the time.
    QString pick(std::initializer_list<const char *> choices)
    {
        std::uniform_int_distribution<size_t> index(0, choices.size() - 1);
        return QString::fromLatin1(*(choices.begin() + index(m_random)));
    }
    // Both ends are included, and lowest must not be above highest.
    int number(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(m_random); }
    bool chance(int percent) { return number(1, 100) <= percent; }
    QString letters(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'A' + number(0, 25));
        return text;
    }

    // Country, entity and state are taken from one row, so they agree with each other. Rows with
    // an empty state get neither a county nor a ZIP code.
    void station(QSOObject &qso)
    {
        const struct
        {
            const char *prefix;
            qint32 entity;
            const char *country;
            const char *state;
        } entities[] = {
            {"K", 291, "United States", "MA"}, {"W", 291, "United States", "NH"},
            {"DL", 230, "Fed. Rep. of Germany", ""}, {"JA", 339, "Japan", ""},
            {"VK", 150, "Australia", "NSW"}, {"VE", 1, "Canada", "ON"}, {"KH6", 110, "Hawaii", "HI"},
        };
        const auto &entity = entities[number(0, std::size(entities) - 1)];
        // For example, the prefix "DL", the digit 4 and the letters "ABC" make DL4ABC.
        qso.setCall(QLatin1String(entity.prefix) + QString::number(number(0, 9)) + letters(number(1, 3)));
        qso.setDxcc_id(entity.entity);
        qso.setDxcc_country(QLatin1String(entity.country));
        // The record has a single NAME field with both names joined by a blank. First names are
        // therefore one word, last names may have several, and a last name is not drawn without a
        // first name.
        if (chance(80)) {
            qso.setFirst_name(pick({"Ann", "Bob", "Carla", "Dieter", "Emi"}));
            if (chance(70))
                qso.setLast_name(pick({"Lee", "van Dam", "Smith", "O'Neil", "de la Cruz"}));
        }
        if (chance(70))
            qso.setCity(pick({"Acton", "Bonn", "Tokyo", "Sydney", "Hilo"}));
        qso.setState(QLatin1String(entity.state));
        qso.setExt_val_3(QLatin1String(entity.state));
        if (*entity.state && chance(60))
            qso.setCounty(pick({"Middlesex", "Grafton", "Suffolk"}));
        // The ADDRESS is read back whole only with its country line, and
        // its ZIP code only behind a state.
        qso.setPostal_country(pick({"USA", "Germany", "Japan"}));
        if (chance(50))
            qso.setStreet(pick({"1 Main St", "Hauptstr. 5", "PO Box 12"}));
        if (*entity.state && chance(50))
            qso.setZip(QString::number(number(10000, 99999)));
        qso.setEmail(chance(30) ? QStringLiteral("op@example.org") : QString(QLatin1String("")));
        qso.setUrl(chance(20) ? QStringLiteral("https://example.org/op") : QString(QLatin1String("")));
        qso.setQsl_via(pick({"", "", "BURO", "LoTW, eQSL"}));
        // Only single zones are drawn, since the writer leaves out a list such as "4,5" and it
        // could not come back.
        qso.setCq_zone(QString::number(number(1, 40)));
        qso.setItu(chance(70) ? QString::number(number(1, 90)) : QString(QLatin1String("")));
        qso.setIota(pick({"", "", "NA-046", "OC-001"}));
        qso.setTen_ten(chance(10) ? QString::number(number(1, 80000)) : QString(QLatin1String("")));
        qso.setSkcc(chance(10) ? QString::number(number(1, 30000)) + u'S' : QString(QLatin1String("")));
    }

    // Keeps to what the text fields can hold exactly: times in whole seconds, frequencies in whole
    // hertz, and the other numbers with few decimals. Zero stands for a value that was not logged.
    void timesAndFrequencies(QSOObject &qso)
    {
        // The start lies between the first day of 2020 and the last of 2023, 1460 days later. The
        // end follows by up to 15 minutes, so it may fall on the next day or on the very same
        // second.
        const QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)
                                    .addSecs(qint64(number(0, 4 * 365)) * 86400 + number(0, 86399));
        qso.setQso_start(start);
        qso.setQso_done(start.addSecs(number(0, 900)));
        const struct
        {
            const char *band;
            int lowestKhz;
            int highestKhz;
        } bands[] = {{"40M", 7000, 7300}, {"20M", 14000, 14350}, {"10M", 28000, 29700}, {"2M", 144000, 148000}};
        const auto &band = bands[number(0, std::size(bands) - 1)];
        // Ten kHz are kept free at the top of the band for the shift below. On 40M the highest
        // result is 7290 kHz + 999 Hz + 9 kHz = 7,299,999 Hz, so both frequencies stay within the
        // band that is stored for them.
        const qint64 rxHz = qint64(number(band.lowestKhz, band.highestKhz - 10)) * 1000 + number(0, 999);
        const qint64 txHz = chance(80) ? rxHz : rxHz + number(1, 9) * 1000;
        // Dividing whole hertz by 1e6 gives the double nearest to a number with six decimals.
        // Reading that decimal text gives the same double, which is why the frequencies can be
        // compared exactly.
        qso.setRx_frequency(double(rxHz) / 1e6);
        qso.setTx_frequency(double(txHz) / 1e6);
        qso.setBand_rx(QLatin1String(band.band));
        qso.setBand_tx(QLatin1String(band.band));
        qso.setMode(pick({"FT8", "CW", "SSB", "USB", "FT4", "RTTY", "PSK31", "JT65"}));
        qso.setSatellite(chance(5) ? pick({"AO-91", "SO-50", "ISS"}) : QString(QLatin1String("")));
        qso.setPower(chance(80) ? number(1, 1500) + (chance(20) ? 0.5 : 0.0) : 0.0);
        qso.setAzimuth(chance(30) ? number(1, 3599) / 10.0 : 0.0);
        qso.setElevation(chance(10) ? number(1, 90) : 0.0);
    }

    // Only letters that are written as they are appear here. A received "V" or a longer text would
    // be written as Y and come back changed.
    void reportsAndConfirmations(QSOObject &qso)
    {
        qso.setRst_sent(pick({"599", "59", "-10", "+03"}));
        qso.setRst_received(pick({"599", "57", "-15", ""}));
        qso.setQsl_sent(pick({"", "Y", "R", "Q", "I"}));
        qso.setQsl_received(pick({"", "Y", "R", "I"}));
        if (chance(20)) {
            qso.setContest_id(pick({"CQ-WW-CW", "ARRL-DX-SSB"}));
            // Serial numbers start at 1, because zero is not written. The exchange text is drawn
            // separately and need not agree with the number, as each has a field of its own.
            qso.setSrx_numeric(number(1, 3000));
            qso.setStx_numeric(number(1, 3000));
            qso.setSrx(QStringLiteral("5NN ") + QString::number(number(1, 40)));
            qso.setStx(QStringLiteral("5NN 14"));
        }
    }

    // A locator with its position on the resolution of the ADIF LAT and LON
    // texts (thousandths of a minute), or neither.
    void position(QSOObject &qso)
    {
        // Leaves out the grid and the distance too, so about a fifth of the contacts have no
        // position data at all.
        if (chance(20))
            return;
        const auto degrees = [this](int maximum) {
            // The minutes run from 0.001 to 59.999, so the value is never zero, which would not be
            // written, and stays below the maximum. For example, 42 + 21120 / 1000 / 60 is 42.352.
            // Half of the values are then made negative for south and west.
            const double value = number(0, maximum - 1) + number(1, 59999) / 1000.0 / 60.0;
            return chance(50) ? -value : value;
        };
        qso.setLatitude(degrees(89));
        qso.setLongitude(degrees(179));
        // The grid is drawn apart from latitude and longitude and does not match them. The
        // position therefore has to come back from its own fields, not from the grid.
        qso.setGrid(chance(10) ? QStringLiteral("FN42,FN43") : pick({"FN42", "JO31ll", "PM95", "QF56od"}));
        qso.setDistance(chance(80) ? number(1, 200000) / 10.0 : 0.0);
    }

    // The SIG pair names the first programme that has a reference, as the
    // log keeps it.
    void programmes(QSOObject &qso)
    {
        // Fills one side of the contact and is run twice, for the station worked and for the own
        // station. The calls to maybe() decide by their order which programme names the pair: with
        // SOTA and WWFF drawn but no POTA, the pair is SOTA and its reference.
        const auto references = [this](QSOObject &entry, Field pota, Field sota, Field wwff, Field sig,
                                       Field sigInfo) {
            QString first;
            QString firstReference;
            const auto maybe = [&](Field field, const char *programme, QString reference) {
                // The reference was already drawn as an argument, so a skipped programme still
                // uses up a number of the random sequence.
                if (!chance(15))
                    return;
                entry.setText(field, reference);
                if (first.isEmpty()) {
                    first = QLatin1String(programme);
                    firstReference = reference;
                }
            };
            // The number is filled with zeros to four digits, so 42 gives K-0042.
            maybe(pota, "POTA", QStringLiteral("K-%1").arg(number(1, 9999), 4, 10, QLatin1Char('0')));
            maybe(sota, "SOTA", QStringLiteral("W1/AM-%1").arg(number(1, 999), 3, 10, QLatin1Char('0')));
            maybe(wwff, "WWFF", QStringLiteral("KFF-%1").arg(number(1, 9999), 4, 10, QLatin1Char('0')));
            // Gives a pair without any reference field, so that a pair which belongs to none of
            // the three programmes is covered as well.
            if (first.isEmpty() && chance(5)) {
                first = QStringLiteral("NPOTA");
                firstReference = QStringLiteral("NP01");
            }
            entry.setText(sig, first);
            entry.setText(sigInfo, firstReference);
        };
        references(qso, Field::pota, Field::sota, Field::wwff, Field::sig, Field::sig_info);
        references(qso, Field::my_pota, Field::my_sota, Field::my_wwff, Field::my_sig, Field::my_sig_info);
    }

    // The own county is drawn only together with a state, because it is written as one value with
    // the state in front, such as "MA,Middlesex".
    void ownStation(QSOObject &qso)
    {
        qso.setMy_call(pick({"W1AW", "W1AW/4", "K1XYZ"}));
        qso.setMy_grid(pick({"FN31", "FN31pr", "FN42,FN43"}));
        qso.setMy_rig(pick({"", "IC-7300", "FT-991A"}));
        if (chance(70)) {
            qso.setExt_val_2(pick({"MA", "CT"}));
            if (chance(70))
                qso.setExt_val_1(pick({"Middlesex", "Hartford"}));
        }
    }

    std::mt19937 m_random;
};

// Uses EXPECT throughout, so that one run lists every field that differs; the index tells which
// contact it was.
void expectSameContact(const QSOObject &read, const QSOObject &written, int index)
{
    // Walks the text fields by number, so a field added below loggedTextFieldCount is compared
    // without a change here. ext_val_4 is skipped, and a difference in it goes unnoticed.
    for (int i = 0; i < QSOObject::loggedTextFieldCount; ++i) {
        const Field field = Field(i);
        if (field == Field::ext_val_4)
            continue;
        // As std::string a null and an empty QString are equal, so a field that was not written
        // may come back as either.
        EXPECT_EQ(read.text(field).toStdString(), written.text(field).toStdString()) << index << " " << QSOObject::textFieldName(field).toStdString();
    }
    EXPECT_EQ(read.qso_start(), written.qso_start()) << index;
    EXPECT_EQ(read.qso_done(), written.qso_done()) << index;
    EXPECT_EQ(read.tx_frequency(), written.tx_frequency()) << index;
    EXPECT_EQ(read.rx_frequency(), written.rx_frequency()) << index;
    EXPECT_EQ(read.power(), written.power()) << index;
    EXPECT_EQ(read.azimuth(), written.azimuth()) << index;
    EXPECT_EQ(read.elevation(), written.elevation()) << index;
    EXPECT_EQ(read.distance(), written.distance()) << index;
    // Going to degrees and minutes and back can leave a rounding error, so the position is not
    // compared exactly. The smallest step of the text, a thousandth of a minute, is about 1.7e-5
    // degrees and still far above this tolerance.
    EXPECT_NEAR(read.latitude(), written.latitude(), 1e-9) << index;
    EXPECT_NEAR(read.longitude(), written.longitude(), 1e-9) << index;
    EXPECT_EQ(read.dxcc_id(), written.dxcc_id()) << index;
    EXPECT_EQ(read.srx_numeric(), written.srx_numeric()) << index;
    EXPECT_EQ(read.stx_numeric(), written.stx_numeric()) << index;
}

TEST(AdifRoundTripTest, ThousandContactsComeBackFieldByField)
{
    buildModeAndBandTables();
    FakeAdifHost host;
    ContactGenerator generator(20240105);
    std::vector<QSOObject> contacts;
    for (int i = 0; i < 1000; ++i)
        contacts.push_back(generator.next());

    QByteArray file;
    AdifFieldWriter::appendHeader(file, QStringLiteral("1.0"));
    const AdifDateFormatter dates = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter times = AdifDateFormatter::createADIFTimeFormatter();
    const AdifRecordWriter writer(&host);
    // The address is asked for because the contacts hold a street, which is written only then. The
    // two formatters are made once and shared by all thousand records.
    for (const QSOObject &qso : contacts)
        ASSERT_TRUE(writer.appendAdifQSO(file, qso, true, &dates, &times));

    const std::optional<QList<QByteArrayView>> records = AdifRecordSplitter::adifRecordsInUtf8(file);
    ASSERT_TRUE(records);
    // The thousand markers give a thousand records plus the line break after the last one. The
    // header adds no piece, since it stands in front of the first record.
    ASSERT_EQ(records->size(), 1001);
    const AdifRecordReader reader(&host);
    // Must outlive the loop, as it carries what the header said from the first record to the check
    // at the end.
    AdifReadPass pass;
    for (int i = 0; i < 1000; ++i) {
        QSOObject qso;
        qso.initStrings();
        // Each record goes into a new contact, so nothing left from the one before can hide a
        // field that was not read.
        ASSERT_TRUE(reader.importAdifRecord(records->at(i), &qso, true, pass)) << i;
        expectSameContact(qso, contacts[size_t(i)], i);
    }
    QSOObject trailing;
    // The last piece is only a line break and must be refused, not taken for an empty contact.
    EXPECT_FALSE(reader.importAdifRecord(records->last(), &trailing, true, pass));
    EXPECT_EQ(pass.adifCreator(), QStringLiteral("Vellumar"));
}

} // namespace
