/*
 * Checks the exact ADIF text written for one logged contact: which fields appear, in what order,
 * with what length, and which are left out. Most tests take the plain entry from contact(), change
 * what they look at, run it through write() and search the record for a piece of text. The
 * searched pieces often span neighbouring fields, so they check the order and the absence of
 * anything in between as well. Continent and station entity come from the fake host, which a test
 * can change before it writes.
 */
#include "log/exchange/AdifRecordWriter.h"

#include "core/ModeAndBandTables.h"
#include "log/exchange/AdifDateFormatter.h"
#include "records/QSOObject.h"
#include "tests/log/exchange/FakeAdifHost.h"
#include "tests/log/exchange/UtcTime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// The test framework builds a new fixture for each test, so a host changed in one test, for
// example by setTableLoaded(false), is back to its defaults in the next.
class AdifRecordWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { buildModeAndBandTables(); }

    // Passes no date formatters, so the writer has to manage without them. The returned bytes are
    // the whole record, up to and including the line break after the end marker.
    QByteArray write(const QSOObject &qso, bool includeAddress = false, const QString &extraFields = QString())
    {
        QByteArray out;
        AdifRecordWriter(&host).appendAdifQSO(out, qso, includeAddress, nullptr, nullptr, extraFields);
        return out;
    }

    // A plain simplex contact; tests add what they look at.
    static QSOObject contact()
    {
        // Only the receiving frequency and band are set, and no power, reports or confirmations.
        // Several tests rely on these gaps when they compare a stretch of the record exactly.
        QSOObject qso;
        qso.initStrings();
        qso.setCall(QStringLiteral("K1ABC"));
        qso.setDxcc_id(291);
        // The contact runs over midnight, from 23:55:10 to 00:05:00, so a start date and an end
        // date that were mixed up would show.
        qso.setQso_start(utc(2024, 1, 5, 23, 55, 10));
        qso.setQso_done(utc(2024, 1, 6, 0, 5, 0));
        qso.setRx_frequency(14.074);
        qso.setBand_rx(QStringLiteral("20M"));
        qso.setMode(QStringLiteral("FT8"));
        return qso;
    }

    FakeAdifHost host;
};

TEST_F(AdifRecordWriterTest, WritesTheFieldsOfAContactInTheirFixedOrder)
{
    QSOObject qso = contact();
    // The blanks around the call sign must be gone in the record, and the length must count the
    // trimmed text: 5, not 7.
    qso.setCall(QStringLiteral(" K1ABC "));
    qso.setFirst_name(QStringLiteral("Ann"));
    qso.setLast_name(QStringLiteral("Lee"));
    qso.setCity(QStringLiteral("Acton"));
    qso.setState(QStringLiteral("MA"));
    qso.setCounty(QStringLiteral("Middlesex"));
    // Differs from the receiving frequency of 14.074, which is what brings in FREQ_RX beside FREQ.
    qso.setTx_frequency(14.0745);
    qso.setBand_tx(QStringLiteral("20M"));
    qso.setPower(100);
    qso.setRst_sent(QStringLiteral("-10"));
    qso.setRst_received(QStringLiteral("-12"));
    qso.setDxcc_country(QStringLiteral("United States"));
    qso.setCq_zone(QStringLiteral("5"));
    qso.setGrid(QStringLiteral("FN42"));
    qso.setMy_call(QStringLiteral("DL1XYZ"));
    qso.setComments(QStringLiteral("tnx"));

    // The whole record is compared, so a new field or a changed order fails here first. Each
    // length counts the written value: "MA,Middlesex" is 2 + 1 + 9 = 12.
    EXPECT_EQ(write(qso),
              QByteArray("<CALL:5>K1ABC <NAME:7>Ann Lee <QTH:5>Acton <STATE:2>MA <CNTY:12>MA,Middlesex "
                         "<QSO_DATE:8>20240105 <TIME_ON:6>235510 <QSO_DATE_OFF:8>20240106 <TIME_OFF:6>000500 "
                         "<FREQ_RX:6>14.074 <FREQ:7>14.0745 <BAND:3>20M <BAND_RX:3>20M <MODE:3>FT8 "
                         "<TX_PWR:3>100 <RST_SENT:3>-10 <RST_RCVD:3>-12 <DXCC:3>291 <COUNTRY:13>United States "
                         "<CONT:2>NA <CQZ:1>5 <GRIDSQUARE:4>FN42 <OPERATOR:6>DL1XYZ <COMMENT:3>tnx <EOR>\n"));
}

TEST_F(AdifRecordWriterTest, EntryWithoutCallSignWritesNothing)
{
    for (const QString &call : {QString(), QStringLiteral("   ")}) {
        // A new capture for each call sign keeps the message of the first round from satisfying
        // the check of the second.
        LogCapture log;
        QSOObject qso = contact();
        qso.setCall(call);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        AdifRecordWriter(&host).exportAdifQSO(&buffer, qso, true);
        EXPECT_TRUE(buffer.data().isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("exportAdifQSO:Missing Call Sign - cannot export")));
    }
}

// Formatters passed in must give the same bytes as those the writer finds for itself. Both records
// go to one open buffer, so the second has to follow the first.
TEST_F(AdifRecordWriterTest, StreamGetsTheRecordWithAndWithoutFormattersPassedIn)
{
    const QSOObject qso = contact();
    const AdifDateFormatter dates = AdifDateFormatter::createADIFDateFormatter();
    const AdifDateFormatter times = AdifDateFormatter::createADIFTimeFormatter();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    AdifRecordWriter writer(&host);
    writer.exportAdifQSO(&buffer, qso, false, &dates, &times);
    writer.exportAdifQSO(&buffer, qso, false);
    EXPECT_EQ(buffer.data(), write(qso) + write(qso));
}

// The state goes in front of the county for entities 291, 6, 1 and 110. Entity 230 gets the bare
// county even though a state is set, and an empty state must not leave a comma at the front.
TEST_F(AdifRecordWriterTest, CountyCarriesTheStateOnlyForEntitiesThatUseIt)
{
    const struct
    {
        qint32 entity;
        const char *state;
        const char *field;
    } cases[] = {
        {291, "MA", "<CNTY:12>MA,Middlesex "},
        {6, "AK", "<CNTY:12>AK,Middlesex "},
        {1, "ON", "<CNTY:12>ON,Middlesex "},
        {110, "HI", "<CNTY:12>HI,Middlesex "},
        {291, "", "<CNTY:9>Middlesex "},
        {230, "NW", "<CNTY:9>Middlesex "},
    };
    for (const auto &c : cases) {
        QSOObject qso = contact();
        qso.setDxcc_id(c.entity);
        qso.setState(QString::fromLatin1(c.state));
        qso.setCounty(QStringLiteral("Middlesex"));
        EXPECT_TRUE(write(qso).contains(c.field)) << c.entity << c.state;
    }
}

// A zero transmit frequency means none was logged. A plain contact then gives its receiving
// frequency as FREQ, but a satellite or EME contact keeps it as FREQ_RX and writes FREQ as 0,
// since there the two can't be taken as equal.
TEST_F(AdifRecordWriterTest, FrequencyFieldsFollowSplitSatelliteAndSimplex)
{
    const struct
    {
        double tx;
        double rx;
        const char *satellite;
        const char *fields;
    } cases[] = {
        {0, 14.074, "", "<FREQ:6>14.074 "},
        {14.2, 14.25, "", "<FREQ_RX:5>14.25 <FREQ:4>14.2 "},
        {0, 435.8, "AO-91", "<FREQ_RX:5>435.8 <FREQ:1>0 "},
        {0, 1296.1, "EME", "<FREQ_RX:6>1296.1 <FREQ:1>0 "},
        {0, 0, "", "<FREQ:1>0 "},
    };
    for (const auto &c : cases) {
        QSOObject qso = contact();
        qso.setTx_frequency(c.tx);
        qso.setRx_frequency(c.rx);
        qso.setSatellite(QString::fromLatin1(c.satellite));
        qso.setBand_rx(QString());
        const QByteArray record = write(qso);
        // Starting the search at TIME_OFF fixes the place of the frequency fields as well as their
        // text.
        EXPECT_TRUE(record.contains(QByteArray("<TIME_OFF:6>000500 ") + c.fields)) << record.constData();
        // "<FREQ" matches FREQ and FREQ_RX alike, so equal counts rule out an extra field later in
        // the record.
        EXPECT_EQ(record.count("<FREQ"), QByteArray(c.fields).count("<FREQ")) << record.constData();
    }
}

// With no band in the entry, each band is looked up from its own frequency: 7.05 and 7.01 both lie
// in 40M. Zero frequencies belong to no band, so neither band field may appear.
TEST_F(AdifRecordWriterTest, BandsComeFromTheBandPlanWhenTheEntryHasNone)
{
    QSOObject qso = contact();
    qso.setBand_rx(QString());
    qso.setTx_frequency(7.05);
    qso.setRx_frequency(7.01);
    const QByteArray record = write(qso);
    EXPECT_TRUE(record.contains("<BAND:3>40M <BAND_RX:3>40M "));

    qso.setTx_frequency(0);
    qso.setRx_frequency(0);
    EXPECT_FALSE(write(qso).contains("<BAND"));
}

// A satellite name gives both a name and a propagation field. The text "eme" in any case and with
// blanks around it is no satellite, so it gives only the propagation field.
TEST_F(AdifRecordWriterTest, SatelliteAndEmeContactsNameTheirPropagation)
{
    QSOObject qso = contact();
    qso.setSatellite(QStringLiteral("AO-91"));
    EXPECT_TRUE(write(qso).contains("<SAT_NAME:5>AO-91 <PROP_MODE:3>SAT "));
    qso.setSatellite(QStringLiteral(" eme "));
    const QByteArray eme = write(qso);
    EXPECT_TRUE(eme.contains("<PROP_MODE:3>EME "));
    EXPECT_FALSE(eme.contains("SAT_NAME"));
}

// Entity 0 is still written as a number, unlike a zero position or distance, which is left out. It
// has no continent, so that field is missing.
TEST_F(AdifRecordWriterTest, EntityZeroWritesDxccZeroAndNoContinent)
{
    QSOObject qso = contact();
    qso.setDxcc_id(0);
    const QByteArray record = write(qso);
    EXPECT_TRUE(record.contains("<DXCC:1>0 "));
    EXPECT_FALSE(record.contains("<CONT"));
}

// The entity number comes from the entry and is written regardless; only the continent needs the
// table. A table that isn't loaded costs that one field and a logged line, not the record.
TEST_F(AdifRecordWriterTest, ContinentIsLeftOutUntilTheEntityTableIsLoaded)
{
    host.setTableLoaded(false);
    LogCapture log;
    const QByteArray record = write(contact());
    EXPECT_FALSE(record.contains("<CONT"));
    EXPECT_TRUE(record.contains("<DXCC:3>291 "));
    EXPECT_TRUE(log.contains(QStringLiteral("getContinentForDXCC:Not Loaded")));
}

TEST_F(AdifRecordWriterTest, DatesComeFromWhicheverTimeTheEntryHas)
{
    QSOObject none = contact();
    none.setQso_start(QDateTime());
    none.setQso_done(QDateTime());
    const QByteArray noTimes = write(none);
    // "DATE" and "TIME_" each cover the start and the end field, so these two checks rule out all
    // four.
    EXPECT_FALSE(noTimes.contains("DATE"));
    EXPECT_FALSE(noTimes.contains("TIME_"));

    // With only an end time, that time also fills the start fields, so start and end read the
    // same.
    QSOObject endOnly = contact();
    endOnly.setQso_start(QDateTime());
    EXPECT_TRUE(write(endOnly).contains(
        "<QSO_DATE:8>20240106 <TIME_ON:6>000500 <QSO_DATE_OFF:8>20240106 <TIME_OFF:6>000500 "));
}

TEST_F(AdifRecordWriterTest, ExtraFieldsStandUnchangedAfterTheTimes)
{
    // The extra text is inserted as it stands, so the caller must supply complete fields, each
    // with its closing blank. Without the blank the next field would follow directly on the value.
    const QByteArray record = write(contact(), false, QStringLiteral("<APP_X_KEY:2>ab "));
    EXPECT_TRUE(record.contains("<TIME_OFF:6>000500 <APP_X_KEY:2>ab <FREQ:6>14.074 "));
}

// The city is written as QTH either way; the street appears only with the address. The address
// field starts on a new line, its text ends in an empty line, and a line break after it sets off
// the fields that follow.
TEST_F(AdifRecordWriterTest, AddressStandsOnLinesOfItsOwnWhenAsked)
{
    QSOObject qso = contact();
    qso.setStreet(QStringLiteral("1 Main St"));
    qso.setCity(QStringLiteral("Acton"));
    EXPECT_FALSE(write(qso).contains("ADDRESS"));
    const QByteArray record = write(qso, true);
    EXPECT_TRUE(record.contains("<QTH:5>Acton \n<ADDRESS:"));
    EXPECT_TRUE(record.contains("\r\n\r\n \n<QSO_DATE:8>"));
}

// A single known letter is written in upper case. Any other text, such as a date or an upload
// note, counts as sent and becomes Y, while an empty value writes no field.
TEST_F(AdifRecordWriterTest, QslSentIsAnEnumerationOrY)
{
    const struct
    {
        const char *sent;
        const char *field;
    } cases[] = {
        {"q", "<QSL_SENT:1>Q "}, {"N", "<QSL_SENT:1>N "},      {"i", "<QSL_SENT:1>I "},
        {"20240105", "<QSL_SENT:1>Y "}, {"Uploaded to QRZ", "<QSL_SENT:1>Y "}, {"", ""},
    };
    for (const auto &c : cases) {
        QSOObject qso = contact();
        qso.setQsl_sent(QString::fromLatin1(c.sent));
        const QByteArray record = write(qso);
        // An empty expectation needs its own branch, because every record contains the empty text
        // and the check would pass whatever was written.
        if (*c.field)
            EXPECT_TRUE(record.contains(c.field)) << c.sent;
        else
            EXPECT_FALSE(record.contains("QSL_SENT")) << c.sent;
    }
}

// A stamp yields a date only if eight digits follow its colon. With seven digits, or a letter
// among them, the confirmation is still written but without a date. Several stamps in one text
// each give their own fields, in their order there, and unknown text gives none.
TEST_F(AdifRecordWriterTest, QslReceivedStampsBecomeConfirmationFields)
{
    const struct
    {
        const char *received;
        const char *fields;
    } cases[] = {
        {"r", "<QSL_RCVD:1>R "},
        {"V", "<QSL_RCVD:1>Y "},
        {"LoTW:20240301 x", "<LOTW_QSL_RCVD:1>Y <LOTW_QSLRDATE:8>20240301 "},
        {"LoTW:20240301", "<LOTW_QSL_RCVD:1>Y <LOTW_QSLRDATE:8>20240301 "},
        {"LoTW:2024030", "<LOTW_QSL_RCVD:1>Y "},
        {"LoTW:2024x301 more", "<LOTW_QSL_RCVD:1>Y "},
        {"eQSL.cc:Tnx", "<EQSL_QSL_RCVD:1>Y "},
        {"CardC:20240105 ok", "<QSL_RCVD:1>Y <QSLRDATE:8>20240105 "},
        {"Receive QSL", "<QSL_RCVD:1>Y "},
        {"LoTW:20240301 x, CardC:20240401 y", "<LOTW_QSL_RCVD:1>Y <LOTW_QSLRDATE:8>20240301 <QSL_RCVD:1>Y "
                                              "<QSLRDATE:8>20240401 "},
        {"something else", ""},
    };
    for (const auto &c : cases) {
        QSOObject qso = contact();
        qso.setQsl_received(QString::fromLatin1(c.received));
        const QByteArray record = write(qso);
        const qsizetype from = record.indexOf("<DXCC:");
        // The length of "<MODE:3>FT8 " is 12, so the stretch begins right after the mode. Up to
        // the DXCC field it holds only confirmation fields here, as contact() sets no power and no
        // reports, and an exact comparison is possible.
        const qsizetype start = record.indexOf("<MODE:3>FT8 ") + 12;
        EXPECT_EQ(record.mid(start, from - start), QByteArray(c.fields)) << c.received;
    }
}

// A comma in a zone, island or Ten-Ten value makes the writer drop the field. Grids are kept
// instead: the first one goes to the plain grid field and the whole list to the VUCC field, four
// grids of 4 characters and three commas giving 19.
TEST_F(AdifRecordWriterTest, ListsOfZonesAndIslandsAreLeftOutAndGridListsSplit)
{
    QSOObject qso = contact();
    qso.setCq_zone(QStringLiteral("4,5"));
    qso.setItu(QStringLiteral("7,8"));
    qso.setIota(QStringLiteral("NA-046,NA-055"));
    qso.setTen_ten(QStringLiteral("1,2"));
    qso.setGrid(QStringLiteral("FN42,FN43,FN52,FN53"));
    qso.setMy_grid(QStringLiteral("JO31,JO32"));
    const QByteArray record = write(qso);
    for (const char *tag : {"<CQZ", "<ITUZ", "<IOTA", "<TEN_TEN"})
        EXPECT_FALSE(record.contains(tag)) << tag;
    EXPECT_TRUE(record.contains("<GRIDSQUARE:4>FN42 <VUCC_GRIDS:19>FN42,FN43,FN52,FN53 "));
    EXPECT_TRUE(record.contains("<MY_GRIDSQUARE:4>JO31 <MY_VUCC_GRIDS:9>JO31,JO32 "));
}

// Zero counts as no value, even for a longitude beside a real latitude. The latitude is written in
// degrees and minutes: 0.352 of a degree is 21.120 minutes, so 42.352 becomes "N042 21.120".
TEST_F(AdifRecordWriterTest, PositionAndNumbersAreWrittenOnlyWhenNonZero)
{
    QSOObject qso = contact();
    qso.setLatitude(42.352);
    qso.setLongitude(0);
    qso.setDistance(5873.25);
    qso.setAzimuth(292.5);
    qso.setElevation(0);
    qso.setSrx_numeric(17);
    qso.setSrx(QStringLiteral("5NN 17"));
    const QByteArray record = write(qso);
    EXPECT_TRUE(record.contains("<LAT:11>N042 21.120 <DISTANCE:7>5873.25 "));
    EXPECT_FALSE(record.contains("<LON"));
    // With DXCC directly after the azimuth, there is no room for an elevation field between them.
    EXPECT_TRUE(record.contains("<ANT_AZ:5>292.5 <DXCC"));
    EXPECT_FALSE(record.contains("ANT_EL"));
    EXPECT_TRUE(record.contains("<SRX:2>17 <SRX_STRING:6>5NN 17 "));
    EXPECT_FALSE(record.contains("<STX"));
}

// A record holds at most one SIG pair. If the entry has none, the first programme with a reference
// supplies it right after its own field: POTA before SOTA here. A pair set in the entry comes
// first and keeps the programmes from adding another.
TEST_F(AdifRecordWriterTest, OneSigPairComesFromTheFirstProgrammeWithAValue)
{
    QSOObject park = contact();
    park.setPota(QStringLiteral("K-1234"));
    park.setSota(QStringLiteral("W1/AM-001"));
    EXPECT_TRUE(write(park).contains(
        "<POTA_REF:6>K-1234 <SIG:4>POTA <SIG_INFO:6>K-1234 <SOTA_REF:9>W1/AM-001 <EOR>"));
    EXPECT_EQ(write(park).count("<SIG:"), 1);

    QSOObject other = contact();
    other.setSig(QStringLiteral("NPOTA"));
    other.setSig_info(QStringLiteral("NP01"));
    other.setPota(QStringLiteral("K-1234"));
    other.setMy_wwff(QStringLiteral("DLFF-0001"));
    const QByteArray record = write(other);
    EXPECT_TRUE(record.contains("<SIG:5>NPOTA <SIG_INFO:4>NP01 <POTA_REF:6>K-1234 "));
    // The logging station's own side has a pair of its own, worked out separately: a WWFF
    // reference there gives MY_SIG although SIG names something else.
    EXPECT_TRUE(record.contains("<MY_WWFF_REF:9>DLFF-0001 <MY_SIG:4>WWFF <MY_SIG_INFO:9>DLFF-0001 "));
    EXPECT_EQ(record.count("<SIG:"), 1);
}

// Here ext_val_1 is the own county and ext_val_2 the own state. The county and the entity number
// depend on the station entity from the host; with entity 0 both are dropped and only the state
// remains.
TEST_F(AdifRecordWriterTest, OwnCountyAndEntityNeedTheStationEntity)
{
    QSOObject qso = contact();
    qso.setExt_val_1(QStringLiteral("Middlesex"));
    qso.setExt_val_2(QStringLiteral("MA"));
    EXPECT_TRUE(write(qso).contains("<MY_STATE:2>MA <MY_CNTY:12>MA,Middlesex <MY_DXCC:3>291 "));

    host.setStationEntity(0);
    const QByteArray none = write(qso);
    EXPECT_TRUE(none.contains("<MY_STATE:2>MA "));
    EXPECT_FALSE(none.contains("MY_CNTY"));
    EXPECT_FALSE(none.contains("MY_DXCC"));

    host.setStationEntity(230);
    qso.setExt_val_1(QString());
    qso.setExt_val_2(QStringLiteral("NW"));
    EXPECT_TRUE(write(qso).contains("<MY_STATE:2>NW <MY_DXCC:3>230 "));
}

// Known "NAME:value" items in the comment also become fields after it, in the writer's order and
// not that of the comment. An item ends at a comma or a line break, and the "!" behind the call
// sign is dropped. The SIG item adds no field here, where the entry already has a pair.
TEST_F(AdifRecordWriterTest, CommentItemsAreWrittenAsFieldsOfTheirOwn)
{
    QSOObject qso = contact();
    qso.setSig(QStringLiteral("WWFF"));
    qso.setSig_info(QStringLiteral("KFF-0001"));
    qso.setComments(QStringLiteral("STATION_CALLSIGN:w1aw/4!, SAT_MODE:U/V, MY_IOTA:EU-005, SIG:IOTA, "
                                   "POTA_REF:K-0001\nnext line, MY_STATE:NH"));
    const QByteArray record = write(qso);
    const qsizetype comment = record.indexOf("<COMMENT:");
    // Stops before the searches below, which need a real start position and not the -1 of a
    // missing field.
    ASSERT_GE(comment, 0);
    // "NH" ends the comment text and occurs nowhere earlier in it, so what follows the next blank
    // is exactly the fields made from the items.
    const QByteArray items = record.mid(record.indexOf(' ', record.indexOf("NH", comment)) + 1);
    EXPECT_EQ(items, QByteArray("<STATION_CALLSIGN:6>w1aw/4 <MY_STATE:2>NH <POTA_REF:6>K-0001 "
                                "<MY_IOTA:6>EU-005 <SAT_MODE:3>U/V <EOR>\n"));
}

TEST_F(AdifRecordWriterTest, AccentedNamesAreWrittenInAsciiWithTheirAsciiLength)
{
    QSOObject qso = contact();
    qso.setFirst_name(QStringLiteral("Jürgen"));
    EXPECT_TRUE(write(qso).contains("<NAME:6>Jurgen "));

    // Longer than the room the writer makes at a time, on a filled buffer.
    qso.setComments(QString(3000, u'é') + QStringLiteral("!"));
    // The buffer already holds 5000 bytes, so the record must be appended without touching them.
    // The comment is 6001 bytes long as UTF-8 but 3001 in ASCII, and the written length has to be
    // the latter.
    QByteArray out(5000, 'x');
    AdifRecordWriter(&host).appendAdifQSO(out, qso, false);
    EXPECT_TRUE(out.startsWith(QByteArray(5000, 'x') + "<CALL:5>K1ABC "));
    EXPECT_TRUE(out.endsWith("<COMMENT:3001>" + QByteArray(3000, 'e') + "! <EOR>\n"));
}

// The frequency form keeps every digit and writes 1e15 out in full. The short form keeps six
// significant digits, so 123.4567891234 becomes 123.457, and it does use an exponent for 1e15.
// Negative zero and NaN become a plain 0 in both, so neither a sign nor "nan" gets into a record.
TEST_F(AdifRecordWriterTest, NumberTextsHaveNoTrailingZerosNorExponents)
{
    const struct
    {
        double value;
        const char *frequency;
        const char *shortForm;
    } cases[] = {
        {14.074, "14.074", "14.074"},
        {10368.1, "10368.1", "10368.1"},
        {100, "100", "100"},
        {0.1375, "0.1375", "0.1375"},
        {123.4567891234, "123.4567891234", "123.457"},
        {1e15, "1000000000000000", "1e+15"},
        {-0.0, "0", "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0", "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AdifRecordWriter::frequencyText(c.value), QByteArray(c.frequency)) << c.value;
        EXPECT_EQ(AdifRecordWriter::shortNumberText(c.value), QByteArray(c.shortForm)) << c.value;
    }
}

} // namespace
