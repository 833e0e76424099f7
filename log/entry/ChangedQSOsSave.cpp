/*
 * Takes the log's lock, writes the list in one batch, then works out what is left. The caller's
 * list is both input and result: whatever is still in it on return waits for the next call, so a
 * caller keeps it between runs. An empty list returns before the lock is asked for and raises no
 * warning.
 */
#include "log/entry/ChangedQSOsSave.h"

#include "core/UserAlert.h"
#include "log/store/LogBusyToken.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/DebugLog.h"

ChangedQSOsSave::Outcome ChangedQSOsSave::save(QSODataSource &dataSource, QSOList &qsos, const QString &caller,
                                               std::chrono::milliseconds logWait)
{
    Outcome outcome;
    if (qsos.isEmpty())
        return outcome;
    // Another job holding the log is waited for, not taken as a failure.
    const LogBusyToken token = dataSource.lockDatabaseWithin(logWait);
    if (token) {
        outcome.written = dataSource.writeQSOsToDisk(qsos, caller, token);
        dataSource.unlockDatabase(token);
    } else {
        debugLog(QStringLiteral("%1: the log stayed busy, %2 changed QSOs not saved").arg(caller).arg(qsos.size()));
        dataSource.showStatusText(QStringLiteral("Database is busy"));
    }
    // Counted before the removal below, so contacts of a closed log are still in the number the
    // warning gives.
    outcome.unsaved = qsos.size();
    // Contacts of a log no longer open can never be saved: told once, then dropped.
    const std::shared_ptr<QSODatabase> openLog = dataSource.main_database();
    // Compares addresses; with no log open the whole list is emptied.
    qsos.removeIf([&openLog](const QSORecord &qso) { return !openLog || qso->database() != openLog.get(); });
    if (outcome.unsaved > 0)
        UserAlertPresenter::presentWarning(
            unsavedMessage(outcome.unsaved),
            QStringLiteral("The log was busy or closed. The changes are kept and saved with the next run "
                           "while the same log is open."),
            caller);
    return outcome;
}

QString ChangedQSOsSave::unsavedMessage(qsizetype unsaved)
{
    return unsaved == 1 ? QStringLiteral("1 Changed Log Entry is not Saved")
                        : QStringLiteral("%1 Changed Log Entries are not Saved").arg(unsaved);
}
