// The packed look-up structures against plain reference implementations.

#include "reference/DxccCallCacheKey.h"
#include "reference/DxccCallCacheTable.h"
#include "reference/DxccPrefixTables.h"

#include "tests/reference/ReferenceTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The longest-prefix rule as a plain walk of the sorted list: the longest base
// prefix that begins the text, case-insensitively; the first of equals wins.
DxccPrefixTables::Match walkPrefixList(const DxccPrefixTables &tables, const QString &text)
{
    DxccPrefixTables::Match best;
    for (const DxccPtr &record : tables.dxccPrefixArray()) {
        // Exceptions are matched by their whole text and take no part in the prefix rule. An empty
        // prefix would begin every text.
        if (record->exception || record->basePrefix.isEmpty())
            continue;
        // The strict comparison is what keeps the first of two equally long prefixes. For KX9ABC a
        // match on K gives length 1, and the added kx9 then replaces it with length 3.
        if (text.startsWith(record->basePrefix, Qt::CaseInsensitive) && record->basePrefix.size() > best.length) {
            best.record = record;
            best.length = record->basePrefix.size();
        }
    }
    return best;
}

// A file that cannot be read comes back empty without failing the test, so the caller decides: the
// shipped list is asserted, while a missing MASTER.SCP just leaves the fixed texts.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PackedLookupTest, PrefixIndexAgreesWithAWalkOfTheList)
{
    const QByteArray shipped = readFile(ReferenceTest::sourceDataFiles() + "/dxcclist.dat");
    // With an empty list the index and the walk could agree on almost everything without testing
    // much.
    ASSERT_FALSE(shipped.isEmpty());
    QByteArray list = shipped;
    // Lines that do not pack, to reach the slower path as well.
    list += "\xc3\x84X\tUmlaut Land\tEU\t1\t1\t901\n";
    list += "K|\tBar Land\tNA\t1\t1\t902\n";
    // A prefix written in lower case has to match both KX9ABC and kx9abc.
    list += "kx9\tLower Land\tNA\t1\t1\t903\n";
    const auto tables = DxccPrefixTables::fromListData(list);

    // The last text starts with the Kelvin sign U+212A, which folds to the letter k and so can
    // match the prefix K. Its literal is split because the hex escape would otherwise swallow the
    // digits and letters after it.
    QStringList texts = {"W1AW", "w1aw", "KX9ABC", "kx9abc", "K|1", QString::fromUtf8("\xc3\x84X1"),
                         QString::fromUtf8("\xc3\xa4x1"), "VP2E", "3D2XYZ", "", "Q", "0", "/", "K/W1AW",
                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ", QString::fromUtf8("\xe2\x84\xaa" "1ABC")};
    const QByteArray master = readFile("/usr/share/hamradio-files/MASTER.SCP");
    int line = 0;
    for (const QByteArray &call : master.split('\n')) {
        if (++line % 150 == 0 && !call.startsWith('#'))
            texts.append(QString::fromLatin1(call.trimmed()));
    }
    for (const QString &text : texts) {
        const DxccPrefixTables::Match expected = walkPrefixList(*tables, text);
        const DxccPrefixTables::Match actual = tables->longestPrefixMatch(text);
        // The record is compared by pointer, so two entries with equal prefixes are told apart.
        EXPECT_EQ(actual.record, expected.record) << text.toStdString();
        EXPECT_EQ(actual.length, expected.length) << text.toStdString();
    }
}

TEST(PackedLookupTest, ExceptionsAreFoundByExactText)
{
    // K3ABC/PORTABLE/LONGER has 21 characters, more than a packed text holds, so it shows that
    // long exceptions are found too. The lower-case k2abc shows that the table does not fold case;
    // the caller must ask in the spelling of the list.
    const auto tables = DxccPrefixTables::fromListData("K\tUSA\tNA\t8\t5\t291\n"
                                                       "K1ABC\tHawaii\tOC\t61\t31\t110\tE\n"
                                                       "k2abc\tHawaii\tOC\t61\t31\t110\tE\n"
                                                       "K3ABC/PORTABLE/LONGER\tHawaii\tOC\t61\t31\t110\tE\n");
    EXPECT_TRUE(tables->exception(u"K1ABC"));
    EXPECT_FALSE(tables->exception(u"k1abc"));
    EXPECT_TRUE(tables->exception(u"k2abc"));
    EXPECT_FALSE(tables->exception(u"K2ABC"));
    EXPECT_TRUE(tables->exception(u"K3ABC/PORTABLE/LONGER"));
    EXPECT_FALSE(tables->exception(u"K3ABC"));
    EXPECT_FALSE(tables->exception(u""));
}

TEST(PackedLookupTest, CacheKeysUpperCaseAndKeepTheirText)
{
    EXPECT_TRUE(DxccCallCacheKey(u"w1aw").isPacked());
    EXPECT_EQ(DxccCallCacheKey(u"w1aw").packed(), DxccCallCacheKey(u"W1AW").packed());
    EXPECT_EQ(DxccCallCacheKey(u"ua9abc", u"3").text(), "UA9ABC~3");
    // The two-part key is the call and the suffix joined by a tilde, so the joined text given as
    // one part yields the same key.
    EXPECT_EQ(DxccCallCacheKey(u"UA9ABC~3").packed(), DxccCallCacheKey(u"ua9abc", u"3").packed());
    // Seventeen letters are too many to pack. Such a key keeps its upper-cased text in full, so
    // nothing is cut off.
    EXPECT_FALSE(DxccCallCacheKey(u"ABCDEFGHIJKLMNOPQ").isPacked());
    EXPECT_EQ(DxccCallCacheKey(u"abcdefghijklmnopq").text(), "ABCDEFGHIJKLMNOPQ");
    const DxccCallCacheKey umlaut(QString::fromUtf8("d\xc3\xa4"));
    EXPECT_FALSE(umlaut.isPacked());
    EXPECT_EQ(umlaut.text(), QString::fromUtf8("D\xc3\x84"));
    // Letters that upper-case into ASCII meet the plain key.
    EXPECT_EQ(DxccCallCacheKey(QString::fromUtf8("\xc4\xb1" "1AW")).packed(), DxccCallCacheKey(u"I1AW").packed());
    EXPECT_FALSE(DxccCallCacheKey(u"").isPacked());
}

TEST(PackedLookupTest, TextsOfEveryLengthPackAndUnpackAlike)
{
    // Seventeen different characters, so one that is lost or moved in packing shows up at whatever
    // length it happens.
    const QString alphabet = QStringLiteral("AB0/~-.#@ _?!*+=Z");
    for (qsizetype length = 1; length <= PackedCallText::maxLength; ++length) {
        const QString text = alphabet.left(length);
        PackedCallText::Packed packed;
        // The value is unpacked on the next line, which makes sense only after a successful pack,
        // hence ASSERT.
        ASSERT_TRUE(PackedCallText::pack(text, PackedCallText::Letters::Exact, &packed)) << length;
        EXPECT_EQ(PackedCallText::unpack(packed), text);
    }
    PackedCallText::Packed tooLong;
    EXPECT_FALSE(PackedCallText::pack(alphabet, PackedCallText::Letters::Exact, &tooLong));
    // A prefix and suffix that cross the packing's inner word boundaries.
    EXPECT_EQ(DxccCallCacheKey(u"abcdefghi", u"jklmno").text(), "ABCDEFGHI~JKLMNO");
    EXPECT_EQ(DxccCallCacheKey(u"AB", u"cdefghijklmn").text(), "AB~CDEFGHIJKLMN");
    // The tilde counts towards the length: 9 + 1 + 7 is 17, one more than the 16 of the first pair
    // above.
    EXPECT_FALSE(DxccCallCacheKey(u"abcdefghi", u"jklmnop").isPacked());
}

TEST(PackedLookupTest, CacheTableGrowsPrunesAndCopies)
{
    DxccCallCacheTable table;
    for (int i = 0; i < 5000; ++i)
        table.insert(DxccCallCacheKey(QStringLiteral("K%1").arg(i)), i);
    // A key that does not pack lives in the same table and counts in its size, which makes 5001.
    table.insert(DxccCallCacheKey(QString::fromUtf8("D\xc3\x84")), 7);
    EXPECT_EQ(table.size(), 5001);
    for (int i = 0; i < 5000; i += 97) {
        qint32 value = -1;
        EXPECT_EQ(table.readWithoutLock(DxccCallCacheKey(QStringLiteral("k%1").arg(i)), &value),
                  DxccCallCacheTable::ReadOutcome::Found);
        EXPECT_EQ(value, i);
        EXPECT_EQ(table.find(DxccCallCacheKey(QStringLiteral("K%1").arg(i))), i);
    }
    qint32 value = -1;
    EXPECT_EQ(table.readWithoutLock(DxccCallCacheKey(u"K999999"), &value), DxccCallCacheTable::ReadOutcome::Missing);
    // Reading without the lock cannot settle a key that does not pack. It answers Busy, not
    // Missing, so the caller must go on to find, which has the entry.
    EXPECT_EQ(table.readWithoutLock(DxccCallCacheKey(QString::fromUtf8("D\xc3\x84")), &value),
              DxccCallCacheTable::ReadOutcome::Busy);
    EXPECT_EQ(table.find(DxccCallCacheKey(QString::fromUtf8("d\xc3\xa4"))), 7);

    const DxccCallCacheTable::Entries entries = table.entries();
    EXPECT_EQ(entries.size(), 5001);
    DxccCallCacheTable copy;
    copy.assign(entries);
    EXPECT_EQ(copy.size(), 5001);
    EXPECT_EQ(copy.find(DxccCallCacheKey(u"K4321")), 4321);

    table.keepFirst(1000);
    EXPECT_EQ(table.size(), 1000);
    int kept = 0;
    // Which entries survive the pruning is left open. The test demands their number and that each
    // K key still carries its own value, for example K42 with 42.
    DxccCallCacheTable::forEach(table.entries(), [&](const QString &key, qint32 number) {
        if (key.startsWith('K')) {
            EXPECT_EQ(key, QStringLiteral("K%1").arg(number));
        }
        ++kept;
    });
    EXPECT_EQ(kept, 1000);
    table.clear();
    EXPECT_EQ(table.size(), 0);
    EXPECT_FALSE(table.find(DxccCallCacheKey(u"K1")).has_value());
}
