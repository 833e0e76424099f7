/*
 * Runs the maintenance jobs of a log against real SQLite files: deleting with undo and redo,
 * selecting duplicates, merging another file and creating a new log. Two fake hosts stand in for
 * the application, one recording what the data source reports and one answering the jobs' polls
 * for Escape and reopening the log. A job is started from the test thread, carried on through
 * dispatch queues, and drained before anything is checked. Most tests then compare the rows in the
 * file with the contacts in memory, since a job has to keep both in step.
 */
#include "log/store/LogFileMerger.h"
#include "log/store/LogIndexSets.h"
#include "log/store/LogMaintenance.h"
#include "log/store/LogUndoStack.h"
#include "log/store/NullLogJobHost.h"
#include "log/store/NullLogStoreHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOSortDescriptor.h"
#include "platform/DispatchQueue.h"
#include "tests/log/store/OldLogFiles.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/resource.h>
#include <thread>

namespace {

// The application, and a listener to what the log reports (main thread).
class FakeStoreHost : public NullLogStoreHost
{
public:
    QStringList reasons;
    QStringList statusTexts;

    void listenTo(QSODataSource &source)
    {
        // Connected without a receiver object, so nothing disconnects this by itself: the host has
        // to outlive the source.
        QObject::connect(&source, &QSODataSource::changed, [this](const QString &reason) { reasons.append(reason); });
        QObject::connect(&source, &QSODataSource::statusChanged,
                         [this](const QString &text) { statusTexts.append(text); });
    }

    QString notePath() const override { return TestEnvironment::home() + QStringLiteral("/notes"); }
};

// Escape is an atomic flag the jobs poll: pressed at the n-th poll.
class FakeJobHost : public NullLogJobHost
{
public:
    // Set in SetUp, before any job can call back into this host.
    QSODataSource *dataSource = nullptr;
    LogUndoStack undo;
    // Zero means never pressed, because the count has already reached 1 at the first comparison.
    // Atomic, as jobs may poll on another thread than the test's.
    std::atomic_int escapeAtPoll{0};
    std::atomic_int polls{0};
    std::atomic_bool earlierEscape{false}; // pressed before the job, as closing a menu does
    QList<qsizetype> selectedRows;
    // Counts the test's own opening too, so 2 means that the job reloaded the log once.
    int opens = 0;
    bool qsosWereDeleted = false;

    bool checkForCancelAlert(const QString &) override
    {
        // The poll is counted first, so 4 answers yes at the fourth poll and at no other. An
        // earlier press is used up by the exchange and stops one poll at most.
        return ++polls == escapeAtPoll.load() || earlierEscape.exchange(false);
    }
    void forgetEarlierEscape() override { earlierEscape = false; }
    LogUndoStack &undoManager() override { return undo; }
    void setQsosWereDeleted() override { qsosWereDeleted = true; }
    // As the log window does: the selection, the search and the sort keys.
    void recordsDeleted() override { selectedRows.clear(); }
    void searchResultDropped() override { dataSource->clearFindArray(); }
    void duplicatesFound(const QList<qsizetype> &rows) override { selectedRows = rows; }
    void timeOrderNeeded() override
    {
        // The sort flag is the opposite of the one in SetUp, and the new order takes effect on the
        // loaded contacts through safeSort.
        dataSource->setRecordOrder(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("qso_start"), false)}));
        dataSource->safeSort(dataSource->dataFromFindArray());
    }

    void closeDB() override
    {
        // The contacts go first, then the database, then the open mark, so the log is empty before
        // its file is taken away.
        dataSource->replaceLog({}, {});
        dataSource->setMainDatabase(nullptr, QString());
        dataSource->setDataBaseOpen(false);
    }
    // The open sequence in brief: load every row of the file as the log.
    void openDB(const QString &path) override
    {
        // Starting from the closed state means that a failed assertion below leaves no log open
        // rather than the previous one.
        closeDB();
        auto database = std::make_shared<QSODatabase>();
        ASSERT_TRUE(database->open(path));
        // Version 0 is what a file without a log table reports, such as one that open has just
        // created.
        if (database->readVersion() == 0) {
            ASSERT_TRUE(database->createLogTable());
        }
        QSOList log;
        ASSERT_TRUE(database->loadRecords([&log](QSOObject &&qso) { log.append(makeQSORecord(std::move(qso))); }));
        // With 0 as the present, contacts from 1700000000 seconds onwards lie in the future, so
        // none counts as worked today.
        dataSource->replaceLog(log, LogIndexSets::build(log, 0));
        dataSource->setMainDatabase(database, path);
        dataSource->setDataBaseOpen(true);
        ++opens;
    }
};

QSOObject contact(const QString &call, qint64 startSecs)
{
    QSOObject qso;
    qso.setCall(call);
    // Starts count from one fixed second, and the contact lasts 90 seconds, so the same arguments
    // give an equal contact. Duplicate tests depend on that.
    qso.setQso_start(QDateTime::fromSecsSinceEpoch(1700000000 + startSecs, Qt::UTC));
    qso.setQso_done(QDateTime::fromSecsSinceEpoch(1700000000 + startSecs + 90, Qt::UTC));
    qso.setRx_frequency(14.025);
    qso.setMode(QStringLiteral("CW"));
    qso.setBand_rx(QStringLiteral("20M"));
    // Letters outside ASCII here, and fractions in the numbers, make the undo test notice values
    // that do not survive being written back.
    qso.setComments(QStringLiteral("Grüße aus %1").arg(call));
    qso.setPower(100.5);
    qso.setDxcc_id(291);
    qso.setLatitude(41.25);
    return qso;
}

// Adds to a file that already has a log table, so a second call with the same arguments stores
// each contact twice. Calls run from K0ABC with starts 600 seconds apart: two contacts from 7200
// start at 7200 and 7800.
void writeLog(const QString &path, int count, qint64 firstStart = 0)
{
    QSODatabase database;
    ASSERT_TRUE(database.open(path));
    if (database.readVersion() == 0) {
        ASSERT_TRUE(database.createLogTable());
    }
    for (int index = 0; index < count; ++index) {
        QSOObject qso = contact(QStringLiteral("K%1ABC").arg(index), firstStart + index * 600);
        ASSERT_TRUE(database.insertRecord(qso));
    }
}

// Counts in the file itself, not in the loaded log, and gives the number as text.
QString rowCount(const QString &path)
{
    return SqliteCli::run(path, QStringLiteral("SELECT count(*) FROM qso_table_v008;"));
}

// A file that cannot be opened gives an empty hash, so a missing file compares equal before and
// after a job.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class LogMaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("maintenance"));
        logPath = folder + QStringLiteral("/Vellumar.sql");
        storeHost.listenTo(dataSource);
        jobHost.dataSource = &dataSource;
        // Set before a log is loaded, so that the data source has an order for its contacts from
        // the start.
        dataSource.setRecordOrder(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("qso_start"), true)}));
    }

    void openLog(int contacts)
    {
        // Contacts are added to whatever logPath already holds, so a test that calls this in a
        // loop must remove the file first.
        writeLog(logPath, contacts);
        jobHost.openDB(logPath);
    }

    void drain()
    {
        // A job passes from queue to queue and ends on the main one, whose work can queue more.
        // One pass could miss such a follow-up, so the queues are emptied three times over.
        for (int round = 0; round < 3; ++round) {
            dataSource.queues().deleteQSOs->drain(TestWait::limit);
            dataSource.queues().merge->drain(TestWait::limit);
            dataSource.queues().index->drain(TestWait::limit);
            DispatchQueue::main()->drain(TestWait::limit);
        }
    }

    // Waits out the delayed steps of a merge with duplicate selection.
    bool drainUntilStatus(const QString &prefix)
    {
        // Drains again at each try, since a step started by a timer is not in a queue yet when the
        // first drain returns. Any collected text may match, so old texts must be cleared
        // beforehand.
        return TestWait::until([&] {
            drain();
            for (const QString &text : storeHost.statusTexts)
                if (text.startsWith(prefix))
                    return true;
            return false;
        });
    }

    // A list of its own, which keeps its entries while the deletion shortens the log.
    QSOList firstRecords(int count) const { return dataSource.getFullLogArrayPointer().mid(0, count); }

    QString folder;
    QString logPath;
    FakeStoreHost storeHost;
    FakeJobHost jobHost;
    // Members are destroyed in reverse order, so maintenance goes before the source, and the
    // source before the hosts that both call.
    QSODataSource dataSource{&storeHost};
    LogMaintenance maintenance{dataSource, jobHost};
};


TEST_F(LogMaintenanceTest, DeletingUpToTenContactsMakesOneUndoStepEachElevenMakeNone)
{
    // Ten is the last size that still gives undo steps, and eleven the first that does not. The
    // log file is made anew each time, or the second round would start with 30 contacts.
    for (const int selected : {10, 11}) {
        QFile::remove(logPath);
        openLog(20);
        jobHost.undo.removeAllActions();
        storeHost.reasons.clear();
        const QSOList victims = firstRecords(selected);
        maintenance.deleteSelectedRecords(victims);
        drain();

        // Both the file and the loaded log must have lost the same number: 10 left of 20, then 9.
        EXPECT_EQ(rowCount(logPath), QString::number(20 - selected));
        EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 20 - selected);
        EXPECT_EQ(storeHost.statusTexts.last(), QStringLiteral("%1 Records were deleted from Vellumar.sql").arg(selected));
        EXPECT_TRUE(storeHost.reasons.contains(QStringLiteral("deleteDBRecordThread")));
        EXPECT_TRUE(jobHost.qsosWereDeleted);
        EXPECT_FALSE(dataSource.dataBaseBusy());
        if (selected == 10) {
            // One step per contact and not one for the whole deletion, so a single undo brings
            // back a single contact.
            ASSERT_EQ(jobHost.undo.undoCount(), 10);
            EXPECT_EQ(jobHost.undo.undoActionNames().last(), QStringLiteral("Delete K0ABC"));
            EXPECT_EQ(jobHost.undo.undoActionNames().first(), QStringLiteral("Delete K9ABC"));
        } else {
            EXPECT_EQ(jobHost.undo.undoCount(), 0);
        }
        EXPECT_EQ(SqliteCli::integrityCheck(logPath), QStringLiteral("'ok'"));
    }
}

TEST_F(LogMaintenanceTest, UndoRestoresEveryValueUnderANewKeyAndRedoDeletesAgain)
{
    openLog(5);
    const QSORecord victim = dataSource.getFullLogArrayPointer().at(2);
    // Kept as a number, because undo writes a new key into the same record that victim refers to.
    const qint64 oldKey = victim->primaryKey();
    const QString rowBefore = SqliteCli::run(logPath, QStringLiteral("SELECT * FROM qso_table_v008 WHERE call='K2ABC';"));
    maintenance.deleteSelectedRecords({victim});
    drain();
    EXPECT_EQ(storeHost.statusTexts.last(), QStringLiteral("1 Record was deleted from Vellumar.sql"));
    ASSERT_EQ(rowCount(logPath), QStringLiteral("4"));

    ASSERT_TRUE(jobHost.undo.undo());
    drain();
    const QString rowAfter = SqliteCli::run(logPath, QStringLiteral("SELECT * FROM qso_table_v008 WHERE call='K2ABC';"));
    EXPECT_NE(victim->primaryKey(), oldKey);
    // The first column is the key. The row is split at its first comma, so the key is compared
    // with the record and the rest, commas included, with the row as it was before the deletion.
    EXPECT_EQ(rowAfter.section(QLatin1Char(','), 0, 0), QString::number(victim->primaryKey()));
    EXPECT_EQ(rowAfter.section(QLatin1Char(','), 1).toStdString(), rowBefore.section(QLatin1Char(','), 1).toStdString());
    EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 5);
    EXPECT_TRUE(storeHost.statusTexts.contains(QStringLiteral("Undo Delete QSO with Call Sign: K2ABC")));
    EXPECT_TRUE(storeHost.reasons.contains(QStringLiteral("deleteRecoverQSO")));

    ASSERT_TRUE(jobHost.undo.redo());
    drain();
    EXPECT_EQ(rowCount(logPath), QStringLiteral("4"));
    EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 4);
    EXPECT_TRUE(storeHost.statusTexts.contains(QStringLiteral("Redo Delete QSO with Call Sign: K2ABC")));
    // Redo puts the step back on the undo stack, so the contact could be restored once more.
    EXPECT_EQ(jobHost.undo.undoCount(), 1);
    EXPECT_EQ(SqliteCli::integrityCheck(logPath), QStringLiteral("'ok'"));
}

// The other copy of an equal contact is no reason to think the deleted one
// is still there: undo restores it rather than deleting the copy.
TEST_F(LogMaintenanceTest, UndoOfADeletedDuplicateRestoresItAndKeepsTheOtherCopy)
{
    // The same three contacts written twice give six rows in equal pairs. After deletion and undo
    // there must be six again, two of them K1ABC.
    writeLog(logPath, 3);
    writeLog(logPath, 3);
    jobHost.openDB(logPath);
    const QSORecord secondCopy = dataSource.getFullLogArrayPointer().at(4);
    maintenance.deleteSelectedRecords({secondCopy});
    drain();
    ASSERT_TRUE(jobHost.undo.undo());
    drain();
    EXPECT_EQ(rowCount(logPath), QStringLiteral("6"));
    EXPECT_EQ(SqliteCli::run(logPath, QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE call='K1ABC';")),
              QStringLiteral("2"));
}

TEST_F(LogMaintenanceTest, EscapeStopsAfterTheCurrentContactAndReloadsFromTheFile)
{
    openLog(30);
    // The poll that answers yes comes once the fourth contact is gone, and that deletion stands:
    // 30 - 4 leaves 26 rows.
    jobHost.escapeAtPoll = 4;
    maintenance.deleteSelectedRecords(firstRecords(30));
    drain();
    EXPECT_EQ(rowCount(logPath), QStringLiteral("26"));
    EXPECT_EQ(jobHost.opens, 2);
    EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 26);
    EXPECT_EQ(storeHost.statusTexts.last(), QStringLiteral("4 Records were deleted from Vellumar.sql"));
    // Four deletions would be few enough for undo steps, but thirty contacts were selected and the
    // run was stopped, and no steps are kept.
    EXPECT_EQ(jobHost.undo.undoCount(), 0);
}

TEST_F(LogMaintenanceTest, EscapePressedBeforeTheDeletionStopsNothing)
{
    openLog(30);
    // Would answer yes at the first poll. The deletion has to call forgetEarlierEscape before it
    // starts polling, or contacts would be left over.
    jobHost.earlierEscape = true;
    maintenance.deleteSelectedRecords(firstRecords(30));
    drain();
    EXPECT_EQ(rowCount(logPath), QStringLiteral("0"));
}

TEST_F(LogMaintenanceTest, DeletingDuringASearchCancelsItAndReloadsTheLogFromTheFile)
{
    openLog(5);
    // A search result is shown, two of the five contacts, so the loaded list is not the whole log.
    dataSource.setFindArray(firstRecords(2));
    maintenance.deleteSelectedRecords(firstRecords(1));
    drain();
    EXPECT_EQ(rowCount(logPath), QStringLiteral("4"));
    EXPECT_FALSE(dataSource.dataFromFindArray());
    EXPECT_EQ(jobHost.opens, 2);
    EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 4);
    // The log was read again from the file, so the usual report of an in-memory deletion must be
    // absent. The undo step is there all the same.
    EXPECT_FALSE(storeHost.reasons.contains(QStringLiteral("deleteDBRecordThread")));
    EXPECT_EQ(jobHost.undo.undoCount(), 1);
}

TEST_F(LogMaintenanceTest, ThreeEqualContactsSelectTwo)
{
    writeLog(logPath, 1);
    writeLog(logPath, 1);
    writeLog(logPath, 1);
    // K0ABC occurs here once more but starts 7200 seconds later, so it is no duplicate. Of the
    // three equal ones, one stays unselected and two are selected.
    writeLog(logPath, 2, 7200);
    jobHost.openDB(logPath);
    jobHost.timeOrderNeeded();
    maintenance.selectDuplicateQSOThread();
    drain();
    EXPECT_EQ(jobHost.selectedRows.size(), 2);
    EXPECT_EQ(storeHost.statusTexts.last(), QStringLiteral("5 Records Checked, 2 Duplicates were Selected."));

    // Plays another job that holds the busy mark. The search must then report the lock instead of
    // waiting, and the mark is given back with the same token.
    const LogBusyToken other = dataSource.lockDatabase();
    maintenance.selectDuplicateQSOThread();
    drain();
    EXPECT_EQ(storeHost.statusTexts.last(), QStringLiteral("Database is Locked"));
    dataSource.unlockDatabase(other);
}

TEST_F(LogMaintenanceTest, MergeOfAVersionThreeFileTakesEveryRowAndNeverWritesThatFile)
{
    openLog(4);
    const QString otherPath = folder + QStringLiteral("/old log.sql");
    // 25 rows in the table layout of version 3. With the 4 in the open log that makes the 29
    // expected below.
    OldLogFiles::make(otherPath, 3, 25);
    const QByteArray otherBefore = fileHash(otherPath);
    // Compared after the merge to show that no working copy or journal stays behind in the folder.
    const QStringList folderBefore = QDir(folder).entryList(QDir::Files);

    maintenance.mergeDB(otherPath, false);
    drain();

    EXPECT_EQ(rowCount(logPath), QStringLiteral("29"));
    EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 29);
    EXPECT_TRUE(storeHost.statusTexts.contains(QStringLiteral("29 Records total after merge of %1").arg(otherPath)));
    EXPECT_EQ(storeHost.reasons.last(), QStringLiteral("mergeDBThread"));
    EXPECT_EQ(fileHash(otherPath), otherBefore);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), folderBefore);
    // The old table is still the sole one, so any conversion to the newer layout took place
    // outside this file.
    EXPECT_EQ(SqliteCli::tableNames(otherPath), QStringLiteral("'%1'").arg(OldLogFiles::tableName(3)));
    EXPECT_EQ(SqliteCli::integrityCheck(logPath), QStringLiteral("'ok'"));
    EXPECT_FALSE(dataSource.dataBaseBusy());
}

TEST_F(LogMaintenanceTest, DoubleMergeSelectsTheSecondCopies)
{
    openLog(0);
    const QString otherPath = folder + QStringLiteral("/other.sql");
    writeLog(otherPath, 12);
    maintenance.mergeDB(otherPath, false);
    drain();
    // Texts of the first merge would otherwise remain in the list that drainUntilStatus searches.
    storeHost.statusTexts.clear();
    // The same 12 contacts again, this time with duplicates selected: 24 rows, and of each pair
    // one is selected.
    maintenance.mergeDB(otherPath, true);
    ASSERT_TRUE(drainUntilStatus(QStringLiteral("24 Records Checked")));
    EXPECT_EQ(rowCount(logPath), QStringLiteral("24"));
    EXPECT_EQ(jobHost.selectedRows.size(), 12);
    EXPECT_TRUE(storeHost.statusTexts.contains(QStringLiteral("24 Records Checked, 12 Duplicates were Selected.")));
}

TEST_F(LogMaintenanceTest, UnreadableMergeSourcesChangeNothing)
{
    openLog(3);
    const QString noTable = folder + QStringLiteral("/empty.sql");
    // A valid database, but without a log table.
    SqliteCli::run(noTable, QStringLiteral("CREATE TABLE notes(x); INSERT INTO notes VALUES(1);"));
    const QString text = folder + QStringLiteral("/letter.sql");
    QFile letter(text);
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
    letter.write(QByteArray("Dear OM, this is no database at all.\n").repeated(200));
    letter.close();
    const QString locked = folder + QStringLiteral("/locked.sql");
    writeLog(locked, 5);
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(locked.toUtf8().constData(), &holder), SQLITE_OK);
    // The exclusive lock is held with a deletion not yet committed. The merge must fail on the
    // lock, and after the rollback the five rows are there again.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; DELETE FROM qso_table_v008;", nullptr, nullptr, nullptr), SQLITE_OK);

    for (const QString &path : {noTable, text, locked, folder + QStringLiteral("/missing.sql")}) {
        // Taken before each merge, because a source that cannot be read must not be changed
        // either. For the missing file both hashes are empty.
        const QByteArray before = fileHash(path);
        maintenance.mergeDB(path, false);
        drain();
        EXPECT_TRUE(storeHost.statusTexts.contains(QStringLiteral("Error Opening Data Base %1").arg(path)))
            << path.toStdString();
        EXPECT_EQ(fileHash(path), before);
        EXPECT_EQ(rowCount(logPath), QStringLiteral("3"));
        EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 3);
    }
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(rowCount(locked), QStringLiteral("5"));
    // SQLite creates a missing file when it opens one in its default way, so this guards against
    // the merge source being opened like that.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing.sql")));
    EXPECT_EQ(SqliteCli::integrityCheck(logPath), QStringLiteral("'ok'"));
}

TEST_F(LogMaintenanceTest, EscapeDuringAMergeKeepsTheLogAsItWas)
{
    openLog(3);
    const QString otherPath = folder + QStringLiteral("/other.sql");
    writeLog(otherPath, 40);
    // Once at the very first poll and once when the job has been polling for a while. Neither may
    // leave a row behind.
    for (const int escapeAt : {1, 20}) {
        // The host compares for equality, so a count already past the chosen poll would never
        // match.
        jobHost.polls = 0;
        jobHost.escapeAtPoll = escapeAt;
        storeHost.statusTexts.clear();
        maintenance.mergeDB(otherPath, false);
        drain();
        EXPECT_EQ(rowCount(logPath), QStringLiteral("3")) << escapeAt;
        EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 3);
        // A cancelled merge ends with the ordinary report, giving the unchanged total of 3 rather
        // than an error.
        EXPECT_TRUE(storeHost.statusTexts.contains(QStringLiteral("3 Records total after merge of %1").arg(otherPath)));
        EXPECT_EQ(storeHost.reasons.last(), QStringLiteral("mergeDBThread"));
    }
    EXPECT_EQ(SqliteCli::integrityCheck(logPath), QStringLiteral("'ok'"));
}

// A row that cannot be inserted half-way through takes the rows before it back out.
TEST_F(LogMaintenanceTest, MergeThatFailsHalfWayLeavesNoRows)
{
    openLog(3);
    const QString otherPath = folder + QStringLiteral("/other.sql");
    writeLog(otherPath, 30);
    // Blanks the call in the row with the highest key, so 29 rows can be inserted and the last one
    // is refused.
    SqliteCli::run(otherPath, QStringLiteral("UPDATE qso_table_v008 SET call='' WHERE pk=(SELECT max(pk) FROM qso_table_v008);"));
    // Has to exist before the merge starts in order to collect its message.
    LogCapture capture;
    maintenance.mergeDB(otherPath, false);
    drain();
    EXPECT_TRUE(capture.contains(QStringLiteral("insertIntoDatabase Error")));
    EXPECT_EQ(rowCount(logPath), QStringLiteral("3"));
    EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 3);
    EXPECT_EQ(storeHost.statusTexts.last(), QStringLiteral("Error Opening Data Base %1").arg(otherPath));
}

TEST_F(LogMaintenanceTest, FullDiskDuringAMergeLosesNothing)
{
    openLog(3);
    const QString otherPath = folder + QStringLiteral("/other.sql");
    // 600 rows are far more than the 4096 bytes of growth allowed further down, so the insertion
    // is bound to hit the limit.
    OldLogFiles::make(otherPath, 8, 600);
    const QByteArray otherBefore = fileHash(otherPath);
    const qint64 logSize = QFileInfo(logPath).size();

    // By default this signal ends the process when a file would pass its size limit. Ignored, the
    // write just fails with an error, as it does on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    bool limited = false;
    // Called directly and not through LogMaintenance, so the limit can be set from the progress
    // callback in the middle of the merge and the result read at once.
    const LogFileMerger::Result result = LogFileMerger::merge(
        otherPath, *dataSource.main_database(), {}, [&](int) {
            if (limited)
                return;
            // The copy is made; from now on no file may grow past the log's size.
            rlimit small = previous;
            // Lowers the soft limit and leaves the hard one, since a process without privileges
            // cannot raise a hard limit again.
            small.rlim_cur = rlim_t(logSize + 4096);
            limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
        });
    // The limit holds for the whole process, so it is lifted before the assertion can return and
    // before other files are written.
    setrlimit(RLIMIT_FSIZE, &previous);
    ASSERT_TRUE(limited);
    EXPECT_EQ(result.outcome, LogFileMerger::Outcome::Failed);
    EXPECT_EQ(rowCount(logPath), QStringLiteral("3"));
    EXPECT_EQ(SqliteCli::integrityCheck(logPath), QStringLiteral("'ok'"));
    EXPECT_EQ(fileHash(otherPath), otherBefore);
}

TEST_F(LogMaintenanceTest, NewLogReplacesTheFileAndCopyTakesTheSelection)
{
    openLog(6);
    const QString partial = folder + QStringLiteral("/Vellumar partial.sql");
    writeLog(partial, 9);
    // A leftover journal beside the file to be replaced. SQLite looks for a journal by name, so
    // one from the old file must not remain next to the new one.
    QFile journal(partial + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray(4096, 'x'));
    journal.close();
    // Taken while the old log is still loaded, because creating the new file replaces the loaded
    // contacts.
    const QSOList selected = firstRecords(3);
    EXPECT_EQ(LogMaintenance::copySelectedPanelMessage(1), QStringLiteral("Create New Log File and Copy 1 selected QSO"));
    EXPECT_EQ(LogMaintenance::copySelectedPanelMessage(0), QStringLiteral("Create New Log File and Copy 0 selected QSOs"));

    // The target already holds 9 rows, so 3 afterwards shows that the file is replaced and not
    // added to. The log the contacts came from keeps its 6, and the new file becomes the open one.
    maintenance.createDBFileCopySelected(partial, selected);
    drain();
    EXPECT_FALSE(QFile::exists(partial + QStringLiteral("-journal")));
    EXPECT_EQ(rowCount(partial), QStringLiteral("3"));
    EXPECT_EQ(rowCount(logPath), QStringLiteral("6"));
    EXPECT_EQ(dataSource.dbname(), partial);
    EXPECT_EQ(storeHost.reasons.last(), QStringLiteral("createDBFileCopySelected"));
    EXPECT_EQ(storeHost.statusTexts.last(), QStringLiteral("3 Records copied into %1").arg(partial));
    EXPECT_EQ(SqliteCli::integrityCheck(partial), QStringLiteral("'ok'"));

    // Now the target is the very file that is open, and it must still come out empty, in the file
    // as in memory.
    maintenance.createDBFile(partial);
    drain();
    EXPECT_EQ(rowCount(partial), QStringLiteral("0"));
    EXPECT_EQ(dataSource.getFullLogArrayPointer().size(), 0);
}

} // namespace
