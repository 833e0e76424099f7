/*
 * Runs a real log controller and SQLite file in a temporary folder, with a fake host in place of
 * the application. Work is spread over an index queue and the main queue, so tests drain both
 * before looking at results that queued jobs produce. The file can then be read back through a
 * second connection, independent of the controller's own.
 */
#pragma once

#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/DispatchQueue.h"
#include "tests/log/store/FakeLogStoreHost.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

// A log controller on a fresh log file with a fake application around it.
class QSODataSourceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("datasource"));
        logPath = folder + QStringLiteral("/Vellumar.sql");
        host.setNotePath(folder + QStringLiteral("/notes"));
        database = std::make_shared<QSODatabase>(&host);
        ASSERT_TRUE(database->open(logPath));
        // A new file reports version 0 until the log table is created.
        ASSERT_EQ(database->readVersion(), 0);
        ASSERT_TRUE(database->createLogTable());
        source = std::make_unique<QSODataSource>(&host);
        host.listenTo(*source);
        source->setMainDatabase(database, logPath);
        source->setDataBaseOpen(true);
    }
    void TearDown() override
    {
        // Queued jobs must finish while the source and the database still exist, so draining comes
        // before either is released.
        drainAll();
        source.reset();
        database.reset();
    }

    // Index jobs queue main-queue jobs and the other way round.
    void drainAll()
    {
        // Each round drains index before main, so three rounds follow a chain that crosses index,
        // main, index, main, index, main. A longer chain could leave work behind.
        for (int round = 0; round < 3; ++round) {
            // The source is null if an assertion ended SetUp early; TearDown still runs then.
            if (source)
                source->queues().index->drain(TestWait::limit);
            DispatchQueue::main()->drain(TestWait::limit);
        }
    }

    static QSORecord contact(const QString &call, const QDateTime &start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC))
    {
        QSOObject qso;
        qso.setCall(call);
        qso.setQso_start(start);
        qso.setQso_done(start.addSecs(60));
        return makeQSORecord(std::move(qso));
    }

    // The file as SQLite itself reads it, on a connection of its own, in
    // the sqlite3 shell's quote mode ('text', 1.5, NULL; "," between columns,
    // a line per row). In-process: a child process would leave the thread
    // sanitizer unable to follow the test's own threads.
    QString cli(const QString &sql) const
    {
        sqlite3 *db = nullptr;
        // Without the create flag a missing file is an error instead of a new empty database.
        EXPECT_EQ(sqlite3_open_v2(logPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const QByteArray utf8 = sql.toUtf8();
        const char *next = utf8.constData();
        QStringList rows;
        // Each prepare compiles one statement and moves next behind it, inside utf8, which must
        // therefore outlive the loop. The rows of all statements end up in one list.
        while (next && *next) {
            sqlite3_stmt *statement = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, next, -1, &statement, &next), SQLITE_OK) << sqlite3_errmsg(db);
            // Null after a failed prepare, and also when only blanks or a comment remain.
            if (!statement)
                break;
            int result;
            while ((result = sqlite3_step(statement)) == SQLITE_ROW)
                rows.append(quotedRow(statement));
            EXPECT_EQ(result, SQLITE_DONE) << sqlite3_errmsg(db);
            // Closing would be refused while a statement is still open.
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return rows.join(QLatin1Char('\n'));
    }
    static QString quotedRow(sqlite3_stmt *statement)
    {
        QStringList columns;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_NULL:
                columns.append(QStringLiteral("NULL"));
                break;
            case SQLITE_INTEGER:
                columns.append(QString::number(sqlite3_column_int64(statement, column)));
                break;
            case SQLITE_FLOAT: {
                // The "!" forces a decimal point, so a REAL 2 prints as 2.0 and stays distinct
                // from the INTEGER 2. The buffer belongs to SQLite's allocator and needs
                // sqlite3_free.
                char *text = sqlite3_mprintf("%!.15g", sqlite3_column_double(statement, column));
                columns.append(QString::fromUtf8(text));
                sqlite3_free(text);
                break;
            }
            // Text, and blobs read as text. The byte count keeps embedded zero characters, and
            // quotes are doubled: O'Neil becomes 'O''Neil'.
            default: {
                const QString text = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                    sqlite3_column_bytes(statement, column));
                columns.append(QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''"))
                               + QLatin1Char('\''));
            }
            }
        }
        return columns.join(QLatin1Char(','));
    }

    QString folder;
    QString logPath;
    // Declared before the database and the source, which are built with its address, so it is
    // destroyed after them.
    FakeLogStoreHost host;
    std::shared_ptr<QSODatabase> database;
    std::unique_ptr<QSODataSource> source;
};
