/*
 * Carries a log from its stored version to the current one over a SQLite connection it is handed.
 * upgrade() first proves that the log can be written, then for each version saves a backup,
 * converts inside a transaction and queues a notice on the main queue; the first failure ends the
 * chain. A conversion renames the old table aside, creates the new one, copies the rows across and
 * drops the old table. The failure reason and the blocker are shared state: upgrade() clears them,
 * the methods it calls fill them in, and they can be read until the next run.
 */
#include "log/store/QSOSchemaUpgrader.h"

#include "core/ThreadChecks.h"
#include "log/store/LogBackupCopy.h"
#include "log/store/QSOLogNotifier.h"
#include "log/store/QSOSchema.h"
#include "log/store/QSOSchemaVersion.h"
#include "log/store/QSOSqlStatement.h"
#include "log/store/QSOSqlTransaction.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace {

QString stepName(int toVersion)
{
    return QStringLiteral("convert_db_to_version_%1").arg(toVersion);
}

// The later steps report every call; the early ones only their finalize results
// (and the step to 5 also the preparing of its rename). Failures always show.
bool logsSuccess(int toVersion, const char *call, const char *label)
{
    if (toVersion >= 6)
        return true;
    if (qstrcmp(call, "sqlite3_finalize") == 0)
        return true;
    return toVersion == 5 && qstrcmp(call, "sqlite3_prepare_v2") == 0 && qstrcmp(label, "ALTER TABLE") == 0;
}

// The caller decides what counts as failed, because the good result differs by call: SQLITE_OK for
// prepare and finalize, SQLITE_DONE for step.
void logCall(int toVersion, const char *call, const char *label, int result, bool failed)
{
    if (failed || logsSuccess(toVersion, call, label))
        debugLog(QStringLiteral("%1:SQLite:%2:%3 result:[%4]")
                     .arg(stepName(toVersion), QLatin1String(call), QLatin1String(label))
                     .arg(result));
}

QString quotedColumns(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(QSOSchema::quotedIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QSOSchemaUpgrader::QSOSchemaUpgrader(sqlite3 *db, QString logPath, QSOLogNotifier *notifier)
    : m_db(db)
    , m_logPath(std::move(logPath))
    , m_notifier(notifier)
{
}

bool QSOSchemaUpgrader::upgrade(int fromVersion, const StepObserver &beforeStep)
{
    m_failureReason.clear();
    m_blocker = Blocker::None;
    // The current version counts as success with nothing to do. Anything else outside the range is
    // refused, which includes the 0 and -1 that QSOSchemaVersion::read() gives for no log table
    // and for an unreadable file.
    if (fromVersion < 1 || fromVersion >= QSOSchema::currentVersion)
        return fromVersion == QSOSchema::currentVersion;
    // Checked before any copy is made: a log that cannot be converted gets
    // no backup, and no new one at every start.
    if (!canBeWritten()) {
        debugLog(QStringLiteral("%1: %2, log left at version %3")
                     .arg(stepName(fromVersion + 1), m_failureReason)
                     .arg(fromVersion));
        return false;
    }
    // From version 6, the first pass backs up version 6 and converts to 7, and the next backs up
    // 7. Each backup thus holds the log as it stood just before its own step, and steps already
    // committed stay in place when a later one fails.
    for (int version = fromVersion; version < QSOSchema::currentVersion; ++version) {
        if (beforeStep)
            beforeStep(version + 1);
        const QString backup = backupLogFile(version);
        if (backup.isEmpty()) {
            debugLog(QStringLiteral("%1: no backup copy of %2 could be made, log left at version %3")
                         .arg(stepName(version + 1), m_logPath)
                         .arg(version));
            return false;
        }
        if (!convertToVersion(version + 1))
            return false;
        // Told once the step is done, never before.
        const QString location = QUrl::fromLocalFile(backup).toString();
        // The lambda captures copies of the pointer, the location and the version instead of this,
        // so the queued notice does not depend on the upgrader still existing when it runs.
        QSOLogNotifier *notifier = m_notifier;
        DispatchQueue::main()->async(
            [notifier, location, version] { logFileUpgradedNotice(notifier, location, version); });
    }
    return true;
}

// SQLite needs the folder (for the journal of each step) and the file to be
// writable. A file SQLite could only open for reading is reported with
// SQLite's own reason; the write lock is then tried, which changes nothing.
bool QSOSchemaUpgrader::canBeWritten()
{
    const QFileInfo file(m_logPath);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isWritable()) {
        m_failureReason = QStringLiteral("its folder cannot be written, so the log cannot be updated");
        m_blocker = Blocker::FolderReadOnly;
        return false;
    }
    // The connection is asked as well as the file system, since it may have been opened for
    // reading only while the file's permissions allow writing. sqlite3_db_readonly answers 1 for
    // read-only and -1 for an unknown database name, hence the comparison with 1.
    if (!file.isWritable() || sqlite3_db_readonly(m_db, "main") == 1) {
        // No SQLite call has failed at this point, so the connection has no fitting message; the
        // text is looked up from the result code instead.
        m_failureReason = QStringLiteral("the file cannot be written, so the log cannot be updated (%1)")
                              .arg(QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)));
        m_blocker = Blocker::FileNotWritable;
        return false;
    }
    // IMMEDIATE takes the write lock at once. A plain BEGIN would succeed here and put off any
    // lock trouble until the first write.
    const int begin = QSOSqlStatement::execute(m_db, QStringLiteral("BEGIN IMMEDIATE;"));
    if (begin != SQLITE_OK) {
        const QString sqliteReason = QSOSqlStatement::errorMessage(m_db);
        // The low byte is SQLite's primary result code. An extended code such as 1032
        // (SQLITE_READONLY_DBMOVED) gives 8, SQLITE_READONLY, and so is recognised too. For other
        // codes the blocker stays None and only the reason is set.
        if ((begin & 0xff) == SQLITE_READONLY) {
            m_failureReason =
                QStringLiteral("the file cannot be written, so the log cannot be updated (%1)").arg(sqliteReason);
            m_blocker = Blocker::FileNotWritable;
        } else {
            // Another program holding the log, typically: worth a later try.
            m_failureReason = QStringLiteral("the log cannot be updated now (%1)").arg(sqliteReason);
        }
        return false;
    }
    // The lock has to be given up here: SQLite refuses a BEGIN inside an open transaction, so the
    // first conversion could not start its own.
    QSOSqlStatement::execute(m_db, QStringLiteral("ROLLBACK;"));
    return true;
}

// Makes no backup itself; upgrade() does that before calling it. Returning before the commit
// leaves the undoing to the transaction object.
bool QSOSchemaUpgrader::convertToVersion(int toVersion)
{
    // Step 2 is the lowest possible, as each step reads the table of toVersion - 1 and versions
    // start at 1.
    if (toVersion < 2 || toVersion > QSOSchema::currentVersion)
        return false;
    if (toVersion <= 4)
        debugLog(QStringLiteral("Converting db to Version %1").arg(toVersion));

    QSOSqlTransaction transaction(m_db);
    if (!transaction.isActive()) {
        keepSqliteReason();
        debugLog(QStringLiteral("%1:SQLite:BEGIN result:[%2] %3")
                     .arg(stepName(toVersion))
                     .arg(transaction.beginResult())
                     .arg(m_failureReason));
        return false;
    }
    const QString oldTable = QSOSchema::quotedIdentifier(QSOSchema::tableNameForVersion(toVersion - 1));
    // Left unquoted because dropTable() adds the quotes itself. The name goes bare into the two
    // statements below, so it must be a valid identifier without quotes. It carries the old
    // version, from which QSOSchemaVersion can tell where a leftover came from.
    const QString temporary = QSOSchema::temporaryTableName(toVersion - 1);
    const QString columns = quotedColumns(QSOSchema::copiedColumnsForStep(toVersion));
    const QString newTable = QSOSchema::quotedIdentifier(QSOSchema::tableNameForVersion(toVersion));

    // The chain stops at the first failing statement, so the old table is dropped only after its
    // rows were copied. For toVersion 5, the version 4 table is renamed, the version 5 table
    // created and filled, and the renamed one dropped. The same column list serves both halves of
    // the INSERT, which keeps source and target columns lined up.
    if (!runStepStatement(toVersion, "ALTER TABLE",
                          QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(oldTable, temporary))
        || !runStepStatement(toVersion, "CREATE TABLE", QSOSchema::createTableStatement(toVersion))
        || !runStepStatement(toVersion, "INSERT INTO",
                             QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;")
                                 .arg(newTable, columns, temporary))
        || !QSOSchemaVersion::dropTable(m_db, temporary)) {
        // Taken now: the rollback that follows replaces SQLite's message.
        keepSqliteReason();
        return false;
    }
    // The drop does not go through runStepStatement(), so the hook is called for it here, still
    // before the commit.
    if (m_statementHook)
        m_statementHook(toVersion, QStringLiteral("DROP TABLE"));
    const int commitResult = transaction.commit();
    if (commitResult != SQLITE_OK) {
        keepSqliteReason();
        debugLog(QStringLiteral("%1:SQLite:COMMIT result:[%2] %3")
                     .arg(stepName(toVersion))
                     .arg(commitResult)
                     .arg(m_failureReason));
        return false;
    }
    return true;
}

// "not an error" is SQLite's text for SQLITE_OK. In that case, or with an empty message, the
// reason recorded earlier is left as it is.
void QSOSchemaUpgrader::keepSqliteReason()
{
    const QString message = QSOSqlStatement::errorMessage(m_db);
    if (!message.isEmpty() && message != QLatin1String("not an error"))
        m_failureReason = message;
}

bool QSOSchemaUpgrader::runStepStatement(int toVersion, const char *label, const QString &sql)
{
    QSOSqlStatement statement(m_db, sql);
    const int prepareResult = statement.prepareResult();
    logCall(toVersion, "sqlite3_prepare_v2", label, prepareResult, prepareResult != SQLITE_OK);
    if (prepareResult != SQLITE_OK)
        return false;
    const int stepResult = statement.step();
    logCall(toVersion, "sqlite3_step", label, stepResult, stepResult != SQLITE_DONE);
    // Finalized even after a failed step, so that this result is logged too, and before the hook
    // runs, so that the statement is no longer open then.
    const int finalizeResult = statement.finalize();
    logCall(toVersion, "sqlite3_finalize", label, finalizeResult, finalizeResult != SQLITE_OK);
    if (stepResult != SQLITE_DONE || finalizeResult != SQLITE_OK)
        return false;
    if (m_statementHook)
        m_statementHook(toVersion, QString::fromLatin1(label));
    return true;
}

QString QSOSchemaUpgrader::backupLogFile(int version)
{
    // Noted before the copy is tried, so it names the version last attempted even when no backup
    // came of it.
    m_backupVersion = version;
    if (m_logPath.isEmpty())
        return {};
    LogBackupCopy copy(m_db, m_logPath);
    // The hook gets the version the coming step will reach, as in its other calls: a backup of
    // version 4 reports 5.
    if (m_statementHook)
        copy.setCopyHook([this, version] { m_statementHook(version + 1, QStringLiteral("BACKUP COPY")); });
    QString error;
    const QString path = copy.make(version, &error);
    if (path.isEmpty()) {
        debugLog(QStringLiteral("backup_db:error:%1").arg(error));
        m_failureReason = QStringLiteral("no backup copy of the log could be made (%1), so it was not updated").arg(error);
    }
    return path;
}

QString QSOSchemaUpgrader::backupRoot(const QString &logPath)
{
    return LogBackupCopy::backupRoot(logPath, true);
}

QString QSOSchemaUpgrader::backupFileName(const QString &root, int version, int attempt)
{
    return LogBackupCopy::backupFileName(root, version, attempt);
}

void QSOSchemaUpgrader::logFileUpgradedNotice(QSOLogNotifier *notifier, const QString &location, int version)
{
    threadCheckWarning();
    // The location is filled in last, because a percent sequence inside the URL could be taken for
    // a place marker by a later arg().
    debugLog(QStringLiteral("Your Log will be updated to Version %1, Your old log has been saved here: %2")
                 .arg(version + 1)
                 .arg(location));
    if (notifier)
        notifier->showNotificationWithTitle(
            QStringLiteral("Your Log has been updated"),
            QStringLiteral("New log is V%1, Old log saved here: %2").arg(version + 1).arg(location));
}
