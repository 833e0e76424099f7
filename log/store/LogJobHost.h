#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class LogUndoStack;

// What the delete, duplicate, merge and new-log jobs need of the application
// and the log window beyond LogStoreHost. The application implements it;
// tests pass a fake.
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
    // The application's undo history; it must outlive the jobs.
    virtual LogUndoStack &undoManager() = 0;

    virtual void showLogBusyIndicator(bool on) = 0;
    virtual void beep() = 0;
    // The ding, when the log window's sounds check box is on.
    virtual void playDingSound() = 0;
    virtual void showCriticalAlert(const QString &message, const QString &text) = 0;

    // The log table.
    virtual void deselectAllRows() = 0;
    virtual void selectRows(const QList<qsizetype> &rows) = 0;
    // Brings the log window to the front with the table as first responder.
    virtual void focusLogTable() = 0;
    virtual void cancelAnySearch() = 0;

    virtual void noteRecentDocument(const QString &path) = 0;
    // Rows left the log file: the next close of this log compacts it.
    virtual void setQsosWereDeleted() = 0;
    // The log controller's open sequence: close the open log; open a file as
    // the log (asynchronously; its end calls databaseChanged itself).
    virtual void closeDB() = 0;
    virtual void openDB(const QString &path) = 0;
};
