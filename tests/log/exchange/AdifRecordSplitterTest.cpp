/*
 * Checks how ADIF text is cut into records at the end-of-record marker, whether it comes as a
 * string, as UTF-8 bytes or from a file. A split gives the text before each marker plus whatever
 * follows the last one, so one marker makes two pieces, while text without a marker gives no value
 * at all. The file tests first write a small log to a temporary folder, then look at the pieces,
 * at the bytes the views point to and at the logged lines. The last test covers the reading step
 * alone, with its byte limit.
 */
#include "log/exchange/AdifRecordSplitter.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// An ASSERT in this void helper leaves only the helper, so the calling test still runs on after a
// failed open. The file is closed when it goes out of scope, so the bytes are written before the
// caller reads the path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The header stays in front of the first record, since only the end-of-record marker cuts. The
// empty last piece is what follows a marker at the very end of the text; callers must expect it.
TEST(AdifRecordSplitterTest, SplitsAtEndOfRecordInAnyCase)
{
    LogCapture log;
    const auto records = AdifRecordSplitter::adifRecordsInString(
        QStringLiteral("head<EOH>\n<CALL:4>N0CA <eor>\n<CALL:4>K1AB <EoR>"));
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(*records, QStringList({QStringLiteral("head<EOH>\n<CALL:4>N0CA "),
                                     QStringLiteral("\n<CALL:4>K1AB "), QString()}));
    // The logged count includes the piece after the last marker: two records and an empty rest
    // make 3.
    EXPECT_TRUE(log.contains(QStringLiteral("adifRecordsInString:components: [3]")));

    const auto one = AdifRecordSplitter::adifRecordsInString(QStringLiteral("<CALL:4>N0CA <eor>"));
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(*one, QStringList({QStringLiteral("<CALL:4>N0CA "), QString()}));
}

TEST(AdifRecordSplitterTest, Utf8RecordsAreViewsIntoTheText)
{
    // The text needs a name of its own because the views point into it and must not outlive it.
    const QByteArray text = "<CALL:4>N0CA <EOR>\n<CALL:4>K1AB <eor>\n";
    const auto records = AdifRecordSplitter::adifRecordsInUtf8(text);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 3);
    EXPECT_EQ(records->at(1), QByteArrayView("\n<CALL:4>K1AB "));
    // The first record takes 13 bytes and its marker 5, so the second view has to begin at byte 18
    // of the same buffer. A copy with equal content would fail here.
    EXPECT_EQ(records->at(1).data(), text.constData() + 18);
    EXPECT_EQ(records->at(2), QByteArrayView("\n"));
}

// Markers are looked for many bytes at a time: they must be found at every
// place within such a stretch and at the very end, and the near misses
// ("<ABR>", "<EOX>", an unclosed "<EOR") must not cut.
TEST(AdifRecordSplitterTest, FindsMarkersWhereverTheyLie)
{
    const QByteArrayList pieces = {"<EOR>", "<eor>", "<ABR>", "<EOX>", "<eOr", "<CALL:4>N0CA ", "<", "x"};
    for (int padding = 0; padding < 40; ++padding) {
        for (int first = 0; first < pieces.size(); ++first) {
            QByteArray text(padding, ' ');
            // Steps of 3 through 8 pieces reach every piece within 8 rounds, so 12 rounds put both
            // complete markers into each text. The 0 to 4 filler bytes shift the pieces against
            // each other, and with no filler a lone "<" can stand right before a marker, as in
            // "<<eor>".
            for (int k = 0; k < 12; ++k)
                text += pieces[(first + k * 3) % pieces.size()] + QByteArray(k % 5, 'z');
            // Odd paddings end in a complete marker, so the last piece is empty; even ones end in
            // an unclosed marker that must stay in the last piece.
            text += padding % 2 ? "<EOR>" : "<EOR";

            QList<QByteArrayView> expected;
            // A plain search in a lower-case copy gives the expected cuts. Lowering keeps the
            // length, so positions found in the copy also hold in the text, and 5 is the length of
            // the marker.
            const QByteArray lower = text.toLower();
            qsizetype start = 0;
            for (qsizetype at = lower.indexOf("<eor>"); at >= 0; at = lower.indexOf("<eor>", at + 5)) {
                expected.append(QByteArrayView(text).sliced(start, at - start));
                start = at + 5;
            }
            expected.append(QByteArrayView(text).sliced(start));

            const auto records = AdifRecordSplitter::adifRecordsInUtf8(text);
            ASSERT_TRUE(records.has_value()) << text.constData();
            EXPECT_EQ(*records, expected) << text.constData();
        }
    }
}

// Without a complete marker the result has no value, rather than a list with the whole text as its
// one piece. A marker cut off before its closing bracket does not count.
TEST(AdifRecordSplitterTest, TextWithoutEndOfRecordHoldsNoRecord)
{
    LogCapture log;
    EXPECT_FALSE(AdifRecordSplitter::adifRecordsInString(QStringLiteral("<CALL:4>N0CA <EO")));
    EXPECT_FALSE(AdifRecordSplitter::adifRecordsInString(QStringLiteral("<CALL:4>N0CA <EOR")));
    EXPECT_FALSE(AdifRecordSplitter::adifRecordsInString(QString()));
    EXPECT_TRUE(log.contains(QStringLiteral("adifRecordsInString:empty string")));
}

TEST(AdifRecordSplitterTest, ReadsFilesAsUtf8Records)
{
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("adif-split"));
    const QString path = folder + QStringLiteral("/log.adi");
    writeFile(path, QStringLiteral("<EOH>\n<NAME:3>Zo\u00EB <eor>\n").toUtf8());
    auto records = AdifRecordSplitter::adifRecordsInFile(path);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->records().size(), 2);
    EXPECT_EQ(QString::fromUtf8(records->records().at(0)), QStringLiteral("<EOH>\n<NAME:3>Zo\u00EB "));
    EXPECT_EQ(QString::fromUtf8(records->records().at(1)), QStringLiteral("\n"));

    // The record views stay valid in copies and after the original is gone.
    std::optional<AdifFileRecords> kept;
    {
        // The copy lives only inside this block, and the original is reset after it, so kept is
        // the last holder when the views are read again.
        const AdifFileRecords copy = *records;
        kept = copy;
    }
    records.reset();
    // The first record begins where the text begins, so equal addresses show that the view points
    // into the text that kept itself holds.
    EXPECT_EQ(kept->records().at(0).data(), kept->text().constData());
    EXPECT_TRUE(kept->records().at(0).endsWith("Zo\xC3\xAB "));
}

TEST(AdifRecordSplitterTest, FilesInAnEightBitCodePageAreDecoded)
{
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("adif-latin1"))
                         + QStringLiteral("/log.adi");
    // The byte EB followed by a space is not valid UTF-8, so the file has to be taken as eight-bit
    // text. The record still comes out as UTF-8, with the letter as two bytes.
    writeFile(path, QByteArray("<NAME:3>Zo\xEB <EOR>"));
    auto records = AdifRecordSplitter::adifRecordsInFile(path);
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(QString::fromUtf8(records->records().at(0)), QStringLiteral("<NAME:3>Zo\u00EB "));
}

// A file that can't be opened, an empty one and one without a marker all give no value; only the
// logged line tells them apart.
TEST(AdifRecordSplitterTest, FileFailuresAreLoggedAndGiveNothing)
{
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("adif-fail"));
    LogCapture log;
    EXPECT_FALSE(AdifRecordSplitter::adifRecordsInFile(folder + QStringLiteral("/missing.adi")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("adifRecordsInFile:error:[")));

    const QString empty = folder + QStringLiteral("/empty.adi");
    writeFile(empty, QByteArray());
    EXPECT_FALSE(AdifRecordSplitter::adifRecordsInFile(empty));
    EXPECT_TRUE(log.contains(QStringLiteral("adifRecordsInFile:no data")));

    const QString noRecords = folder + QStringLiteral("/none.adi");
    writeFile(noRecords, "<CALL:4>N0CA ");
    EXPECT_FALSE(AdifRecordSplitter::adifRecordsInFile(noRecords));
    EXPECT_TRUE(log.contains(QStringLiteral("adifRecordsInFile:components: [0] no ADIF records in [%1]")
                                 .arg(noRecords)));
}

// A file is read by its size, then on to its true end (a file that grew, or
// one whose size reads 0), and never past the limit asked for.
TEST(AdifRecordSplitterTest, AFileIsReadToItsEndButNoFurtherThanTheLimit)
{
    const QString path = TestEnvironment::makeTempDir(QStringLiteral("adif-limit")) + QStringLiteral("/log.adi");
    const QByteArray log = QByteArray("<CALL:4>N0CA <EOR>\n").repeated(10000); // 190,000 bytes
    writeFile(path, log);
    const struct
    {
        const char *name;
        qint64 limit;
        QByteArray expected;
    } cases[] = {
        {"under the limit", log.size() + 1, log},
        {"at the limit", log.size(), log},
        {"over the limit", 100, log.left(100)},
    };
    for (const auto &c : cases) {
        // Each case opens the file anew, so that reading starts at byte 0 and not where the case
        // before it stopped.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(AdifRecordSplitter::readFileUpTo(file, c.limit) == c.expected) << c.name;
    }

    // The kernel's files read as size 0, like a file that grew after its
    // size was taken: all they hold is still read, and the limit still holds.
    const auto readMaps = [](qint64 limit) {
        // EXPECT is used because an ASSERT returns without a value, which a lambda returning a
        // QByteArray does not allow.
        QFile maps(QStringLiteral("/proc/self/maps"));
        EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
        // Guards the premise of this part: with any other size, the reading past the reported size
        // would not be put to the test.
        EXPECT_EQ(maps.size(), 0);
        return AdifRecordSplitter::readFileUpTo(maps, limit);
    };
    EXPECT_TRUE(readMaps(qint64(1) << 30).contains("[stack]")) << "read to the end, near which the stack is listed";
    EXPECT_EQ(readMaps(10).size(), 10);
}

} // namespace
