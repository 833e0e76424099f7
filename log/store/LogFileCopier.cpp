/*
 * Opens the source read-only and the target for writing, then lets SQLite's backup interface carry
 * the pages across, trying again while a lock is in the way. Both connections live in an inner
 * scope, so they are closed before a failed copy is deleted.
 */
#include "log/store/LogFileCopier.h"

#include "log/store/SqliteLibrary.h"

#include <QFile>
#include <sqlite3.h>
#include <thread>

namespace {

// Closes a connection however the copy ends.
struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close(db); }
    QString message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

bool openConnection(Connection &connection, const QString &path, int flags, QString *error)
{
    SqliteLibrary::configureOnce();
    // SQLite usually hands back a handle even when opening fails: message() reads the error text
    // from it, and the destructor still has to close it.
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &connection.db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK)
        *error = connection.message();
    return result == SQLITE_OK;
}

int copyAllPages(sqlite3_backup *backup)
{
    int result = SQLITE_OK;
    // The first try is not counted as a retry, so there are at most 16 steps and 1.6 seconds of
    // pauses.
    for (int attempt = 0; attempt <= LogFileCopier::busyRetries; ++attempt) {
        // -1 asks for all remaining pages at once, so success is SQLITE_DONE, not SQLITE_OK.
        result = sqlite3_backup_step(backup, -1);
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(LogFileCopier::busyPauseMSecs));
    }
    return result;
}

} // namespace

bool LogFileCopier::copyLogFile(const QString &sourcePath, const QString &copyPath, QString *error)
{
    QString message;
    bool copied = false;
    {
        Connection source;
        Connection copy;
        if (openConnection(source, sourcePath, SQLITE_OPEN_READONLY, &message)
            && openConnection(copy, copyPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &message)) {
            sqlite3_backup *backup = sqlite3_backup_init(copy.db, "main", source.db, "main");
            if (!backup) {
                message = copy.message();
            } else {
                const int stepResult = copyAllPages(backup);
                // Needed after a failed step too, since it frees the backup. It does not report a
                // busy or locked step as an error, so both results are checked.
                const int finishResult = sqlite3_backup_finish(backup);
                copied = stepResult == SQLITE_DONE && finishResult == SQLITE_OK;
                if (!copied)
                    message = QString::fromUtf8(sqlite3_errstr(stepResult == SQLITE_DONE ? finishResult : stepResult));
            }
        }
    }
    if (!copied) {
        QFile::remove(copyPath);
        if (error)
            *error = message;
    }
    return copied;
}
