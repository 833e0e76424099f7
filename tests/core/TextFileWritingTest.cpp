/*
 * Checks appending, overwriting and the choice of a free file name against real files in temporary
 * folders. The rule running through it is that a failed call leaves what was there untouched, and
 * does not create a file for text it cannot encode. Results are read back as raw bytes, so the
 * encoding on disk is checked and not just the text. Each test asks for a folder under its own
 * label and expects its files not to exist there yet.
 */
#include "core/TextFileWriting.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A file that cannot be opened gives a marker text instead of nothing, so a missing file cannot
// pass for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates an empty file, or empties an existing one. It returns void because ASSERT_TRUE needs
// that, and a failed assertion leaves just this function: the calling test runs on.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(TextFileWriting, AppendCreatesThenExtends)
{
    const QString path = TestEnvironment::makeTempDir(u"append"_qs) + u"/notes.txt"_qs;
    QString error;
    ASSERT_TRUE(TextFileWriting::appendUTF8StringToFile(u"Grüße\n"_qs, path, &error)) << error.toStdString();
    ASSERT_TRUE(TextFileWriting::appendUTF8StringToFile(u"73\n"_qs, path, &error));
    // The second call adds its bytes directly after the first, with no byte-order mark or
    // separator. The literal is split because the e would otherwise be read as a hex digit.
    EXPECT_EQ(contentOf(path), QByteArray("Gr\xc3\xbc\xc3\x9f" "e\n73\n"));
}

TEST(TextFileWriting, AppendRefusesTextThatIsNotUnicode)
{
    const QString path = TestEnvironment::makeTempDir(u"append-bad"_qs) + u"/bad.txt"_qs;
    QString error;
    EXPECT_FALSE(TextFileWriting::appendUTF8StringToFile(u"a"_qs + QChar(0xD800), path, &error));
    EXPECT_EQ(error, u"NSUTF8StringEncoding failed"_qs);
    // The lone surrogate must be noticed without leaving an empty file behind.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(TextFileWriting::writeUTF8ToFile(u"a"_qs + QChar(0xD800), path, &error));
}

TEST(TextFileWriting, AppendNeverReplacesAFileItCannotOpen)
{
    // Root ignores the permission bits, so the append would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens read-only files anyway";
    const QString path = TestEnvironment::makeTempDir(u"append-locked"_qs) + u"/log.txt"_qs;
    ASSERT_TRUE(TextFileWriting::writeUTF8ToFile(u"kept"_qs, path));
    // Just the file is locked, not its folder, so replacing it by a new file would still work. The
    // append must not fall back to that.
    QFile::setPermissions(path, QFile::ReadOwner);
    QString error;
    EXPECT_FALSE(TextFileWriting::appendUTF8StringToFile(u"more"_qs, path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contentOf(path), QByteArray("kept"));
}

TEST(TextFileWriting, AppendNeverReplacesWhatItCannotOpen)
{
    const QString dir = TestEnvironment::makeTempDir(u"append-folder"_qs);
    EXPECT_FALSE(TextFileWriting::appendUTF8StringToFile(u"x"_qs, dir));
    EXPECT_TRUE(QFileInfo(dir).isDir());
    // A link to a folder cannot be opened, yet a fresh write would replace it.
    const QString link = dir + u"/log.txt"_qs;
    ASSERT_TRUE(QFile::link(dir, link));
    EXPECT_FALSE(TextFileWriting::appendUTF8StringToFile(u"x"_qs, link));
    EXPECT_FALSE(TextFileWriting::appendToFile(u"x"_qs, link, QStringConverter::Utf8));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(TextFileWriting, WriteReplacesTheFile)
{
    const QString path = TestEnvironment::makeTempDir(u"write"_qs) + u"/out.txt"_qs;
    ASSERT_TRUE(TextFileWriting::writeUTF8ToFile(u"first"_qs, path));
    ASSERT_TRUE(TextFileWriting::writeUTF8ToFile(u"second"_qs, path));
    EXPECT_EQ(contentOf(path), QByteArray("second"));
    QString error;
    // The path runs through a regular file, so the write fails even for code that creates missing
    // folders.
    EXPECT_FALSE(TextFileWriting::writeUTF8ToFile(u"x"_qs, path + u"/no/such/folder"_qs, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextFileWriting, AppendToFileInAnEncoding)
{
    const QString path = TestEnvironment::makeTempDir(u"encoding"_qs) + u"/latin.txt"_qs;
    ASSERT_TRUE(TextFileWriting::appendToFile(u"Grüß "_qs, path, QStringConverter::Latin1));
    ASSERT_TRUE(TextFileWriting::appendToFile(u"Gott"_qs, path, QStringConverter::Latin1));
    // Latin 1 takes one byte for each character, FC and DF here, where UTF-8 would take two.
    EXPECT_EQ(contentOf(path), QByteArray("Gr\xfc\xdf Gott"));
    // Characters the encoding cannot hold write nothing.
    EXPECT_FALSE(TextFileWriting::appendToFile(u"Жук"_qs, path, QStringConverter::Latin1));
    EXPECT_EQ(contentOf(path), QByteArray("Gr\xfc\xdf Gott"));
}

TEST(TextFileWriting, SafeFilePathNumbersAfterTheName)
{
    const QString dir = TestEnvironment::makeTempDir(u"safe-path"_qs);
    const QString report = dir + u"/report.txt"_qs;
    // A free path comes back unchanged. The call just picks a name and creates nothing, so the
    // test has to touch each candidate before the next number appears.
    EXPECT_EQ(TextFileWriting::safeFilePath(report), report);
    touch(report);
    EXPECT_EQ(TextFileWriting::safeFilePath(report), dir + u"/report 1.txt"_qs);
    touch(dir + u"/report 1.txt"_qs);
    EXPECT_EQ(TextFileWriting::safeFilePath(report), dir + u"/report 2.txt"_qs);

    // No extension: the candidates end in ".", and a dot in a folder name is no extension.
    QDir(dir).mkdir(u"v1.2"_qs);
    touch(dir + u"/v1.2/README"_qs);
    EXPECT_EQ(TextFileWriting::safeFilePath(dir + u"/v1.2/README"_qs), dir + u"/v1.2/README 1."_qs);
    // Percent signs in a name stay as they are.
    touch(dir + u"/a%2b.txt"_qs);
    EXPECT_EQ(TextFileWriting::safeFilePath(dir + u"/a%2b.txt"_qs), dir + u"/a%2b 1.txt"_qs);
}
