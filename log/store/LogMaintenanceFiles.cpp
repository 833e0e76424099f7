/*
 * Creates log files, copies selected contacts into a new one and merges another log file into the
 * open one. The copy waits on the merge queue until the new log is ready and then adds its records
 * on the main queue. The merge does its work on the merge queue under the busy token and passes
 * its signals to the main queue. It writes to the file first and extends the log in memory
 * afterwards; a search for duplicates can follow.
 */
#include "log/store/LogMaintenance.h"

#include "log/store/LogFileMerger.h"
#include "log/store/LogIndexSets.h"
#include "log/store/LogJobHost.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QFile>
#include <thread>

namespace {

// With the pause below this bounds the wait: 1002 polls of 10 ms are 10,020 ms, about ten seconds.
constexpr int kCopyReadyPolls = 1002;
constexpr std::chrono::milliseconds kCopyReadyPause{10};
// Used twice in mergeDB, so the search starts at least 500 ms after the merge has returned.
constexpr std::chrono::milliseconds kDuplicateStepDelay{250};

} // namespace

QString LogMaintenance::copySelectedPanelMessage(qsizetype count)
{
    return count == 1 ? QStringLiteral("Create New Log File and Copy 1 selected QSO")
                      : QStringLiteral("Create New Log File and Copy %1 selected QSOs").arg(count);
}

// A journal left beside an old file of that name would be played back into
// the new log when it is opened, so it goes with the file.
void LogMaintenance::removeLogFile(const QString &path)
{
    // The empty suffix is the log itself, the others are SQLite's side files. A file that cannot
    // be removed is logged and the loop goes on with the next.
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFile::exists(path + suffix) && !QFile::remove(path + suffix))
            debugLog(QStringLiteral("createDBFile:could not remove [%1]").arg(path + suffix));
}

// The order matters: the path may be that of the open log, so it is closed before its files are
// removed, and the new log is opened only when they are out of the way.
void LogMaintenance::createDBFile(const QString &path)
{
    m_host.closeDB();
    removeLogFile(path);
    m_host.openDB(path);
}

void LogMaintenance::createDBFileCopySelected(const QString &path, const QSOList &selected)
{
    debugLog(QStringLiteral("createDBFileCopySelected:[%1] %2 QSOs to copy").arg(path).arg(selected.size()));
    createDBFile(path);
    if (selected.isEmpty())
        return;
    // The wait sleeps, so it runs on the merge queue; on the main thread it would freeze the
    // window.
    m_dataSource.queues().merge->async([this, alive = std::weak_ptr<int>(m_alive), path, selected] {
        if (!alive.lock())
            return;
        for (int poll = 0; poll < kCopyReadyPolls; ++poll) {
            // Open alone is not enough: a log still marked busy would not yet let the copy take
            // its token.
            if (m_dataSource.dataBaseOpen() && !m_dataSource.dataBaseBusy())
                break;
            std::this_thread::sleep_for(kCopyReadyPause);
        }
        onMainQueue([this, path, selected] { copyIntoNewLog(path, selected); });
    });
}

// Main thread, once the new log has been opened (or the wait gave up, when
// the first add fails and the copy stops).
void LogMaintenance::copyIntoNewLog(const QString &path, const QSOList &selected)
{
    debugLog(QStringLiteral("createDBFileCopySelected:[%1] copy %2 QSOs").arg(path).arg(selected.size()));
    // Under one token the copies reach the shown list together at its hand-
    // back, not one copy of the growing log per contact.
    const LogBusyToken token = m_dataSource.lockDatabaseWithin(m_dataSource.lockDeadline());
    for (const QSORecord &qso : selected) {
        if (qso->primaryKey() == 0) {
            debugLog(QStringLiteral("createDBFileCopySelected:skipping NULL primary Key for call:[%1]").arg(qso->call()));
            continue;
        }
        emit m_dataSource.statusChanged(QStringLiteral("Copying %1").arg(qso->call()));
        // A record without a key is only skipped, but a failed add ends the copying. Records added
        // before it stay in the new log.
        if (!m_dataSource.addRecord(qso, false, token))
            break;
    }
    // Must come before the count below, since the copies reach the list only when the token is
    // handed back.
    if (token)
        m_dataSource.unlockDatabase(token);
    emit m_dataSource.recordsChanged();
    m_dataSource.databaseChanged(QStringLiteral("createDBFileCopySelected"));
    // Counts what is in the new log, not what was selected: 5 selected with one lacking a key
    // gives 4 when the other adds succeed.
    const qsizetype records = m_dataSource.getFullLogArrayCount();
    const QString dbname = m_dataSource.dbname();
    if (records > 0 && !dbname.isEmpty())
        emit m_dataSource.statusChanged(QStringLiteral("%1 Records copied into %2").arg(records).arg(dbname));
    m_dataSource.indexingSetsDone();
}

// Three steps follow each other: the merge on the merge queue, the busy state and time order on
// the main queue, and the search on the merge queue again. Each checks alive anew, because the
// object can go away during a pause.
void LogMaintenance::mergeDB(const QString &path, bool selectDupes)
{
    m_dataSource.queues().merge->async([this, alive = std::weak_ptr<int>(m_alive), path, selectDupes] {
        if (!alive.lock())
            return;
        // Returns only after the merge token has been handed back, so the search can take the lock
        // itself.
        mergeDBThread(path);
        if (!selectDupes)
            return;
        DispatchQueue::main()->after(kDuplicateStepDelay, [this, alive] {
            if (!alive.lock())
                return;
            emit m_dataSource.busyChanged(true);
            emit m_dataSource.statusChanged(QStringLiteral("Checking Log for Duplicate QSOs..."));
            m_host.timeOrderNeeded();
            m_dataSource.queues().merge->after(kDuplicateStepDelay, [this, alive] {
                if (alive.lock())
                    selectDuplicateQSOThread();
            });
        });
    });
}

void LogMaintenance::mergeDBThread(const QString &path)
{
    // This exit and the next come before busyChanged(true), so the window never shows a merge that
    // did not start.
    if (!m_dataSource.waitForLogReadyTimeout(mergeReadyTimeoutSeconds))
        return;
    const LogBusyToken token = m_dataSource.lockDatabase();
    if (!token) {
        debugLog(QStringLiteral("mergeDBThread:log taken by another job, [%1] not merged").arg(path));
        return;
    }
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    onMainQueue([this, path] {
        emit m_dataSource.busyChanged(true);
        emit m_dataSource.statusChanged(QStringLiteral("Merging Data Base %1").arg(path));
    });
    const bool merged = mergeDatabase(path, token);
    // A cancelled merge also counts as true, so it reports the log's total and not an opening
    // error.
    if (merged) {
        const QString text = QStringLiteral("%1 Records total after merge of %2")
                                 .arg(m_dataSource.getFullLogArrayCount())
                                 .arg(path);
        onMainQueue([this, path, text] {
            m_host.noteRecentDocument(path);
            emit m_dataSource.statusChanged(text);
            debugLog(QStringLiteral("mergeDBThread:[%1] Open Recent:[%2]").arg(text, path));
        });
    } else {
        showStatusText(QStringLiteral("Error Opening Data Base %1").arg(path));
    }
    m_dataSource.unlockDatabase(token);
    // Runs after success and failure alike, so the busy state is always cleared. The sort is
    // needed because merged records were appended at the end of the log.
    onMainQueue([this] {
        m_dataSource.safeSort(false);
        m_host.playDingSound();
        emit m_dataSource.recordsChanged();
        emit m_dataSource.busyChanged(false);
        m_dataSource.databaseChanged(QStringLiteral("mergeDBThread"));
    });
}

// False means that there was no log to merge into or that the merger failed; true does not promise
// that records were added. The token must be the one that currently holds the database.
bool LogMaintenance::mergeDatabase(const QString &path, const LogBusyToken &token)
{
    const std::shared_ptr<QSODatabase> database = m_dataSource.main_database();
    if (!database || !m_dataSource.holdsDatabase(token)) {
        debugLog(QStringLiteral("mergeDatabase:no open log to merge [%1] into").arg(path));
        return false;
    }
    const QString target = logFileName();
    LogFileMerger::Result result = LogFileMerger::merge(
        path, *database, [this] { return m_host.checkForCancelAlert(QStringLiteral("Stopped Merging")); },
        [this, target](int merged) {
            if (m_mergeInsertHook)
                m_mergeInsertHook(merged);
            showStatusText(QStringLiteral("%1 Records Merged into %2").arg(merged).arg(target));
        });
    switch (result.outcome) {
    case LogFileMerger::Outcome::Failed:
        return false;
    case LogFileMerger::Outcome::Cancelled:
        if (m_dataSource.shuttingDown())
            debugLog(QStringLiteral("mergeDatabase:stopped by the program's end, nothing of [%1] merged").arg(path));
        return true;
    case LogFileMerger::Outcome::Merged:
        break;
    }
    QSOList merged;
    merged.reserve(qsizetype(result.records.size()));
    // The records are moved out, so result.records must not be read after this loop.
    for (QSOObject &record : result.records)
        merged.append(makeQSORecord(std::move(record)));
    // The records are already in the file here, so failing to show them does not make the merge a
    // failure.
    if (!appendMerged(merged))
        debugLog(QStringLiteral("mergeDatabase:[%1] merged into the file; shown from the next open").arg(path));
    return true;
}

// The busy mark keeps other writers out, so the log read here is the log
// replaced below.
bool LogMaintenance::appendMerged(QSOList merged)
{
    // A copy of the sets is extended and put in place together with the longer log, so the two go
    // in as a pair.
    LogIndexSets sets = m_dataSource.indexSets();
    const qint64 now = Clock::nowMSecsSinceEpoch();
    for (const QSORecord &qso : std::as_const(merged))
        sets.indexSetQSO(*qso, now);
    return m_dataSource.replaceLog(m_dataSource.getFullLogArrayPointer() + merged, std::move(sets));
}
