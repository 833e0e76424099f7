/*
 * Deletes selected contacts from the database and the lists in memory, lets a delete be undone and
 * redone, and selects duplicates. The delete job takes the database lock, removes the rows one by
 * one, then drops them from memory or, when stopped or failed, has the log reopened from its file.
 * Its signals go through the main queue. Undo and redo share one callback, which looks in the log
 * to decide the direction and registers itself again after each success.
 */
#include "log/store/LogMaintenance.h"

#include "log/store/DuplicateFinder.h"
#include "log/store/LogJobHost.h"
#include "core/UserAlert.h"
#include "log/store/LogUndoStack.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QSet>

void LogMaintenance::deleteSelectedRecords(const QSOList &selected)
{
    // The job can start after this object is gone; the weak pointer has then expired and nothing
    // is touched. The selection is captured by value, so a later change of the table's selection
    // does not reach the job.
    m_dataSource.queues().deleteQSOs->async([this, alive = std::weak_ptr<int>(m_alive), selected] {
        if (alive.lock())
            deleteDBRecordThread(selected);
    });
}

void LogMaintenance::deleteDBRecordThread(const QSOList &selected)
{
    const LogBusyToken token = m_dataSource.lockDatabaseWithin(m_dataSource.lockDeadline());
    // This exit comes before busyChanged(true), so it owes no busyChanged(false).
    if (!token) {
        debugLog(QStringLiteral("deleteDBRecordThread:timed out waiting for the busy log, nothing deleted"));
        showStatusText(QStringLiteral("Database is busy"));
        return;
    }
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    onMainQueue([this] { emit m_dataSource.busyChanged(true); });

    // Held for the whole loop, so the connection object outlives a change of the source's main
    // database.
    const std::shared_ptr<QSODatabase> database = m_dataSource.main_database();
    // All or nothing: a selection above the limit registers no undo, not even for its first
    // records.
    const bool undoable = selected.size() <= maxUndoableQSOs;
    QSOList deleted;
    bool stopped = false;
    bool failed = false;
    for (const QSORecord &qso : selected) {
        // A stop is only noted here and acted on after the current record. With 5 selected and
        // Escape seen on the third pass, the third is still deleted and the job ends with 3 gone.
        if (m_host.checkForCancelAlert(QStringLiteral("Stopped Deleting QSOs")))
            stopped = true;
        // A record of another log (the log was switched under the selection)
        // is never deleted through this one's connection.
        const bool rowDeleted = database && qso && qso->database() == database.get()
                                && database->deleteRecord(*qso, false);
        // Only rows really removed from the file are collected, so memory and undo follow the file
        // and not the selection.
        if (rowDeleted) {
            deleted.append(qso);
            if (undoable)
                registerDeleteUndo(qso);
        }
        showStatusText(QStringLiteral("Deleted QSO %1/%2 with %3")
                           .arg(deleted.size())
                           .arg(selected.size())
                           .arg(qso ? qso->call() : QString()));
        // The first failure ends the job, and a null record or a closed database counts as one.
        // Rows deleted before it stay deleted.
        if (!rowDeleted) {
            failed = true;
            break;
        }
        if (stopped)
            break;
    }
    // A stopped or failed job reloads the log from its file at the end.
    if (!stopped && !failed)
        removeFromMemory(deleted);
    m_dataSource.createLogIndexSetsAsync();
    m_dataSource.unlockDatabase(token);
    // Told after a stopped or failed job as well, as long as at least one row went.
    if (!deleted.isEmpty())
        onMainQueue([this] { m_host.setQsosWereDeleted(); });
    finishDeleteOnMainQueue(int(deleted.size()), stopped || failed ? 0 : selected.size(), stopped, failed);
}

// The callback carries the record itself, so an undo needs nothing from the row that was deleted.
void LogMaintenance::registerDeleteUndo(const QSORecord &qso)
{
    m_host.undoManager().registerUndo(QStringLiteral("Delete %1").arg(qso->call()),
                                      [this, alive = std::weak_ptr<int>(m_alive), qso] {
                                          if (alive.lock())
                                              deleteRecoverQSO(qso);
                                      });
}

// The log without the deleted records, whichever list the table showed.
bool LogMaintenance::removeFromMemory(const QSOList &deleted)
{
    if (deleted.isEmpty())
        return true;
    // Matched by object and not by contents, so an equal copy of a deleted contact stays. The set
    // also keeps this to one look-up per record of the log, however many were deleted.
    QSet<const QSOObject *> gone;
    for (const QSORecord &qso : deleted)
        gone.insert(qso.get());
    QSOList kept;
    for (const QSORecord &qso : m_dataSource.getFullLogArrayPointer())
        if (!gone.contains(qso.get()))
            kept.append(qso);
    // A search result is a list of its own and would go on showing the deleted records if only the
    // full log were filtered.
    if (m_dataSource.dataFromFindArray()) {
        QSOList found;
        for (const QSORecord &qso : m_dataSource.getFindLogArrayPointer())
            if (!gone.contains(qso.get()))
                found.append(qso);
        m_dataSource.setFindArray(found);
    }
    // The index sets go back unchanged and still count the deleted records; both callers ask for
    // new ones with createLogIndexSetsAsync afterwards.
    return m_dataSource.replaceLog(kept, m_dataSource.indexSets());
}

void LogMaintenance::finishDeleteOnMainQueue(int deleted, qsizetype selectionLeft, bool stopped, bool failed)
{
    onMainQueue([this, deleted, selectionLeft, stopped, failed] {
        QSODataSource &source = m_dataSource;
        if (failed) {
            debugLog(QStringLiteral("Error: Could not Delete QSO, Check Log File Permissions."));
            UserAlert alert;
            alert.message = QStringLiteral("Error: Could not Delete QSO");
            alert.informativeText = QStringLiteral("Check Log File Permissions.");
            alert.style = UserAlert::Style::Critical;
            UserAlertPresenter::present(alert);
        }
        if (!stopped && !failed) {
            m_host.playDingSound();
            m_host.recordsDeleted();
        }
        // Read once before the search is dropped and the log reopened, because the choice of
        // signal below needs the state from before those steps.
        const bool searchActive = m_dataSource.dataFromFindArray();
        if (stopped || failed || searchActive) {
            if (searchActive)
                m_host.searchResultDropped();
            // Reading the file again makes the list match the rows that are really left, wherever
            // the job ended.
            m_host.openDB(m_dataSource.dbname());
        }
        if (!searchActive)
            emit source.changed(QStringLiteral("deleteDBRecordThread"));
        emit source.recordsChanged();
        const QString text = selectionLeft == 1
                                 ? QStringLiteral("%1 Record was deleted from %2").arg(deleted).arg(logFileName())
                                 : QStringLiteral("%1 Records were deleted from %2").arg(deleted).arg(logFileName());
        debugLog(QStringLiteral("deleteDBRecordThread: ") + text);
        emit source.statusChanged(text);
        // Pairs with the busyChanged(true) sent at the start; stopped and failed jobs pass here
        // too.
        emit source.busyChanged(false);
    });
}

// The record object itself when it is in the log; after a reopen, the row
// loaded with its key and the same contents. A look-up by contents alone
// could find another copy of an equal contact and delete that one instead.
QSORecord LogMaintenance::recordInLog(const QSORecord &qso) const
{
    const QSOList log = m_dataSource.getFullLogArrayPointer();
    // This pass covers the whole log before contents are compared, so the object itself wins over
    // a reloaded equal.
    for (const QSORecord &candidate : log)
        if (candidate == qso)
            return candidate;
    // Without a key only the contents would be left to compare, and those cannot tell two equal
    // contacts apart.
    if (qso->primaryKey() == 0)
        return {};
    // Key and contents must both agree: after a switch to another log, the same key can belong to
    // a different contact.
    for (const QSORecord &candidate : log)
        if (candidate->primaryKey() == qso->primaryKey() && candidate->duplicateQSO(qso.get()))
            return candidate;
    return {};
}

// The direction is not stored but read from the log. After a delete the record is missing, so the
// first call adds it back; the next call finds it and deletes it again.
void LogMaintenance::deleteRecoverQSO(const QSORecord &qso)
{
    if (!qso)
        return;
    if (const QSORecord found = recordInLog(qso))
        redoDelete(found);
    else
        undoDelete(qso);
}

// Needs the log's own object as found by recordInLog, because removeFromMemory matches by object.
void LogMaintenance::redoDelete(const QSORecord &found)
{
    const QString call = found->call();
    const LogBusyToken token = m_dataSource.lockDatabaseWithin(m_dataSource.lockDeadline());
    const std::shared_ptr<QSODatabase> database = m_dataSource.main_database();
    // The checks stop at the first miss, so without the lock no row is touched, and the case is
    // reported like a failed delete.
    const bool rowDeleted = token && database && database->deleteRecord(*found, false);
    if (rowDeleted) {
        removeFromMemory({found});
        emit m_dataSource.recordsChanged();
        m_dataSource.databaseChanged(QStringLiteral("deleteRecoverQSO"));
        emit m_dataSource.statusChanged(QStringLiteral("Redo Delete QSO with Call Sign: %1").arg(call));
        registerDeleteUndo(found);
        m_dataSource.createLogIndexSetsAsync();
    } else {
        debugLog(QStringLiteral("deleteRecoverQSO: Failed to Delete QSO with Call Sign: %1").arg(call));
        emit m_dataSource.statusChanged(QStringLiteral("Error in Redo Delete QSO with Call Sign: %1").arg(call));
    }
    if (token)
        m_dataSource.unlockDatabase(token);
}

void LogMaintenance::undoDelete(const QSORecord &qso)
{
    const QString call = qso->call();
    if (!m_dataSource.addRecord(qso, false)) {
        debugLog(QStringLiteral("deleteRecoverQSO: Failed to Recover QSO with Call Sign: %1").arg(call));
        emit m_dataSource.statusChanged(QStringLiteral("Error in Undo Delete QSO with Call Sign: %1").arg(call));
        return;
    }
    m_dataSource.safeSort(m_dataSource.dataFromFindArray());
    emit m_dataSource.recordsChanged();
    m_dataSource.databaseChanged(QStringLiteral("deleteRecoverQSO"));
    emit m_dataSource.statusChanged(QStringLiteral("Undo Delete QSO with Call Sign: %1").arg(call));
    // Registered only after the record is back; a failed recovery returns above and leaves no
    // further step.
    registerDeleteUndo(qso);
    m_dataSource.createLogIndexSetsAsync();
}

void LogMaintenance::selectDuplicateQSOThread()
{
    // The rows found below are positions in this snapshot. Without a snapshot the list is empty
    // and the job reports 0 records checked.
    const QSOList shown = m_dataSource.getQualifiedLogSnapShot().value_or(QSOList());
    const qsizetype count = shown.size();
    const LogBusyToken token = m_dataSource.lockDatabase();
    // mergeDB has already switched the busy state on, so even this early exit must switch it off.
    if (!token) {
        onMainQueue([this] {
            m_host.beep();
            emit m_dataSource.statusChanged(QStringLiteral("Database is Locked"));
            emit m_dataSource.busyChanged(false);
        });
        return;
    }
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    const QList<qsizetype> rows = DuplicateFinder::duplicateRows(
        count, [&shown](qsizetype row) -> const QSOObject & { return *shown.at(row); },
        [this] { return m_host.checkForCancelAlert(QStringLiteral("Stopped Selecting Duplicate Log Entries")); });
    m_dataSource.unlockDatabase(token);
    debugLog(QStringLiteral("selectDuplicateQSOThread:unique_qsos_selected:[%1]").arg(rows.size()));
    onMainQueue([this, rows, count] {
        m_host.duplicatesFound(rows);
        emit m_dataSource.recordsChanged();
        emit m_dataSource.statusChanged(
            rows.size() == 1 ? QStringLiteral("%1 Records Checked, %2 Duplicate was Selected.").arg(count).arg(rows.size())
                             : QStringLiteral("%1 Records Checked, %2 Duplicates were Selected.").arg(count).arg(rows.size()));
        emit m_dataSource.busyChanged(false);
    });
}
