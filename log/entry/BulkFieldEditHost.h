#pragma once

#include "records/QSOList.h"

#include <QString>

// What the bulk field edit needs of the application around it: the log
// window's frozen selection, the Escape check and the windows' status lines.
// Every method is called from the edit's queue; the application hands each
// window change to the main queue.
class BulkFieldEditHost
{
public:
    virtual ~BulkFieldEditHost() = default;

    virtual QSOList selectedQSOs() = 0;
    // True when the operator pressed Escape; shows its own alert.
    virtual bool checkForCancelAlert(const QString &message) = 0;
    // Forgets an Escape pressed before the job began (one that closed a menu
    // or a panel), so only a press while the job runs stops it. Called on the
    // job's queue as the job starts.
    virtual void forgetEarlierEscape() = 0;
    // The edit window's status text and the log window's status line.
    virtual void showEditStatus(const QString &text) = 0;
    virtual void showLogStatus(const QString &text) = 0;
    // The edit window's three buttons: off while an edit runs.
    virtual void setEditButtonsEnabled(bool enabled) = 0;
    // The edit has ended: the ding (when the sounds are on) and the table's reload.
    virtual void editEnded() = 0;
};
