#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class LogUndoStack;

// What the delete, duplicate, merge and new-log jobs need of the application,
// and what they found for whoever shows the log. Their status lines, busy
// state and changes come through the data source's signals. The application
// implements it; tests pass a fake.
//
// checkForCancelAlert and undoManager are called from the jobs' queues; the
// rest only on the main queue.
class LogJobHost
{
public:
    virtual ~LogJobHost() = default;

    // True once after the user pressed Escape; queues the alert naming what
    // was stopped and returns without waiting for it.
    virtual bool checkForCancelAlert(const QString &message) = 0;
    // Forgets an Escape pressed before the job began (one that closed a menu
    // or a panel), so only a press while the job runs stops it. Called on the
    // job's queue as the job starts.
    virtual void forgetEarlierEscape() = 0;
    // The application's undo history; it must outlive the jobs.
    virtual LogUndoStack &undoManager() = 0;

    virtual void beep() = 0;
    // The ding, when the user keeps the log's sounds on.
    virtual void playDingSound() = 0;

    virtual void noteRecentDocument(const QString &path) = 0;
    // Rows left the log file: the next close of this log compacts it.
    virtual void setQsosWereDeleted() = 0;
    // The application's open sequence: close the open log; open a file as
    // the log (asynchronously; its end reports through the data source).
    virtual void closeDB() = 0;
    virtual void openDB(const QString &path) = 0;

    // The deleted records left the shown list; none of them is selected now.
    virtual void recordsDeleted() = 0;
    // The log is read again from its file: a search result shown is dropped.
    virtual void searchResultDropped() = 0;
    // The later copies of equal contacts are these rows of the shown list.
    virtual void duplicatesFound(const QList<qsizetype> &rows) = 0;
    // The duplicate check needs the shown list newest first.
    virtual void timeOrderNeeded() = 0;
};
