#pragma once

#include "log/store/LogBusyToken.h"
#include "records/QSOList.h"

#include <QString>
#include <functional>
#include <memory>

class LogJobHost;
class QSODataSource;

// The log jobs that take contacts out of the log or bring many in at once:
// deleting with undo, selecting duplicates, a new empty log, a new log with
// the selected contacts, and merging another log file. Each job that changes
// the log ends with the data source's databaseChanged and its reason text.
//
// Create and destroy it on the main thread; undo steps it registered do
// nothing once it is gone.
class LogMaintenance
{
public:
    // Deletions of more contacts than this are not undoable.
    static constexpr qsizetype maxUndoableQSOs = 10;
    static constexpr double mergeReadyTimeoutSeconds = 5.0;

    LogMaintenance(QSODataSource &dataSource, LogJobHost &host);
    ~LogMaintenance();
    LogMaintenance(const LogMaintenance &) = delete;
    LogMaintenance &operator=(const LogMaintenance &) = delete;

    // Deleting. The log window passes the selected records of the shown list
    // (after the confirmation); the job runs on the delete queue.
    void deleteSelectedRecords(const QSOList &selected);
    void deleteDBRecordThread(const QSOList &selected);
    // Main thread, from the undo history: restores the record when it is not
    // in the log (undo), deletes it again when it is (redo), and registers
    // the opposite step.
    void deleteRecoverQSO(const QSORecord &qso);

    // Selects the later copies of equal contacts in the shown list, which
    // the caller has sorted by time.
    void selectDuplicateQSOThread();

    // New logs. The panels are the window's; these take the chosen path.
    static QString copySelectedPanelMessage(qsizetype count);
    void createDBFile(const QString &path);
    void createDBFileCopySelected(const QString &path, const QSOList &selected);

    // Merging another log file into the open one, on the merge queue.
    void mergeDB(const QString &path, bool selectDupes);
    void mergeDBThread(const QString &path);
    // True when the file was merged whole, or the user stopped it (nothing
    // merged then); false when it could not be read or inserted, nothing
    // merged either. The caller holds the busy mark with token.
    bool mergeDatabase(const QString &path, const LogBusyToken &token);
    // Called on the merge queue after each contact inserted, inside the
    // merge's transaction, with the number inserted so far: lets a test hold
    // a merge at a known point. Set it before the merge starts.
    using MergeInsertHook = std::function<void(int merged)>;
    void setMergeInsertHook(MergeInsertHook hook) { m_mergeInsertHook = std::move(hook); }

private:
    void onMainQueue(std::function<void()> job) const;
    void showStatusText(const QString &text) const;
    QString logFileName() const;
    void registerDeleteUndo(const QSORecord &qso);
    bool removeFromMemory(const QSOList &deleted);
    QSORecord recordInLog(const QSORecord &qso) const;
    void redoDelete(const QSORecord &found);
    void undoDelete(const QSORecord &qso);
    void finishDeleteOnMainQueue(int deleted, qsizetype selectionLeft, bool stopped, bool failed);
    bool appendMerged(QSOList merged);
    void copyIntoNewLog(const QString &path, const QSOList &selected);
    static void removeLogFile(const QString &path);

    QSODataSource &m_dataSource;
    LogJobHost &m_host;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    MergeInsertHook m_mergeInsertHook;
};
