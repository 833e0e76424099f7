#include "log/store/QSOSchemaUpgrader.h"

#include "core/ThreadChecks.h"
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

constexpr int kBackupAttempts = 100;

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

// A consistent copy through SQLite's backup, which holds the source's read lock
// while it copies, so a writer elsewhere cannot tear it.
bool copyDatabase(sqlite3 *source, const QString &targetPath, QString *error)
{
    sqlite3 *target = nullptr;
    int result = sqlite3_open_v2(targetPath.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK) {
        if (sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main")) {
            result = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (result == SQLITE_DONE)
                result = SQLITE_OK;
            else
                *error = QString::fromUtf8(sqlite3_errstr(result));
        } else {
            result = sqlite3_errcode(target);
            *error = QSOSqlStatement::errorMessage(target);
        }
    } else {
        *error = target ? QSOSqlStatement::errorMessage(target) : QString::fromUtf8(sqlite3_errstr(result));
    }
    sqlite3_close(target);
    return result == SQLITE_OK;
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
    if (fromVersion < 1 || fromVersion >= QSOSchema::currentVersion)
        return fromVersion == QSOSchema::currentVersion;
    for (int version = fromVersion; version < QSOSchema::currentVersion; ++version) {
        if (beforeStep)
            beforeStep(version + 1);
        if (backupLogFile(version).isEmpty()) {
            debugLog(QStringLiteral("%1: no backup copy of %2 could be made, log left at version %3")
                         .arg(stepName(version + 1), m_logPath)
                         .arg(version));
            return false;
        }
        if (!convertToVersion(version + 1))
            return false;
    }
    return true;
}

bool QSOSchemaUpgrader::convertToVersion(int toVersion)
{
    if (toVersion < 2 || toVersion > QSOSchema::currentVersion)
        return false;
    if (toVersion <= 4)
        debugLog(QStringLiteral("Converting db to Version %1").arg(toVersion));

    QSOSqlTransaction transaction(m_db);
    if (!transaction.isActive()) {
        debugLog(QStringLiteral("%1:SQLite:BEGIN result:[%2] %3")
                     .arg(stepName(toVersion))
                     .arg(transaction.beginResult())
                     .arg(QSOSqlStatement::errorMessage(m_db)));
        return false;
    }
    const QString oldTable = QSOSchema::quotedIdentifier(QSOSchema::tableNameForVersion(toVersion - 1));
    const QString temporary = QSOSchema::temporaryTableName(toVersion - 1);
    const QString columns = quotedColumns(QSOSchema::copiedColumnsForStep(toVersion));
    const QString newTable = QSOSchema::quotedIdentifier(QSOSchema::tableNameForVersion(toVersion));

    if (!runStepStatement(toVersion, "ALTER TABLE",
                          QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(oldTable, temporary))
        || !runStepStatement(toVersion, "CREATE TABLE", QSOSchema::createTableStatement(toVersion))
        || !runStepStatement(toVersion, "INSERT INTO",
                             QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3;")
                                 .arg(newTable, columns, temporary))
        || !QSOSchemaVersion::dropTable(m_db, temporary)) {
        return false;
    }
    if (m_statementHook)
        m_statementHook(toVersion, QStringLiteral("DROP TABLE"));
    const int commitResult = transaction.commit();
    if (commitResult != SQLITE_OK) {
        debugLog(QStringLiteral("%1:SQLite:COMMIT result:[%2] %3")
                     .arg(stepName(toVersion))
                     .arg(commitResult)
                     .arg(QSOSqlStatement::errorMessage(m_db)));
        return false;
    }
    return true;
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
    m_backupVersion = version;
    if (m_logPath.isEmpty())
        return {};
    const QString root = backupRoot(m_logPath);
    const QDir folder = QFileInfo(m_logPath).absoluteDir();
    for (int attempt = 1; attempt <= kBackupAttempts; ++attempt) {
        const QString name = backupFileName(root, version, attempt);
        const QString path = folder.filePath(name);
        debugLog(QStringLiteral("backup_db %1 backup file:[%2]").arg(attempt).arg(name));
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            debugLog(QStringLiteral("backup_db:error:%1").arg(claim.errorString()));
            if (QFileInfo::exists(path))
                continue;
            return {};
        }
        claim.close();
        QString error;
        if (!copyDatabase(m_db, path, &error)) {
            debugLog(QStringLiteral("backup_db:error:%1").arg(error));
            QFile::remove(path);
            return {};
        }
        const QString location = QUrl::fromLocalFile(path).toString();
        QSOLogNotifier *notifier = m_notifier;
        DispatchQueue::main()->async(
            [notifier, location, version] { logFileUpgradedNotice(notifier, location, version); });
        return path;
    }
    return {};
}

QString QSOSchemaUpgrader::backupRoot(const QString &logPath)
{
    const QFileInfo info(logPath);
    QString root = info.fileName();
    const QString extension = info.suffix();
    if (!extension.isEmpty())
        root.remove(QLatin1Char('.') + extension);
    debugLog(QStringLiteral("backup_db log file root:[%1]").arg(root));
    if (root.contains(QLatin1String(".v")) && root.contains(QLatin1String("_backup"))) {
        root.truncate(root.indexOf(QLatin1String(".v")));
        debugLog(QStringLiteral("backup_db log file root:[%1]").arg(root));
    }
    return root;
}

QString QSOSchemaUpgrader::backupFileName(const QString &root, int version, int attempt)
{
    return QStringLiteral("%1.v%2_backup%3.sql")
        .arg(root)
        .arg(version, 3, 10, QLatin1Char('0'))
        .arg(attempt, 3, 10, QLatin1Char('0'));
}

void QSOSchemaUpgrader::logFileUpgradedNotice(QSOLogNotifier *notifier, const QString &location, int version)
{
    threadCheckWarning();
    debugLog(QStringLiteral("Your Log will be updated to Version %1, Your old log has been saved here: %2")
                 .arg(version + 1)
                 .arg(location));
    if (notifier)
        notifier->showNotificationWithTitle(
            QStringLiteral("Your Log has been updated"),
            QStringLiteral("New log is V%1, Old log saved here: %2").arg(version + 1).arg(location));
}
