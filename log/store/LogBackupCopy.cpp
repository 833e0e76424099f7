/*
 * Saves a log as a numbered backup in its own folder, or finds one there that already holds it.
 * make first clears leftover temporary copies. In write-ahead mode SQLite's backup interface then
 * writes the new copy; otherwise the file's bytes are hashed, looked for among the existing
 * backups, copied and read back. Both ways end in renameToFreeName, so a numbered name is given
 * only to a finished copy. Failure is reported as an empty path with a text in *error, and the
 * temporary file is removed.
 */
#include "log/store/LogBackupCopy.h"

#include "log/store/LogBackupCheck.h"
#include "log/store/QSOSqlStatement.h"
#include "log/store/SqliteLibrary.h"
#include "platform/DebugLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr int kBackupAttempts = 100;
constexpr qint64 kChunkBytes = 64 * 1024;
const QString temporarySuffix = QStringLiteral(".partial");

// The file is read through the hash in blocks, not loaded whole. size may be null when the caller
// needs only the hash.
bool hashOfFile(const QString &path, QByteArray *hash, qint64 *size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    if (!sha.addData(&file))
        return false;
    *hash = sha.result();
    if (size)
        *size = file.size();
    return true;
}

// Holds SQLite's shared lock on the log while it lives: no other program can
// commit a change to the file, so its bytes on disk stay one consistent log
// while they are copied.
class ReadLock
{
public:
    explicit ReadLock(sqlite3 *db)
        : m_db(db)
    {
        if (QSOSqlStatement::execute(db, QStringLiteral("BEGIN DEFERRED;")) != SQLITE_OK)
            return;
        m_open = true;
        // BEGIN DEFERRED takes no lock by itself; the first read does, so the schema table is read
        // at once. If that read fails, held() stays false.
        QSOSqlStatement read(db, QStringLiteral("SELECT count(*) FROM sqlite_master;"));
        m_held = read.isPrepared() && read.step() == SQLITE_ROW;
    }
    ~ReadLock()
    {
        if (m_open)
            QSOSqlStatement::execute(m_db, QStringLiteral("COMMIT;"));
    }
    bool held() const { return m_held; }

private:
    sqlite3 *m_db;
    // Kept apart from m_held: a transaction that began but could not read must still be ended by
    // the destructor.
    bool m_open = false;
    bool m_held = false;
};

bool inWriteAheadLogMode(sqlite3 *db)
{
    QSOSqlStatement mode(db, QStringLiteral("PRAGMA journal_mode;"));
    return mode.isPrepared() && mode.step() == SQLITE_ROW
           && mode.columnText(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

} // namespace

LogBackupCopy::LogBackupCopy(sqlite3 *db, QString logPath)
    : m_db(db)
    , m_logPath(std::move(logPath))
{
}

QString LogBackupCopy::make(int version, QString *error)
{
    const QString root = backupRoot(m_logPath, true);
    const QString temporary = QFileInfo(m_logPath).absoluteDir().filePath(temporaryFileName(root, version));
    // Must run before the new copy is written, because its pattern matches the new temporary name
    // as well.
    removeStaleCopies(m_logPath);

    if (inWriteAheadLogMode(m_db)) {
        {
            const ReadLock lock(m_db);
            // When the lock is not had, the comparison is skipped and a new copy is made. The
            // inner block ends this read transaction before SQLite starts copying.
            const QString existing = lock.held() ? backupHoldingTheLog(root, version) : QString();
            if (!existing.isEmpty())
                return existing;
        }
        // Part of the log may still be in its write-ahead file: SQLite copies it.
        if (!copyThroughSqlite(temporary, error)) {
            QFile::remove(temporary);
            return {};
        }
        return renameToFreeName(temporary, root, version, error);
    }

    const ReadLock lock(m_db);
    if (!lock.held()) {
        *error = QSOSqlStatement::errorMessage(m_db);
        return {};
    }
    QByteArray logHash;
    qint64 logSize = 0;
    if (!hashOfFile(m_logPath, &logHash, &logSize)) {
        *error = QStringLiteral("%1 could not be read").arg(m_logPath);
        return {};
    }
    // The byte comparison goes first because it is the cheaper one; only when no backup has the
    // same bytes are tables and rows compared.
    QString existing = identicalBackup(root, version, logHash, logSize);
    if (!existing.isEmpty()) {
        debugLog(QStringLiteral("backup_db:[%1] already holds this log, no new copy made").arg(existing));
        return existing;
    }
    existing = backupHoldingTheLog(root, version);
    if (!existing.isEmpty())
        return existing;
    QByteArray copiedHash;
    if (!copyBytes(temporary, &copiedHash, error)) {
        QFile::remove(temporary);
        return {};
    }
    // Checked against what is on disk now, not against what was written.
    QByteArray storedHash;
    qint64 storedSize = -1;
    // The first test catches a log that changed between being hashed and being copied; the others
    // catch a temporary file that does not hold what was read. Any mismatch gives up the copy
    // before it can get a backup name.
    if (copiedHash != logHash || !hashOfFile(temporary, &storedHash, &storedSize) || storedHash != logHash
        || storedSize != logSize) {
        *error = QStringLiteral("the copy of %1 does not match the log").arg(m_logPath);
        QFile::remove(temporary);
        return {};
    }
    return renameToFreeName(temporary, root, version, error);
}

QString LogBackupCopy::identicalBackup(const QString &root, int version, const QByteArray &logHash, qint64 logSize) const
{
    for (const QString &path : backupsOfVersion(root, version)) {
        QByteArray hash;
        // The size is compared first, so a backup of another length is never hashed. One that
        // cannot be read is passed over.
        if (QFileInfo(path).size() == logSize && hashOfFile(path, &hash, nullptr) && hash == logHash)
            return path;
    }
    return {};
}

QStringList LogBackupCopy::backupsOfVersion(const QString &root, int version) const
{
    const QDir folder = QFileInfo(m_logPath).absoluteDir();
    const QString log = QFileInfo(m_logPath).canonicalFilePath();
    QStringList paths;
    // The numbers are walked up to the first gap: with 001, 002 and 004 present, 004 is not looked
    // at.
    for (int attempt = 1; attempt <= kBackupAttempts; ++attempt) {
        const QFileInfo info(folder.filePath(backupFileName(root, version, attempt)));
        if (!info.exists())
            break;
        // A log opened from one of its backups is no backup of itself.
        if (info.canonicalFilePath() != log)
            paths.append(info.filePath());
    }
    return paths;
}

QString LogBackupCopy::backupHoldingTheLog(const QString &root, int version) const
{
    // Rolling back a step a killed run left behind can leave the log's bytes
    // other than its backup's while every row is the same: a whole backup of
    // the same rows is kept, one cut short or damaged is made again.
    LogBackupCheck check(m_db);
    // One check object serves all the candidates, so the log's own rows are digested at most once.
    for (const QString &path : backupsOfVersion(root, version)) {
        if (check.holdsTheLog(path)) {
            debugLog(QStringLiteral("backup_db:[%1] is whole and holds every row of this log, no new copy made")
                         .arg(path));
            return path;
        }
    }
    return {};
}

// Hashes the chunks as they are read from the log, so make can tell whether it copied the same
// bytes it hashed before. On failure a partial target may remain, which make removes.
bool LogBackupCopy::copyBytes(const QString &target, QByteArray *hash, QString *error)
{
    QFile source(m_logPath);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = copy.errorString();
        return false;
    }
    QCryptographicHash sha(QCryptographicHash::Sha256);
    bool first = true;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunkBytes);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            *error = source.errorString();
            return false;
        }
        if (copy.write(chunk) != chunk.size()) {
            *error = copy.errorString();
            return false;
        }
        sha.addData(chunk);
        // The hook runs once, after the first chunk has left Qt's buffer, so a partial file really
        // exists at that moment. An empty log has no chunk and never calls it.
        if (first && m_copyHook) {
            copy.flush();
            m_copyHook();
        }
        first = false;
    }
    // On disk before the rename makes it a backup.
    if (!copy.flush() || ::fsync(copy.handle()) != 0) {
        *error = copy.errorString();
        return false;
    }
    copy.close();
    *hash = sha.result();
    return true;
}

bool LogBackupCopy::copyThroughSqlite(const QString &target, QString *error)
{
    // SQLite would open a file already there as an existing database, so the target is removed to
    // start from a new one.
    QFile::remove(target);
    sqlite3 *copy = nullptr;
    SqliteLibrary::configureOnce();
    int result = sqlite3_open_v2(target.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result == SQLITE_OK) {
        if (sqlite3_backup *backup = sqlite3_backup_init(copy, "main", m_db, "main")) {
            // -1 copies all pages in one step. Success is reported as SQLITE_DONE, which is turned
            // into SQLITE_OK so that the return below has a single success value to test.
            result = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (result == SQLITE_DONE)
                result = SQLITE_OK;
            else
                *error = QString::fromUtf8(sqlite3_errstr(result));
        } else {
            // When the backup cannot be started, SQLite leaves the error code and message on the
            // destination connection, not on the log's.
            result = sqlite3_errcode(copy);
            *error = QSOSqlStatement::errorMessage(copy);
        }
    } else {
        *error = copy ? QSOSqlStatement::errorMessage(copy) : QString::fromUtf8(sqlite3_errstr(result));
    }
    sqlite3_close(copy);
    return result == SQLITE_OK;
}

QString LogBackupCopy::renameToFreeName(const QString &temporary, const QString &root, int version, QString *error) const
{
    const QDir folder = QFileInfo(m_logPath).absoluteDir();
    for (int attempt = 1; attempt <= kBackupAttempts; ++attempt) {
        const QString name = backupFileName(root, version, attempt);
        const QString path = folder.filePath(name);
        debugLog(QStringLiteral("backup_db %1 backup file:[%2]").arg(attempt).arg(name));
        if (QFileInfo::exists(path)) {
            debugLog(QStringLiteral("backup_db:error:%1 exists").arg(name));
            continue;
        }
        // Never replaces a file that appeared meanwhile.
        QFile file(temporary);
        if (file.rename(path))
            return path;
        // A name taken between the test above and the rename only moves the search to the next
        // number; any other failure ends it.
        if (QFileInfo::exists(path))
            continue;
        *error = file.errorString();
        debugLog(QStringLiteral("backup_db:error:%1").arg(*error));
        break;
    }
    // An empty text here means that the loop ran through all its numbers. This relies on the
    // caller passing *error in empty, since an older text would be kept instead.
    if (error->isEmpty())
        *error = QStringLiteral("all %1 backup names of version %2 are taken").arg(kBackupAttempts).arg(version);
    QFile::remove(temporary);
    return {};
}

void LogBackupCopy::removeStaleCopies(const QString &logPath)
{
    const QDir folder = QFileInfo(logPath).absoluteDir();
    const QString root = backupRoot(logPath);
    // For the root "log" this matches "log.v012_backup.partial" and also
    // "log.v012_backup.partial-journal", while a numbered backup such as "log.v012_backup001.sql"
    // does not match. Hidden files are included for logs whose name starts with a dot.
    const QStringList stale = folder.entryList({root + QStringLiteral(".v*_backup") + temporarySuffix + QLatin1Char('*')},
                                               QDir::Files | QDir::Hidden);
    for (const QString &name : stale) {
        if (QFile::remove(folder.filePath(name)))
            debugLog(QStringLiteral("backup_db:removed the unfinished copy %1").arg(name));
    }
}

QString LogBackupCopy::backupRoot(const QString &logPath, bool logLines)
{
    const QFileInfo info(logPath);
    QString root = info.fileName();
    const QString extension = info.suffix();
    if (!extension.isEmpty())
        root.remove(QLatin1Char('.') + extension);
    if (logLines)
        debugLog(QStringLiteral("backup_db log file root:[%1]").arg(root));
    // A log that is itself a backup goes back to its first name, so suffixes do not pile up:
    // "log.v012_backup003.sql" loses its extension, is cut at ".v" and gives "log".
    if (root.contains(QLatin1String(".v")) && root.contains(QLatin1String("_backup"))) {
        root.truncate(root.indexOf(QLatin1String(".v")));
        if (logLines)
            debugLog(QStringLiteral("backup_db log file root:[%1]").arg(root));
    }
    return root;
}

QString LogBackupCopy::backupFileName(const QString &root, int version, int attempt)
{
    // Root "log", version 12 and attempt 3 give "log.v012_backup003.sql". Three digits are a
    // minimum width, so a longer number is not cut.
    return QStringLiteral("%1.v%2_backup%3.sql")
        .arg(root)
        .arg(version, 3, 10, QLatin1Char('0'))
        .arg(attempt, 3, 10, QLatin1Char('0'));
}

// There is no attempt number, so a version has one temporary name, and its ending keeps
// backupsOfVersion from taking it for a backup.
QString LogBackupCopy::temporaryFileName(const QString &root, int version)
{
    return QStringLiteral("%1.v%2_backup%3").arg(root).arg(version, 3, 10, QLatin1Char('0')).arg(temporarySuffix);
}
