#pragma once

#include <QString>
#include <functional>

struct sqlite3;
class QSOLogNotifier;

// Brings a log file of version 1 to 7 up to the current version, one version at
// a time. Before each step a copy of the file is saved beside it (LogBackupCopy),
// and once the step is done the user is told where; a step runs in one
// transaction, so a failure or a killed process leaves the file at the version
// it had. A log whose file or folder cannot be written is left alone, with no
// copy made.
class QSOSchemaUpgrader
{
public:
    // Why the chain could not start: the log then has no backup and is as it was.
    enum class Blocker { None, FolderReadOnly, FileNotWritable };

    // Told the version a step is about to reach (for status texts).
    using StepObserver = std::function<void(int toVersion)>;
    // Called after each statement of a step, inside its transaction, and
    // with "BACKUP COPY" part-way through a backup copy; lets a test stop the
    // process at a known point.
    using StatementHook = std::function<void(int toVersion, const QString &statement)>;

    QSOSchemaUpgrader(sqlite3 *db, QString logPath, QSOLogNotifier *notifier);

    // The chain from fromVersion to the current version; false at the first
    // backup or step that fails, the file then holding the last version reached.
    bool upgrade(int fromVersion, const StepObserver &beforeStep = {});

    // One step: the table of toVersion − 1 becomes the table of toVersion.
    bool convertToVersion(int toVersion);

    // Copies the log beside itself under the first free backup name (or finds
    // a backup that already holds exactly this file); answers the copy's
    // path, or empty when there is none.
    QString backupLogFile(int version);
    // Why the chain stopped when it stopped outside SQLite (the file or folder
    // cannot be written, no backup); empty otherwise.
    QString failureReason() const { return m_failureReason; }
    Blocker blocker() const { return m_blocker; }

    int backupVersion() const { return m_backupVersion; }
    void setStatementHook(StatementHook hook) { m_statementHook = std::move(hook); }

    // The log's file name without its extension and without a backup suffix.
    static QString backupRoot(const QString &logPath);
    static QString backupFileName(const QString &root, int version, int attempt);

    // Tells the user the log moved on to version + 1 and where the old one lies.
    static void logFileUpgradedNotice(QSOLogNotifier *notifier, const QString &location, int version);

private:
    bool runStepStatement(int toVersion, const char *label, const QString &sql);
    bool canBeWritten();
    void keepSqliteReason();

    sqlite3 *m_db;
    QString m_logPath;
    QSOLogNotifier *m_notifier;
    int m_backupVersion = 0;
    QString m_failureReason;
    Blocker m_blocker = Blocker::None;
    StatementHook m_statementHook;
};
