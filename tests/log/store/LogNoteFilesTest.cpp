/*
 * Checks the link between calls and note files in both directions. Scanning works on real files in
 * a temporary folder and yields the calls they name, while building a name or path works on
 * strings alone, so the folder used there need not exist.
 */
#include "log/store/LogNoteFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Leaves an empty file behind. A failed assertion returns from this helper only, so the calling
// test still goes on to its scan.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(LogNoteFiles, ScanKeepsTheUpperCasedCallOfNoteFiles)
{
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("notes-scan"));
    // The first three names count. The others fail on a missing "notes" part or on the ending:
    // "TXT" is refused though "txt" is taken, so the ending is matched by case while the call is
    // not.
    for (const char *name : {"k1abc notes.rtf", "W2XYZ notes.txt", "dl1abc notes.rtfd", "readme.txt",
                             "G4ABC notes.pdf", "VE3X notes.TXT", "noextension notes"})
        touch(folder + QLatin1Char('/') + QLatin1String(name));
    QString error;
    const QSet<QString> calls = LogNoteFiles::scanNoteFolder(folder, &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(calls, (QSet<QString>{QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("DL1ABC")}));
}

TEST(LogNoteFiles, UnreadableFolderGivesAnEmptySetAndTheReason)
{
    QString error;
    const QSet<QString> calls =
        LogNoteFiles::scanNoteFolder(TestEnvironment::makeTempDir(QStringLiteral("notes-none")) + "/missing", &error);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(LogNoteFiles, CallsBecomeNamesThatStayInTheNotesFolder)
{
    // Separators and a leading ".." each become one underscore and control characters vanish, so
    // "../../etc/passwd" turns into four underscores, "etc", one more and "passwd".
    const struct
    {
        QString call;
        QString name;
    } cases[] = {
        {QStringLiteral("K1ABC"), QStringLiteral("K1ABC")},
        {QStringLiteral("EA8/K1ABC/P"), QStringLiteral("EA8_K1ABC_P")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("____etc_passwd")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral("..."), QStringLiteral("_.")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QString(), QStringLiteral("_")},
        {QStringLiteral("A\\B"), QStringLiteral("A_B")},
        {QStringLiteral("K1\nAB\x01") + QChar(0), QStringLiteral("K1AB")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LogNoteFiles::safeFileName(c.call), c.name) << c.call.toStdString();

    const QString folder = QStringLiteral("/home/op/notes");
    for (const auto &c : cases) {
        // The added "x" keeps the empty call from giving an empty path. cleanPath resolves any
        // ".." left over, so a path that climbed out would show another parent folder.
        const QString path = LogNoteFiles::noteFilePath(folder, c.call + QStringLiteral("x"), QStringLiteral("txt"));
        EXPECT_EQ(QFileInfo(QDir::cleanPath(path)).absolutePath(), folder) << path.toStdString();
    }
    EXPECT_EQ(LogNoteFiles::noteFilePath(folder, QStringLiteral("k1abc"), QStringLiteral("rtf")),
              QStringLiteral("/home/op/notes/k1abc notes.rtf"));
    EXPECT_TRUE(LogNoteFiles::noteFilePath(folder, QString(), QStringLiteral("txt")).isEmpty());
}

} // namespace
