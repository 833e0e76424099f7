// What an upgrade leaves behind when the file or the process misbehaves: the
// original rows must always be there afterwards.

#include "log/store/QSODatabase.h"
#include "platform/DispatchQueue.h"
#include "tests/log/store/OldLogFiles.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

// These variables carry the paths to the child process, which is this same test program started
// again with a filter. In an ordinary run the first one is unset, and the two child tests skip
// themselves.
const char *const kChildDatabase = "VLMR_UPGRADE_CHILD_DB";
const char *const kChildMarker = "VLMR_UPGRADE_CHILD_MARKER";

// A file that can't be opened gives an empty array, which differs from the 32 bytes of a real
// digest.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Looks again every 20 ms until the content is there or the limit has passed. It tests the content
// and not just that the file exists, because the writer creates the file a moment before its text
// arrives.
bool waitForFile(const QString &path, const QByteArray &content, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(content))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Another program (the sqlite3 shell) holding a lock on the log until released.
class LockHolder
{
public:
    // The shell works through its input in order, so the marker text can only appear after the
    // begin statement and the insert have been run. held() then tells whether that point was
    // reached within the limit.
    LockHolder(const QString &dbPath, const QString &folder, const char *begin)
    {
        const QString marker = folder + QStringLiteral("/locked.txt");
        m_process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
        m_process.write(begin);
        m_process.write("\nINSERT INTO qso_table_v005 (call) VALUES ('LOCKER');\n");
        // Switching the output back to stdout closes the marker file, which puts its text on disk
        // while the shell stays open with its transaction.
        m_process.write(QStringLiteral(".output %1\nSELECT 'locked';\n.output stdout\n").arg(marker).toUtf8());
        // No event loop runs here to send the buffered input, so it has to be pushed out by
        // waiting.
        m_process.waitForBytesWritten();
        m_held = waitForFile(marker, "locked", TestWait::limit);
    }
    // The rollback takes the LOCKER row out again, so later comparisons with the original rows
    // still hold. Waiting for the exit makes sure the lock is gone before the test goes on.
    ~LockHolder()
    {
        m_process.write("ROLLBACK;\n.quit\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(TestWait::limitMs);
    }
    bool held() const { return m_held; }

private:
    QProcess m_process;
    bool m_held = false;
};

// Gives a test its own version 5 log in a new folder, and a dump of its rows taken before anything
// is done to it. That dump is the reference for every later version of the table.
class UpgradeFaultTest : public ::testing::Test
{
protected:
    // One test calls this again for each of its cases, so folder, path and reference rows must be
    // replaced together.
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("faults"));
        logPath = folder + QStringLiteral("/Vellumar.sql");
        OldLogFiles::make(logPath, 5, rows);
        originalRows = OldLogFiles::dump(logPath, QStringLiteral("qso_table_v005"), OldLogFiles::dataColumns(5));
    }
    // Runs what an upgrade has posted to the main queue, so that it does not spill into the next
    // test.
    void TearDown() override { DispatchQueue::main()->drain(TestWait::limit); }

    // Reads the version 5 columns from whichever table is named, so rows moved to a newer table
    // can be compared with the original dump. Comparing inside EXPECT_TRUE keeps a failure message
    // to the table name instead of two full dumps.
    void expectOriginalRowsAt(const QString &table)
    {
        EXPECT_EQ(SqliteCli::integrityCheck(logPath), QStringLiteral("'ok'"));
        EXPECT_TRUE(OldLogFiles::dump(logPath, table, OldLogFiles::dataColumns(5)) == originalRows) << table.toStdString();
    }

    int rows = 300;
    QString folder;
    QString logPath;
    QString originalRows;
};

TEST_F(UpgradeFaultTest, ReadOnlyFileIsLeftUntouched)
{
    const QByteArray before = fileHash(logPath);
    QSODatabase db;
    ASSERT_TRUE(db.open(logPath, QSODatabase::OpenMode::ReadOnly));
    ASSERT_EQ(db.readVersion(), 5);
    // Opening and reading the version work on a read-only connection; the upgrade must refuse and
    // give a reason.
    EXPECT_FALSE(db.upgrade(5));
    EXPECT_FALSE(db.lastErrorMessage().isEmpty());
    db.close();
    EXPECT_EQ(fileHash(logPath), before);
}

TEST_F(UpgradeFaultTest, CorruptFileIsLeftAsItWas)
{
    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Bytes 12288 to 28671 are overwritten below. A file longer than 32768 bytes has them all
    // inside, so the damage does not change its size.
    ASSERT_GT(file.size(), 8 * 4096);
    // The start of the file with SQLite's header stays whole, so the file still passes for a
    // database when it is opened.
    file.seek(3 * 4096);
    file.write(QByteArray(4 * 4096, char(0xAB)));
    file.close();
    const QByteArray before = fileHash(logPath);

    QSODatabase db;
    ASSERT_TRUE(db.open(logPath));
    const int version = db.readVersion();
    // Whether the version can still be read depends on which pages were hit, so both answers are
    // accepted. The upgrade has to fail in either case.
    EXPECT_TRUE(version == 5 || version == -1) << version;
    EXPECT_FALSE(db.upgrade(5));
    db.close();
    EXPECT_EQ(fileHash(logPath), before);
}

TEST_F(UpgradeFaultTest, ExclusiveLockOfAnotherProgramMakesTheFileUnreadable)
{
    LogCapture log;
    {
        // An exclusive lock keeps readers out too. Opening still succeeds, because SQLite does not
        // read the file until the first query, and so the failure shows up in readVersion.
        LockHolder other(logPath, folder, "BEGIN EXCLUSIVE;");
        ASSERT_TRUE(other.held());
        QSODatabase db;
        ASSERT_TRUE(db.open(logPath));
        EXPECT_EQ(db.readVersion(), -1);
        EXPECT_TRUE(log.contains(QStringLiteral("databaseBusyHandler:count:15")));
    }
    // By now the block has ended: db went first, then the holder rolled back and its process
    // finished, so the shell can read the file.
    expectOriginalRowsAt(QStringLiteral("qso_table_v005"));
}

TEST_F(UpgradeFaultTest, WriterOfAnotherProgramStopsTheStepNotTheData)
{
    {
        // BEGIN IMMEDIATE reserves the right to write but lets others read. That is why the
        // version is found here, unlike under the exclusive lock, and only the upgrade fails.
        LockHolder other(logPath, folder, "BEGIN IMMEDIATE;");
        ASSERT_TRUE(other.held());
        QSODatabase db;
        ASSERT_TRUE(db.open(logPath));
        ASSERT_EQ(db.readVersion(), 5);
        EXPECT_FALSE(db.upgrade(5));
    }
    expectOriginalRowsAt(QStringLiteral("qso_table_v005"));
}

// The child half of the next test: upgrades until the step to version 7 has
// copied its rows, says so, and waits to be killed.
TEST(UpgradeKilledChild, UpgradesUntilKilled)
{
    const QString dbPath = qEnvironmentVariable(kChildDatabase);
    if (dbPath.isEmpty())
        GTEST_SKIP() << "runs only as the child process of the kill test";
    const QString marker = qEnvironmentVariable(kChildMarker);
    QSODatabase db;
    ASSERT_TRUE(db.open(dbPath));
    // The hook runs inside upgrade(), so sleeping in it holds the step open with its transaction
    // not yet committed. The step to version 6 passes through untouched and is finished by then.
    db.setUpgradeStatementHook([&](int toVersion, const QString &statement) {
        if (toVersion != 7 || statement != QLatin1String("INSERT INTO"))
            return;
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write("copied");
        // Closing writes out the buffered text; the parent would otherwise wait for it during the
        // whole sleep.
        file.close();
        std::this_thread::sleep_for(std::chrono::minutes(10)); // far past the parent's wait
    });
    db.upgrade(db.readVersion());
    // Reached only if upgrade() returns, for example when no statement matched in the hook.
    FAIL() << "the parent did not kill this process";
}

// The child finishes the step from 5 to 6 and is killed within the step from 6 to 7, so version 6
// is what must be found.
TEST_F(UpgradeFaultTest, ProcessKilledMidStepLeavesTheLastFinishedVersion)
{
    const QString marker = folder + QStringLiteral("/marker.txt");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildDatabase), logPath);
    environment.insert(QString::fromLatin1(kChildMarker), marker);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=UpgradeKilledChild.UpgradesUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    // The result is kept and asserted only after the kill, because a failing ASSERT leaves the
    // test at once and the child must be ended first.
    const bool reached = waitForFile(marker, "copied", TestWait::limit);
    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(reached) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // The leftover journal shows that the kill came inside a transaction. This has to be checked
    // before the shell opens the log, since that rolls back the step and removes the journal.
    EXPECT_TRUE(QFile::exists(logPath + QStringLiteral("-journal")));

    // The shell rolls the interrupted step back: version 6, every row there.
    EXPECT_EQ(SqliteCli::tableNames(logPath), QStringLiteral("'qso_table_v006'"));
    expectOriginalRowsAt(QStringLiteral("qso_table_v006"));

    QSODatabase db;
    ASSERT_TRUE(db.open(logPath));
    ASSERT_EQ(db.readVersion(), 6);
    // The upgrade picks up at version 6 and runs through to version 8.
    EXPECT_TRUE(db.upgrade(6));
    db.close();
    expectOriginalRowsAt(QStringLiteral("qso_table_v008"));
}

// A step that fails after its backup (here SQLite refuses the rename) leaves
// one backup however often it is tried, names SQLite's reason, and tells the
// user of no update.
TEST_F(UpgradeFaultTest, FailedStepKeepsOneBackupAndSqlitesReason)
{
    bool ok = false;
    // Tables and indexes share one set of names in SQLite, so an index of this name blocks
    // renaming a table to it.
    SqliteCli::run(logPath, QStringLiteral("CREATE INDEX tmp_table_name_5 ON qso_table_v005 (call);"), &ok);
    ASSERT_TRUE(ok);
    // Taken after the index was made, so that the index counts as part of the state to be kept.
    const QByteArray before = fileHash(logPath);
    LogCapture log;
    // Each round opens a new QSODatabase, as three starts of the program would.
    for (int start = 0; start < 3; ++start) {
        QSODatabase db;
        ASSERT_TRUE(db.open(logPath));
        ASSERT_EQ(db.readVersion(), 5);
        EXPECT_FALSE(db.upgrade(5));
        EXPECT_TRUE(db.lastErrorMessage().contains(QStringLiteral("tmp_table_name_5"))) << qPrintable(db.lastErrorMessage());
        db.close();
        DispatchQueue::main()->drain(TestWait::limit);
    }
    EXPECT_EQ(fileHash(logPath), before);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*backup*")}, QDir::Files),
              QStringList{QStringLiteral("Vellumar.v005_backup001.sql")});
    // The backup is a byte-for-byte copy of the log as it was before the first try.
    EXPECT_EQ(fileHash(folder + QStringLiteral("/Vellumar.v005_backup001.sql")), before);
    EXPECT_FALSE(log.contains(QStringLiteral("Your Log will be updated")));
}

// A start after a kill finds a backup of the version it is about to update.
// A whole one holding every row of the log is kept even when its bytes differ
// (SQLite wrote the pages back in another layout); one cut short is no backup
// and is made again under the next number.
TEST_F(UpgradeFaultTest, WholeBackupOfTheSameVersionIsNotMadeAgain)
{
    struct Case
    {
        const char *name;
        bool cutShort;
        QStringList versionFiveBackups;
    };
    const QList<Case> cases = {
        {"whole", false, {QStringLiteral("Vellumar.v005_backup001.sql")}},
        {"cut short", true, {QStringLiteral("Vellumar.v005_backup001.sql"), QStringLiteral("Vellumar.v005_backup002.sql")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new folder and log; otherwise the second would find the upgraded log
        // and the backups of the first.
        SetUp();
        const QByteArray original = fileHash(logPath);
        const QString planted = folder + QStringLiteral("/Vellumar.v005_backup001.sql");
        bool ok = false;
        // VACUUM INTO writes all rows to a new file but lays out the pages afresh. The planted
        // backup is therefore complete without being byte-equal, which the check on the two hashes
        // confirms before the case relies on it.
        SqliteCli::run(logPath, QStringLiteral("VACUUM INTO '%1';").arg(planted), &ok);
        ASSERT_TRUE(ok);
        ASSERT_NE(fileHash(planted), fileHash(logPath));
        if (c.cutShort) {
            QFile file(planted);
            ASSERT_TRUE(file.resize(file.size() / 2));
        }
        QSODatabase db;
        ASSERT_TRUE(db.open(logPath));
        EXPECT_TRUE(db.upgrade(5));
        db.close();
        expectOriginalRowsAt(QStringLiteral("qso_table_v008"));
        // In the whole case the planted file stays the only one. In the other the halved file
        // keeps number 001 and the new copy becomes 002.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.v005_backup*")}, QDir::Files), c.versionFiveBackups);
        if (c.cutShort) {
            EXPECT_EQ(fileHash(folder + QStringLiteral("/Vellumar.v005_backup002.sql")), original);
        }
        // The two later steps, from 6 and from 7, make one backup each in both cases.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.v00[67]_backup*")}, QDir::Files).size(), 2);
    }
}

// The child half of the next test: stops part-way through the first backup
// copy, says so, and waits to be killed.
TEST(UpgradeKilledChild, CopiesUntilKilled)
{
    const QString dbPath = qEnvironmentVariable(kChildDatabase);
    if (dbPath.isEmpty())
        GTEST_SKIP() << "runs only as the child process of the kill test";
    const QString marker = qEnvironmentVariable(kChildMarker);
    QSODatabase db;
    ASSERT_TRUE(db.open(dbPath));
    // The target version is ignored: the log is at version 5, so the first backup copy belongs to
    // the first step.
    db.setUpgradeStatementHook([&](int, const QString &statement) {
        if (statement != QLatin1String("BACKUP COPY"))
            return;
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write("copying");
        file.close();
        // Longer than the 60 seconds the parent waits for the marker, so the copy can't go on
        // before the kill.
        std::this_thread::sleep_for(std::chrono::minutes(2));
    });
    db.upgrade(db.readVersion());
    FAIL() << "the parent did not kill this process";
}

TEST_F(UpgradeFaultTest, ProcessKilledDuringTheBackupCopyLeavesNoPartialBackup)
{
    const QByteArray original = fileHash(logPath);
    const QString marker = folder + QStringLiteral("/marker.txt");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildDatabase), logPath);
    environment.insert(QString::fromLatin1(kChildMarker), marker);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=UpgradeKilledChild.CopiesUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    const bool reached = waitForFile(marker, "copying", std::chrono::seconds(60));
    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(reached) << child.readAllStandardError().toStdString();
    // The marker lies in the log's folder and would upset the exact file list checked at the end.
    QFile::remove(marker);
    // No file with a finished backup's name may exist yet, since the copy was cut off part-way.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*backup*.sql")}, QDir::Files).isEmpty());
    EXPECT_EQ(fileHash(logPath), original);

    // The next start: the unfinished copy goes, one good backup per step.
    QSODatabase db;
    ASSERT_TRUE(db.open(logPath));
    ASSERT_EQ(db.readVersion(), 5);
    EXPECT_TRUE(db.upgrade(5));
    db.close();
    expectOriginalRowsAt(QStringLiteral("qso_table_v008"));
    // The whole folder is compared, so a leftover partial copy or journal would fail here as well.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{QStringLiteral("Vellumar.sql"), QStringLiteral("Vellumar.v005_backup001.sql"),
                           QStringLiteral("Vellumar.v006_backup001.sql"), QStringLiteral("Vellumar.v007_backup001.sql")}));
    EXPECT_EQ(fileHash(folder + QStringLiteral("/Vellumar.v005_backup001.sql")), original);
    // There is no earlier hash to hold these two against, so they are checked for being sound
    // databases instead.
    for (int version : {6, 7})
        EXPECT_EQ(SqliteCli::integrityCheck(folder + QStringLiteral("/Vellumar.v00%1_backup001.sql").arg(version)),
                  QStringLiteral("'ok'"));
}

} // namespace
