/*
 * Runs NoteFiles on real files in a temporary folder and checks the path it returns, the bytes
 * left on disk and the paths that reach the fake editor. Tests put files or a link in place, call
 * the notes object, then wait for the editor's record where a note should open. Failures are read
 * from the returned empty path and the captured log lines.
 */
#include "log/window/NoteFiles.h"

#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "platform/DispatchQueue.h"
#include "tests/log/window/FakeNoteEditor.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as "<missing>", so an absent note can't pass for an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from the function it stands in, so it needs a void helper, and a failure
// here doesn't stop the calling test. The file closes on return, which puts the bytes on disk
// before the note is looked up.
void writeNote(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

struct NoteFilesTest : ::testing::Test
{
    // The note folder as the program keeps it, with its trailing "/".
    QString folder = TestEnvironment::makeTempDir(QStringLiteral("note_files"));
    // Order matters from here: the log takes the host's address, and notes takes the folder and
    // the log's pointer.
    NullLogStoreHost host;
    std::unique_ptr<QSODataSource> log = std::make_unique<QSODataSource>(&host);
    FakeNoteEditor editor;
    NoteFiles notes{folder + QLatin1Char('/'), log.get()};

    void TearDown() override
    {
        // Work still waiting on the main queue runs while the log exists; resetting first would
        // let it run after the log is gone.
        DispatchQueue::main()->drain();
        log.reset();
    }
    QString note(const QString &name) const { return folder + QLatin1Char('/') + name; }
};

TEST_F(NoteFilesTest, AnRtfNoteOpensBeforeATxtNoteAndIsLeftUnchanged)
{
    writeNote(note(QStringLiteral("K1ABC notes.rtf")), "{\\rtf1 old}");
    writeNote(note(QStringLiteral("K1ABC notes.txt")), "old\n");
    EXPECT_EQ(notes.noteFilePath(QStringLiteral("K1ABC")), note(QStringLiteral("K1ABC notes.rtf")));

    EXPECT_EQ(notes.openNoteForCallSign(QStringLiteral("K1ABC"), QStringLiteral("QSO with K1ABC")),
              note(QStringLiteral("K1ABC notes.rtf")));
    EXPECT_EQ(editor.waitForOpened(1), QStringList{QStringLiteral("1|") + note(QStringLiteral("K1ABC notes.rtf"))});
    // The text passed in is only for a new note, so neither existing file gains "QSO with K1ABC".
    EXPECT_EQ(contents(note(QStringLiteral("K1ABC notes.rtf"))), "{\\rtf1 old}");
    EXPECT_EQ(contents(note(QStringLiteral("K1ABC notes.txt"))), "old\n");
}

TEST_F(NoteFilesTest, ANewNoteIsTheTxtFileWithTheTextAndOneLineEndAndItsCallIsMarkedAtOnce)
{
    EXPECT_EQ(notes.noteFilePath(QStringLiteral("W1AW")), QString());
    EXPECT_FALSE(notes.noteFileExists(QStringLiteral("W1AW")));

    notes.openNoteForCallSign(QStringLiteral("W1AW"), QStringLiteral("QSO with W1AW from USA, on 20M"));
    EXPECT_EQ(contents(note(QStringLiteral("W1AW notes.txt"))), "QSO with W1AW from USA, on 20M\n");
    // Asked straight after the call, with no wait between, so the earlier false answer must
    // already be replaced.
    EXPECT_TRUE(notes.noteFileExists(QStringLiteral("W1AW")));
    EXPECT_EQ(editor.waitForOpened(1), QStringList{QStringLiteral("1|") + note(QStringLiteral("W1AW notes.txt"))});
}

TEST_F(NoteFilesTest, OutsideCallsBecomeSafeNamesInTheFolderWithTheirCaseKept)
{
    const QString parent = QDir(folder).absoluteFilePath(QStringLiteral(".."));
    notes.openNoteForCallSign(QStringLiteral("../evil"), QStringLiteral("x"));
    // These two calls differ only in case and must give two files, which needs a file system that
    // tells case apart.
    notes.openNoteForCallSign(QStringLiteral("k1Abc"), QStringLiteral("lower"));
    notes.openNoteForCallSign(QStringLiteral("K1ABC"), QStringLiteral("upper"));

    EXPECT_FALSE(QFile::exists(parent + QStringLiteral("/evil notes.txt")));
    // The three characters "../" come out as two underscores, which leaves no separator to climb
    // out of the folder.
    EXPECT_EQ(contents(note(QStringLiteral("__evil notes.txt"))), "x\n");
    EXPECT_EQ(contents(note(QStringLiteral("k1Abc notes.txt"))), "lower\n");
    EXPECT_EQ(contents(note(QStringLiteral("K1ABC notes.txt"))), "upper\n");
    EXPECT_EQ(editor.waitForOpened(3).size(), 3);
}

TEST_F(NoteFilesTest, ANameTakenByAnotherFileIsNeverWrittenThroughAndNothingOpens)
{
    // A dangling link is no note, but its name is taken: the exclusive
    // create refuses it rather than write where it points.
    const QString target = folder + QStringLiteral("/elsewhere.txt");
    ASSERT_TRUE(QFile::link(target, note(QStringLiteral("G0XYZ notes.txt"))));
    LogCapture logLines;
    EXPECT_EQ(notes.openNoteForCallSign(QStringLiteral("G0XYZ"), QStringLiteral("new")), QString());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(notes.noteFileExists(QStringLiteral("G0XYZ")));
    EXPECT_TRUE(logLines.hasLineStartingWith(QStringLiteral("openNoteForCallSign:G0XYZ error:File exists(17) path:")));

    // The missing folder is not created: the open fails with error 2 and returns an empty path.
    NoteFiles noFolder(folder + QStringLiteral("/missing/"), log.get());
    EXPECT_EQ(noFolder.openNoteForCallSign(QStringLiteral("G0XYZ"), QStringLiteral("new")), QString());
    EXPECT_TRUE(logLines.contains(QStringLiteral("error:No such file or directory(2) path:%1/missing/G0XYZ notes.txt")
                                      .arg(folder)));
    EXPECT_EQ(notes.noteFilePath(QString()), QString());
    EXPECT_TRUE(logLines.contains(QStringLiteral("noteFilePath:No Call Sign")));
    EXPECT_TRUE(editor.opened().isEmpty());
}

} // namespace
