#pragma once

#include "station/Placemark.h"
#include "records/QSOList.h"

#include <QString>
#include <functional>
#include <optional>

// What the callbook update of selected contacts needs of the application:
// the log window's selection, the alerts, the callbook follow-up lookups,
// the placemark cache, the reference names and the windows.
class CallbookUpdateHost
{
public:
    virtual ~CallbookUpdateHost() = default;

    // ---- main thread ----
    virtual QSOList selectedQSOs() = 0;
    virtual int primaryLookupServiceIndex() = 0;
    // "It is recommended that you update 250 or fewer Log Entries at a time":
    // answers true for "Update", on the main thread, once the operator chose.
    virtual void confirmLargeUpdate(qsizetype selected, std::function<void(bool update)> answer) = 0;
    // "Cannot Update Log Entries" naming the callbook.
    virtual void cannotUpdateAlert(const QString &callbookName) = 0;
    // Lookup images off and automatic lookups and tuning suspended while on.
    virtual void suspendAutomaticWork(bool suspended) = 0;
    virtual void requestNewPlacemark(const QString &call, double latitude, double longitude) = 0;

    // ---- the loop's queue ----
    virtual bool checkForCancelAlert(const QString &message) = 0;
    // Forgets an Escape pressed before the job began (one that closed a menu
    // or a panel), so only a press while the job runs stops it. Called on the
    // job's queue as the job starts.
    virtual void forgetEarlierEscape() = 0;
    // A callbook lookup of the contact's call (cache allowed) whose answer
    // comes back through CallbookUpdate::asyncLookUpFollowUpBlockUpdateQSO,
    // or, without one, through CallbookUpdate::lookupEndedWithoutAnswer, each
    // with the follow-up kind (1 the update, 5 a contact from another program).
    virtual void startFollowUpLookup(const QSORecord &qso, int service, int followUp) = 0;

    // ---- any queue ----
    // Fills the target's empty fields from the lookup's record.
    virtual bool updateQsoObject(QSOObject *target, const QSOObject *record) = 0;
    // The call's cached placemark when younger than 60 days.
    virtual std::optional<Placemark> cachedPlacemark(const QString &call) = 0;
    virtual bool includeSigNames() = 0;
    // Reference names; empty when the list lacks the reference.
    virtual QString iotaName(const QString &reference) = 0;
    virtual QString summitName(const QString &reference) = 0;
    virtual QString parkName(const QString &reference) = 0;
    // The log window's status line; the application shows it on the main queue.
    virtual void showLogStatus(const QString &text) = 0;
    // The end: ding, progress stopped, the status line one second later,
    // automatic work resumed, the table reloaded (main queue).
    virtual void updateEnded(const QString &finalStatus) = 0;
};
