#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

// The copy of a log saved beside it before an upgrade step. The copy is
// written under a temporary name in the same folder and renamed to its
// numbered backup name only once it is complete and matches the log, so a
// process killed while copying never leaves an empty or partial backup
// behind; the temporary copy it leaves is removed at the next open. A log
// that already has a whole backup of the same version holding its bytes, or
// every one of its rows, gets no second copy.
class LogBackupCopy
{
public:
    // Called once part of the copy is written (a test stops the process there).
    using CopyHook = std::function<void()>;

    LogBackupCopy(sqlite3 *db, QString logPath);

    // The numbered backup of the log at this version, made now or found
    // identical; empty with *error set when none could be made.
    QString make(int version, QString *error);
    void setCopyHook(CopyHook hook) { m_copyHook = std::move(hook); }

    // Removes temporary copies (and their journals) that an interrupted
    // backup of this log left in its folder.
    static void removeStaleCopies(const QString &logPath);

    // The log's file name without its extension and without a backup suffix.
    static QString backupRoot(const QString &logPath, bool logLines = false);
    static QString backupFileName(const QString &root, int version, int attempt);
    static QString temporaryFileName(const QString &root, int version);

private:
    QStringList backupsOfVersion(const QString &root, int version) const;
    QString backupHoldingTheLog(const QString &root, int version) const;
    QString identicalBackup(const QString &root, int version, const QByteArray &logHash, qint64 logSize) const;
    bool copyBytes(const QString &target, QByteArray *hash, QString *error);
    bool copyThroughSqlite(const QString &target, QString *error);
    QString renameToFreeName(const QString &temporary, const QString &root, int version, QString *error) const;

    sqlite3 *m_db;
    QString m_logPath;
    CopyHook m_copyHook;
};
