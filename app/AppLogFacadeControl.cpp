// The delegate's control operations that reach the log and the entry panel:
// what the scripting commands, the notifications of other programs and the
// peers call.

#include "app/AppLogFacade.h"

#include "log/commands/AdifFileCommands.h"
#include "app/AppCallbookUpdate.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppLogCommands.h"
#include "log/window/LogWindow.h"
#include "app/AppRunFlags.h"
#include "app/AppSettings.h"
#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "core/UserAlert.h"
#include "log/entry/BulkFieldEdit.h"
#include "log/entry/IncomingPark.h"
#include "log/entry/LookupController.h"
#include "log/entry/NullEntryPanelControl.h"
#include "log/exchange/AdifExport.h"
#include "log/exchange/AdifImport.h"
#include "log/exchange/TabSeparatedLog.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOFieldMapCache.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"

namespace {

EntryPanelControl &scriptedPanel(AppController &app) { return orNull<NullEntryPanelControl>(app.controllers().entryPanel); }

LookupController *scriptedPanelFields(const AppController &app)
{
    // Two steps can fail: the panel may not exist, or it may have no field controller yet. Both
    // give null, so each caller tests once.
    AppEntryPanel *panel = app.entryPanel();
    return panel ? panel->lookupController() : nullptr;
}

void alertScriptError(const QString &title, const QString &text)
{
    // The title serves twice, as the alert's message and as its origin.
    UserAlert alert;
    alert.message = title;
    alert.informativeText = text;
    alert.origin = title;
    UserAlertPresenter::present(alert);
}

} // namespace

bool AppLogFacade::lookupQSO(const QString &call)
{
    lookupThisCall(call);
    return true;
}

bool AppLogFacade::ExportADIFCommand(const QString &path, const QDateTime &startDate, const QDateTime &endDate,
                                     bool stampQSLSent, QString *refusal)
{
    // Logged before the test for the log commands, so a refused export leaves its arguments in the
    // debug log too.
    debugLog(QStringLiteral("ExportADIFCommand: path:[%1] start:[%2] end:[%3] stampQSLSent:%4")
                 .arg(path, DateTimeHelpers::adifDateSeconds(startDate), DateTimeHelpers::adifDateSeconds(endDate),
                      QLatin1String(stampQSLSent ? "YES" : "NO")));
    AppLogCommands *commands = m_app.logCommands();
    if (!commands) {
        if (refusal)
            *refusal = QStringLiteral("No log is open.");
        return false;
    }
    return commands->adif().adifExport().exportADIFTo(path, startDate, endDate, stampQSLSent, refusal);
}

void AppLogFacade::SetVFOLoggingOffsetCommand(const QString &offset)
{
    debugLog(QStringLiteral("SetVFOLoggingOffsetCommand:[%1]").arg(offset));
    // Text that is no number converts to 0. So " 0.6 " sets 0.6 MHz, while an empty text or "abc"
    // sets the offset to 0.
    const double megahertz = offset.trimmed().toDouble();
    // The running value and the station setting get the same number, so the two do not drift
    // apart.
    m_app.setVfoLoggingOffset(megahertz);
    m_app.settings().station.vfoLoggingOffset.set(megahertz);
}

void AppLogFacade::setRstSent(const QString &text)
{
    debugLog(QStringLiteral("setRstSent:[%1]").arg(text));
    // With no panel the text is dropped and only the debug line above tells of it; the other field
    // setters below behave alike.
    if (LookupController *panel = scriptedPanelFields(m_app))
        panel->setRstSent(text);
}

void AppLogFacade::setRstReceived(const QString &text)
{
    debugLog(QStringLiteral("setRstReceived:[%1]").arg(text));
    if (LookupController *panel = scriptedPanelFields(m_app))
        panel->setRstReceived(text);
}

void AppLogFacade::setRCVD(const QString &text)
{
    debugLog(QStringLiteral("setRCVD:[%1]").arg(text));
    if (LookupController *panel = scriptedPanelFields(m_app))
        panel->setRCVD(text);
}

void AppLogFacade::setGRID(const QString &text)
{
    debugLog(QStringLiteral("setGRID:[%1]").arg(text));
    if (LookupController *panel = scriptedPanelFields(m_app))
        panel->setGRID(text);
}

void AppLogFacade::setNOTE(const QString &text)
{
    debugLog(QStringLiteral("setNOTE:[%1]").arg(text));
    if (LookupController *panel = scriptedPanelFields(m_app))
        panel->setNOTE(text);
}

void AppLogFacade::setPOWER(const QString &text)
{
    debugLog(QStringLiteral("setPOWER:power:[%1]").arg(text));
    if (LookupController *panel = scriptedPanelFields(m_app))
        panel->setPOWER(text);
}

void AppLogFacade::setLogTimeOn(const QDateTime &date)
{
    // The date goes into the log line as ADIF text down to the second, while the panel gets the
    // QDateTime itself.
    debugLog(QStringLiteral("setLogTimeOn:[%1]").arg(DateTimeHelpers::adifDateSeconds(date)));
    if (LookupController *panel = scriptedPanelFields(m_app))
        panel->setLogTimeOn(date);
}

void AppLogFacade::setLogTimeOff(const QDateTime &date)
{
    debugLog(QStringLiteral("setLogTimeOff:[%1]").arg(DateTimeHelpers::adifDateSeconds(date)));
    if (LookupController *panel = scriptedPanelFields(m_app))
        panel->setLogTimeOff(date);
}

void AppLogFacade::lotwConfirmations() { scriptedPanel(m_app).lotwConfirmations(); }
void AppLogFacade::eqslConfirmations() { scriptedPanel(m_app).eqslConfirmations(); }

QSORecord AppLogFacade::importADIFRecordToLog(const QString &record, bool sortAndReload, bool withAddress)
{
    AppLogCommands *commands = m_app.logCommands();
    // Both are needed: the commands own the importer, and the log must be open to take the
    // contact. An empty result stands for every failure, so callers cannot tell a closed log from
    // a bad record.
    if (!commands || !dataBaseOpen())
        return {};
    return commands->adif().adifImport().importOneADIFRecord(record, sortAndReload, withAddress);
}

bool AppLogFacade::importOneADIFRecord(const QString &record, bool sortAndReload, bool withAddress)
{
    // Only the empty record raises an alert; a record the import turns down is noted in the debug
    // log alone.
    if (record.isEmpty()) {
        alertScriptError(QStringLiteral("Vellumar importADIF AppleScript Error"), QStringLiteral("ADIF string is missing."));
        return false;
    }
    const QSORecord qso = importADIFRecordToLog(record, sortAndReload, withAddress);
    if (!qso) {
        debugLog(QStringLiteral("AppController:importOneADIFRecord:AppleScript:error parsing ADIF string: [%1]").arg(record));
        return false;
    }
    // True means the contact was added. Its completion is merely started here and finishes later
    // on the main queue.
    processIncomingLoggedQSO(qso);
    return true;
}

bool AppLogFacade::completeIncomingPark(const QSORecord &qso)
{
    // The contact must not be null here; processIncomingLoggedQSO has tested it before the call.
    // All editing happens on this copy, so other users of the log never see a half-completed
    // contact.
    QSOObject edited = qso->copy();
    // The park search runs before the lock is taken, so the list is not held meanwhile. When
    // nothing changed, the lock is not needed at all.
    if (!IncomingPark::complete(edited, [this](const QString &reference) { return getPark(reference); }))
        return false;
    QSODataSource *log = m_app.qsoDataSource();
    if (!log)
        return false;
    // The contact is the log's own: completed as a copy, put back under the list's lock.
    NamedLockGuard lock(log->qso_array_lock(), "processIncomingLoggedQSO", log->lockDeadline());
    // The lock has a deadline, so it can fail. The copy is then discarded and false keeps the
    // caller from registering a change that never reached the log.
    if (!lock) {
        debugLog(QStringLiteral("processIncomingLoggedQSO: log list locked, park of %1 left out").arg(qso->call()));
        return false;
    }
    BulkFieldEdit::putBack(*qso, edited);
    return true;
}

// The contact is completed by a follow-up callbook lookup, whose result is
// saved a few seconds later; the table, the after-log actions and the change
// announcement follow the save.
void AppLogFacade::processIncomingLoggedQSO(const QSORecord &qso)
{
    // Tested first because everything after it dereferences the contact.
    if (!qso) {
        debugLog(QStringLiteral("processIncomingLoggedQSO Invalid QSO"));
        return;
    }
    // The blocks below share ownership of the flags and can read them even after the app has
    // ended; the raw app pointer may be used only once gone is seen to be false.
    const std::shared_ptr<AppRunFlags> flags = m_app.runFlags();
    AppController *app = &m_app;
    // From the quit request on nothing is shown or looked up again: the
    // contact is stored, and a flood's backlog would only hold the quit.
    DispatchQueue::main()->async([flags, app] {
        // Queued ahead of the call-sign test below, so the entry fields are cleared even for a
        // contact whose call yields no base call.
        if (flags->gone || app->shuttingDown())
            return;
        if (LookupController *panel = scriptedPanelFields(*app))
            panel->clearLogFields();
    });
    const QString baseCall = CallSign::getBaseCall(qso->call());
    if (baseCall.isEmpty()) {
        debugLog(QStringLiteral("processIncomingLoggedQSO Invalid QSO Call Sign"));
        return;
    }
    // Worked out on the caller's thread and passed by value into the main-queue block, which needs
    // it to decide about keepForSave.
    bool parkChanged = false;
    if (qso->comments().isEmpty()) {
        debugLog(QStringLiteral("processIncomingLoggedQSO:update qso with %1").arg(baseCall));
    } else {
        debugLog(QStringLiteral("processIncomingLoggedQSO:update qso with %1 and comments %2").arg(baseCall, qso->comments()));
        parkChanged = completeIncomingPark(qso);
    }
    DispatchQueue::main()->async([flags, app, qso, parkChanged] {
        // Tested again because the quit may have been requested between queueing and running.
        if (flags->gone || app->shuttingDown())
            return;
        // Serves both endings, the save by the updater and the direct call without one; the number
        // it is passed is ignored. Only gone is tested here, so a save that ends after the quit
        // request is still shown and announced.
        const auto showSaved = [flags, app, qso](int) {
            if (flags->gone)
                return;
            if (AppLogCommands *commands = app->logCommands())
                commands->logWindow().reloadLogTable();
            if (AppEntryPanel *panel = app->entryPanel())
                if (LookupController *controller = panel->lookupController())
                    controller->afterLogActions(qso);
            // Comes last, after the table and the after-log actions, and does not depend on either
            // the window or the panel being there.
            app->databaseChanged(QStringLiteral("processIncomingLoggedQSO"));
        };
        AppEntryPanel *entryPanel = app->entryPanel();
        AppCallbookUpdate *update = entryPanel ? entryPanel->callbookUpdate() : nullptr;
        // Without an updater there is no look-up and no later save to wait for, so the contact is
        // shown and announced at once.
        if (!update) {
            showSaved(0);
            return;
        }
        // The park change is registered before the look-up starts, so the updater already knows of
        // it when its own work on the contact begins.
        if (parkChanged)
            update->update().keepForSave(qso);
        update->processIncomingLoggedQSO(qso, showSaved);
    });
}

bool AppLogFacade::logWSJTQSO(const QSORecord &qso)
{
    if (!qso) {
        debugLog(QStringLiteral("AppController:logWSJTQSO missing QSO"));
        return false;
    }
    debugLog(QStringLiteral("AppController:logWSJTQSO:call:%1").arg(qso->call()));
    // The station details go into the record itself before addRecord, so the log stores them with
    // the contact. Without a panel it is logged as it came.
    if (AppEntryPanel *panel = m_app.entryPanel())
        panel->fillInMyStationDetails(qso.get());
    // A contact the log did not take (closed by the quit, busy past its
    // deadline) is never reported as logged.
    if (!addRecord(qso, true)) {
        debugLog(QStringLiteral("AppController:logWSJTQSO:%1 not logged").arg(qso->call()));
        return false;
    }
    processIncomingLoggedQSO(qso);
    return true;
}

bool AppLogFacade::importWSJTADIFRecord(const QString &record)
{
    // ADIF tags are not case-sensitive: "<Eor>" ends a record as "<EOR>" does.
    if (record.isEmpty() || !record.contains(QLatin1String("<eor>"), Qt::CaseInsensitive)) {
        debugLog(QStringLiteral("AppController:importWSJTADIFRecord:ADIF string has no <EOR> :[%1]").arg(record));
        return false;
    }
    debugLog(QStringLiteral("AppController:importWSJTADIFRecord"));
    // Both switches are fixed to true here, whereas importOneADIFRecord leaves them to its caller.
    const QSORecord qso = importADIFRecordToLog(record, true, true);
    if (!qso) {
        debugLog(QStringLiteral("AppController:importWSJTADIFRecord:error importing ADIF"));
        return false;
    }
    // From here the contact takes the same path as one from importOneADIFRecord or logWSJTQSO.
    processIncomingLoggedQSO(qso);
    return true;
}

bool AppLogFacade::logString(const QString &line)
{
    if (line.isEmpty()) {
        alertScriptError(QStringLiteral("Vellumar logString AppleScript Error"),
                         QStringLiteral("Tab-delimited string is missing."));
        return false;
    }
    AppLogCommands *commands = m_app.logCommands();
    // Starts as a blank record that importLogString fills, so the log lines and after-log actions
    // below read the contact from it.
    const QSORecord qso = makeQSORecord(QSOObject());
    // The tests run left to right: the commands must exist before adif() is reached, and a closed
    // log is never handed the line.
    const bool stored = commands && dataBaseOpen() && commands->adif().oldLog().importLogString(line, qso, true);
    if (!stored) {
        debugLog(QStringLiteral("logString:AppleScript:error parsing %1 QSO from log.dat string").arg(qso->call()));
        return false;
    }
    // The after-log actions run directly. This path does not go through processIncomingLoggedQSO,
    // so no entry fields are cleared and no park or callbook completion is started.
    if (AppEntryPanel *panel = m_app.entryPanel())
        if (LookupController *controller = panel->lookupController())
            controller->afterLogActions(qso);
    debugLog(QStringLiteral("logString:AppleScript:imported %1 QSO from log.dat string").arg(qso->call()));
    return true;
}

QVariantMap AppLogFacade::fieldMap(const QSOObject &qso)
{
    return QSOFieldMapCache::fieldMap(qso);
}

QList<QVariantMap> AppLogFacade::qsoArrayFieldMaps() const
{
    // Works from the list stored at the last key query, not from the table as it is now, so the
    // maps match what qso_array gives.
    const QSOList shown = qso_array();
    QSODataSource *log = m_app.qsoDataSource();
    // Kept maps are dropped as well, so contacts of a log that is gone do not stay in memory.
    if (!log || shown.isEmpty()) {
        m_fieldMapCache.clear();
        return {};
    }
    // The script gets copies of the fields, never the records; kept from
    // the last read while nothing in the log changed.
    std::optional<QList<QVariantMap>> maps = m_fieldMapCache.fieldMaps(*log, shown);
    // To the script a busy log looks like an empty one; only the debug line tells the two apart.
    if (!maps) {
        debugLog(QStringLiteral("qso_array:log busy, no contacts given"));
        return {};
    }
    // Moves the list out of the optional instead of copying it.
    return *std::move(maps);
}
