#pragma once

#include "records/QSOList.h"

#include <QString>

// What the ADIF import, export and confirmation jobs need of the log window
// and the application around them. The status line, busy indicator, reloads
// and change announcements go through the log store's own signals; this is
// the rest. The application implements it; tests pass a fake.
//
// checkForCancelAlert and adifConfirmationsPath are called from the jobs'
// queues; everything else on the main thread only.
class AdifJobHost
{
public:
    virtual ~AdifJobHost() = default;

    // True once after the user pressed Escape; queues the alert naming what
    // was stopped and returns without waiting for it.
    virtual bool checkForCancelAlert(const QString &message) = 0;
    // Forgets an Escape pressed before the job began (one that closed a menu
    // or a panel), so only a press while the job runs stops it. Called on the
    // job's queue as the job starts.
    virtual void forgetEarlierEscape() = 0;
    // The folder of the confirmations log and the error reports.
    virtual QString adifConfirmationsPath() const = 0;

    virtual void beep() = 0;
    // The ding, when the user keeps the log's sounds on.
    virtual void playDingSound() = 0;
    // Ends an active log search so that the whole log is shown.
    virtual void cancelAnySearch() = 0;
    // The records the log table shows, in its order, and those selected.
    virtual QSOList shownQSOs() const = 0;
    virtual QSOList selectedQSOs() const = 0;
    // Selects the shown rows of these records (added to the selection when
    // extend is true); records not shown are passed over.
    virtual void selectQSOsInTable(const QSOList &qsos, bool extend) = 0;
    virtual void deselectAllQSOs() = 0;
    // Opens a text file for the user in the desktop's viewer.
    virtual void openFileWithViewer(const QString &path) = 0;
};
