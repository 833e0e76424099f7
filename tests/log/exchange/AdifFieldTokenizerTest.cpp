/*
 * Checks how a record's bytes are cut into ADIF fields, each a head with tag, length and optional
 * type, followed by its data. Tags come out in upper case, lengths count characters as a reader
 * sees them, and a damaged field is passed over so that the ones after it are still read. fieldsOf
 * gathers a whole record for comparison, while the tests that call next step by step check where
 * the returned views point. The last test feeds in random bytes to show that reading stays inside
 * the record and ends.
 */
#include "log/exchange/AdifFieldTokenizer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

using Fields = QList<QPair<QString, QString>>;

// Turns the tokens into pairs, so that one comparison covers tags, data, order and number of
// fields.
Fields fieldsOf(QByteArrayView record)
{
    Fields fields;
    for (const AdifFieldToken &token : AdifFieldTokenizer::tokens(record))
        fields.append({token.tag, token.data});
    return fields;
}

QPair<QString, QString> field(const char *tag, const QString &data)
{
    return {QString::fromLatin1(tag), data};
}

TEST(AdifFieldTokenizerTest, ReadsLowerCaseHeadsWithDataTypeIndicator)
{
    // The type letter after the length is accepted and does not appear in the result.
    EXPECT_EQ(fieldsOf("<call:4:s>N0CA"), Fields({field("CALL", "N0CA")}));
    EXPECT_EQ(fieldsOf("<Call:4>N0CA<band:3:E>20M"),
              Fields({field("CALL", "N0CA"), field("BAND", "20M")}));
}

TEST(AdifFieldTokenizerTest, CountsComposedCharactersNotBytes)
{
    // "Zoë" takes four bytes in UTF-8, and four code points with a separate
    // combining diaeresis: either way it is three characters.
    const QByteArray precomposed = QStringLiteral("<NAME:3>Zo\u00EB <CALL:4>N0CA").toUtf8();
    EXPECT_EQ(fieldsOf(precomposed),
              Fields({field("NAME", QStringLiteral("Zo\u00EB")), field("CALL", "N0CA")}));
    const QByteArray decomposed = QStringLiteral("<NAME:3>Zoe\u0308<CALL:4>N0CA").toUtf8();
    EXPECT_EQ(fieldsOf(decomposed),
              Fields({field("NAME", QStringLiteral("Zoe\u0308")), field("CALL", "N0CA")}));
    // A character outside the basic plane (two UTF-16 units) is one character.
    const QByteArray astral = QStringLiteral("<NAME:2>\U0001D11Ex<CALL:1>K").toUtf8();
    EXPECT_EQ(fieldsOf(astral),
              Fields({field("NAME", QStringLiteral("\U0001D11Ex")), field("CALL", "K")}));
}

TEST(AdifFieldTokenizerTest, PassesOverHeaderAndFreeText)
{
    const QByteArray text = "Exported by some logger\n<ADIF_VER:5>3.1.7 <PROGRAMID:8>Vellumar\n"
                            "<EOH>\n\n <CALL:4>N0CA junk <> <a b> <QSO_DATE:8>20240102";
    // The end of the header does not stop the reading, so header fields come out along with the
    // record's own. Brackets without a colon, such as <> and <a b>, are free text.
    EXPECT_EQ(fieldsOf(text), Fields({field("ADIF_VER", "3.1.7"), field("PROGRAMID", "Vellumar"),
                                      field("CALL", "N0CA"), field("QSO_DATE", "20240102")}));
}

TEST(AdifFieldTokenizerTest, ShortLengthLeavesRestAsFreeText)
{
    // Two characters are taken as the value, and the remaining "CA" is passed over up to the next
    // bracket.
    EXPECT_EQ(fieldsOf("<CALL:2>N0CA <NAME:3>Bob"),
              Fields({field("CALL", "N0"), field("NAME", "Bob")}));
}

TEST(AdifFieldTokenizerTest, EndOfRecordInAnyCaseStops)
{
    EXPECT_EQ(fieldsOf("<CALL:4>N0CA <eor> <NAME:3>Bob"), Fields({field("CALL", "N0CA")}));
    EXPECT_EQ(fieldsOf("<CALL:4>N0CA <EoR>"), Fields({field("CALL", "N0CA")}));
}

TEST(AdifFieldTokenizerTest, LengthZeroOrNotANumberGivesEmptyValue)
{
    EXPECT_EQ(fieldsOf("<COMMENT:0><CALL:4>N0CA"),
              Fields({field("COMMENT", ""), field("CALL", "N0CA")}));
    // A length of x counts as zero, so "abc" becomes free text. A blank before the number does no
    // harm: " 4" is read as 4.
    EXPECT_EQ(fieldsOf("<COMMENT:x>abc <CALL: 4>N0CA"),
              Fields({field("COMMENT", ""), field("CALL", "N0CA")}));
}

TEST(AdifFieldTokenizerTest, DamagedFieldsAreSkippedAndReadingGoesOn)
{
    const struct
    {
        const char *name;
        // The rows with a NUL give their size, because a plain literal would end at the NUL. For
        // the first of them that is 8 for the head, 4 for the value, 1 blank and 11 for the NAME
        // field: 24.
        QByteArray record;
    } cases[] = {
        {"no closing bracket", "<CALL:4 N0CA <NAME:3>Bob"},
        {"length beyond the data", "<NAME:3>Bob <CALL:40>N0CA"},
        {"negative length", "<CALL:-4>N0CA <NAME:3>Bob"},
        {"huge length", "<CALL:99999999999999999999999>N0CA <NAME:3>Bob"},
        {"NUL in the value", QByteArray("<CALL:4>N0\0A <NAME:3>Bob", 24)},
        {"NUL in the head", QByteArray("<CA\0LL:4>N0CA <NAME:3>Bob", 25)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fieldsOf(c.record), Fields({field("NAME", "Bob")})) << c.name;

    // A damaged field at the end does not cost the fields before it.
    EXPECT_EQ(fieldsOf("<NAME:3>Bob <CALL:4 N0CA"), Fields({field("NAME", "Bob")}));
    EXPECT_TRUE(fieldsOf("<CALL:4>").isEmpty());
    EXPECT_TRUE(fieldsOf("<").isEmpty());
}

// Many fields whose length runs past the end of the record (a damaged file
// of one long record): each is dropped, the good fields among and after them
// are read whole, and the debug log gets one line and a count, not a line
// per field.
TEST(AdifFieldTokenizerTest, ManyFieldsRunningPastTheEndAreDroppedOnce)
{
    const QString accented = QString(40, QChar(0x00E9)); // 40 characters, 80 bytes
    // Counted from the start of the data these are three characters, the first a mark with no
    // letter. If the count ran on from the closing bracket, that mark would join the bracket and
    // the length of 3 would reach too far.
    const QString marks = QStringLiteral("\u0301e\u0301e\u0301");
    const struct
    {
        const char *name;
        QString damaged;  // repeated 50 times; its length fits the bytes left at the first field, not the characters
        QString good;     // after each damaged field, when not empty
        QString goodData; // what the good field reads
    } cases[] = {
        {"length beyond the bytes left", QStringLiteral("<CALL:99999999>xxxxxxxx\n"), {}, {}},
        // Fits the bytes left but not the characters: only a walk finds out.
        {"length beyond the characters left", QStringLiteral("<NAME:3000>") + accented, {}, {}},
        {"good fields in between", QStringLiteral("<NAME:4000>") + accented, QStringLiteral("<QTH:3>abc"),
         QStringLiteral("abc")},
        {"good fields of accented text", QStringLiteral("<NAME:1200>x"), QStringLiteral("<QTH:3>") + accented.left(3),
         accented.left(3)},
        {"combining marks at the data's start", QStringLiteral("<NAME:1200>y"), QStringLiteral("<QTH:3>") + marks,
         marks},
    };
    for (const auto &c : cases) {
        QString record;
        Fields expected;
        for (int i = 0; i < 50; ++i) {
            // For the second case one round is 91 bytes but 51 characters. After the first head
            // 4554 bytes are left, enough for a length of 3000, but only 2554 characters, so the
            // field has to be dropped.
            record += c.damaged + c.good;
            if (!c.good.isEmpty())
                expected.append(field("QTH", c.goodData));
        }
        record += QStringLiteral("<MODE:2>CW<EOR>");
        expected.append(field("MODE", "CW"));
        // A new capture for each case keeps the counts below from adding up across cases.
        LogCapture log;
        EXPECT_EQ(fieldsOf(record.toUtf8()), expected) << c.name;
        EXPECT_EQ(log.count(QStringLiteral("runs past the end of the record")), 1) << c.name;
        EXPECT_TRUE(log.contains(QStringLiteral("50 fields of the record ran past its end"))) << c.name;
    }
}

TEST(AdifFieldTokenizerTest, MalformedUtf8StillAdvancesOneByteAtATime)
{
    // The bytes FF, FE and A count as three characters, and the unfinished C3 at the end counts as
    // one, so both lengths fit exactly. The literal is split because the A would otherwise be read
    // as part of the hex escape.
    const QList<AdifFieldToken> tokens = AdifFieldTokenizer::tokens(
        QByteArrayView("<NAME:3>\xff\xfe" "A<CALL:2>A\xc3"));
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens.at(0).tag, QStringLiteral("NAME"));
    EXPECT_EQ(tokens.at(1).tag, QStringLiteral("CALL"));
}

TEST(AdifFieldTokenizerTest, ViewsPointIntoTheRecord)
{
    // The buffer has to outlive the tokenizer and the fields, which point into it.
    const QByteArray record = "<call:4>N0CA <NAME:3>Bob";
    AdifFieldTokenizer tokenizer(record);
    AdifField f;
    ASSERT_TRUE(tokenizer.next(f));
    EXPECT_EQ(f.tag, QByteArrayView("CALL"));
    // The head "<call:4>" takes 8 bytes, so the data starts at offset 8 of the record itself.
    EXPECT_EQ(f.data.data(), record.constData() + 8);
    ASSERT_TRUE(tokenizer.next(f));
    EXPECT_EQ(f.tag.data(), record.constData() + 14); // already upper case: not copied
    EXPECT_FALSE(tokenizer.next(f));
    // Once the end is reached, asking again gives the same answer.
    EXPECT_FALSE(tokenizer.next(f));
}

TEST(AdifFieldTokenizerTest, SurvivesRandomBytes)
{
    // A fixed seed gives the same records on each run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    const char alphabet[] = "<>:EORoe09-\0 \xc3\xcc\x80\xff";
    for (int round = 0; round < 2000; ++round) {
        QByteArray record(int(random.bounded(64)), Qt::Uninitialized);
        // Taking 1 off the size leaves out the literal's closing zero, while the NUL written
        // inside it can still be drawn.
        for (char &c : record)
            c = alphabet[random.bounded(int(sizeof alphabet - 1))];
        AdifFieldTokenizer tokenizer(record);
        AdifField f;
        int count = 0;
        while (tokenizer.next(f)) {
            ASSERT_GE(f.data.data(), record.constData());
            ASSERT_LE(f.data.data() + f.data.size(), record.constData() + record.size());
            // A record has at most 63 bytes and each field uses up at least one, so a count of 64
            // would mean that the reader no longer advances.
            ASSERT_LT(++count, 64);
        }
    }
}

} // namespace
