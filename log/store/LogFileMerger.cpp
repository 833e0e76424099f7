/*
 * Loads the other log completely into memory, then inserts its records into the target in one
 * transaction, which the callback rolls back by returning false. A stop is asked for before the
 * transaction and after each insert, so one noticed after the last insert still undoes the whole
 * merge. The result starts as Failed, and only a commit or a stop changes that.
 */
#include "log/store/LogFileMerger.h"

#include "log/store/LogFileCopier.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOSchema.h"
#include "platform/DebugLog.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

QString versionText(int version)
{
    // Pads with zeros to three digits: 7 becomes "007".
    return QStringLiteral("%1").arg(version, 3, 10, QLatin1Char('0'));
}

} // namespace

LogFileMerger::Result LogFileMerger::merge(const QString &sourcePath, QSODatabase &target,
                                           const StopRequested &stopRequested, const Progress &progress)
{
    Result result;
    std::vector<QSOObject> records;
    if (!readSource(sourcePath, &records))
        return result;
    debugLog(QStringLiteral("mergeDatabase:DB sqlite3_step Complete:[%1]").arg(SQLITE_DONE));

    if (stopRequested && stopRequested()) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    // The callback returns false both for a failed insert and for a stop; this flag tells the two
    // apart afterwards.
    bool stopped = false;
    int merged = 0;
    const bool committed = target.runInTransaction([&] {
        for (QSOObject &record : records) {
            if (!target.insertRecord(record)) {
                debugLog(QStringLiteral("mergeDatabase:call:[%1] insertIntoDatabase Error").arg(record.call()));
                return false;
            }
            ++merged;
            // Runs before the commit, so the number reported can still be rolled back.
            if (progress)
                progress(merged);
            if (stopRequested && stopRequested()) {
                stopped = true;
                return false;
            }
        }
        return true;
    });
    if (committed) {
        result.outcome = Outcome::Merged;
        result.records = std::move(records);
    } else if (stopped) {
        debugLog(QStringLiteral("mergeDatabase:stopped after %1 records, none kept").arg(merged));
        result.outcome = Outcome::Cancelled;
    } else {
        debugLog(QStringLiteral("mergeDatabase:[%1] rolled back, no record merged: %2")
                     .arg(sourcePath, target.lastErrorMessage()));
    }
    return result;
}

// Reads the other file from a private copy, upgraded there when it is older.
bool LogFileMerger::readSource(const QString &sourcePath, std::vector<QSOObject> *records)
{
    // Declared before the database object and so destroyed after it: the copy is let go before the
    // folder is removed with its contents.
    const QTemporaryDir workFolder;
    const QString copyPath = workFolder.filePath(QFileInfo(sourcePath).fileName());
    QString error;
    if (!workFolder.isValid() || !LogFileCopier::copyLogFile(sourcePath, copyPath, &error)) {
        debugLog(QStringLiteral("mergeDatabase:Failed to open [%1] db %2")
                     .arg(sourcePath, workFolder.isValid() ? error : workFolder.errorString()));
        return false;
    }
    QSODatabase copy;
    if (!copy.open(copyPath, QSODatabase::OpenMode::ReadWrite)) {
        debugLog(QStringLiteral("mergeDatabase:Failed to open [%1] db %2").arg(sourcePath, copy.lastErrorMessage()));
        return false;
    }
    if (!bringCopyToCurrentVersion(copy, sourcePath))
        return false;
    // Records read before a failure stay in the vector, but merge returns without using them.
    const bool read = copy.loadRecords([&](QSOObject &&record) { records->push_back(std::move(record)); });
    if (!read) {
        debugLog(QStringLiteral("mergeDatabase:DB initWithPrimaryKey QSO Error"));
        debugLog(QStringLiteral("mergeDatabase:DB sqlite3_step Error:[%1]").arg(copy.lastErrorMessage()));
        return false;
    }
    return true;
}

// Upgrades versions from 1 up to the one before the current, accepts the current one as it is, and
// refuses the rest, including newer files.
bool LogFileMerger::bringCopyToCurrentVersion(QSODatabase &copy, const QString &sourcePath)
{
    const int version = copy.readVersion();
    if (version >= 1 && version < QSOSchema::currentVersion) {
        // Names the version being worked on if the upgrade fails, even before the first callback.
        // Each callback logs the step before it: from version 3, a call with 5 logs "004", and the
        // last step is logged after upgrade returns.
        int reaching = version + 1;
        const bool upgraded = copy.upgrade(version, [&](int toVersion) {
            if (toVersion > version + 1)
                debugLog(QStringLiteral("mergeDatabase:[%1] Converted to Version %2 db")
                             .arg(sourcePath, versionText(toVersion - 1)));
            reaching = toVersion;
        });
        if (!upgraded) {
            debugLog(QStringLiteral("mergeDatabase:Failed to convert [%1] to Version %2 db")
                         .arg(sourcePath, versionText(reaching)));
            return false;
        }
        debugLog(QStringLiteral("mergeDatabase:[%1] Converted to Version %2 db")
                     .arg(sourcePath, versionText(QSOSchema::currentVersion)));
        return true;
    }
    if (version != QSOSchema::currentVersion) {
        // No statement is prepared here; the result code and the SQL are only text for the log
        // line.
        debugLog(QStringLiteral("mergeDatabase:sqlite3_prepare_v2:result:[%1]sql:[SELECT pk FROM %2]")
                     .arg(SQLITE_ERROR)
                     .arg(QSOSchema::currentTableName()));
        return false;
    }
    return true;
}
