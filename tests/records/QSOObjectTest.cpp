/*
 * Pins down the rules of a contact record: validity, confirmation bits, award exclusion, duplicate
 * tests, sort orders, copying and archiving. Short records come from contact(), while fullRecord()
 * fills the texts, times and numbers with distinct values so that a field lost or swapped in a
 * copy or archive shows up in expectSameValues(). Many cases turn on the difference between an
 * absent (null) text and an empty one, and between an invalid time and a real one. Records are
 * built in memory, and the database pointer serves only as a value to compare.
 */
#include "records/QSOObject.h"

#include "platform/KeyedArchive.h"
#include "tests/support/LogCapture.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using TextField = QSOObject::TextField;

// Times are built from epoch seconds in UTC, so the results do not depend on the time zone of the
// machine. The milliseconds are for tests where a fraction of a second matters.
QDateTime utc(qint64 secondsSince1970, int milliseconds = 0)
{
    return QDateTime::fromMSecsSinceEpoch(secondsSince1970 * 1000 + milliseconds, Qt::UTC);
}

// Sets only the call, start, receive frequency and mode. The remaining fields keep their initial
// values, so two such records differ only in what the test passes in.
QSOObject contact(const QString &call, const QDateTime &start, double rxMegahertz,
                  const QString &mode = QStringLiteral("CW"))
{
    QSOObject qso;
    qso.setCall(call);
    qso.setQso_start(start);
    qso.setRx_frequency(rxMegahertz);
    qso.setMode(mode);
    return qso;
}

// Gives a non-null address that stays the same for the whole run. There is no database object
// behind it, so it may be compared but never dereferenced.
QSODatabase *fakeConnection()
{
    static char storage;
    return reinterpret_cast<QSODatabase *>(&storage);
}

TEST(QSOObjectTest, NewRecordHasEmptyTextsExceptThePictureAddress)
{
    const QSOObject qso;
    for (int field = 0; field < QSOObject::loggedTextFieldCount; ++field) {
        const QString value = qso.text(TextField(field));
        // isEmpty() is true for a null QString as well, so both checks are needed to tell an empty
        // text from an absent one.
        EXPECT_TRUE(value.isEmpty() && !value.isNull()) << field;
    }
    EXPECT_TRUE(qso.imageURLString().isNull());
    EXPECT_FALSE(qso.qso_start().isValid());
    EXPECT_FALSE(qso.qso_done().isValid());
    EXPECT_EQ(qso.primaryKey(), 0);
    EXPECT_EQ(qso.database(), nullptr);
    EXPECT_EQ(qso.power(), 0.0);
    EXPECT_EQ(qso.dxcc_id(), 0);
    EXPECT_EQ(QSOObject::textFieldName(TextField::postal_country), QStringLiteral("postal_country"));
    EXPECT_EQ(QSOObject::textFieldName(TextField::imageURLString), QStringLiteral("imageURLString"));
    // A hundred thousand of these are held at once.
    EXPECT_LE(sizeof(QSOObject), 160u);
}

// Each step repairs what the step before complained about, so the log shows the order of the
// checks: call present, call characters, then times. The messages differ in wording, which lets
// one growing log serve all three.
TEST(QSOObjectTest, ValidityNeedsALegalCallAndATime)
{
    LogCapture log;
    QSOObject qso;
    EXPECT_FALSE(qso.validQSORecord());
    EXPECT_TRUE(log.contains(QStringLiteral("validQSORecord:no call sign")));

    qso.setCall(QStringLiteral("AB#1"));
    EXPECT_FALSE(qso.validQSORecord());
    EXPECT_TRUE(log.contains(QStringLiteral("validQSORecord:invalid characters in call:[AB#1]")));

    qso.setCall(QStringLiteral("DL1ABC"));
    EXPECT_FALSE(qso.validQSORecord());
    EXPECT_TRUE(log.contains(QStringLiteral("validQSORecord:no valid times:[DL1ABC]")));

    // Only the end time is set here and the start is still invalid, so either of the two is
    // enough.
    qso.setQso_done(utc(1700000000));
    EXPECT_TRUE(qso.validQSORecord());
}

// The stamps add up as bits: LoTW 1, eQSL.cc 2, CardC 4 and Receive QSL 8. LoTW with CardC gives 1
// + 4 = 5, and all four give 15. A plain "Y" counts as received but names no source, so its bits
// stay 0.
TEST(QSOObjectTest, ConfirmationBitsFollowTheReceivedStamps)
{
    struct Case
    {
        const char *received;
        bool status;
        qint32 bits;
    };
    const Case cases[] = {
        {"", false, 0},
        {"N", false, 0},
        {"i", false, 0},
        {"r", false, 0},
        {"Y", true, 0},
        {"LoTW:2024-01-02 CardC:2024-03-04", true, 5},
        {"lotw:x", true, 1},
        {"eQSL.cc:2024-01-02", true, 2},
        {"Receive QSL", true, 8},
        {"LoTW: eQSL.cc: CardC: Receive QSL", true, 15},
    };
    for (const Case &c : cases) {
        QSOObject qso;
        // A wrong value is planted first to show that the bits are computed afresh. If they were
        // merely added to the old ones, the rows expecting 0 would still read 99.
        qso.setConfirmed_by(99);
        qso.setQsl_received(QString::fromLatin1(c.received));
        qso.setQSOConfirmedByBitField();
        EXPECT_EQ(qso.qslReceivedStatus(), c.status) << c.received;
        EXPECT_EQ(qso.confirmed_by(), c.bits) << c.received;
    }
}

TEST(QSOObjectTest, SentStatusAndAwardExclusion)
{
    QSOObject qso;
    qso.setQsl_sent(QStringLiteral("N"));
    // A received mark of "r" makes the contact count as sent although the sent field says "N".
    // Once received is "N" too, the status falls back to false.
    qso.setQsl_received(QStringLiteral("r"));
    EXPECT_TRUE(qso.qslSentStatus());
    qso.setQsl_received(QStringLiteral("N"));
    EXPECT_FALSE(qso.qslSentStatus());
    qso.setQsl_sent(QStringLiteral("Y"));
    EXPECT_TRUE(qso.qslSentStatus());

    EXPECT_FALSE(qso.ignoreForAwards());
    // The exclusion mark works from either field and in either case: "i" in received here, then
    // "I" in sent with received absent.
    qso.setQsl_received(QStringLiteral("i"));
    EXPECT_TRUE(qso.ignoreForAwards());
    qso.setQsl_received(QString());
    qso.setQsl_sent(QStringLiteral("I"));
    EXPECT_TRUE(qso.ignoreForAwards());
}

// The satellite field does two jobs. The text EME, compared without case or surrounding spaces,
// means moon bounce and not a satellite; any other name in the table is a satellite, and a blank
// text is neither.
TEST(QSOObjectTest, SatelliteAndMoonBounce)
{
    struct Case
    {
        const char *satellite;
        bool satelliteQSO;
        bool emeQSO;
    };
    const Case cases[] = {
        {" EME ", false, true},
        {"eme", false, true},
        {"AO-91", true, false},
        {"   ", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        QSOObject qso;
        qso.setSatellite(QString::fromLatin1(c.satellite));
        EXPECT_EQ(qso.satelliteQSO(), c.satelliteQSO) << c.satellite;
        EXPECT_EQ(qso.emeQSO(), c.emeQSO) << c.satellite;
    }
    // The table can only produce non-null texts, so the absent text gets a check of its own.
    QSOObject absent;
    absent.setSatellite(QString());
    EXPECT_FALSE(absent.satelliteQSO());
    EXPECT_FALSE(absent.emeQSO());
}

TEST(QSOObjectTest, SpecialInterestTextsAndPostalState)
{
    QSOObject qso;
    // A name without its info gives an empty string, not "WAB:" with nothing after the colon.
    qso.setSig(QStringLiteral("WAB"));
    EXPECT_EQ(qso.sigString(), QStringLiteral(""));
    qso.setSig_info(QStringLiteral("TQ84"));
    EXPECT_EQ(qso.sigString(), QStringLiteral("WAB:TQ84"));
    qso.setMy_sig(QStringLiteral("IOTA"));
    qso.setMy_sig_info(QStringLiteral("EU-005"));
    EXPECT_EQ(qso.mySigString(), QStringLiteral("IOTA:EU-005"));

    // With no state there is nothing to take over. "CA" then fills ext_val_3, but "NV" is refused
    // because a value is already there, so the first state stays.
    EXPECT_FALSE(qso.updatePostalState());
    qso.setState(QStringLiteral("CA"));
    EXPECT_TRUE(qso.updatePostalState());
    EXPECT_EQ(qso.ext_val_3(), QStringLiteral("CA"));
    qso.setState(QStringLiteral("NV"));
    EXPECT_FALSE(qso.updatePostalState());
    EXPECT_EQ(qso.ext_val_3(), QStringLiteral("CA"));
}

// Each logged text gets a non-empty value first, so an empty one afterwards can only come from the
// reset. What describes the worked station goes, while the call, the operator's own data, the mode
// and the report stay.
TEST(QSOObjectTest, NewCallResetClearsOnlyTheWorkedStation)
{
    QSOObject qso = contact(QStringLiteral("DL1ABC"), utc(1700000000), 14.074);
    for (int field = 0; field < QSOObject::loggedTextFieldCount; ++field)
        qso.setText(TextField(field), QStringLiteral("x%1").arg(field));
    qso.setDxcc_id(230);
    qso.setLatitude(52.5);
    qso.clearNewCallFields();

    EXPECT_EQ(qso.dxcc_id(), 0);
    for (TextField cleared : {TextField::dxcc_country, TextField::first_name, TextField::grid, TextField::email,
                              TextField::qsl_sent, TextField::qsl_received, TextField::ten_ten})
        EXPECT_EQ(qso.text(cleared), QStringLiteral("")) << QSOObject::textFieldName(cleared).toStdString();
    for (TextField kept : {TextField::call, TextField::my_call, TextField::mode, TextField::band_rx,
                           TextField::rst_sent, TextField::comments, TextField::ext_val_3})
        EXPECT_FALSE(qso.text(kept).isEmpty()) << QSOObject::textFieldName(kept).toStdString();
    // The position survives although dxcc_id is back to 0.
    EXPECT_EQ(qso.latitude(), 52.5);
    EXPECT_TRUE(qso.qso_start().isValid());
}

TEST(QSOObjectTest, SameContactWithinAMinuteAndTenHertz)
{
    const QSOObject first = contact(QStringLiteral("DL1ABC"), utc(1700000000), 14.074000);
    const QSOObject close = contact(QStringLiteral("dl1abc"), utc(1700000059), 14.074005, QStringLiteral("FT8"));
    EXPECT_TRUE(first.isEqualToQSO(close));
    EXPECT_TRUE(close.isEqualToQSO(first));
    EXPECT_TRUE(first.sameTime(close));

    const QSOObject otherBand = contact(QStringLiteral("DL1ABC"), utc(1700000010), 7.074);
    EXPECT_FALSE(first.isEqualToQSO(otherBand));
    EXPECT_FALSE(otherBand.isEqualToQSO(first));

    const QSOObject minuteLater = contact(QStringLiteral("DL1ABC"), utc(1700000060), 14.074);
    EXPECT_FALSE(first.isEqualToQSO(minuteLater));
    EXPECT_FALSE(first.sameTime(minuteLater));

    const QSOObject otherCall = contact(QStringLiteral("DL1ABD"), utc(1700000000), 14.074);
    EXPECT_FALSE(first.isEqualToQSO(otherCall));

    const QSOObject noStart = contact(QStringLiteral("DL1ABC"), QDateTime(), 14.074);
    EXPECT_FALSE(first.isEqualToQSO(noStart));
    EXPECT_FALSE(noStart.isEqualToQSO(first));
    // A missing start matches nothing, not even the same record, so records without times are not
    // merged for lacking one.
    EXPECT_FALSE(noStart.sameTime(noStart));
}

// The strict test: call and mode still compare without case, but one second or one hertz
// (14.074001 against 14.074) is already a different contact.
TEST(QSOObjectTest, ExactDuplicateNeedsEveryKeyValueEqual)
{
    const QSOObject logged = contact(QStringLiteral("DL1ABC"), utc(1700000000), 14.074, QStringLiteral("FT8"));
    EXPECT_TRUE(logged.duplicateQSO(&logged));
    const QSOObject sameButCase = contact(QStringLiteral("dl1abc"), utc(1700000000), 14.074, QStringLiteral("ft8"));
    EXPECT_TRUE(logged.duplicateQSO(&sameButCase));

    // A null pointer is allowed and is simply no duplicate.
    EXPECT_FALSE(logged.duplicateQSO(nullptr));
    const QSOObject secondLater = contact(QStringLiteral("DL1ABC"), utc(1700000001), 14.074, QStringLiteral("FT8"));
    EXPECT_FALSE(logged.duplicateQSO(&secondLater));
    const QSOObject hertzAway = contact(QStringLiteral("DL1ABC"), utc(1700000000), 14.074001, QStringLiteral("FT8"));
    EXPECT_FALSE(logged.duplicateQSO(&hertzAway));
    // An absent mode does not act as a wildcard, whichever record is asked.
    const QSOObject noMode = contact(QStringLiteral("DL1ABC"), utc(1700000000), 14.074, QString());
    EXPECT_FALSE(logged.duplicateQSO(&noMode));
    EXPECT_FALSE(noMode.duplicateQSO(&logged));
    // NaN is unequal to itself, so a record with such a frequency is not even its own duplicate.
    const QSOObject nanFrequency = contact(QStringLiteral("DL1ABC"), utc(1700000000), std::nan(""), QStringLiteral("FT8"));
    EXPECT_FALSE(nanFrequency.duplicateQSO(&nanFrequency));
}

// A record with a start is newer than one without, and two without are not newer than each other.
// One millisecond is enough to decide, and equal times give false, which keeps the relation
// strict.
TEST(QSOObjectTest, NewerThanNeedsAStartTime)
{
    const QSOObject noStart;
    const QSOObject earlier = contact(QStringLiteral("DL1ABC"), utc(1700000000), 14.0);
    const QSOObject later = contact(QStringLiteral("DL1ABC"), utc(1700000000, 1), 14.0);
    EXPECT_FALSE(noStart.isNewerThan(noStart));
    EXPECT_FALSE(noStart.isNewerThan(earlier));
    EXPECT_TRUE(earlier.isNewerThan(noStart));
    EXPECT_TRUE(later.isNewerThan(earlier));
    EXPECT_FALSE(earlier.isNewerThan(later));
    EXPECT_FALSE(earlier.isNewerThan(earlier));
}

// Records with and without start times and entity names, for the orders.
std::vector<QSOObject> mixedRecords()
{
    std::vector<QSOObject> records;
    for (int i = 0; i < 12; ++i) {
        // Records 0, 3, 6 and 9 have no start. The other eight share four start seconds, two
        // records to each, so the orders meet real ties. Frequencies repeat in the same way, over
        // 0 to 4 MHz.
        QSOObject qso = contact(QStringLiteral("K%1AB").arg(i), i % 3 == 0 ? QDateTime() : utc(1700000000 + (i % 4)),
                                double(i % 5));
        // Records 0, 4 and 8 have no entity name, and the other nine share three names, three
        // records to each.
        qso.setDxcc_country(i % 4 == 0 ? QString() : QStringLiteral("Entity %1").arg(i % 3));
        records.push_back(std::move(qso));
    }
    return records;
}

// std::sort has undefined behaviour if its comparison is inconsistent, and absent values are an
// easy way to break it. For each order this tries all pairs and triples of the 12 records, 1728
// triples in all: a record equals itself, swapping the sides flips the sign, and the order carries
// over from a to c.
TEST(QSOObjectTest, EveryOrderIsAStrictWeakOrder)
{
    using Compare = int (QSOObject::*)(const QSOObject &) const;
    const Compare orders[] = {&QSOObject::compareTimesAscending, &QSOObject::compareTimesDescending,
                              &QSOObject::compareDxccAscending,  &QSOObject::compareDxccDescending,
                              &QSOObject::compareBandAscending,  &QSOObject::compareBandDescending};
    const std::vector<QSOObject> records = mixedRecords();
    for (const Compare order : orders) {
        const auto cmp = [&](const QSOObject &a, const QSOObject &b) { return (a.*order)(b); };
        for (const QSOObject &a : records) {
            EXPECT_EQ(cmp(a, a), 0);
            for (const QSOObject &b : records) {
                EXPECT_EQ(cmp(a, b), -cmp(b, a));
                for (const QSOObject &c : records) {
                    // Using <= rather than < also covers ties: if a equals b and b equals c, then
                    // applying the check in both directions forces a to equal c.
                    if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                        EXPECT_LE(cmp(a, c), 0);
                    }
                }
            }
        }
    }
}

// A record without a start comes first in ascending order and last in descending order, as if it
// were the oldest.
TEST(QSOObjectTest, OrdersPlaceAbsentValuesAtTheirEnd)
{
    const QSOObject noStart = contact(QStringLiteral("K1AB"), QDateTime(), 7.0);
    const QSOObject early = contact(QStringLiteral("K1AB"), utc(1000), 14.0);
    const QSOObject late = contact(QStringLiteral("K1AB"), utc(2000), 21.0);
    EXPECT_EQ(noStart.compareTimesAscending(early), -1);
    EXPECT_EQ(early.compareTimesAscending(noStart), 1);
    EXPECT_EQ(early.compareTimesAscending(late), -1);
    EXPECT_EQ(noStart.compareTimesDescending(early), 1);
    EXPECT_EQ(late.compareTimesDescending(early), -1);
    EXPECT_EQ(noStart.compareTimesAscending(noStart), 0);
    EXPECT_EQ(noStart.compareTimesDescending(noStart), 0);

    // Entity names go the other way from times: a missing name comes after the named ones when
    // ascending and before them when descending.
    QSOObject named;
    named.setDxcc_country(QStringLiteral("Germany"));
    QSOObject unnamed;
    unnamed.setDxcc_country(QString());
    QSOObject later;
    later.setDxcc_country(QStringLiteral("Japan"));
    EXPECT_EQ(named.compareDxccAscending(unnamed), -1);
    EXPECT_EQ(named.compareDxccDescending(unnamed), 1);
    EXPECT_EQ(unnamed.compareDxccAscending(unnamed), 0);
    EXPECT_EQ(unnamed.compareDxccDescending(unnamed), 0);
    EXPECT_EQ(named.compareDxccAscending(later), -1);
    EXPECT_EQ(named.compareDxccDescending(later), 1);

    // The two records are on 14 and 21 MHz, so ascending puts the lower frequency first.
    EXPECT_EQ(early.compareBandAscending(late), -1);
    EXPECT_EQ(early.compareBandDescending(late), 1);
    EXPECT_EQ(early.compareBandAscending(early), 0);

    std::vector<QSOObject> records = mixedRecords();
    // The three-way result becomes the "less than" that std::sort expects by testing for below
    // zero; <= would break the strict order. Four of the twelve records have no start and must
    // gather at the back.
    std::sort(records.begin(), records.end(),
              [](const QSOObject &a, const QSOObject &b) { return a.compareTimesDescending(b) < 0; });
    EXPECT_TRUE(records.front().qso_start().isValid());
    EXPECT_FALSE(records.back().qso_start().isValid());
}

// Every field set to its own value, absent and empty texts included.
QSOObject fullRecord()
{
    // A non-zero key and a connection are set so that the tests can see which of them a copy or an
    // archive drops.
    QSOObject qso(42, fakeConnection());
    // Each text carries its own field number, so two swapped fields are noticed, and the ü shows
    // whether non-ASCII text survives. The loop must come before the two setters below, which
    // replace one text with an empty one and one with an absent one.
    for (int field = 0; field < QSOObject::textFieldCount; ++field)
        qso.setText(TextField(field), QStringLiteral("value of %1 ü").arg(field));
    qso.setExt_val_4(QLatin1String(""));
    qso.setComments(QString());
    // The milliseconds reveal a form that stores whole seconds only.
    qso.setQso_start(utc(1700000000, 123));
    qso.setQso_done(utc(1700000090, 456));
    qso.setPower(100.5);
    qso.setSrx_numeric(-7);
    // The largest signed 32-bit value, at the edge of what the field can hold.
    qso.setStx_numeric(2147483647);
    qso.setDxcc_id(230);
    qso.setLatitude(-33.25);
    qso.setLongitude(151.125);
    qso.setTx_frequency(14.0745);
    qso.setRx_frequency(14.07451);
    qso.setAzimuth(271.5);
    qso.setElevation(12.25);
    qso.setDistance(16000.75);
    qso.setConfirmed_by(5);
    return qso;
}

// Compares the content but leaves out the key and the connection, since those are meant to differ
// after a copy or a round trip. Numbers are compared exactly, without tolerance.
void expectSameValues(const QSOObject &actual, const QSOObject &expected)
{
    for (int field = 0; field < QSOObject::textFieldCount; ++field) {
        const QString a = actual.text(TextField(field));
        const QString e = expected.text(TextField(field));
        EXPECT_EQ(a, e) << QSOObject::textFieldName(TextField(field)).toStdString();
        // QString's == treats null and empty as equal, so the null state needs its own comparison.
        EXPECT_EQ(a.isNull(), e.isNull()) << QSOObject::textFieldName(TextField(field)).toStdString();
    }
    EXPECT_EQ(actual.qso_start(), expected.qso_start());
    EXPECT_EQ(actual.qso_done(), expected.qso_done());
    EXPECT_EQ(actual.power(), expected.power());
    EXPECT_EQ(actual.srx_numeric(), expected.srx_numeric());
    EXPECT_EQ(actual.stx_numeric(), expected.stx_numeric());
    EXPECT_EQ(actual.dxcc_id(), expected.dxcc_id());
    EXPECT_EQ(actual.latitude(), expected.latitude());
    EXPECT_EQ(actual.longitude(), expected.longitude());
    EXPECT_EQ(actual.tx_frequency(), expected.tx_frequency());
    EXPECT_EQ(actual.rx_frequency(), expected.rx_frequency());
    EXPECT_EQ(actual.azimuth(), expected.azimuth());
    EXPECT_EQ(actual.elevation(), expected.elevation());
    EXPECT_EQ(actual.distance(), expected.distance());
    EXPECT_EQ(actual.confirmed_by(), expected.confirmed_by());
}

// The copy starts with key 0, as an unsaved record, but keeps the connection. Changing it
// afterwards must leave the source alone.
TEST(QSOObjectTest, CopyIsIndependentAndNotStored)
{
    const QSOObject stored = fullRecord();
    ASSERT_EQ(stored.primaryKey(), 42);
    QSOObject duplicate = stored.copy();
    EXPECT_EQ(duplicate.primaryKey(), 0);
    EXPECT_EQ(duplicate.database(), stored.database());
    expectSameValues(duplicate, stored);

    duplicate.setCall(QStringLiteral("CHANGED"));
    duplicate.setQso_start(QDateTime());
    EXPECT_NE(stored.call(), QStringLiteral("CHANGED"));
    EXPECT_TRUE(stored.qso_start().isValid());
}

TEST(QSOObjectTest, ArchiveRoundTripKeepsEveryField)
{
    const QSOObject original = fullRecord();
    QString error;
    const std::optional<QSOObject> decoded = QSOObject::fromArchiveData(original.archiveData(), &error);
    ASSERT_TRUE(decoded.has_value()) << error.toStdString();
    expectSameValues(*decoded, original);
    // The key and the connection belong to the stored row and not to its content, so neither comes
    // back from the archive.
    EXPECT_EQ(decoded->primaryKey(), 0);
    EXPECT_EQ(decoded->database(), nullptr);

    const QCborMap archive = original.encodeWithCoder();
    EXPECT_EQ(KeyedArchive::className(archive), QStringLiteral("QSOObject"));
    EXPECT_TRUE(archive.contains(QStringLiteral("postal_country")));
    EXPECT_FALSE(archive.contains(QStringLiteral("primaryKey")));
    EXPECT_FALSE(archive.contains(QStringLiteral("database")));
}

// A missing key is not an error. Texts come back null rather than empty, times invalid and numbers
// 0, which keeps "not in the archive" apart from "archived as empty".
TEST(QSOObjectTest, MissingArchiveKeysLeaveFieldsAbsent)
{
    QCborMap archive = KeyedArchive::newObject(QStringLiteral("QSOObject"));
    archive.insert(QStringLiteral("call"), QStringLiteral("DL1ABC"));
    archive.insert(QStringLiteral("dxcc_id"), 230);
    const std::optional<QSOObject> decoded = QSOObject::initWithCoder(archive);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->call(), QStringLiteral("DL1ABC"));
    EXPECT_EQ(decoded->dxcc_id(), 230);
    EXPECT_TRUE(decoded->mode().isNull());
    EXPECT_FALSE(decoded->qso_start().isValid());
    EXPECT_EQ(decoded->power(), 0.0);
}

TEST(QSOObjectTest, ArchivesOfOtherClassesOrTypesAreRefused)
{
    // The content would fit, but the class name decides. The map form and the byte form both
    // refuse it, and so does a bare string that merely spells the right class name.
    QCborMap foreign = KeyedArchive::newObject(QStringLiteral("NSDictionary"));
    foreign.insert(QStringLiteral("call"), QStringLiteral("DL1ABC"));
    EXPECT_FALSE(QSOObject::initWithCoder(foreign).has_value());
    EXPECT_FALSE(QSOObject::fromArchiveData(KeyedArchive::encode(foreign)).has_value());
    EXPECT_FALSE(QSOObject::initWithCoder(QCborValue(QStringLiteral("QSOObject"))).has_value());

    struct Case
    {
        const char *key;
        QCborValue value;
    };
    // One wrong value per row. For dxcc_id, 1.5 is not a whole number and 2 to the power 40 does
    // not fit in 32 bits; both must be refused rather than rounded or cut off.
    const Case wrongTypes[] = {
        {"call", QCborValue(foreign)},
        {"call", QCborValue(7)},
        {"qso_start", QCborValue(QStringLiteral("2024-01-01"))},
        {"power", QCborValue(QStringLiteral("100"))},
        {"dxcc_id", QCborValue(1.5)},
        {"dxcc_id", QCborValue(qint64(1) << 40)},
    };
    for (const Case &c : wrongTypes) {
        QCborMap archive = fullRecord().encodeWithCoder();
        // insert() replaces the good value under that key, so the rest of the archive stays valid
        // and the failure must come from this field. The error text has to name the key.
        archive.insert(QLatin1String(c.key), c.value);
        QString error;
        EXPECT_FALSE(QSOObject::initWithCoder(archive, &error).has_value()) << c.key;
        EXPECT_TRUE(error.contains(QLatin1String(c.key))) << error.toStdString();
        // The bytes form refuses a foreign class anywhere inside.
        EXPECT_FALSE(QSOObject::fromArchiveData(KeyedArchive::encode(archive)).has_value()) << c.key;
    }
    EXPECT_FALSE(QSOObject::fromArchiveData(QByteArray("not an archive")).has_value());
}

} // namespace
