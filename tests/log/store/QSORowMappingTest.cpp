/*
 * Round-trips log records through a real SQLite file and checks the stored bytes from a second
 * side, the SqliteCli helper, so an error shared by the write and read mapping still shows. The
 * fixture opens a fresh log per test, creates its table and routes user alerts into two lists.
 * Alerts travel through the main dispatch queue, so a test has to drain that queue before it looks
 * at the lists, also when it expects them to be empty. Further tests cover failing writes, merging
 * two logs, bulk loading, threads and vacuum.
 */
#include "core/UserAlert.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSORowMapping.h"
#include "platform/DispatchQueue.h"
#include "tests/log/store/OldLogFiles.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using TextField = QSOObject::TextField;

// The 250 ms part proves that fractions of a second survive. It is stored as 1700000000.25, and a
// quarter is exact in binary floating point, so the SQL test for equality needs no tolerance.
const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC);

class RowMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("rows"));
        logPath = folder + QStringLiteral("/Vellumar.sql");
        ASSERT_TRUE(db.open(logPath));
        // Version 0 means no log table exists yet, which is the state createLogTable expects.
        ASSERT_EQ(db.readVersion(), 0);
        ASSERT_TRUE(db.createLogTable());
        // The callback captures this fixture, so it must not stay installed after the test ends.
        // TearDown removes it.
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            alerts.append(alert.message);
            buttons = alert.buttons;
        });
    }
    void TearDown() override
    {
        // Drain first, while the presenter and its lists still exist, so that an alert queued late
        // in a test does not run against a destroyed fixture or leak into the next test.
        DispatchQueue::main()->drain(TestWait::limit);
        UserAlertPresenter::setPresenter({});
    }

    QString cli(const QString &sql) { return SqliteCli::run(logPath, sql); }

    // Builds a record in which each text field holds its own name plus "-ü". Two swapped columns
    // therefore show up as a wrong name, and a broken UTF-8 conversion shows up in the last
    // letter. Call and QSL text are overwritten afterwards with realistic values.
    static QSOObject fullRecord()
    {
        QSOObject qso;
        for (int field = 0; field < QSOObject::loggedTextFieldCount; ++field)
            qso.setText(TextField(field), QSOObject::textFieldName(TextField(field)) + QStringLiteral("-ü"));
        qso.setCall(QStringLiteral("DL1ABC/P"));
        // Naming both LoTW and CardC here is what makes confirmed_by report the two flags that the
        // insert test expects.
        qso.setQsl_received(QStringLiteral("LoTW:2024-01-01 CardC:2024-02-01"));
        qso.setQso_start(kStart);
        qso.setQso_done(kStart.addSecs(120));
        qso.setLatitude(51.5);
        qso.setLongitude(-0.25);
        qso.setTx_frequency(14.074);
        qso.setRx_frequency(14.0745);
        qso.setAzimuth(45.5);
        qso.setElevation(12.25);
        qso.setPower(100.5);
        // The two serial numbers cover a negative value and the largest signed 32-bit value.
        qso.setSrx_numeric(-7);
        qso.setStx_numeric(2147483647);
        qso.setDxcc_id(230);
        qso.setDistance(1234.5);
        return qso;
    }

    // Compares what a row stores. Primary key, database pointer and confirmed_by are left out on
    // purpose: the first two depend on where the record lives, and confirmed_by is not filled in
    // by a single-row read.
    static void expectSameStoredValues(const QSOObject &a, const QSOObject &b)
    {
        for (int field = 0; field < QSOObject::loggedTextFieldCount; ++field)
            EXPECT_EQ(a.text(TextField(field)), b.text(TextField(field))) << QSOObject::textFieldName(TextField(field)).toStdString();
        EXPECT_EQ(a.qso_start(), b.qso_start());
        EXPECT_EQ(a.qso_done(), b.qso_done());
        EXPECT_EQ(a.latitude(), b.latitude());
        EXPECT_EQ(a.longitude(), b.longitude());
        EXPECT_EQ(a.tx_frequency(), b.tx_frequency());
        EXPECT_EQ(a.rx_frequency(), b.rx_frequency());
        EXPECT_EQ(a.azimuth(), b.azimuth());
        EXPECT_EQ(a.elevation(), b.elevation());
        EXPECT_EQ(a.power(), b.power());
        EXPECT_EQ(a.srx_numeric(), b.srx_numeric());
        EXPECT_EQ(a.stx_numeric(), b.stx_numeric());
        EXPECT_EQ(a.dxcc_id(), b.dxcc_id());
        EXPECT_EQ(a.distance(), b.distance());
    }

    QString folder;
    QString logPath;
    QSODatabase db;
    QStringList alerts;
    QStringList buttons;
};

TEST_F(RowMappingTest, InsertedRecordReadsBackWithEveryValue)
{
    QSOObject qso = fullRecord();
    ASSERT_TRUE(db.insertRecord(qso));
    // insertRecord writes back into the record it is given: the new row's key, 1 in an empty
    // table, and the connection it now belongs to.
    EXPECT_EQ(qso.primaryKey(), 1);
    EXPECT_EQ(qso.database(), &db);
    EXPECT_EQ(qso.confirmed_by(), QSOObject::ConfirmedByLotw | QSOObject::ConfirmedByCard);

    // The comparisons run inside SQLite and yield 1 when the stored number is exactly equal, which
    // avoids depending on how the command line prints fractions. Text comes back in single quotes,
    // numbers bare.
    EXPECT_EQ(cli(QStringLiteral("SELECT call, qso_start = 1700000000.25, power = 100.5, stx_numeric, pota, typeof(dxcc_id) "
                      "FROM qso_table_v008;")).toStdString(),
              "'DL1ABC/P',1,1,2147483647,'pota-ü','integer'");

    const std::optional<QSOObject> read = db.initWithPrimaryKey(qso.primaryKey());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->primaryKey(), 1);
    EXPECT_EQ(read->database(), &db);
    // The inserted record had both confirmation flags, yet the same row read by key reports 0, so
    // callers cannot rely on confirmed_by after initWithPrimaryKey.
    EXPECT_EQ(read->confirmed_by(), 0);
    expectSameStoredValues(*read, qso);
}

// A null QString is stored as NULL, while a text field never set is stored as empty text. Reading
// folds both into an empty, non-null string, so the difference does not survive a round trip. An
// unset start time is stored as 0.0 and reads back as an invalid date.
TEST_F(RowMappingTest, AbsentValuesBecomeNullAndReadBackEmpty)
{
    QSOObject qso;
    qso.setCall(QStringLiteral("K1ABC"));
    qso.setStreet(QString());
    ASSERT_TRUE(db.insertRecord(qso));
    EXPECT_EQ(cli(QStringLiteral("SELECT typeof(street), typeof(city), qso_start FROM qso_table_v008;")),
              QStringLiteral("'null','text',0.0"));
    const std::optional<QSOObject> read = db.initWithPrimaryKey(qso.primaryKey());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->street().isNull());
    EXPECT_TRUE(read->street().isEmpty());
    EXPECT_FALSE(read->qso_start().isValid());
    EXPECT_FALSE(read->qso_done().isValid());
}

// A record without a call is turned down before it is tied to the connection: database stays null,
// key stays 0 and nothing is logged. Compare the read-only test, where the write is attempted and
// the pointer is already set when it fails.
TEST_F(RowMappingTest, RecordWithoutCallIsNotInserted)
{
    QSOObject qso = fullRecord();
    qso.setCall(QString());
    LogCapture log;
    EXPECT_FALSE(db.insertRecord(qso));
    EXPECT_EQ(qso.database(), nullptr);
    EXPECT_EQ(qso.primaryKey(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008;")), QStringLiteral("0"));
}

struct TimeCase
{
    // Start and end are SQL literals rather than numbers, so that a case can also say NULL.
    const char *name;
    const char *start;
    const char *done;
    qint64 expectedStart; // seconds, 0 = absent
    qint64 expectedDone;
};

class EndTimeTest : public RowMappingTest, public ::testing::WithParamInterface<TimeCase>
{
};

// An end time up to and including 86400 seconds from the start is kept, otherwise the start
// replaces it. For example 1700086400 is exactly one day after 1700000000 and stays, while
// 1700172800 is two days after and becomes 1700000000. A zero or NULL end falls under the same
// rule. Without a start there is nothing to measure against, so the end is kept as stored.
TEST_P(EndTimeTest, EndTimeIsKeptOnlyWithinADayOfTheStart)
{
    const TimeCase &c = GetParam();
    cli(QStringLiteral("INSERT INTO qso_table_v008 (pk, call, qso_start, qso_done) VALUES (5, 'K1ABC', %1, %2);")
            .arg(QString::fromLatin1(c.start), QString::fromLatin1(c.done)));
    const std::optional<QSOObject> read = db.initWithPrimaryKey(5);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->qso_start().isValid() ? read->qso_start().toSecsSinceEpoch() : 0, c.expectedStart);
    EXPECT_EQ(read->qso_done().isValid() ? read->qso_done().toSecsSinceEpoch() : 0, c.expectedDone);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EndTimeTest,
    ::testing::Values(TimeCase{"endZero", "1700000000", "0", 1700000000, 1700000000},
                      TimeCase{"endNull", "1700000000", "NULL", 1700000000, 1700000000},
                      TimeCase{"endTwoDaysLater", "1700000000", "1700172800", 1700000000, 1700000000},
                      TimeCase{"endTwoDaysEarlier", "1700000000", "1699827200", 1700000000, 1700000000},
                      TimeCase{"endExactlyOneDayLater", "1700000000", "1700086400", 1700000000, 1700086400},
                      TimeCase{"startZeroKeepsEnd", "0", "1700000000", 0, 1700000000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RowMappingTest, NullTextsLoadEmptyAndInvalidUtf8LoadsAbsent)
{
    // The bytes C3 28 are invalid UTF-8, because C3 opens a two-byte sequence and 28 cannot
    // continue it. Such text loads as a null string, whereas a NULL column loads as an empty one,
    // and the rest of the row still loads.
    cli(QStringLiteral("INSERT INTO qso_table_v008 (pk, call, city, comments) VALUES (9, 'K1ABC', NULL, CAST(X'C328' AS TEXT));"));
    const std::optional<QSOObject> read = db.initWithPrimaryKey(9);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->city().isNull());
    EXPECT_TRUE(read->city().isEmpty());
    EXPECT_TRUE(read->comments().isNull());
    EXPECT_EQ(read->call(), QStringLiteral("K1ABC"));
}

TEST_F(RowMappingTest, KeyAboveThirtyTwoBitsSelectsRewritesAndDeletesItsRow)
{
    // 3000000000 lies above 2147483647, so a key squeezed through a signed 32-bit integer would
    // turn negative and miss its row. Row 1 is there to show that the other operations leave it
    // alone.
    cli(QStringLiteral("INSERT INTO qso_table_v008 (pk, call) VALUES (3000000000, 'W1AW'), (1, 'K1ABC');"));
    std::optional<QSOObject> read = db.initWithPrimaryKey(3000000000LL);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->primaryKey(), 3000000000LL);
    EXPECT_EQ(read->call(), QStringLiteral("W1AW"));

    read->setMode(QStringLiteral("CW"));
    EXPECT_TRUE(QSORowMapping::updateDatabaseVerbose(*read, false));
    EXPECT_EQ(cli(QStringLiteral("SELECT pk, mode FROM qso_table_v008 WHERE mode IS NOT NULL AND mode != '';")),
              QStringLiteral("3000000000,'CW'"));

    QSOObject next;
    next.setCall(QStringLiteral("N0CALL"));
    ASSERT_TRUE(db.insertRecord(next));
    // SQLite hands out the largest existing key plus one, here 3000000000 + 1, so the returned key
    // has to be 64 bits wide as well.
    EXPECT_EQ(next.primaryKey(), 3000000001LL);

    EXPECT_TRUE(QSORowMapping::deleteFromDatabaseVerbose(*read, false));
    EXPECT_EQ(read->primaryKey(), 3000000000LL);
    // Deleting a row that is already gone still counts as success, and the record keeps its old
    // key after the delete.
    EXPECT_TRUE(QSORowMapping::deleteFromDatabaseVerbose(*read, false));
    EXPECT_EQ(cli(QStringLiteral("SELECT pk FROM qso_table_v008 ORDER BY pk;")), QStringLiteral("1\n3000000001"));
}

// A missing row is not reported through the optional: the caller gets a record carrying the
// requested key and connection but an empty call. The log line is the other trace, and no alert is
// raised.
TEST_F(RowMappingTest, MissingRowGivesAnEmptyRecordWithoutAlert)
{
    LogCapture log;
    const std::optional<QSOObject> read = db.initWithPrimaryKey(42);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->primaryKey(), 42);
    EXPECT_EQ(read->database(), &db);
    EXPECT_TRUE(read->call().isEmpty());
    EXPECT_FALSE(read->call().isNull());
    EXPECT_FALSE(read->qso_start().isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("QSOObject:initWithPrimaryKey: primary key:[42] no data returned")));
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(RowMappingTest, UpdateNeedsAConnectionButNotAMatchingRow)
{
    QSOObject loose;
    loose.setCall(QStringLiteral("K1ABC"));
    LogCapture log;
    EXPECT_FALSE(QSORowMapping::updateDatabaseVerbose(loose, false));
    EXPECT_TRUE(log.contains(QStringLiteral("updateDatabase:sqlite3 db missing")));
    // Without this drain an alert still waiting in the queue would go unnoticed and the check for
    // an empty list would prove nothing.
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_TRUE(alerts.isEmpty());
    // The second argument decides about the alert only. The log line above was written with it set
    // to false.
    EXPECT_FALSE(QSORowMapping::updateDatabaseVerbose(loose, true));
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("db missing")});
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});

    // Shown by nobody, the alert still leaves its line.
    UserAlertPresenter::setPresenter({});
    EXPECT_FALSE(QSORowMapping::deleteFromDatabaseVerbose(loose, true));
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_TRUE(log.contains(
        QStringLiteral("runAsyncAlertOnMainThread:db missing deleteFromDatabase:sqlite3 db missing")));

    // The record for key 77 has a connection but no row. An UPDATE that matches nothing is no
    // error in SQLite, so the call returns true and creates no row.
    std::optional<QSOObject> ghost = db.initWithPrimaryKey(77);
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(QSORowMapping::updateDatabaseVerbose(*ghost, true));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008;")), QStringLiteral("0"));
}

TEST_F(RowMappingTest, WriteFailureOnAReadOnlyLogIsReportedAndAlerted)
{
    QSODatabase readOnly;
    ASSERT_TRUE(readOnly.open(logPath, QSODatabase::OpenMode::ReadOnly));
    QSOObject qso = fullRecord();
    LogCapture log;
    EXPECT_FALSE(readOnly.insertRecord(qso));
    EXPECT_EQ(qso.primaryKey(), 0);
    // The pointer is set before the write is tried, so a non-null database does not mean the
    // record was stored. The key, still 0, tells that.
    EXPECT_EQ(qso.database(), &readOnly);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("insertIntoDatabase:sqlite3_step:Error:")));
    EXPECT_TRUE(log.contains(QStringLiteral(", please re-open log")));
    DispatchQueue::main()->drain(TestWait::limit);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("insertIntoDatabase:sqlite3_step:Error:")});
}

// Merging works by inserting a record read from one log into another: insertRecord moves the
// record over to the target connection. The final dumps compare the data columns, which do not
// include the key.
TEST_F(RowMappingTest, MergeReadsFromOneLogAndWritesIntoAnother)
{
    const QString otherPath = folder + QStringLiteral("/Other.sql");
    // Two rows without NULL texts: a NULL text is read as empty and written back as ''.
    OldLogFiles::make(otherPath, 8, 2);
    QSODatabase other;
    ASSERT_TRUE(other.open(otherPath));
    for (qint64 key = 1; key <= 2; ++key) {
        std::optional<QSOObject> read = other.initWithPrimaryKey(key);
        ASSERT_TRUE(read);
        ASSERT_TRUE(db.insertRecord(*read));
        EXPECT_EQ(read->database(), &db);
    }
    const QStringList columns = OldLogFiles::dataColumns(8);
    EXPECT_EQ(OldLogFiles::dump(logPath, QStringLiteral("qso_table_v008"), columns),
              OldLogFiles::dump(otherPath, QStringLiteral("qso_table_v008"), columns));
}

TEST_F(RowMappingTest, LoadHandsOverEveryRowAndSharesRepeatedTexts)
{
    const QString bigPath = folder + QStringLiteral("/Big.sql");
    OldLogFiles::make(bigPath, 8, 500);
    // Gives all rows the same two texts, so that loading has repeats to share.
    SqliteCli::run(bigPath, QStringLiteral("UPDATE qso_table_v008 SET my_call = 'G4XYZ', mode = 'FT8';"));
    QSODatabase big;
    ASSERT_TRUE(big.open(bigPath));
    std::vector<QSOObject> loaded;
    ASSERT_TRUE(big.loadRecords([&](QSOObject &&qso) { loaded.push_back(std::move(qso)); }));
    ASSERT_EQ(loaded.size(), 500u);
    for (const QSOObject &qso : loaded) {
        const std::optional<QSOObject> single = big.initWithPrimaryKey(qso.primaryKey());
        ASSERT_TRUE(single);
        expectSameStoredValues(qso, *single);
        EXPECT_EQ(qso.database(), &big);
    }
    // Compares buffer addresses, not contents: equal pointers mean the first and last rows hold
    // one shared string instead of 500 copies.
    EXPECT_EQ(loaded[0].my_call().constData(), loaded[499].my_call().constData());
    EXPECT_EQ(loaded[0].mode().constData(), loaded[1].mode().constData());
}

// Four threads insert and read back 25 records each through the one connection. The workers count
// successes in an atomic, and the distinct calls, such as T3N24, show that no thread's row was
// lost or overwritten: both totals must be 100.
TEST_F(RowMappingTest, ThreadsShareTheConnectionSafely)
{
    constexpr int kThreads = 4;
    constexpr int kRecordsEach = 25;
    std::vector<std::thread> threads;
    std::atomic<int> inserted{0};
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by copy because the loop changes it while earlier threads
        // are running. The other captures are references, valid since the threads are joined
        // before the test returns.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecordsEach; ++i) {
                QSOObject qso = fullRecord();
                qso.setCall(QStringLiteral("T%1N%2").arg(t).arg(i));
                if (db.insertRecord(qso) && db.initWithPrimaryKey(qso.primaryKey())->call() == qso.call())
                    ++inserted;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(inserted.load(), kThreads * kRecordsEach);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(DISTINCT call) FROM qso_table_v008;")), QString::number(kThreads * kRecordsEach));
}

TEST_F(RowMappingTest, VacuumCompactsAfterDeletes)
{
    for (int i = 0; i < 20; ++i) {
        QSOObject qso = fullRecord();
        ASSERT_TRUE(db.insertRecord(qso));
        ASSERT_TRUE(db.deleteRecord(qso, false));
    }
    EXPECT_TRUE(db.vacuum());
    // The file is checked after closing, and the closed connection then shows that vacuum reports
    // failure without an open log.
    db.close();
    EXPECT_EQ(SqliteCli::integrityCheck(logPath), QStringLiteral("'ok'"));
    EXPECT_FALSE(db.vacuum());
}

} // namespace
