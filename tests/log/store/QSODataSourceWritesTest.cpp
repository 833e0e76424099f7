/*
 * Checks how changed contacts are written back to the log on disk. Rows are made by the sqlite3
 * program and loaded as records, changed in memory, saved through the source, and then read again
 * by sqlite3, so the results come from the file and not from the records. A save is whole or
 * nothing: on success the batch is emptied, on failure it is rolled back and the list is kept for
 * another try. The tests also cover the busy mark, which a save needs before it may write, and the
 * progress and error texts given on the way.
 */
#include "tests/log/store/QSODataSourceFixture.h"
#include "tests/support/LogCapture.h"
#include "log/store/QSORowMapping.h"

#include <algorithm>
#include <thread>

namespace {

// Supplies stored rows, a quick change to make on them, and a count taken from the database file.
class WritesTest : public QSODataSourceFixture
{
protected:
    // Rows made by the sqlite3 program in one transaction, read back as records.
    QSOList storedContacts(int count)
    {
        // Each call adds rows to those already there and numbers the calls from K1AB again. The
        // records returned cover the whole table, so a second use in one test has to skip the
        // earlier rows with mid.
        cli(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO qso_table_v008 (call, qso_start, qso_done, comments) "
                           "SELECT 'K' || i || 'AB', 1700000000, 1700000060, 'old' FROM n;")
                .arg(count));
        QSOList records;
        database->loadRecords([&records](QSOObject &&qso) { records.append(makeQSORecord(std::move(qso))); });
        return records;
    }
    // Changes the records in memory only. The rows keep the comment 'old' until a save reaches
    // them, which is how the tests tell saved rows from unsaved ones.
    static void comment(const QSOList &records, const QString &text)
    {
        for (const QSORecord &qso : records)
            qso->setComments(text);
    }
    QString countWithComment(const QString &text) const
    {
        return cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE comments='%1';").arg(text));
    }
};

TEST_F(WritesTest, EmptyBatchOnlyLogs)
{
    LogCapture log;
    QSOList none;
    EXPECT_EQ(source->writeQSOsToDisk(none, QStringLiteral("test")), 0);
    // Compares the whole log, so an empty batch may not add a timing line or any other message.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("writeQSOsToDisk:test: no QSOs to save")});
}

TEST_F(WritesTest, SmallBatchIsWrittenLoggedPerRecordAndEmptied)
{
    // A batch this small gets one log line for each record besides the opening and closing lines.
    QSOList batch = storedContacts(2);
    comment(batch, QStringLiteral("new"));
    LogCapture log;
    EXPECT_EQ(source->writeQSOsToDisk(batch, QStringLiteral("openDB:Update")), 2);
    EXPECT_TRUE(batch.isEmpty());
    EXPECT_EQ(countWithComment(QStringLiteral("new")), QStringLiteral("2"));
    EXPECT_TRUE(log.contains(QStringLiteral("writeQSOsToDisk:openDB:Update: saving 2 QSOs")));
    EXPECT_TRUE(log.contains(QStringLiteral("writeQSOsToDisk:openDB:Update: 1 saved QSO with K1AB")));
    EXPECT_TRUE(log.contains(QStringLiteral("writeQSOsToDisk:openDB:Update: 2 saved QSO with K2AB")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("writeQSOsToDisk:openDB:Update: saved  2 QSOs, elapsed:")));
    // The save takes the busy mark itself and must have given it back by now.
    EXPECT_FALSE(source->dataBaseBusy());

    // The table now holds three rows, and skipping the first two leaves the one just added. A
    // single record also has its own wording, QSO without the plural s.
    QSOList one = storedContacts(1).mid(2);
    ASSERT_EQ(one.size(), 1);
    log.clear();
    EXPECT_EQ(source->writeQSOsToDisk(one, QStringLiteral("edit")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("writeQSOsToDisk:edit: saving 1 QSO")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("writeQSOsToDisk:edit: saved  1 QSO, elapsed:")));
}

TEST_F(WritesTest, BatchProgressDependsOnItsSize)
{
    QSOList middle = storedContacts(150);
    LogCapture log;
    EXPECT_EQ(source->writeQSOsToDisk(middle, QStringLiteral("import")), 150);
    // Only the opening and closing lines remain: at 150 records there are no lines for single
    // contacts, and the host gets no status text either.
    EXPECT_EQ(log.count(QStringLiteral("writeQSOsToDisk:")), 2);
    drainAll();
    EXPECT_TRUE(host.statusTexts().isEmpty());

    // Skips the 150 rows made above. A batch of 5001 is large enough for the host to be told about
    // every record, from 1/5001 to 5001/5001.
    QSOList large = storedContacts(5001).mid(150);
    ASSERT_EQ(large.size(), 5001);
    comment(large, QStringLiteral("confirmed"));
    EXPECT_EQ(source->writeQSOsToDisk(large, QStringLiteral("confirm")), 5001);
    drainAll();
    const QStringList texts = host.statusTexts();
    ASSERT_EQ(texts.size(), 5001);
    EXPECT_EQ(texts.first(), QStringLiteral("confirm saving QSO 1/5001 with K1AB"));
    EXPECT_EQ(texts.last(), QStringLiteral("confirm saving QSO 5001/5001 with K5001AB"));
    EXPECT_EQ(countWithComment(QStringLiteral("confirmed")), QStringLiteral("5001"));
}

// Saves two named columns and leaves the others as they are on disk, even where the record in
// memory has changed.
TEST_F(WritesTest, ColumnSaveWritesOnlyItsColumnsInOneTransactionWithStepProgress)
{
    QSOList batch = storedContacts(5);
    for (const QSORecord &qso : batch) {
        qso->setQsl_received(QStringLiteral("LoTW:Y"));
        qso->setGrid(QStringLiteral("FN31pr"));
        // Changed in memory but not among the columns asked for, so all five rows must still read
        // 'old' afterwards.
        qso->setComments(QStringLiteral("not asked"));
    }
    // Turns column names into the bit mask by which the save chooses what to write.
    const quint64 columns = QSORowMapping::columnBits({QStringLiteral("qsl_received"), QStringLiteral("grid")});
    QList<std::pair<int, qsizetype>> steps;
    const QSODataSource::SaveProgress progress = [&steps](int saved, qsizetype total) { steps.append({saved, total}); };
    // With a step of 2, five records report at 2, 4 and 5: the last step is short but still
    // reported.
    EXPECT_EQ(source->writeQSOColumnsToDisk(batch, columns, QStringLiteral("confirm"), {}, 2, progress), 5);
    EXPECT_TRUE(batch.isEmpty());
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE qsl_received='LoTW:Y' AND grid='FN31pr';")),
              QStringLiteral("5"));
    EXPECT_EQ(countWithComment(QStringLiteral("old")), QStringLiteral("5"));
    EXPECT_EQ(steps, (QList<std::pair<int, qsizetype>>{{2, 5}, {4, 5}, {5, 5}}));
    drainAll();
    EXPECT_TRUE(host.statusTexts().isEmpty());
}

TEST_F(WritesTest, ColumnSaveRollsBackWholeAndKeepsTheList)
{
    QSOList batch = storedContacts(3);
    for (const QSORecord &qso : batch)
        qso->setQsl_received(QStringLiteral("LoTW:Y"));
    // The first two rows are already updated when the third is refused, so a count of zero proves
    // that they were undone as well.
    cli(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON qso_table_v008 WHEN OLD.call='K3AB' "
                       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    const quint64 columns = QSORowMapping::columnBits({QStringLiteral("qsl_received")});
    EXPECT_EQ(source->writeQSOColumnsToDisk(batch, columns, QStringLiteral("confirm"), {}), 0);
    EXPECT_EQ(batch.size(), 3);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE qsl_received='LoTW:Y';")), QStringLiteral("0"));
}

// Past a run of rows the store writes one statement per run: each row still
// gets its own value and confirmation stamp, progress comes at each step's
// end, and a row refused inside a run is the one named, with nothing kept.
TEST_F(WritesTest, ColumnSaveInRunsWritesEachRowAndNamesTheRefusedOne)
{
    // Keeps hold of the records, since a successful save empties the batch passed to it.
    const QSOList all = storedContacts(150);
    const quint64 columns = QSORowMapping::columnBits({QStringLiteral("qsl_received")});
    // Makes sure that the batch spans more than two full runs. If a run ever grew past that, this
    // test would no longer cover what it is meant for.
    ASSERT_LT(QSORowMapping::rowsPerRun(columns) * 2, all.size());
    for (const QSORecord &qso : all) {
        // Each row gets a value made from its own call, so a value landing on a neighbouring row
        // of the same run would be caught by the SQL comparison below.
        qso->setQsl_received(QStringLiteral("LoTW:") + qso->call());
        qso->setComments(QStringLiteral("not asked"));
    }
    QSOList batch = all;
    QList<int> steps;
    const QSODataSource::SaveProgress progress = [&steps](int saved, qsizetype) { steps.append(saved); };
    EXPECT_EQ(source->writeQSOColumnsToDisk(batch, columns, QStringLiteral("confirm"), {}, 100, progress), 150);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE qsl_received='LoTW:' || call;")),
              QStringLiteral("150"));
    EXPECT_EQ(countWithComment(QStringLiteral("old")), QStringLiteral("150"));
    EXPECT_EQ(steps, (QList<int>{100, 150}));
    EXPECT_TRUE(std::all_of(all.begin(), all.end(),
                            [](const QSORecord &qso) { return qso->confirmed_by() == QSOObject::ConfirmedByLotw; }));

    // A value not yet on disk: the rows already hold the first save, so only a new text can show
    // that the second one left nothing behind.
    for (const QSORecord &qso : all)
        qso->setQsl_received(QStringLiteral("again"));
    cli(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON qso_table_v008 WHEN OLD.call='K70AB' "
                       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    batch = all;
    LogCapture log;
    EXPECT_EQ(source->writeQSOColumnsToDisk(batch, columns, QStringLiteral("confirm"), {}), 0);
    EXPECT_EQ(batch.size(), 150);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE qsl_received='again';")),
              QStringLiteral("0"));
    // The refusal comes from a statement covering many rows, yet the message has to name the very
    // contact that caused it.
    EXPECT_TRUE(log.contains(
        QStringLiteral("writeQSOsToDisk:confirm: updateDatabase error saving QSO with K70AB to disk, stopping")));
}

// A save without the token is turned away while another job holds the mark; the same save with the
// token goes through.
TEST_F(WritesTest, BusyLogRefusesAndKeepsTheBatch)
{
    QSOList batch = storedContacts(3);
    comment(batch, QStringLiteral("new"));
    const LogBusyToken import = source->lockDatabase();
    ASSERT_TRUE(import);
    LogCapture log;
    EXPECT_EQ(source->writeQSOsToDisk(batch, QStringLiteral("edit")), 0);
    EXPECT_EQ(batch.size(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("writeQSOsToDisk:edit: lockDatabase failed")));
    drainAll();
    EXPECT_EQ(host.statusTexts(), QStringList{QStringLiteral("Database is busy")});
    EXPECT_EQ(countWithComment(QStringLiteral("new")), QStringLiteral("0"));
    // The refused save must not have released a mark that belongs to someone else.
    EXPECT_TRUE(source->holdsDatabase(import));

    // The job holding the mark writes under it and keeps holding it.
    EXPECT_EQ(source->writeQSOsToDisk(batch, QStringLiteral("import"), import), 3);
    EXPECT_TRUE(source->holdsDatabase(import));
    EXPECT_TRUE(source->unlockDatabase(import));
}

// Follows a failure to its end: rollback, messages, release of the mark, and a second try with the
// same list.
TEST_F(WritesTest, FailedRecordRollsTheBatchBackAndKeepsIt)
{
    QSOList batch = storedContacts(4);
    comment(batch, QStringLiteral("new"));
    // The third record's row refuses the write, as a full disk would.
    cli(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON qso_table_v008 WHEN NEW.call='K3AB' "
                       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    LogCapture log;
    // Two records were written before the third failed, but the result is 0, as none of them was
    // kept.
    EXPECT_EQ(source->writeQSOsToDisk(batch, QStringLiteral("edit")), 0);
    EXPECT_EQ(batch.size(), 4);
    EXPECT_EQ(countWithComment(QStringLiteral("new")), QStringLiteral("0"));
    EXPECT_TRUE(log.contains(QStringLiteral("writeQSOsToDisk:edit: updateDatabase error saving QSO with K3AB to disk, stopping")));
    EXPECT_TRUE(log.contains(QStringLiteral("writeQSOsToDisk:edit: batch rolled back, 4 QSOs kept to save again")));
    EXPECT_TRUE(log.contains(QStringLiteral("database or disk is full")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("writeQSOsToDisk:edit: saved  0 QSOs, elapsed:")));
    drainAll();
    EXPECT_EQ(host.notifications(),
              QStringList{QStringLiteral("Error saving QSO | Error saving QSO with K3AB to disk, Stopping")});
    EXPECT_FALSE(source->dataBaseBusy());

    // Nothing was lost: once the cause is gone the same list saves whole.
    cli(QStringLiteral("DROP TRIGGER refuse;"));
    // The kept records still carry their changed comments, so nothing has to be edited again
    // before saving.
    EXPECT_EQ(source->writeQSOsToDisk(batch, QStringLiteral("edit")), 4);
    EXPECT_TRUE(batch.isEmpty());
    EXPECT_EQ(countWithComment(QStringLiteral("new")), QStringLiteral("4"));
}

TEST_F(WritesTest, RecordsOfAnotherLogAreNeverWrittenHere)
{
    QSOList batch = storedContacts(2);
    // Has the primary key of the first stored row, so a save going by the key alone would put
    // OTHER over K1AB.
    QSOObject foreign(batch.first()->primaryKey(), nullptr);
    foreign.setCall(QStringLiteral("OTHER"));
    batch.append(makeQSORecord(std::move(foreign)));
    comment(batch, QStringLiteral("new"));
    EXPECT_EQ(source->writeQSOsToDisk(batch, QStringLiteral("edit")), 2);
    // Only the two records of this log are written and taken off the list; the foreign one stays
    // with the caller.
    ASSERT_EQ(batch.size(), 1);
    EXPECT_EQ(batch.first()->call(), QStringLiteral("OTHER"));
    EXPECT_EQ(cli(QStringLiteral("SELECT call FROM qso_table_v008 ORDER BY pk;")), QStringLiteral("'K1AB'\n'K2AB'"));

    // With no database left the save writes nothing and leaves the list as it was.
    source->setMainDatabase(nullptr, QString());
    QSOList closed = batch;
    EXPECT_EQ(source->writeQSOsToDisk(closed, QStringLiteral("edit")), 0);
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(WritesTest, ErrorReportNameIsKeptForTheUser)
{
    EXPECT_TRUE(source->confirmationErrorFilePath().isEmpty());
    const QString base = folder + QStringLiteral("/lotw_errors");
    // Takes the first number, so the new report has to move on to -002 instead of overwriting this
    // file.
    QFile(base + QStringLiteral("-001.txt")).open(QIODevice::WriteOnly);
    std::unique_ptr<QFile> report = source->new_error_file(base);
    ASSERT_TRUE(report);
    EXPECT_EQ(source->confirmationErrorFilePath(), base + QStringLiteral("-002.txt"));
    EXPECT_EQ(report->fileName(), source->confirmationErrorFilePath());
}

} // namespace
