/*
 * Checks helpers that build temporary paths, read file facts, delete and create folders. Each test
 * works in its own temporary folder and watches two side channels: log lines gathered by
 * LogCapture, and user notices gathered through a poster the fixture installs. Many cases differ
 * only in whether a failure is logged, shown or passed over in silence.
 */
#include "core/FileHelpers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A failed ASSERT leaves only this helper, not the calling test. The file is closed when the QFile
// goes out of scope, so the content is on disk for the caller.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class FileHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("files"));
        // The poster holds a pointer to this fixture, so TearDown must take it out before the
        // fixture is destroyed.
        setFileNotificationPoster([this](const QString &title, const QString &body) {
            notices.append(title + QLatin1Char('|') + body);
        });
    }
    void TearDown() override { setFileNotificationPoster({}); }

    QString folder;
    QStringList notices;
};

TEST_F(FileHelpersTest, TemporaryAdifPathsAreNewSafeNamesInTheTemporaryFolder)
{
    const QString first = temporaryADIFPath(QStringLiteral("DL/K1ABC/P"), QStringLiteral("lotw"));
    const QString second = temporaryADIFPath(QStringLiteral("DL/K1ABC/P"), QStringLiteral("lotw"));
    EXPECT_NE(first, second);
    const QFileInfo info(first);
    EXPECT_EQ(info.absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("DL_K1ABC_P_")));
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral("_vlmr_lotw.adi")));
    // Head and tail are fixed by the arguments; the 36 characters between them are the room for
    // telling two calls apart.
    EXPECT_EQ(info.fileName().size(), QStringLiteral("DL_K1ABC_P_").size() + 36 + QStringLiteral("_vlmr_lotw.adi").size());

    // A call sign with path steps and a line break must neither lead out of the temporary folder
    // nor survive in the name.
    const QString hostile = temporaryADIFPath(QStringLiteral("../..\n/etc"), QStringLiteral("qrz"));
    EXPECT_EQ(QFileInfo(hostile).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_FALSE(QFileInfo(hostile).fileName().contains(QLatin1String("..")));
    EXPECT_FALSE(hostile.contains(QLatin1Char('\n')));
}

TEST_F(FileHelpersTest, MissingArgumentsGiveEmptyPathsWithTheirLines)
{
    LogCapture log;
    EXPECT_TRUE(temporaryADIFPath(QString(), QStringLiteral("qrz")).isEmpty());
    EXPECT_TRUE(temporaryADIFPath(QStringLiteral("K1ABC"), QString()).isEmpty());
    EXPECT_TRUE(temporaryFilePath(QString()).isEmpty());
    // Comparing the whole list proves one line for each refused call, in call order.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("temporaryADIFPath:error no call sign"),
                                        QStringLiteral("temporaryADIFPath:error no fileType"),
                                        QStringLiteral("temporaryFilePath:error no fileName")}));
    EXPECT_TRUE(temporaryFilePath(QStringLiteral("x.txt")).endsWith(QStringLiteral("/x.txt")));
}

TEST_F(FileHelpersTest, FileFactsAnswerZeroOrNoneWhenUnreadable)
{
    const QString file = folder + QStringLiteral("/a.txt");
    writeFile(file, QByteArray(1234, 'x'));
    writeFile(folder + QStringLiteral("/.hidden"), "h");
    EXPECT_EQ(sizeOfFile(file), 1234u);
    EXPECT_EQ(sizeOfFile(folder + QStringLiteral("/missing")), 0u);
    // The hidden file counts, while the entries for the folder itself and its parent do not.
    EXPECT_EQ(numberOfFilesAtPath(folder), 2);

    LogCapture log;
    // An empty path is answered with 0 in silence; a path that does not exist gives 0 as well but
    // leaves a log line.
    EXPECT_EQ(numberOfFilesAtPath(QString()), 0);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(numberOfFilesAtPath(folder + QStringLiteral("/missing")), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("numberOfFilesAtPath:[%1/missing] Error:[No such file or directory]").arg(folder)));

    const std::optional<QDateTime> modified = localFileModDate(file);
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->timeSpec(), Qt::UTC);
    // A minute of slack covers coarse file times and a slow run.
    EXPECT_LE(qAbs(modified->secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_FALSE(localFileModDate(folder + QStringLiteral("/missing")));
}

TEST_F(FileHelpersTest, DeleteRemovesFilesAndFoldersButNotWhatALinkPointsTo)
{
    const QString keep = folder + QStringLiteral("/keep");
    QDir().mkpath(keep);
    writeFile(keep + QStringLiteral("/precious.txt"), "data");
    const QString link = folder + QStringLiteral("/link");
    // The encoded names are temporaries that live until the end of the full expression, so the
    // pointers stay valid during the call.
    ASSERT_EQ(::symlink(QFile::encodeName(keep).constData(), QFile::encodeName(link).constData()), 0);
    deleteFile(link);
    // isSymLink looks at the link itself; exists would follow it to the folder.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(keep + QStringLiteral("/precious.txt")));

    deleteFile(keep);
    EXPECT_FALSE(QFileInfo::exists(keep));
    LogCapture log;
    // Deleting what is already gone, or an empty path, is no error and logs nothing.
    deleteFile(keep);
    deleteFile(QString());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(FileHelpersTest, CreateFolderTellsTheUserOnlyWhenSomethingHappened)
{
    const QString nested = folder + QStringLiteral("/a/b/c");
    LogCapture log;
    // Missing parents are created too: a and b do not exist yet.
    EXPECT_TRUE(createFolderIfNeeded(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_TRUE(log.contains(QStringLiteral("createFolderIfNeeded:created: %1").arg(nested)));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Create Folder|Folder created at %1").arg(nested)});

    notices.clear();
    // A folder that is already there counts as success but brings no notice.
    EXPECT_TRUE(createFolderIfNeeded(nested));
    EXPECT_TRUE(notices.isEmpty());

    // A plain file in the way is a failure, reported in both the log and the notice with the
    // system's error text.
    const QString occupied = folder + QStringLiteral("/plain");
    writeFile(occupied, "x");
    EXPECT_FALSE(createFolderIfNeeded(occupied));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Create Folder|Error: [File exists] creating Folder at %1").arg(occupied)});
    EXPECT_TRUE(log.contains(QStringLiteral("createFolderIfNeeded: error creating: %1 - File exists").arg(occupied)));

    EXPECT_FALSE(createFolderIfNeeded(QString()));
    EXPECT_TRUE(log.contains(QStringLiteral("createFolderIfNeeded:no path")));
}

} // namespace
