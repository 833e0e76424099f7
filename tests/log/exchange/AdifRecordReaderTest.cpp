/*
 * Feeds single ADIF records to the reader and checks the contact it fills, its answer whether the
 * record is valid, and the messages it logs. A pass object carries what outlives one record, such
 * as the creator and the highest log ID, while the host supplies the own station's data. Tests
 * that need a prefilled contact or a separate pass call the reader directly; the others go through
 * read(). Many cases repeat or reorder fields, because the rules differ: a first value may stay, a
 * stronger field may win, or texts may be joined.
 */
#include "log/exchange/AdifRecordReader.h"

#include "core/GridSquare.h"
#include "log/exchange/AdifReadPass.h"
#include "platform/RecordArena.h"
#include "records/QSOList.h"
#include "records/QSOObject.h"
#include "tests/log/exchange/FakeAdifHost.h"
#include "tests/log/exchange/UtcTime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// "<TAG:n>value " for each pair, so tests need not count lengths.
QByteArray fields(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    // strlen counts bytes, so "Jürgen" gets length 7 in UTF-8. The blank after each value lies
    // outside the length.
    QByteArray text;
    for (const auto &[tag, value] : pairs)
        text += '<' + QByteArray(tag) + ':' + QByteArray::number(qsizetype(strlen(value))) + '>' + value + ' ';
    return text;
}

class AdifRecordReaderTest : public ::testing::Test
{
protected:
    // Reads the record into a new entry; the answer goes to `valid`.
    QSOObject read(const QByteArray &record, bool withAddress = false)
    {
        // Each call starts a new contact, but the pass is the fixture's and is not reset, so a
        // creator or log ID from one call is still there in the next.
        QSOObject qso;
        qso.initStrings();
        valid = AdifRecordReader(&host).importAdifRecord(QByteArrayView(record), &qso, withAddress, pass);
        return qso;
    }

    // Supplies the call and start time that make a record valid; the extra fields go between them
    // and the end marker.
    static QByteArray withCallAndTime(const QByteArray &more)
    {
        return fields({{"CALL", "K1ABC"}, {"QSO_DATE", "20240105"}, {"TIME_ON", "1200"}}) + more + "<EOR>";
    }

    FakeAdifHost host;
    AdifReadPass pass;
    bool valid = false;
};

TEST_F(AdifRecordReaderTest, RecordsWithoutRecognisedFieldsChangeOnlyTheEntity)
{
    // The three records are blank text, nothing at all, and fields that are unmapped or empty. The
    // entity is set to -1, which differs from the 0 a call without a known entity gets further
    // down.
    for (const QByteArray &record : {QByteArray("\r\n  \n"), QByteArray(),
                                     fields({{"APP_X", "1"}, {"ADIF_VER", "3.1.7"}, {"CALL", ""}}) + "<EOR>"}) {
        QSOObject qso;
        qso.initStrings();
        // Shows that the empty CALL field does not erase a call already there.
        qso.setCall(QStringLiteral("KEEP"));
        EXPECT_FALSE(AdifRecordReader(&host).importAdifRecord(QByteArrayView(record), &qso, true, pass));
        EXPECT_EQ(qso.dxcc_id(), -1);
        EXPECT_EQ(qso.call(), QStringLiteral("KEEP"));
        EXPECT_EQ(qso.comments(), QStringLiteral(""));
        EXPECT_FALSE(qso.qso_start().isValid());
    }
}

TEST_F(AdifRecordReaderTest, FieldsTheRecordDoesNotCarryKeepTheirValues)
{
    // Stands for a contact that already has data. CALL and QTH replace what is there, NOTES is
    // joined to the held comment, and MODE does not displace a mode already set.
    QSOObject qso;
    qso.setCall(QStringLiteral("OLD"));
    qso.setCity(QStringLiteral("Bonn"));
    qso.setUrl(QStringLiteral("https://example.org"));
    qso.setComments(QStringLiteral("held"));
    qso.setMode(QStringLiteral("CW"));
    qso.setImageURLString(QStringLiteral("pic.png"));
    const QByteArray record = withCallAndTime(fields({{"QTH", "Acton"}, {"MODE", "SSB"}, {"NOTES", "new"}}));
    ASSERT_TRUE(AdifRecordReader(&host).importAdifRecord(QByteArrayView(record), &qso, false, pass));
    EXPECT_EQ(qso.call(), QStringLiteral("K1ABC"));
    EXPECT_EQ(qso.city(), QStringLiteral("Acton"));
    EXPECT_EQ(qso.url(), QStringLiteral("https://example.org"));
    EXPECT_EQ(qso.comments(), QStringLiteral("held, new"));
    EXPECT_EQ(qso.mode(), QStringLiteral("CW"));
    EXPECT_EQ(qso.imageURLString(), QStringLiteral("pic.png"));
    EXPECT_EQ(qso.street(), QStringLiteral(""));
    EXPECT_FALSE(qso.imageURLString().isNull());
}

TEST_F(AdifRecordReaderTest, DamagedRecordsNeverStopTheReader)
{
    const QByteArray good = withCallAndTime(fields({{"NAME", "Jürgen Weiß"}, {"LAT", "N042 21.120"},
                                                    {"COMMENT", "SAT_MODE:U/V"}, {"APP_QRZLOG_LOGID", "77"}}));
    // The fixed seed makes the 3000 damaged records the same in each run, so a failure can be
    // repeated.
    quint32 seed = 20240105;
    const auto nextRandom = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are dropped before
        // the remainders are taken.
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray record = good;
        // Counts down to 0 inclusive, so each record gets one to six changes.
        for (int change = int(nextRandom() % 6); change >= 0; --change) {
            const qsizetype at = qsizetype(nextRandom() % quint32(record.size()));
            switch (nextRandom() % 3) {
            case 0:
                record[at] = char(nextRandom());
                break;
            case 1:
                record.truncate(at);
                break;
            default:
                // The literal has 18 characters, the embedded NUL included, so the index runs from
                // 0 to 17. It inserts the characters that shape a tag as well as digits that can
                // make a length huge.
                record.insert(at, "<:>\0<x:9999999999>"[nextRandom() % 18]);
            }
            // The next change would take a remainder by the record's size, which must not be 0.
            if (record.isEmpty())
                break;
        }
        read(record);
    }
    // Nothing about the contents is checked; coming through all rounds without a crash or a hang
    // is the result.
    SUCCEED();
}

TEST_F(AdifRecordReaderTest, HeaderOnlyRecordStoresTheCreatorInItsOwnPass)
{
    // The text before the first tag is skipped. The record holds no contact, so it is not valid,
    // yet its PROGRAMID must reach the pass.
    const QByteArray header = "Made by hand\n" + fields({{"ADIF_VER", "3.1.7"}, {"PROGRAMID", "WSJT-X"}}) + "<EOH>\n";
    read(header);
    EXPECT_FALSE(valid);
    EXPECT_EQ(pass.adifCreator(), QStringLiteral("WSJT-X"));

    // Later records of the file name no creator and leave it; another pass
    // (a confirmation download, say) keeps its own.
    read(withCallAndTime(""));
    EXPECT_TRUE(valid);
    EXPECT_EQ(pass.adifCreator(), QStringLiteral("WSJT-X"));
    // This record has no PROGRAMID; its log ID field alone makes the creator QRZLogbook. The ID is
    // above the 32-bit range.
    AdifReadPass download;
    QSOObject qso;
    AdifRecordReader(&host).importAdifRecord(
        QByteArrayView(withCallAndTime(fields({{"APP_QRZLOG_LOGID", "5000000001"}}))), &qso, false, download);
    EXPECT_EQ(download.adifCreator(), QStringLiteral("QRZLogbook"));
    EXPECT_EQ(download.adifLastLogid(), 5000000001);
    EXPECT_EQ(pass.adifCreator(), QStringLiteral("WSJT-X"));
    EXPECT_EQ(pass.adifLastLogid(), 0);
}

TEST_F(AdifRecordReaderTest, LogIdsAreReadWholeAndOnlyRaised)
{
    // 4294967298 is 2^32 + 2 and would shrink to 2 in 32 bits. The 12 is lower and changes
    // nothing, the third value is too long for 64 bits and stops at the maximum, and -5 cannot
    // lower it.
    for (const char *logid : {"4294967298", "12", "9223372036854775807999", "-5"})
        read(withCallAndTime(fields({{"APP_QRZLOG_LOGID", logid}})));
    EXPECT_EQ(pass.adifLastLogid(), std::numeric_limits<qint64>::max());

    // The pass above is already at the maximum and would hide a wrong reading, so the first ID is
    // checked again on a new one.
    AdifReadPass fresh;
    QSOObject qso;
    AdifRecordReader(&host).importAdifRecord(
        QByteArrayView(withCallAndTime(fields({{"APP_QRZLOG_LOGID", "4294967298"}}))), &qso, false, fresh);
    EXPECT_EQ(fresh.adifLastLogid(), 4294967298);
}

TEST_F(AdifRecordReaderTest, CallAloneIsCompletedButNotValid)
{
    // These settings are the source of the own call, rig and power expected below, as the record
    // names none of them.
    host.setStationSettings({QStringLiteral("DL1XYZ"), QStringLiteral("IC-7300"), QStringLiteral("JO31"),
                             QString(), QString(), 100});
    // The blanks around the call are removed and its case is kept. A call is enough to look up the
    // entity and add the station's data, but without a date the record is still not valid.
    const QSOObject qso = read(fields({{"CALL", " k1abc "}}) + "<EOR>");
    EXPECT_FALSE(valid);
    EXPECT_EQ(qso.call(), QStringLiteral("k1abc"));
    EXPECT_EQ(qso.dxcc_id(), 291);
    EXPECT_EQ(qso.dxcc_country(), QStringLiteral("United States"));
    EXPECT_EQ(qso.my_call(), QStringLiteral("DL1XYZ"));
    EXPECT_EQ(qso.my_rig(), QStringLiteral("IC-7300"));
    EXPECT_EQ(qso.power(), 100);
    EXPECT_FALSE(qso.qso_start().isValid());
}

TEST_F(AdifRecordReaderTest, StateFillsOnlyAnEmptyPostalState)
{
    // One STATE field feeds two places: the state, and ext_val_3 as long as that is empty.
    const QByteArray record = withCallAndTime(fields({{"STATE", "CT"}}));
    EXPECT_EQ(read(record).ext_val_3(), QStringLiteral("CT"));

    // With MA already in ext_val_3, the new CT goes to the state alone.
    QSOObject kept;
    kept.initStrings();
    kept.setExt_val_3(QStringLiteral("MA"));
    EXPECT_TRUE(AdifRecordReader(&host).importAdifRecord(QByteArrayView(record), &kept, false, pass));
    EXPECT_EQ(kept.state(), QStringLiteral("CT"));
    EXPECT_EQ(kept.ext_val_3(), QStringLiteral("MA"));

    // A record without a call is not completed.
    EXPECT_EQ(read(fields({{"STATE", "CT"}}) + "<EOR>").ext_val_3(), QString(""));
    EXPECT_FALSE(valid);
}

TEST_F(AdifRecordReaderTest, TagsInAnyCaseAndWithTypesAreMapped)
{
    // The letter after the length is a data type and must not disturb the value.
    const QSOObject qso = read("<call:6:s>G4ABCD <Qso_Date:8:D>20240105 <time_on:4>1200 <freq:6:N>14.074 "
                               "<mode:3>FT8 <EOR>");
    EXPECT_TRUE(valid);
    EXPECT_EQ(qso.call(), QStringLiteral("G4ABCD"));
    EXPECT_EQ(qso.tx_frequency(), 14.074);
    EXPECT_EQ(qso.mode(), QStringLiteral("FT8"));
    // The record has neither DXCC nor COUNTRY, so 223 comes from the call G4ABCD.
    EXPECT_EQ(qso.dxcc_id(), 223);
}

// Bands are stored in the band plan's spelling whichever field gave them, so
// a contact never shows "20M" received and "20m" sent.
TEST_F(AdifRecordReaderTest, BandsTakeTheBandPlansSpellingWhicheverFieldGaveThem)
{
    // The first case has no BAND_RX, yet the received band must be filled in as well. The third
    // gives the two fields in different case.
    struct Case
    {
        const char *label;
        QByteArray more;
    } const cases[] = {
        {"frequency and band", fields({{"FREQ", "14.074"}, {"BAND", "20m"}})},
        {"both bands", fields({{"FREQ", "14.074"}, {"BAND", "20m"}, {"BAND_RX", "20m"}})},
        {"bands alone", fields({{"BAND", "20m"}, {"BAND_RX", "20M"}})},
        {"centimetres", fields({{"BAND", "70cm"}, {"BAND_RX", "70cm"}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QSOObject qso = read(withCallAndTime(c.more));
        EXPECT_TRUE(valid);
        // The stored spelling is in capitals for metres and centimetres alike, so the expected
        // text follows from which band the case uses.
        const QString expected = QString::fromLatin1(c.more.contains("70cm") ? "70CM" : "20M");
        EXPECT_EQ(qso.band_tx(), expected);
        EXPECT_EQ(qso.band_rx(), expected);
    }
}

TEST_F(AdifRecordReaderTest, UnderscoresInTheCallBecomeSlashes)
{
    LogCapture log;
    // The new call has 9 characters, so the length in the tag is changed with it; left at 5, it
    // would cut the call to "DL_N0".
    const QSOObject qso = read(withCallAndTime("").replace("K1ABC", "DL_N0CALL").replace("<CALL:5>", "<CALL:9>"));
    EXPECT_EQ(qso.call(), QStringLiteral("DL/N0CALL"));
    EXPECT_TRUE(log.contains(QStringLiteral("processADIFImportTagDic:call sign:[DL_N0CALL] corrected:[DL/N0CALL]")));
    EXPECT_TRUE(valid);
}

TEST_F(AdifRecordReaderTest, NameSplitsAtTheFirstBlank)
{
    // Everything after the first blank is the last name, further blanks included.
    QSOObject qso = read(withCallAndTime(fields({{"NAME", "Jan van Dam"}})));
    EXPECT_EQ(qso.first_name(), QStringLiteral("Jan"));
    EXPECT_EQ(qso.last_name(), QStringLiteral("van Dam"));
    // A single word is a first name, and the last name stays empty.
    qso = read(withCallAndTime(fields({{"NAME", "Ann"}})));
    EXPECT_EQ(qso.first_name(), QStringLiteral("Ann"));
    EXPECT_EQ(qso.last_name(), QStringLiteral(""));
}

TEST_F(AdifRecordReaderTest, TimesAcrossMidnightAndDatesAlone)
{
    // A TIME_OFF before the start without its own date means the next day: 2355 to 0005 ends on 6
    // January. With QSO_DATE_OFF given, that date stands even if the end then lies before the
    // start. A date without any time is put at 12:00, and a start or end the record lacks is taken
    // from the other side.
    const struct
    {
        const char *date;
        const char *timeOn;
        const char *dateOff;
        const char *timeOff;
        // An invalid QDateTime is expected when the date or time cannot exist, as with 30
        // February, minute 60 or a letter in the date. The five digits of "12345" count as no time
        // instead, so TIME_OFF supplies 13:00 for both ends.
        QDateTime start;
        QDateTime done;
    } cases[] = {
        {"20240105", "2355", "", "0005", utc(2024, 1, 5, 23, 55), utc(2024, 1, 6, 0, 5)},
        {"20240105", "235510", "20240105", "000500", utc(2024, 1, 5, 23, 55, 10), utc(2024, 1, 5, 0, 5)},
        {"20240105", "", "", "", utc(2024, 1, 5, 12, 0), utc(2024, 1, 5, 12, 0)},
        {"20240105", "12345", "", "1300", utc(2024, 1, 5, 13, 0), utc(2024, 1, 5, 13, 0)},
        {"20240105", "1200", "", "", utc(2024, 1, 5, 12, 0), utc(2024, 1, 5, 12, 0)},
        {"", "", "20240106", "", utc(2024, 1, 6, 12, 0), utc(2024, 1, 6, 12, 0)},
        {"20240230", "1200", "", "", QDateTime(), QDateTime()},
        {"20240105", "2460", "", "", QDateTime(), QDateTime()},
        {"2024010x", "1200", "", "", QDateTime(), QDateTime()},
    };
    for (const auto &c : cases) {
        QByteArray record = fields({{"CALL", "K1ABC"}});
        for (const auto &[tag, value] : {std::pair{"QSO_DATE", c.date}, std::pair{"TIME_ON", c.timeOn},
                                         std::pair{"QSO_DATE_OFF", c.dateOff}, std::pair{"TIME_OFF", c.timeOff}}) {
            // An empty string in the table means that the field is absent from the record.
            if (*value)
                record += fields({{tag, value}});
        }
        const QSOObject qso = read(record + "<EOR>");
        EXPECT_EQ(qso.qso_start(), c.start) << record.constData();
        EXPECT_EQ(qso.qso_done(), c.done) << record.constData();
        // The call is present in each case, so validity depends on the start time alone.
        EXPECT_EQ(valid, c.start.isValid()) << record.constData();
    }
}

TEST_F(AdifRecordReaderTest, ConfirmationFieldsFillTheReceivedText)
{
    // For received cards a later field replaces an earlier one: Y followed by a date leaves the
    // date, a date followed by Y leaves Y. A LOTW date counts as a plain Y. For sent cards a
    // second status does not replace the first, so Q stays, but a date does replace Y. N in either
    // case leaves the text empty.
    const struct
    {
        QByteArray record;
        const char *received;
        const char *sent;
    } cases[] = {
        {fields({{"QSL_RCVD", "N"}, {"QSL_SENT", "n"}}), "", ""},
        {fields({{"QSL_RCVD", "Y"}, {"QSLRDATE", "20240301"}}), "20240301", ""},
        {fields({{"QSLRDATE", "20240301"}, {"QSL_RCVD", "Y"}}), "Y", ""},
        {fields({{"LOTW_QSL_RCVD", "Y"}, {"EQSL_QSL_RCVD", "R"}}), "Y", ""},
        {fields({{"LOTW_QSLRDATE", "20240301"}}), "Y", ""},
        {fields({{"APP_QRZLOG_QSLDATE", "20240302"}}), "20240302", ""},
        {fields({{"QSL_SENT", "Q"}, {"QSL_SENT", "Y"}}), "", "Q"},
        {fields({{"QSL_SENT", "Y"}, {"QSLSDATE", "20240101"}}), "", "20240101"},
    };
    for (const auto &c : cases) {
        const QSOObject qso = read(withCallAndTime(c.record));
        EXPECT_EQ(qso.qsl_received(), QLatin1String(c.received)) << c.record.constData();
        EXPECT_EQ(qso.qsl_sent(), QLatin1String(c.sent)) << c.record.constData();
    }
}

TEST_F(AdifRecordReaderTest, InvalidGridsAreRejectedWithAReason)
{
    LogCapture log;
    // The first valid grid stays: ZZ99 is refused because the leading letters of a grid square end
    // at R, FN42 is taken, and FN43 comes too late.
    QSOObject qso = read(withCallAndTime(fields({{"GRIDSQUARE", "ZZ99"}, {"GRIDSQUARE", "FN42"},
                                                 {"GRIDSQUARE", "FN43"}})));
    EXPECT_EQ(qso.grid(), QStringLiteral("FN42"));
    EXPECT_TRUE(log.contains(QStringLiteral("processADIFImportTagDic:Rejected Invalid GRIDSQUARE:[ZZ99]")));
    // The record has no LAT, so this latitude was worked out from the grid.
    EXPECT_NE(qso.latitude(), 0.0);

    // A VUCC_GRIDS list outranks a single GRIDSQUARE whatever the order. One bad member rejects
    // the whole second list, so the first one stays.
    qso = read(withCallAndTime(fields({{"VUCC_GRIDS", "FN42,FN43"}, {"GRIDSQUARE", "FN31"},
                                       {"VUCC_GRIDS", "FN42,XX"}})));
    EXPECT_EQ(qso.grid(), QStringLiteral("FN42,FN43"));
    // The own grid follows the same ranking, here with the list arriving second.
    qso = read(withCallAndTime(fields({{"MY_GRIDSQUARE", "FN31"}, {"MY_VUCC_GRIDS", "FN31,FN32"}})));
    EXPECT_EQ(qso.my_grid(), QStringLiteral("FN31,FN32"));
    EXPECT_TRUE(log.contains(QStringLiteral("processADIFImportTagDic:Rejected Invalid VUCC_GRIDS:[FN42,XX]")));
}

TEST_F(AdifRecordReaderTest, PositionsBeyondRangeAreDroppedAndGridFollowsPosition)
{
    LogCapture log;
    // 91 and 181 degrees have the right shape and decode without complaint, so the reader itself
    // has to check the range; the earlier good values then stay.
    QSOObject qso = read(withCallAndTime(fields({{"LAT", "N042 21.120"}, {"LON", "W071 03.000"},
                                                 {"LAT", "N091 00.000"}, {"LON", "E181 00.000"}})));
    EXPECT_DOUBLE_EQ(qso.latitude(), 42.352);
    EXPECT_DOUBLE_EQ(qso.longitude(), -71.05);
    // Without a grid field the grid is computed from the position.
    EXPECT_EQ(qso.grid(), LatLon2Grid(42.352, -71.05));
    EXPECT_TRUE(log.contains(QStringLiteral("processADIFImportTagDic:Rejected Invalid LAT:[N091 00.000]")));
    EXPECT_TRUE(log.contains(QStringLiteral("processADIFImportTagDic:Rejected Invalid LON:[E181 00.000]")));

    // "42.352" is not in ADIF form and decodes to 0.0. That is within range, so it replaces the
    // earlier latitude instead of being dropped.
    qso = read(withCallAndTime(fields({{"LAT", "N042 21.120"}, {"LAT", "42.352"}})));
    EXPECT_EQ(qso.latitude(), 0.0);
    qso = read(withCallAndTime(fields({{"LAT", "s033 51.600"}, {"LON", "e151 12.000"}})));
    EXPECT_DOUBLE_EQ(qso.latitude(), -33.86);
    EXPECT_DOUBLE_EQ(qso.longitude(), 151.2);
}

TEST_F(AdifRecordReaderTest, SigPairsFillTheProgrammeReferences)
{
    // Both records must give the same result: a SIG_INFO without SIG is taken as POTA, and the
    // missing SIG is filled in.
    for (const QByteArray &record : {fields({{"SIG", "POTA"}, {"SIG_INFO", "K-1234"}}),
                                     fields({{"SIG_INFO", "K-1234"}})}) {
        const QSOObject qso = read(withCallAndTime(record));
        EXPECT_EQ(qso.sig(), QStringLiteral("POTA"));
        EXPECT_EQ(qso.pota(), QStringLiteral("K-1234"));
    }
    QSOObject qso;

    // SIG chooses where SIG_INFO goes, in any case of letters, so nothing may land in the POTA
    // reference. MY_POTA_REF has its own field and sits beside the SOTA pair.
    qso = read(withCallAndTime(fields({{"SIG", "wwff"}, {"SIG_INFO", "KFF-0001"}, {"MY_SIG", "SOTA"},
                                       {"MY_SIG_INFO", "W1/AM-001"}, {"MY_POTA_REF", "K-0001"}})));
    EXPECT_EQ(qso.wwff(), QStringLiteral("KFF-0001"));
    EXPECT_EQ(qso.pota(), QStringLiteral(""));
    EXPECT_EQ(qso.my_sota(), QStringLiteral("W1/AM-001"));
    EXPECT_EQ(qso.my_pota(), QStringLiteral("K-0001"));

    // The own side makes no such assumption: MY_SIG_INFO without MY_SIG leaves both fields empty.
    qso = read(withCallAndTime(fields({{"MY_SIG_INFO", "K-0002"}})));
    EXPECT_EQ(qso.my_sig(), QStringLiteral(""));
    EXPECT_EQ(qso.my_pota(), QStringLiteral(""));
}

TEST_F(AdifRecordReaderTest, CountiesDropTheStateInFront)
{
    // The state before the comma is cut off. The own county and state go to ext_val_1 and
    // ext_val_2, the other station's state to ext_val_3.
    const QSOObject qso = read(withCallAndTime(fields({{"CNTY", "MA,Middlesex"}, {"MY_CNTY", "NH,Grafton"},
                                                       {"STATE", "MA"}, {"MY_STATE", "NH"}})));
    EXPECT_EQ(qso.county(), QStringLiteral("Middlesex"));
    EXPECT_EQ(qso.ext_val_1(), QStringLiteral("Grafton"));
    EXPECT_EQ(qso.ext_val_2(), QStringLiteral("NH"));
    EXPECT_EQ(qso.ext_val_3(), QStringLiteral("MA"));
}

TEST_F(AdifRecordReaderTest, CommentFieldsAreAllKeptWhateverTheirOrder)
{
    // COMMENT comes first even when it arrives later, and the other texts follow in their order of
    // arrival. A text already contained is not added again: SAT_MODE:U/V appears once, and "yagi"
    // is dropped after "Yagi" because case is ignored.
    const struct
    {
        QByteArray fields;
        const char *comments;
    } cases[] = {
        {fields({{"NOTES", "note"}, {"COMMENT", "comment"}, {"QSL_COMMENT", "tnx card"}}),
         "comment, note, tnx card"},
        {fields({{"SAT_MODE", "U/V"}, {"COMMENT", "via AO-91"}}), "via AO-91, SAT_MODE:U/V"},
        {fields({{"COMMENT", "SAT_MODE:U/V, fb"}, {"SAT_MODE", "U/V"}, {"AGE", "42"}}), "SAT_MODE:U/V, fb, AGE:42"},
        {fields({{"COMMENT", "same"}, {"NOTES", "same"}}), "same"},
        {fields({{"MY_ANTENNA", "Yagi"}, {"MY_ANTENNA", "yagi"}, {"APP_NETLOGGER_NET", "MidWest"},
                 {"App_NetLogger_ClubMemberId", "77"}}),
         "MY_ANTENNA:Yagi, NetLogger_Net:MidWest, NetLogger_ClubMemberId:77"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(withCallAndTime(c.fields)).comments(), QLatin1String(c.comments)) << c.fields.constData();
}

TEST_F(AdifRecordReaderTest, ModeAndOwnCallFollowTheirStrongerField)
{
    // The same four fields in both orders: SUBMODE must win over MODE and STATION_CALLSIGN over
    // OPERATOR, whichever comes first.
    for (const QByteArray &record :
         {fields({{"MODE", "MFSK"}, {"SUBMODE", "FT4"}, {"OPERATOR", "OP1"}, {"STATION_CALLSIGN", "W1AW"}}),
          fields({{"SUBMODE", "FT4"}, {"MODE", "MFSK"}, {"STATION_CALLSIGN", "W1AW"}, {"OPERATOR", "OP1"}})}) {
        const QSOObject qso = read(withCallAndTime(record));
        EXPECT_EQ(qso.mode(), QStringLiteral("FT4"));
        EXPECT_EQ(qso.my_call(), QStringLiteral("W1AW"));
    }
}

TEST_F(AdifRecordReaderTest, EntityComesFromTheNumberTheNameOrTheCall)
{
    LogCapture log;
    // A DXCC number is taken as it stands, even 999 or 0, and the country name is added where the
    // number is known. Without one, the country name is looked up in any case, giving 339 for
    // "japan"; if that fails, the call decides, so Atlantis ends at 291. The country text is kept
    // as the record wrote it.
    const struct
    {
        QByteArray fields;
        qint32 entity;
        const char *country;
    } cases[] = {
        {fields({{"DXCC", "230"}}), 230, "Fed. Rep. of Germany"},
        {fields({{"COUNTRY", "japan"}}), 339, "japan"},
        {fields({{"COUNTRY", "Atlantis"}}), 291, "Atlantis"},
        {fields({{"DXCC", "999"}}), 999, ""},
        {fields({{"DXCC", "999"}, {"COUNTRY", "Atlantis"}}), 999, "Atlantis"},
        {fields({{"DXCC", "0"}}), 0, ""},
    };
    for (const auto &c : cases) {
        const QSOObject qso = read(withCallAndTime(c.fields));
        EXPECT_EQ(qso.dxcc_id(), c.entity) << c.fields.constData();
        EXPECT_EQ(qso.dxcc_country(), QLatin1String(c.country)) << c.fields.constData();
    }

    // Neither number nor country is given and the call has no known entity, so 0 is stored and the
    // call is logged.
    const QSOObject unknown = read(fields({{"CALL", "Q0XYZ"}, {"QSO_DATE", "20240105"}}) + "<EOR>");
    EXPECT_EQ(unknown.dxcc_id(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "QSODataSource:importAdifRecord: could not determine a DXCC ID for call:[Q0XYZ] dxcc country:[]")));
}

TEST_F(AdifRecordReaderTest, AddressIsDecodedOnlyWhenAsked)
{
    // The first line holds the name and call; the street expected below is the second line.
    const QByteArray record =
        withCallAndTime(fields({{"ADDRESS", "Ann Lee, K1ABC\r\n1 Main St\r\nActon\r\nMA 01720\r\nUSA"}}));
    // The flag is off here, so the address field must leave no trace in the street.
    EXPECT_EQ(read(record, false).street(), QStringLiteral(""));
    const QSOObject qso = read(record, true);
    EXPECT_EQ(qso.street(), QStringLiteral("1 Main St"));
    EXPECT_EQ(qso.zip(), QStringLiteral("01720"));
    EXPECT_EQ(qso.postal_country(), QStringLiteral("USA"));
}

TEST_F(AdifRecordReaderTest, DamagedFieldsAreSkippedAndTheRestIsRead)
{
    LogCapture log;
    // chopped(5) removes "<EOR>", so the COMMENT tag follows directly. It promises 40 bytes where
    // 7 are left, so that field is dropped, while the fields before it still make a valid record
    // without an end marker.
    const QSOObject truncated = read(withCallAndTime(fields({{"RST_SENT", "599"}})).chopped(5)
                                     + "<COMMENT:40>cut off");
    EXPECT_TRUE(valid);
    EXPECT_EQ(truncated.rst_sent(), QStringLiteral("599"));
    EXPECT_EQ(truncated.comments(), QStringLiteral(""));
    EXPECT_TRUE(log.contains(QStringLiteral("adifTokenizer:field [COMMENT] runs past the end of the record, dropped")));

    // Reading stops at the first character that does not fit: "14,074" gives 14, while "abc" and
    // "x1" give 0. A number too large for 32 bits stops at the maximum. The unreadable DXCC gives
    // 0 and is not replaced by the entity of the call.
    const QSOObject numbers = read(withCallAndTime(fields({{"FREQ", "14,074"}, {"TX_PWR", "abc"}, {"SRX", "x1"},
                                                           {"STX", "99999999999"}, {"DXCC", "x"}})));
    EXPECT_EQ(numbers.tx_frequency(), 14.0);
    EXPECT_EQ(numbers.power(), 0.0);
    EXPECT_EQ(numbers.srx_numeric(), 0);
    EXPECT_EQ(numbers.stx_numeric(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(numbers.dxcc_id(), 0);

    // The NUL is appended on its own because a C string would end at it. It damages the length of
    // NAME, and the QTH after it must still be read.
    QByteArray nul("<CALL:5>K1ABC <QSO_DATE:8>20240105 <NAME:3");
    nul.append('\0').append(">Ann <QTH:5>Acton <EOR>");
    const QSOObject withNul = read(nul);
    EXPECT_TRUE(valid);
    EXPECT_EQ(withNul.city(), QStringLiteral("Acton"));
}

TEST_F(AdifRecordReaderTest, TextRecordsAreReadLikeTheirBytes)
{
    QSOObject qso;
    // The length 6 counts characters, although the name takes 7 bytes in UTF-8; the whole name is
    // expected back.
    const QString record = QStringLiteral("<CALL:5>K1ABC <NAME:6>Jürgen <QSO_DATE:8>20240105 <EOR>");
    EXPECT_TRUE(AdifRecordReader(&host).importAdifRecord(record, &qso, false, pass));
    EXPECT_EQ(qso.first_name(), QStringLiteral("Jürgen"));
}

// A large import reads its records into an arena with the values the file
// repeats shared: each record reads back exactly as one read on its own, and
// stays whole when the arena and the pass are gone and its fields change.
TEST_F(AdifRecordReaderTest, RecordsReadIntoAnArenaEqualRecordsReadAlone)
{
    // The records repeat 20m, CW and CT so that there are values to share, and vary case, blanks
    // and field order so that cleaned-up values are covered too.
    const QList<QByteArray> records = {
        withCallAndTime(fields({{"BAND", "20m"}, {"MODE", "CW"}, {"RST_SENT", "599"}, {"STATE", "CT"},
                                {"NAME", "Ann Lee"}, {"COMMENT", "first"}})),
        withCallAndTime(fields({{"BAND", "20M"}, {"SUBMODE", "FT8"}, {"MODE", "MFSK"}, {"STATE", "CT"},
                                {"NAME", "Ann"}, {"STATION_CALLSIGN", "W1XYZ"}, {"QSL_RCVD", "Y"}})),
        withCallAndTime(fields({{"BAND", " 40m "}, {"MODE", "CW"}, {"VE_PROV", "ON"}, {"NAME", "J\xc3\xbcrgen"},
                                {"ADDRESS", "1 Main St, Acton, MA 01720"}, {"CNTY", "MA,Middlesex"}})),
        withCallAndTime(fields({{"BAND", "20m"}, {"MODE", "CW"}, {"STATE", "CT"}, {"QTH", "Acton"}})),
    };
    // Declared outside the block so that the records outlive both the arena and the pass.
    QSOList inArena;
    {
        // Created before the pass that points to it, so it is destroyed after that pass.
        RecordArena arena;
        AdifReadPass arenaPass;
        arenaPass.setArena(&arena);
        for (const QByteArray &record : records) {
            QSOObject qso;
            qso.initStrings();
            ASSERT_TRUE(AdifRecordReader(&host).importAdifRecord(QByteArrayView(record), &qso, true, arenaPass));
            inArena.append(makeQSORecord(std::move(qso), arena));
        }
    }
    for (qsizetype at = 0; at < records.size(); ++at) {
        // A new pass without an arena for each record, so nothing can be shared in the expected
        // contact.
        AdifReadPass alone;
        QSOObject expected;
        expected.initStrings();
        ASSERT_TRUE(AdifRecordReader(&host).importAdifRecord(QByteArrayView(records[at]), &expected, true, alone));
        for (int field = 0; field < QSOObject::textFieldCount; ++field) {
            const auto textField = QSOObject::TextField(field);
            const QString text = inArena[at]->text(textField);
            EXPECT_EQ(text, expected.text(textField)) << "record " << at << " field " << field;
            // QString treats null and empty as equal, so the line above would not notice a
            // difference between them.
            EXPECT_EQ(text.isNull(), expected.text(textField).isNull()) << "record " << at << " field " << field;
        }
    }
    // Fixed values as well, since two readings that were wrong in the same way would still agree
    // with each other.
    EXPECT_EQ(inArena[0]->ext_val_3(), QStringLiteral("CT"));
    EXPECT_EQ(inArena[1]->band_tx(), inArena[0]->band_tx());

    // The state and ext_val_3 of record 0 came from one STATE field, and records 1 and 3 have the
    // same band. Changing one must leave the other as it was.
    inArena[0]->setState(QStringLiteral("MA"));
    inArena[1]->setBand_tx(QStringLiteral("40M"));
    EXPECT_EQ(inArena[0]->ext_val_3(), QStringLiteral("CT"));
    EXPECT_EQ(inArena[3]->band_tx(), QStringLiteral("20M"));
    // The last references are released on another thread, after the arena is gone. The lambda is
    // mutable so that it can clear the list it owns, and join() keeps the release inside the test.
    std::thread([gone = std::move(inArena)]() mutable { gone.clear(); }).join();
}

} // namespace
