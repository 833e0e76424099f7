/*
 * Opens, closes and checks the log's SQLite file. An open takes the busy mark, closes the old log,
 * reads the new file through a LogOpenJob, gives the mark back and then uses the main queue to
 * save fixed-up records, sort and announce the result. openDB reads on the openDB queue,
 * openDBSync on the calling thread. The error text, the oldest QSO and the records still to save
 * cross between threads in m_open, under its mutex. closeDB takes no busy mark itself: prepareOpen
 * runs with one held, and shutDown takes it for good first.
 */
#include "log/store/QSODataSource.h"

#include "core/ThreadChecks.h"
#include "core/UserAlert.h"
#include "log/store/ElapsedMilliseconds.h"
#include "log/store/LogOpenJob.h"
#include "log/store/LogStatusRules.h"
#include "log/store/LogStoreHost.h"
#include "log/store/QSODatabase.h"
#include "log/store/QSOSchema.h"
#include "platform/DebugLog.h"

#include <QFileInfo>

namespace {

// Starts with a slash because it is appended straight to a folder path.
const QString defaultLogFileName = QStringLiteral("/Vellumar.sql");

// A warning with one OK button; the log goes on without waiting for it.
void alertUser(const QString &message, const QString &text)
{
    UserAlertPresenter::presentWarning(message, text);
}

} // namespace

// Blocks the caller until the job has run, so a caller must not hold a lock that the job needs.
void QSODataSource::onMainQueueAndWait(const std::function<void()> &job) const
{
    DispatchQueue::main()->sync(job);
}

// finishOpenDB shows this text when an open fails. openDBThread replaces it once its job ends, so
// a text set earlier lasts only until then.
void QSODataSource::setOpenErrorMessage(const QString &message)
{
    std::lock_guard lock(m_open.mutex);
    m_open.openErrorMessage = message;
}

// Read under the mutex because openDBThread writes the value from another queue.
QDateTime QSODataSource::oldestQSOInLog() const
{
    std::lock_guard lock(m_open.mutex);
    return m_open.oldestQSOInLog;
}

// Hands out a copy of the list, so it stays as it was when the update job later swaps the member
// empty.
QSOList QSODataSource::openQSOsToSaveToDisk() const
{
    std::lock_guard lock(m_open.mutex);
    return m_open.openQSOsToSaveToDisk;
}

// Picks the log to open at start and warns about trouble with it. Only a missing file changes the
// choice to the default log; one that is unreadable or not writeable is reported, yet its path is
// still returned. A null remembered path skips the checks and goes straight to the default.
QString QSODataSource::startLogPath(const QString &rememberedPath, const QString &logFolder)
{
    const QString defaultPath = logFolder + defaultLogFileName;
    QString path = defaultPath;
    if (!rememberedPath.isNull()) {
        path = rememberedPath;
        const QFileInfo file(path);
        // SQLite writes a journal beside the log for every change: a folder
        // that cannot be written makes every save fail, so say so now.
        const bool folderWritable = QFileInfo(file.absolutePath()).isWritable();
        // The branches go from no trouble to no file, each asking for one condition less, so only
        // the first trouble found is reported. A readable file that is not writeable, in a folder
        // that is not writeable either, gets the file warning alone.
        if (file.exists() && file.isReadable() && file.isWritable() && folderWritable) {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] is readable and writeable").arg(path));
        } else if (file.exists() && file.isReadable() && file.isWritable()) {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] folder not writeable. Check folder permissions").arg(path));
            alertUser(QStringLiteral("Log Folder Not Writeable"),
                      QStringLiteral("The folder of %1 cannot be written, so no change to the log can be "
                                     "saved. Check the folder's permissions")
                          .arg(path));
        } else if (file.exists() && file.isReadable()) {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] not writeable. Check file permissions").arg(path));
            alertUser(QStringLiteral("Log File Not Writeable"),
                      QStringLiteral("%1 is not writeable. Check file permissions").arg(path));
        } else if (file.exists()) {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] is not readable. Check file permissions").arg(path));
            alertUser(QStringLiteral("Log File Not Readable"),
                      QStringLiteral("%1 is not readable. Check file permissions").arg(path));
        } else {
            debugLog(QStringLiteral("startQSODataSource:dbname:[%1] no longer exists").arg(path));
            alertUser(QStringLiteral("Log File is Missing"),
                      QStringLiteral("%1 No longer exists. Open Default log %2").arg(path, defaultPath));
            path = defaultPath;
        }
    }
    // Tested afresh because the path may have become the default by now. This only chooses the
    // wording: no file is created here.
    if (QFileInfo::exists(path)) {
        debugLog(QStringLiteral("startQSODataSource:open dbname:[%1]").arg(path));
        emit statusChanged(QStringLiteral("Opening %1").arg(path));
    } else {
        debugLog(QStringLiteral("startQSODataSource:create dbname:[%1]").arg(path));
        emit statusChanged(QStringLiteral("Creating %1").arg(path));
    }
    return path;
}

// Returns before the file is read; the outcome arrives through the opened or failed signal.
void QSODataSource::openDB(const QString &path)
{
    debugLog(QStringLiteral("openDB: filePath:[%1]").arg(path));
    // Counted until the job holds the busy mark (or gives up): a job waiting
    // for the log meanwhile waits for this one.
    m_opensOnTheirWay.fetch_add(1);
    onMainQueue([this, path] {
        // Without a token the open ends before prepareOpen, so the log that is open now stays
        // open.
        const LogBusyToken token = lockDatabaseWithin(lockDeadline());
        // Counted down before the token is tested, so that both ways out are covered.
        m_opensOnTheirWay.fetch_sub(1);
        if (!token) {
            debugLog(QStringLiteral("openDB:the log stayed busy, [%1] not opened").arg(path));
            emit statusChanged(QStringLiteral("Database is busy"));
            emit failed(path, QStringLiteral("Database is busy"));
            return;
        }
        prepareOpen(path, token);
        // The token travels with the job because the mark must stay held across the change of
        // queue; openDBThread gives it back.
        m_queues.openDB->async([this, path, token] { openDBThread(path, token); });
    });
}

// Takes the same steps as openDB but reads the file on the calling thread, so the new log is in
// place, or the open has failed, when it returns. Fixed-up records are still saved on the updateDB
// queue and may be written later.
void QSODataSource::openDBSync(const QString &path)
{
    threadCheckWarning();
    debugLog(QStringLiteral("openDBSync: filePath:[%1]").arg(path));
    const LogBusyToken token = lockDatabaseWithin(lockDeadline());
    if (!token) {
        debugLog(QStringLiteral("openDBSync:the log stayed busy, [%1] not opened").arg(path));
        emit statusChanged(QStringLiteral("Database is busy"));
        emit failed(path, QStringLiteral("Database is busy"));
        return;
    }
    prepareOpen(path, token);
    openDBThread(path, token);
}

// Main thread, holding the busy mark taken for the open: the old log goes
// before the new one is read.
void QSODataSource::prepareOpen(const QString &path, const LogBusyToken &)
{
    // Sent before the close, so listeners hear of the change while the old log is still there.
    emit opening(path);
    if (dataBaseOpen())
        closeDB();
    // closeDB reads this flag to decide on a vacuum, so it may be cleared only after the old log
    // is gone.
    m_open.qsosWereDeleted = false;
    setDataBaseOpen(false);
    setMainDatabase(nullptr, path);
}

// Needs the busy mark and gives it back on both ways out. It must not touch the log after that
// without taking the mark again.
void QSODataSource::openDBThread(const QString &path, const LogBusyToken &token)
{
    setDataBaseOpen(false);
    const QFileInfo file(path);
    // A missing file passes this test and goes on to the job; only one that exists and cannot be
    // read stops here.
    if (file.exists() && !file.isReadable()) {
        debugLog(QStringLiteral("openDBThread:dbname:[%1] is not readable").arg(path));
        const QString message = QStringLiteral("%1 is not readable").arg(path);
        showStatusText(message);
        // This way out skips finishOpenDB. Nothing is left hanging, as busyChanged(true) has not
        // been sent yet.
        onMainQueue([this, path, message] { emit failed(path, message); });
        // The open ends here, and must not leave the log marked busy.
        unlockDatabase(token);
        return;
    }
    debugLog(QStringLiteral("openDBThread:dbname:[%1]").arg(path));
    onMainQueue([this, path] {
        emit busyChanged(true);
        emit statusChanged(QStringLiteral("Retrieving Data Base from %1").arg(path));
    });

    LogOpenJob job(*this, path);
    const bool opened = job.initializeDatabase();
    m_open.dbVersion = job.version();
    {
        std::lock_guard lock(m_open.mutex);
        // A successful open wipes the text of an earlier failure.
        m_open.openErrorMessage = opened ? QString() : job.errorMessage();
        m_open.oldestQSOInLog = job.oldestQSOInLog();
        m_open.openQSOsToSaveToDisk = job.fixedUp();
    }
    // The connection goes in before the flag turns true: in the other order another thread could
    // see an open log with no connection. A failed open leaves neither a connection nor a path.
    setMainDatabase(opened ? job.database() : nullptr, opened ? path : QString());
    setDataBaseOpen(opened);
    // Given back before the fixed-up records are saved, because writeQSOsToDisk is called below
    // without this token and tries for the mark just once. Were it still held here, that save
    // would be turned away as busy.
    unlockDatabase(token);

    onMainQueue([this, path, opened] {
        const qsizetype toUpdate = openQSOsToSaveToDisk().size();
        // With nothing to save the open finishes at once; otherwise finishOpenDB waits until the
        // update job has had its try.
        if (!opened || toUpdate == 0) {
            finishOpenDB(path);
            return;
        }
        emit statusChanged(QStringLiteral("%1 QSOs to update").arg(toUpdate));
        m_queues.updateDB->async([this, path] {
            QSOList toSave;
            {
                std::lock_guard lock(m_open.mutex);
                // Swapping empties the member under the lock, so the slow write can run without
                // holding the mutex.
                toSave.swap(m_open.openQSOsToSaveToDisk);
            }
            debugLog(QStringLiteral("openDBThread:%1 QSOs to update").arg(toSave.size()));
            // Takes the saved records out of toSave. A batch that fails is rolled back whole: if
            // one of three records cannot be written, all three remain.
            writeQSOsToDisk(toSave, QStringLiteral("openDB:Update"));
            if (!toSave.isEmpty()) {
                // Kept for a later try on this same file; a close or another
                // open drops them.
                std::lock_guard lock(m_open.mutex);
                m_open.openQSOsToSaveToDisk = toSave + m_open.openQSOsToSaveToDisk;
            }
            // Runs whether or not the save worked, since a failed save does not make the open
            // fail.
            onMainQueue([this, path] { finishOpenDB(path); });
        });
    });
}

// Both outcomes of openDBThread's job end here, on the main thread.
void QSODataSource::finishOpenDB(const QString &path)
{
    threadCheckWarning();
    // Read once, so that the sort, the text and the final signal all follow the same answer.
    const bool open = dataBaseOpen();
    if (open)
        safeSort(false);
    // Only now, with the log in the order it keeps: a listener that builds
    // something from it here (the search's call index, which holds
    // positions) would otherwise build it for an order the sort then undoes.
    emit recordsChanged();
    QString result;
    if (open) {
        result = QStringLiteral("%1 Records read from v%2 db: %3")
                     .arg(getFullLogArrayCount())
                     .arg(db_version())
                     .arg(path);
    } else {
        // The lock ends with this block, before the signals below go out, so a slot may call the
        // getters that take the same mutex.
        std::lock_guard lock(m_open.mutex);
        result = QStringLiteral("Error Opening %1 : %2").arg(path, m_open.openErrorMessage);
    }
    // Answers the busyChanged(true) sent by openDBThread.
    emit busyChanged(false);
    emit statusChanged(result);
    debugLog(QStringLiteral("finishOpenDB:result:[%1]").arg(result));
    if (open)
        emit opened(path);
    else
        emit failed(path, result);
    emit changed(QStringLiteral("openDBThread"));
}

// Does nothing unless the log is marked open and has a connection. The lists are emptied first,
// then the file is closed, and closed is sent last.
void QSODataSource::closeDB()
{
    // This shared pointer keeps the connection alive to the end of the method, even after
    // setMainDatabase drops the member's hold on it.
    const std::shared_ptr<QSODatabase> database = main_database();
    if (!dataBaseOpen() || !database)
        return;
    {
        // A time-out here or at the index sets is only logged: the file is closed all the same.
        NamedLockGuard arrayLock(m_qsoArrayLock, "closeDB", lockDeadline());
        if (arrayLock) {
            m_qsoArray.clear();
            logChanged();
        } else {
            debugLog(QStringLiteral("closeDB:time out trying to empty qso_array"));
        }
    }
    // Published after the list is emptied, so that readers of the shown snapshot let go of the old
    // records too.
    publishShownSnapshot(false);
    {
        NamedLockGuard setsLock(m_logSetsLock, "closeDB", lockDeadline());
        if (setsLock)
            emptyIndexSets();
        else
            debugLog(QStringLiteral("closeDB:timed out waiting for log_sets_lock"));
    }
    if (!LogStatusRules::orDefault(m_open.statusHost).shuttingDown())
        emit recordsChanged();

    const QString path = dbname();
    // VACUUM rewrites the whole file, so the time is spent only when deleted rows may have left
    // free pages to recover.
    if (m_open.qsosWereDeleted) {
        const auto started = std::chrono::steady_clock::now();
        const qint64 sizeBefore = QFileInfo(path).size();
        if (database->vacuum()) {
            // A new QFileInfo is needed because the class caches what it has read. A file of
            // 10,000,000 bytes that shrinks to 8,500,000 is logged as 1,500,000 recovered.
            const qint64 recovered = sizeBefore - QFileInfo(path).size();
            debugLog(QStringLiteral("closeDB: %1 [%2] bytes recovered by vacuum, [%3] ms elapsed.")
                         .arg(path)
                         .arg(recovered)
                         .arg(elapsedMilliseconds(started), 0, 'f', 4));
        }
    }
    // Must come before the close: SQLite's plain close refuses while prepared statements are
    // unfinalized.
    database->finalizeStatements();
    if (database->close())
        debugLog(QStringLiteral("closeDB: %1 closed.").arg(path));
    else
        debugLog(QStringLiteral("closeDB:failed to close database with message '%1'.").arg(database->lastErrorMessage()));

    // The log counts as closed from here even if the close above reported an error.
    setDataBaseOpen(false);
    setMainDatabase(nullptr, path);
    // The find results are records of the log that has just gone.
    if (dataFromFindArray())
        clearFindArray();
    m_open.dbVersion = 0;
    {
        std::lock_guard lock(m_open.mutex);
        if (!m_open.openQSOsToSaveToDisk.isEmpty()) {
            debugLog(QStringLiteral("closeDB:%1 fixed-up QSOs of %2 were not saved").arg(m_open.openQSOsToSaveToDisk.size()).arg(path));
            // These records belong to the closed file; kept, they would be taken for work on the
            // next one.
            m_open.openQSOsToSaveToDisk.clear();
        }
    }
    emit closed(path);
}

// Ends the use of the log. A running job gets up to jobStopWait to finish; after that the close
// goes ahead whether it stopped or not.
void QSODataSource::shutDown(std::chrono::milliseconds jobStopWait)
{
    // A job cut off in the middle of its transaction would leave part of its
    // work behind: the job, told to stop, rolls back and gives the mark back.
    if (dataBaseBusy() && !m_busy.isSetForGood()) {
        debugLog(QStringLiteral("QSODataSource:shutDown:waiting for the running job to stop"));
        if (!lockDatabaseWithin(jobStopWait))
            debugLog(QStringLiteral("QSODataSource:shutDown:the running job did not stop in time"));
    }
    lockDatabaseForGood();
    debugLog(QStringLiteral("QSODataSource:shutDown"));
    closeDB();
    // Sent even when no log was open, a case in which closeDB returns early and sends no closed
    // signal.
    onMainQueue([this] { emit closedForGood(); });
}

bool QSODataSource::shuttingDown() const
{
    return LogStatusRules::orDefault(m_open.statusHost).shuttingDown();
}

// Tests a file through a connection of its own, leaving the open log alone.
bool QSODataSource::validLogFile(const QString &path)
{
    threadCheckWarning();
    // Read-only: testing a file must neither create it nor change it.
    QSODatabase database;
    // Stays 0 when the file cannot be opened, which is below the valid range and so refuses it.
    int version = 0;
    bool valid = false;
    if (database.open(path, QSODatabase::OpenMode::ReadOnly)) {
        version = database.readVersion();
        // A version one above the newest known is refused just like 0 or -1, but only -1 brings up
        // an alert.
        valid = version >= 1 && version <= QSOSchema::newestKnownVersion;
        if (version == -1)
            alertUser(QStringLiteral("Error Opening Log"), QStringLiteral("No valid Vellumar table in file."));
        if (!database.close())
            debugLog(QStringLiteral("validLogFile:Error: failed to close database with message '%1'.")
                         .arg(database.lastErrorMessage()));
    }
    if (valid)
        debugLog(QStringLiteral("validLogFile:Version:[%1] Log is Valid [%2] ").arg(version).arg(path));
    else
        debugLog(QStringLiteral("validLogFile:Version:[%1] Log NOT Valid [%2] ").arg(version).arg(path));
    return valid;
}

// True only when the log is open and idle. It takes no busy mark, so a job may start right after
// the answer, and a caller that needs the log to itself must still acquire the mark.
bool QSODataSource::dbAvailableWithAlert()
{
    const bool open = dataBaseOpen();
    if (open && !dataBaseBusy())
        return true;
    const bool onMainThread = DispatchQueue::isMainThread();
    if (onMainThread)
        LogStatusRules::orDefault(m_open.statusHost).beep();
    else
        onMainQueue([this] { LogStatusRules::orDefault(m_open.statusHost).beep(); });

    QString title;
    QString text;
    if (open) {
        debugLog(QStringLiteral("dbAvailableWithAlert: data base is busy."));
        title = QStringLiteral("The Log Database is busy");
        text = QStringLiteral("Please try again when the operation is complete.");
    } else {
        debugLog(QStringLiteral("dbAvailableWithAlert: data base is closed."));
        title = QStringLiteral("The Log Database is not open");
        text = onMainThread ? QStringLiteral("Please Open a log from the File Menu.")
                            : QStringLiteral("Please Open a log from the File Menu");
    }
    // Off the main thread the message goes through the host as a notification, queued to the main
    // thread, and the caller does not wait for it.
    if (onMainThread) {
        alertUser(title, text);
    } else {
        threadCheckWarning();
        onMainQueue([this, title, text] { m_host->showNotificationWithTitle(title, text); });
    }
    return false;
}

void QSODataSource::alertDBOpenFailure(const QString &message)
{
    alertUser(QStringLiteral("Error Opening the Database"), QStringLiteral("%1: %2").arg(dbname(), message));
}

QString QSODataSource::getDBFileName() const
{
    const QString path = dbname();
    return path.isEmpty() ? QString(QLatin1String("")) : QFileInfo(path).fileName();
}
