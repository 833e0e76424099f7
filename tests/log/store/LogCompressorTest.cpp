/*
 * Runs the log compressor on small SQLite logs in a temporary folder and unpacks the results with
 * the gzip program. The tests check how an archive name is chosen, that existing files keep their
 * bytes, that the copy is a sound database of committed rows, and that failures come back as a
 * result with an error text. Expected file counts at the end show that nothing else was left in
 * the folder.
 */
#include "log/store/LogCompressor.h"

#include "SqliteCli.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QString makeLog(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("Vellumar.sql"));
    bool ok = false;
    SqliteCli::run(path,
                   QStringLiteral("CREATE TABLE qso(id INTEGER PRIMARY KEY, call TEXT);"
                                  "INSERT INTO qso(call) VALUES('K1ABC'),('DL1XYZ');"),
                   &ok);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(ok);
    return path;
}

// gzip -dc of the archive into a file of its own.
QString unpack(const QString &archive, const QString &target)
{
    QProcess gzip;
    // Fed through standard input, gzip never sees the file name, whose .zip ending it would not
    // accept.
    gzip.setStandardInputFile(archive);
    gzip.setStandardOutputFile(target);
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    EXPECT_TRUE(gzip.waitForFinished(60000));
    EXPECT_EQ(gzip.exitCode(), 0);
    return target;
}

// A failed ASSERT leaves this helper but not the calling test, which goes on.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
}

} // namespace

// The archive takes the first free name, unpacks with gzip into a sound log,
// and a present archive keeps its bytes.
TEST(LogCompressor, TakesTheFirstFreeNameAndUnpacksToASoundLog)
{
    QTemporaryDir dir;
    const QString log = makeLog(dir);
    touch(log + QStringLiteral(".zip"));

    LogCompressor::Result second = LogCompressor::compressLog(log);
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    // The plain .zip name is taken, so numbering starts at 2, with a space before the number.
    EXPECT_EQ(second.archivePath, dir.filePath(QStringLiteral("Vellumar.sql 2.zip")));
    LogCompressor::Result third = LogCompressor::compressLog(log);
    ASSERT_TRUE(third.ok);
    EXPECT_EQ(third.archivePath, dir.filePath(QStringLiteral("Vellumar.sql 3.zip")));

    QFile kept(log + QStringLiteral(".zip"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));

    // Unpacked into the same folder, so the final count of five is the log, three archives and
    // this file.
    const QString unpacked = unpack(third.archivePath, dir.filePath(QStringLiteral("unpacked.sql")));
    EXPECT_EQ(SqliteCli::integrityCheck(unpacked).trimmed(), QStringLiteral("'ok'"));
    EXPECT_EQ(SqliteCli::run(unpacked, QStringLiteral("SELECT call FROM qso ORDER BY id;")).trimmed(),
              QStringLiteral("'K1ABC'\n'DL1XYZ'"));
    // Nothing temporary is left beside the log.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);
}

// A write open in another connection does not reach the archive half-done:
// the copy holds the last committed state.
TEST(LogCompressor, CopiesTheCommittedStateWhileTheLogIsInUse)
{
    QTemporaryDir dir;
    const QString log = makeLog(dir);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(log.toUtf8().constData(), &db), SQLITE_OK);
    // The third row stays uncommitted while the archive is made, so the copy must count 2 rows.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN; INSERT INTO qso(call) VALUES('W1AW');", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCompressor::Result result = LogCompressor::compressLog(log);
    // The connection is closed before the assertion, which would otherwise leave it open on
    // failure.
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const QString unpacked = unpack(result.archivePath, dir.filePath(QStringLiteral("unpacked.sql")));
    EXPECT_EQ(SqliteCli::run(unpacked, QStringLiteral("SELECT count(*) FROM qso;")).trimmed(), QStringLiteral("2"));
}

TEST(LogCompressor, MissingLogAndNoFreeNameAreToldAndNothingIsOverwritten)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.sql"));
    LogCompressor::Result none = LogCompressor::compressLog(missing);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, QStringLiteral("compressLog:No log file:[%1]").arg(missing));
    EXPECT_FALSE(LogCompressor::compressLog(QString()).ok);

    const QString log = makeLog(dir);
    touch(log + QStringLiteral(".zip"));
    // Takes the remaining names: the plain one and numbers 2 to 256 make 256 archives, 257 files
    // with the log.
    for (int number = 2; number <= LogCompressor::lastArchiveNumber; ++number)
        touch(log + QStringLiteral(" %1.zip").arg(number));
    LogCompressor::Result full = LogCompressor::compressLog(log);
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(full.error.contains(QStringLiteral("no free archive name")));
    QFile last(log + QStringLiteral(" 256.zip"));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), QByteArray("keep me"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 257);
}
