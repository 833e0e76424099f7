#pragma once

#include "records/QSOList.h"
#include "log/store/QSOSchemaUpgrader.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

struct sqlite3;
class QSOLogNotifier;
class QSORowMapping;

// One open log file: owns the SQLite connection and every statement prepared on
// it, and serialises their use with its own mutex, so a statement is never
// stepped by two threads at once. Operations answer an empty result while no
// file is open.
class QSODatabase
{
public:
    enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

    // The notifier receives the upgrade notices on the main queue and must
    // outlive them.
    explicit QSODatabase(QSOLogNotifier *notifier = nullptr);
    ~QSODatabase();
    QSODatabase(const QSODatabase &) = delete;
    QSODatabase &operator=(const QSODatabase &) = delete;

    bool open(const QString &path, OpenMode mode = OpenMode::ReadWriteCreate);
    // Finalizes the statements and closes; false (with the message kept) when
    // SQLite refuses, the connection then staying open.
    bool close();
    bool isOpen() const;
    QString path() const;
    // SQLite's message of the last failure on this connection.
    QString lastErrorMessage() const;

    // The schema version of the file (-1 to 9); leftovers of an interrupted
    // upgrade are put back into the log table first.
    int readVersion();
    // Creates the current log table, but only in a file that holds no table at
    // all: a database of another program is never written into.
    bool createLogTable();
    // Upgrades from the version read to the current one, with a backup and a
    // notice before each step.
    bool upgrade(int fromVersion, const QSOSchemaUpgrader::StepObserver &beforeStep = {});
    int backupVersion() const;
    // Why the last upgrade could not start; None when it ran or failed later.
    QSOSchemaUpgrader::Blocker upgradeBlocker() const;
    // True when the file holds any table (with version 0: another program's).
    bool holdsAnyTable();
    // The version of a log table named like ours but newer than any version
    // this program knows ("qso_table_v010"); 0 when there is none.
    int newerLogTableVersion();
    void setUpgradeStatementHook(QSOSchemaUpgrader::StatementHook hook);

    bool dropTable(const QString &tableName);
    // "PRAGMA table_info" rows as maps with "cid", "name", "type", "notnull",
    // "default" (a null variant when the column has none) and "pk".
    QList<QVariantMap> columnsForTable(const QString &tableName);
    bool vacuum();

    // Contacts. Records read or inserted here carry this object as their
    // connection; update and delete work on the record's primary key.
    std::optional<QSOObject> initWithPrimaryKey(qint64 key);
    // False without a word when the call is empty.
    bool insertRecord(QSOObject &qso);
    bool updateRecord(QSOObject &qso, bool verbose);
    // Writes only the given columns (QSORowMapping::columnBits) of the record's row.
    bool updateColumns(QSOObject &qso, quint64 columns, bool verbose);
    // The same for many records, in the caller's transaction: how many, from
    // the first, were written (all, or up to the one that could not be).
    qsizetype updateColumnsOfRecords(std::span<const QSORecord> records, quint64 columns, bool verbose);
    bool deleteRecord(const QSOObject &qso, bool verbose);
    // Every row in table order, handed to the sink one by one while the
    // connection is held; repeated short texts share one string.
    bool loadRecords(const std::function<void(QSOObject &&)> &sink);
    // The number of rows of the log table, -1 when it cannot be read: lets a
    // load size its list once instead of growing it row by row.
    qint64 recordCount();
    // Runs the work in one write transaction, holding the connection for the
    // whole run so no other thread's statement lands in it. Committed when the
    // work answers true; rolled back when it answers false or the commit fails
    // (a full disk), and then false with the message kept.
    bool runInTransaction(const std::function<bool()> &work);
    // Releases the cached statements (they are prepared again on next use).
    void finalizeStatements();

private:
    static int busyHandler(void *context, int count);
    void rememberError();

    QSOLogNotifier *m_notifier;
    // Recursive, so a load's sink may ask the same connection for more.
    mutable std::recursive_mutex m_mutex;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<QSORowMapping> m_rows;
    QString m_path;
    QString m_lastError;
    int m_backupVersion = 0;
    QSOSchemaUpgrader::Blocker m_upgradeBlocker = QSOSchemaUpgrader::Blocker::None;
    QSOSchemaUpgrader::StatementHook m_statementHook;
};
