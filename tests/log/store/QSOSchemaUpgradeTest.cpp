/*
 * Checks how a log file is recognised by its table names and brought step by step to version 8.
 * Old files of a chosen version are generated, upgraded through QSODatabase, then inspected with
 * the command line tool and compared with the backup copies. Each upgrade step copies the file
 * first, moves the rows into the next table and queues a notice. Other tests start from files
 * where a step was interrupted, and from files that must be left untouched. Two tests at the end
 * cover the numbering of error report files.
 */
#include "log/store/QSODatabase.h"
#include "log/store/QSOErrorReportFile.h"
#include "log/store/QSOLogNotifier.h"
#include "log/store/QSOSchemaUpgrader.h"
#include "platform/DispatchQueue.h"
#include "tests/log/store/OldLogFiles.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Keeps titles and texts in call order, so entry 0 in both lists belongs to the first upgrade
// step.
class RecordingNotifier : public QSOLogNotifier
{
public:
    void showNotificationWithTitle(const QString &title, const QString &text) override
    {
        titles.append(title);
        texts.append(text);
    }
    QStringList titles;
    QStringList texts;
};

// Matches the way the command line prints text. Quotes inside the text are not doubled, so pass
// plain names.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Hashes the whole content, which lets a test show that not one byte changed. A file that cannot
// be opened gives an empty array.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class SchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("schema"));
        logPath = folder + QStringLiteral("/Vellumar.sql");
    }
    // Notices are queued with a pointer to this fixture's notifier, so they have to run before it
    // is destroyed.
    void TearDown() override { DispatchQueue::main()->drain(TestWait::limit); }

    // Uses a connection of its own that closes on return, leaving the file free for the command
    // line. The leftover tests rely on a second effect: opening the file and reading its version
    // also tidies up an interrupted upgrade.
    int versionOf(const QString &path)
    {
        QSODatabase db;
        EXPECT_TRUE(db.open(path));
        return db.readVersion();
    }

    QString folder;
    QString logPath;
    RecordingNotifier notifier;
};

TEST_F(SchemaTest, NewFileGetsTheCurrentTableWithItsColumnsInOrder)
{
    QSODatabase db;
    ASSERT_TRUE(db.open(logPath));
    EXPECT_EQ(db.readVersion(), 0);
    ASSERT_TRUE(db.createLogTable());
    EXPECT_EQ(db.readVersion(), 8);

    const QString expected = OldLogFiles::createStatement(8);
    // List mode prints the statement without quotes. SQLite keeps the text of CREATE TABLE without
    // its closing semicolon, so one is added before comparing.
    EXPECT_EQ(SqliteCli::run(logPath, QStringLiteral(".mode list\nSELECT sql FROM sqlite_master;")) + QLatin1Char(';'),
              expected);

    const QList<QVariantMap> columns = db.columnsForTable(QStringLiteral("qso_table_v008"));
    ASSERT_EQ(columns.size(), 62);
    EXPECT_EQ(columns[0].value(QStringLiteral("name")).toString(), QStringLiteral("pk"));
    EXPECT_EQ(columns[0].value(QStringLiteral("pk")).toInt(), 1);
    EXPECT_TRUE(columns[0].value(QStringLiteral("default")).isNull());
    const QStringList dataColumns = OldLogFiles::dataColumns(8);
    // Column 0 is the key, which dataColumns leaves out, so table column i matches data column i -
    // 1, up to column 61 and entry 60.
    for (int i = 1; i < 62; ++i) {
        EXPECT_EQ(columns[i].value(QStringLiteral("cid")).toInt(), i);
        EXPECT_EQ(columns[i].value(QStringLiteral("name")).toString(), dataColumns[i - 1]);
    }
    EXPECT_EQ(columns[61].value(QStringLiteral("type")).toString(), QStringLiteral("REAL"));
}

TEST_F(SchemaTest, ColumnListingReportsDefaultsAndBindsTheTableName)
{
    SqliteCli::run(logPath, QStringLiteral("CREATE TABLE other (a TEXT NOT NULL DEFAULT 'x', b);"));
    QSODatabase db;
    ASSERT_TRUE(db.open(logPath));
    const QList<QVariantMap> columns = db.columnsForTable(QStringLiteral("other"));
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].value(QStringLiteral("notnull")).toInt(), 1);
    // The default is reported as SQL source text, so the quotes belong to the value. A column
    // without a default gives null instead.
    EXPECT_EQ(columns[0].value(QStringLiteral("default")).toString(), QStringLiteral("'x'"));
    EXPECT_EQ(columns[1].value(QStringLiteral("type")).toString(), QString());
    EXPECT_TRUE(columns[1].value(QStringLiteral("default")).isNull());

    // The table name is taken as data, so this one simply names a table that does not exist and
    // gives an empty list. A name cannot be bound in DROP TABLE, which is why dropTable gets its
    // own check with a double quote. The table must still be there afterwards.
    EXPECT_TRUE(db.columnsForTable(QStringLiteral("other'); DROP TABLE other; --")).isEmpty());
    EXPECT_FALSE(db.dropTable(QStringLiteral("x\"; DROP TABLE other; --")));
    EXPECT_EQ(SqliteCli::tableNames(logPath), quoted(QStringLiteral("other")));
}

// A file with foreign tables reads as version 0, just like a new one, so the version alone cannot
// tell whether a log table may be created. createLogTable has to refuse by itself, and equal
// hashes show that neither opening nor refusing wrote to the file.
TEST_F(SchemaTest, AnotherProgramsDatabaseIsNeverGivenALogTable)
{
    SqliteCli::run(logPath, QStringLiteral("CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('Ann');"));
    const QByteArray before = fileHash(logPath);
    QSODatabase db;
    ASSERT_TRUE(db.open(logPath));
    EXPECT_EQ(db.readVersion(), 0);
    EXPECT_FALSE(db.createLogTable());
    db.close();
    EXPECT_EQ(fileHash(logPath), before);
}

struct VersionCase
{
    const char *name;
    const char *sql;
    int version;
};

class VersionReadTest : public SchemaTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(VersionReadTest, ReadsTheHighestLogTable)
{
    SqliteCli::run(logPath, QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(versionOf(logPath), GetParam().version);
}

// The version comes from the table name: qso_table without a suffix is 1, qso_table_v009 is 9 even
// though upgrades end at 8, and with v005 and v008 side by side the higher one wins.
INSTANTIATE_TEST_SUITE_P(
    Files, VersionReadTest,
    ::testing::Values(VersionCase{"new", "", 0},
                      VersionCase{"unrelated", "CREATE TABLE a (x); CREATE TABLE b (y);", 0},
                      VersionCase{"first", "CREATE TABLE qso_table (pk INTEGER PRIMARY KEY, call TEXT);", 1},
                      VersionCase{"newer", "CREATE TABLE qso_table_v009 (pk INTEGER PRIMARY KEY);", 9},
                      VersionCase{"fiveAndEight",
                                  "CREATE TABLE qso_table_v005 (pk INTEGER PRIMARY KEY);"
                                  "CREATE TABLE qso_table_v008 (pk INTEGER PRIMARY KEY);",
                                  8}),
    [](const auto &info) { return std::string(info.param.name); });

// SQLite does not read the file when opening it, so open succeeds and the failure appears at the
// first statement. The result -1 keeps a file that is no database apart from 0, an empty or
// foreign one.
TEST_F(SchemaTest, TextFileReadsMinusOne)
{
    QFile text(logPath);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    for (int i = 0; i < 200; ++i)
        text.write("This is a note, not a log.\n");
    text.close();
    LogCapture log;
    EXPECT_EQ(versionOf(logPath), -1);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("getDBVersion:sqlite3_prepare error: ")));
}

TEST_F(SchemaTest, CurrentFileAndNewerFileAreNotUpgraded)
{
    SqliteCli::run(logPath, QStringLiteral("CREATE TABLE qso_table_v005 (pk INTEGER PRIMARY KEY);"
                                           "CREATE TABLE qso_table_v008 (pk INTEGER PRIMARY KEY);"));
    QSODatabase db(&notifier);
    ASSERT_TRUE(db.open(logPath));
    EXPECT_TRUE(db.upgrade(db.readVersion()));
    // A version above the current one is refused, while the current one succeeds with nothing to
    // do. Neither makes a backup, so the folder still holds one file.
    EXPECT_FALSE(db.upgrade(9));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Vellumar.sql")});
}

class UpgradeChainTest : public SchemaTest, public ::testing::WithParamInterface<int>
{
};

// Upgrades a 40-row file from each old version and compares the result with the first backup,
// which still has the original table. Starting at 5, the backups are v005, v006 and v007, one per
// step, and backupVersion ends at 7, the source of the last step.
TEST_P(UpgradeChainTest, EveryRowKeepsItsValuesAndNewColumnsStayNull)
{
    const int from = GetParam();
    OldLogFiles::make(logPath, from, 40);
    {
        QSODatabase db(&notifier);
        ASSERT_TRUE(db.open(logPath));
        ASSERT_EQ(db.readVersion(), from);
        ASSERT_TRUE(db.upgrade(from));
        EXPECT_EQ(db.readVersion(), 8);
        EXPECT_EQ(db.backupVersion(), 7);
    }
    EXPECT_EQ(SqliteCli::tableNames(logPath), quoted(QStringLiteral("qso_table_v008")));
    EXPECT_EQ(SqliteCli::integrityCheck(logPath), quoted(QStringLiteral("ok")));

    for (int version = from; version < 8; ++version)
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Vellumar.v%1_backup001.sql").arg(version, 3, 10, QLatin1Char('0'))))
            << version;
    const QString original = folder + QStringLiteral("/Vellumar.v%1_backup001.sql").arg(from, 3, 10, QLatin1Char('0'));
    const QStringList oldColumns = OldLogFiles::dataColumns(from);
    const QString before = OldLogFiles::dump(original, OldLogFiles::tableName(from), oldColumns);
    // Forty rows are joined by 39 line breaks. Without this check two empty dumps would also
    // compare equal.
    EXPECT_EQ(before.count(QLatin1Char('\n')), 39);
    EXPECT_EQ(OldLogFiles::dump(logPath, QStringLiteral("qso_table_v008"), oldColumns), before);

    // Collects the columns the old version did not have. Joined with OR, the conditions count rows
    // where at least one of them was filled in, and there must be none.
    QStringList added;
    for (const QString &column : OldLogFiles::dataColumns(8))
        if (!OldLogFiles::dataColumns(from).contains(column))
            added.append(column + QStringLiteral(" IS NOT NULL"));
    EXPECT_EQ(SqliteCli::run(logPath, QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE %1;")
                                          .arg(added.join(QStringLiteral(" OR ")))),
              QStringLiteral("0"));
}

// The end of the range is exclusive, so this runs versions 1 to 7.
INSTANTIATE_TEST_SUITE_P(FromEveryOldVersion, UpgradeChainTest, ::testing::Range(1, 8));

TEST_F(SchemaTest, VersionFiveMakesThreeBackupsAndThreeNotices)
{
    OldLogFiles::make(logPath, 5, 10);
    LogCapture log;
    QList<int> stepsAnnounced;
    QSODatabase db(&notifier);
    ASSERT_TRUE(db.open(logPath));
    ASSERT_TRUE(db.upgrade(db.readVersion(), [&](int toVersion) { stepsAnnounced.append(toVersion); }));
    // The step callback has run by the time upgrade returns, but the notices wait in the main
    // queue until it is drained.
    ASSERT_TRUE(DispatchQueue::main()->drain(TestWait::limit));

    EXPECT_EQ(stepsAnnounced, (QList<int>{6, 7, 8}));
    // This has to stop the test on a mismatch, because the texts are indexed up to 2 below.
    ASSERT_EQ(notifier.titles, QStringList(3, QStringLiteral("Your Log has been updated")));
    const QString lastBackup = QUrl::fromLocalFile(folder + QStringLiteral("/Vellumar.v007_backup001.sql")).toString();
    EXPECT_TRUE(notifier.texts[0].startsWith(QStringLiteral("New log is V6, Old log saved here: file://")));
    EXPECT_EQ(notifier.texts[2], QStringLiteral("New log is V8, Old log saved here: %1").arg(lastBackup));
    EXPECT_TRUE(log.contains(QStringLiteral("Your Log will be updated to Version 8, Your old log has been saved here: %1")
                                 .arg(lastBackup)));
    // 101 is SQLITE_DONE, the normal result of sqlite3_step for a finished INSERT.
    EXPECT_TRUE(log.contains(QStringLiteral("convert_db_to_version_8:SQLite:sqlite3_step:INSERT INTO result:[101]")));
    EXPECT_TRUE(log.contains(QStringLiteral("dropTable: tmp_table_name_7 has been dropped")));
    // The backup is taken before its step converts anything, so the v006 copy holds the version 6
    // table and no temporary one.
    EXPECT_EQ(SqliteCli::tableNames(folder + QStringLiteral("/Vellumar.v006_backup001.sql")),
              quoted(QStringLiteral("qso_table_v006")));
}

// The log being upgraded is itself named as backup 001 of version 7. Its suffix is stripped to
// find the root Vellumar, and as 001 is taken by the log itself the copy becomes 002. Other dots
// in a name stay, as My.Log shows.
TEST_F(SchemaTest, BackupOfABackupTakesTheNextNumberUnderTheOriginalRoot)
{
    const QString backupLog = folder + QStringLiteral("/Vellumar.v007_backup001.sql");
    OldLogFiles::make(backupLog, 7, 3);
    QSODatabase db(&notifier);
    ASSERT_TRUE(db.open(backupLog));
    ASSERT_TRUE(db.upgrade(7));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Vellumar.v007_backup002.sql")));
    EXPECT_EQ(QSOSchemaUpgrader::backupRoot(QStringLiteral("/logs/My.Log.sql")), QStringLiteral("My.Log"));
}

TEST_F(SchemaTest, NoStepRunsWithoutItsBackupCopy)
{
    OldLogFiles::make(logPath, 5, 5);
    // Occupies backup numbers 1 to 100 with empty files, after which the upgrade gives up looking
    // for a free name. With no copy made, the step must not touch the log or announce anything.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        QFile taken(folder + QLatin1Char('/') + QSOSchemaUpgrader::backupFileName(QStringLiteral("Vellumar"), 5, attempt));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    const QByteArray before = fileHash(logPath);
    QSODatabase db(&notifier);
    ASSERT_TRUE(db.open(logPath));
    EXPECT_FALSE(db.upgrade(5));
    db.close();
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_TRUE(notifier.titles.isEmpty());
    EXPECT_EQ(fileHash(logPath), before);
}

// One interrupted upgrade: a generated file, the SQL that brings it into the broken state, and
// what must be found after reopening. In the SQL, $CREATE8 and $COLUMNS7 are replaced by the test.
// A negative row count skips the comparison of rows.
struct LeftoverCase
{
    const char *name;
    int fixtureVersion;
    const char *interruptedSql; // what an interrupted upgrade left behind
    int version;
    const char *tables;
    int rows; // rows of the log table afterwards
};

class LeftoverTest : public SchemaTest, public ::testing::WithParamInterface<LeftoverCase>
{
};

TEST_P(LeftoverTest, RowsOfALeftoverTableAreNeverLost)
{
    const LeftoverCase &c = GetParam();
    OldLogFiles::make(logPath, c.fixtureVersion, 20);
    const QString pristine = folder + QStringLiteral("/pristine.sql");
    // The copy is made before the damage, as the reference for the rows.
    ASSERT_TRUE(QFile::copy(logPath, pristine));
    QString sql = QString::fromUtf8(c.interruptedSql);
    sql.replace(QStringLiteral("$CREATE8"), OldLogFiles::createStatement(8));
    sql.replace(QStringLiteral("$COLUMNS7"), OldLogFiles::dataColumns(7).join(QLatin1Char(',')));
    bool ok = false;
    SqliteCli::run(logPath, sql, &ok);
    // If the SQL had failed, the file would still be intact and the checks below could pass
    // without testing a recovery.
    ASSERT_TRUE(ok);

    // This call does the recovery, so it has to come before the tables are listed.
    EXPECT_EQ(versionOf(logPath), c.version);
    EXPECT_EQ(SqliteCli::tableNames(logPath), QString::fromUtf8(c.tables));
    if (c.rows >= 0) {
        const QString table = OldLogFiles::tableName(c.version);
        const QStringList columns = OldLogFiles::dataColumns(c.fixtureVersion);
        EXPECT_EQ(OldLogFiles::dump(logPath, table, columns),
                  OldLogFiles::dump(pristine, OldLogFiles::tableName(c.fixtureVersion), columns));
    }
}

// After a bare rename the table gets its old name back. If version 8 exists but is empty, the rows
// are copied over from the leftover. If they were already copied, the leftover is dropped and the
// 20 rows must not become 40. An empty leftover is dropped too. Beside a version 9 table the
// leftover stays, since its rows have not been brought into a table this code knows.
INSTANTIATE_TEST_SUITE_P(
    InterruptedSteps, LeftoverTest,
    ::testing::Values(
        LeftoverCase{"stoppedAfterRename", 5, "ALTER TABLE qso_table_v005 RENAME TO tmp_table_name_5;", 5,
                     "'qso_table_v005'", 20},
        LeftoverCase{"stoppedBeforeCopy", 7, "ALTER TABLE qso_table_v007 RENAME TO tmp_table_name_7; $CREATE8", 8,
                     "'qso_table_v008'", 20},
        LeftoverCase{"stoppedBeforeDrop", 7,
                     "ALTER TABLE qso_table_v007 RENAME TO tmp_table_name_7; $CREATE8 "
                     "INSERT INTO qso_table_v008 ($COLUMNS7) SELECT $COLUMNS7 FROM tmp_table_name_7;",
                     8, "'qso_table_v008'", 20},
        LeftoverCase{"emptyLeftover", 8, "CREATE TABLE tmp_table_name_3 (pk INTEGER PRIMARY KEY);", 8,
                     "'qso_table_v008'", 20},
        LeftoverCase{"newerFileKeepsIt", 7,
                     "ALTER TABLE qso_table_v007 RENAME TO tmp_table_name_7; CREATE TABLE qso_table_v009 (pk);", 9,
                     "'qso_table_v009'\n'tmp_table_name_7'", -1}),
    [](const auto &info) { return std::string(info.param.name); });

// With numbers 001 to 005 present, the sixth is chosen. The older file is read back to show that
// looking for a free number does not truncate an existing report.
TEST(ErrorReportFileTest, TakesTheFirstFreeNumber)
{
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("errors"));
    const QString base = folder + QStringLiteral("/base");
    for (int number = 1; number <= 5; ++number) {
        QFile existing(QSOErrorReportFile::numberedPath(base, number));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("older report");
    }
    QString chosen;
    auto file = QSOErrorReportFile::create(base, &chosen);
    ASSERT_TRUE(file);
    EXPECT_EQ(chosen, base + QStringLiteral("-006.txt"));
    EXPECT_EQ(file->fileName(), chosen);
    EXPECT_TRUE(file->isWritable());
    QFile older(base + QStringLiteral("-005.txt"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("older report"));
}

TEST(ErrorReportFileTest, GivesUpWhenAllNumbersAreTaken)
{
    const QString base = TestEnvironment::makeTempDir(QStringLiteral("errors")) + QStringLiteral("/base");
    // Numbers have three digits, so 999 is the last one. After that create returns nothing and
    // logs the last path it tried.
    for (int number = 1; number <= 999; ++number) {
        QFile existing(QSOErrorReportFile::numberedPath(base, number));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    LogCapture log;
    QString chosen;
    EXPECT_FALSE(QSOErrorReportFile::create(base, &chosen));
    EXPECT_TRUE(log.contains(QStringLiteral("new_error_file: Failed to open file:[%1-999.txt] Too many error files: 999").arg(base)));
}

} // namespace
