#include "app/AppLogFacade.h"

#include "log/commands/AdifFileCommands.h"
#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "records/DXSpotObject.h"
#include "app/AppLogCommands.h"
#include "log/window/LogWindow.h"
#include "log/window/LogWindowDriver.h"
#include "app/HeartBeat.h"
#include "awards/AwardsRecalculation.h"
#include "awards/NullAwardsControl.h"
#include "core/BandPlanLookup.h"
#include "core/ModeAndBandTables.h"
#include "log/entry/NullEntryPanelControl.h"
#include "log/window/NullLogWindowControl.h"
#include "log/exchange/AdifConfirmation.h"
#include "lookup/NullLookupControl.h"
#include "log/store/QSODataSource.h"
#include "records/SpotWorkedStatus.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

namespace {

// The wait of the snapshots for a closed or busy log.
constexpr double snapshotWaitSeconds = 5.0;

} // namespace

AppLogFacade::AppLogFacade(AppController &app) : m_app(app) {}

// ---- The log controller ----

bool AppLogFacade::addRecord(const QSORecord &qso, bool sortAndReloadTable)
{
    // A missing log counts as a refused record, so false covers both cases and the caller must not
    // report the contact as logged.
    QSODataSource *log = m_app.qsoDataSource();
    return log && log->addRecord(qso, sortAndReloadTable);
}

quint32 AppLogFacade::fastWorkedStatusForState(const SpotWorkedStatus *spot) const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log ? log->fastWorkedStatusForState(spot) : 0;
}

QSORecord AppLogFacade::findExactQSOInLog(const QSOObject *qso, bool verbose, double matchRangeMinutes) const
{
    const QSODataSource *log = m_app.qsoDataSource();
    // The default QSORecord is the empty one, so callers test the result before they dereference
    // it.
    return log ? log->findExactQSOInLog(qso, verbose, matchRangeMinutes) : QSORecord();
}

std::optional<QSOList> AppLogFacade::getQualifiedLogSnapShot() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    // Asks the log directly, without the isLogBusyTimeout wait of the full and find snapshots.
    // Nothing, as opposed to an empty list, is the answer when there is no log.
    return log ? log->getQualifiedLogSnapShot() : std::nullopt;
}

QSOList AppLogFacade::getQualifiedLogArrayPointer() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    // An empty list here can mean no log as well as no contacts; a caller that must tell them
    // apart uses the snapshot.
    return log ? log->getQualifiedLogArrayPointer() : QSOList();
}

qsizetype AppLogFacade::getQualifiedLogArrayCount() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log ? log->getQualifiedLogArrayCount() : 0;
}

QSOList AppLogFacade::getFullLogArrayPointer() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log ? log->getFullLogArrayPointer() : QSOList();
}

std::optional<QSOList> AppLogFacade::getFullLogSnapShot()
{
    const QSODataSource *log = m_app.qsoDataSource();
    // The order of the tests matters: the wait stands last, so a missing log or an empty list
    // answers at once and only a log with contacts can cost the caller up to 5 s.
    if (!log || log->getFullLogArrayCount() == 0 || isLogBusyTimeout(snapshotWaitSeconds))
        return std::nullopt;
    return log->getFullLogSnapShot();
}

std::optional<QSOList> AppLogFacade::getFindLogSnapShot()
{
    const QSODataSource *log = m_app.qsoDataSource();
    // Same order as in getFullLogSnapShot, but judged by the find list: with 10000 contacts in the
    // log and no search result, this returns nothing without waiting.
    if (!log || log->getFindLogArrayPointer().isEmpty() || isLogBusyTimeout(snapshotWaitSeconds))
        return std::nullopt;
    return log->getFindLogSnapShot();
}

QSOList AppLogFacade::workedTodayArray() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log ? log->workedTodayArray() : QSOList();
}

bool AppLogFacade::dataFromFindArray() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log && log->dataFromFindArray();
}

bool AppLogFacade::dataBaseBusy() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    // False without a log, just as dataBaseOpen is. Not busy therefore does not mean usable; a
    // caller needs both answers, as isLogBusyTimeout takes them.
    return log && log->dataBaseBusy();
}

bool AppLogFacade::dataBaseOpen() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log && log->dataBaseOpen();
}

LogBusyToken AppLogFacade::lockDatabase()
{
    QSODataSource *log = m_app.qsoDataSource();
    // The empty token for a missing log looks like a refused lock, so a caller needs one validity
    // test for both before it starts its work.
    return log ? log->lockDatabase() : LogBusyToken();
}

bool AppLogFacade::unlockDatabase(const LogBusyToken &token)
{
    QSODataSource *log = m_app.qsoDataSource();
    return log && log->unlockDatabase(token);
}

namespace {
LogWindowControl &logWindowOf(const AppController &app)
{
    // The result is a reference in either case, so the selection and stamp forwards below call it
    // without a null test.
    return orNull<NullLogWindowControl>(app.controllers().logWindow);
}

// The Logbook tab's window; none once the log commands are gone.
LogWindow *tabWindowOf(const AppController &app)
{
    AppLogCommands *commands = app.logCommands();
    return commands ? &commands->logWindow() : nullptr;
}
} // namespace

void AppLogFacade::cancelSearchAndDeselect()
{
    // Search state is undone only while the table shows a search result; without one the window is
    // neither reset nor reloaded.
    if (dataFromFindArray()) {
        if (QSODataSource *log = m_app.qsoDataSource())
            log->clearFindArray();
        // The store's find list is cleared before the window reloads. In the other order the table
        // would reload while the old search result still stood.
        if (LogWindow *window = tabWindowOf(m_app)) {
            window->cancelAnySearch();
            window->reloadLogTable();
        }
    }
    // Runs with or without a search, since contacts can be selected in the full table too.
    deselectAllQSOs();
}

QSOList AppLogFacade::selectedQSOs() const { return logWindowOf(m_app).selectedQSOs(); }

void AppLogFacade::deSelectQSOinTable(const QSORecord &qso) { logWindowOf(m_app).deSelectQSOinTable(qso); }

void AppLogFacade::deselectAllQSOs() { logWindowOf(m_app).deselectAllQSOs(); }

void AppLogFacade::tagQSLSentReceived(int kind, const QString &stamp)
{
    logWindowOf(m_app).tagQSLSentReceived(kind, stamp);
}

void AppLogFacade::findCallInLog()
{
    if (LogWindow *window = tabWindowOf(m_app))
        window->findCallInLog();
}

void AppLogFacade::selectConfirmedCallsInLog(const QSet<QString> &calls)
{
    if (AppLogCommands *commands = m_app.logCommands())
        commands->logWindowDriver().selectConfirmedCallsInLog(calls);
}

bool AppLogFacade::confirmAdif(const QString &path, QString *refusal)
{
    AppLogCommands *commands = m_app.logCommands();
    if (!commands) {
        // The refusal text is optional, so the pointer is tested before the write.
        if (refusal)
            *refusal = QStringLiteral("No log is open.");
        return false;
    }
    return commands->adif().adifConfirmation().confirmAdif(path, {}, refusal);
}

bool AppLogFacade::checkAwardGains() const
{
    // All three conditions must hold. While a search result is shown the answer is no, and so it
    // is before the controllers have started and from the quit request on.
    return !m_app.shuttingDown() && !dataFromFindArray() && m_app.controllersStarted();
}

bool AppLogFacade::awardsCalculating() const
{
    // Two independent sources are joined: the recalculation job and the awards controller's own
    // work. Either one alone is enough for yes.
    return m_app.awardsRecalculation().awardsCalculating()
        || !orNull<NullAwardsControl>(m_app.controllers().awards).idle();
}

bool AppLogFacade::isLogBusyTimeout(double seconds)
{
    const QSODataSource *log = m_app.qsoDataSource();
    // An open and free log returns here before awards or the quit are looked at. With awards
    // computing and the log free the answer is thus false at once; awards only prolong a wait that
    // has already begun.
    if (log && log->dataBaseOpen() && !log->dataBaseBusy())
        return false;
    // Without a log there is nothing to wait on, so it counts as busy straight away and the
    // snapshots answer nothing.
    if (!log) {
        debugLog(QStringLiteral("isLogBusyTimeout:no log controller"));
        return true;
    }
    // From the quit request on the log is about to close: nobody (the main
    // thread least) waits seconds for it.
    if (m_app.shuttingDown())
        return true;
    // The wait gets the award test as a callback, so it is asked afresh during the wait rather
    // than once before it.
    const QSODataSource::LogWait wait =
        log->waitForLog(seconds, [this] { return awardsCalculating(); }, m_logWaitPause);
    // The waited time is added to the program's total whether the log became ready or not.
    m_app.addLogArrayWaitSeconds(wait.waitedSeconds);
    if (wait.timedOut)
        debugLog(QStringLiteral("isLogBusyTimeout:timed out after %1 seconds").arg(seconds));
    // The sense turns round here: ready means not busy, so a wait that ended well answers false.
    return !wait.ready;
}

void AppLogFacade::setLogWaitPause(std::function<void()> pause) { m_logWaitPause = std::move(pause); }

bool AppLogFacade::reloadLog()
{
    debugLog(QStringLiteral("reloadLog"));
    // Only the table reload depends on the window; the change is announced even when the log
    // commands are gone.
    if (LogWindow *window = tabWindowOf(m_app))
        window->reloadLogTable();
    m_app.databaseChanged(QStringLiteral("reloadLog"));
    return true;
}

// ---- The entry panel ----

namespace {
EntryPanelControl &panelOf(AppController &app) { return orNull<NullEntryPanelControl>(app.controllers().entryPanel); }

// The panel's band plan, or an empty one answering "???" and 0.
class NoBandPlan : public BandPlanLookup
{
public:
    // The only override; the other band-plan questions fall to BandPlanLookup's own
    // implementations.
    QString frequencyToBand(double) const override { return QStringLiteral("???"); }
};

const BandPlanLookup &planOf(AppController &app)
{
    // A function-local static is initialised once even when several threads arrive together, and
    // it lives on after the return, so the reference handed out stays valid.
    static const NoBandPlan none;
    const BandPlanLookup *plan = panelOf(app).bandPlanLookup();
    return plan ? *plan : none;
}
} // namespace

QString AppLogFacade::activeCallSign() const { return panelOf(m_app).activeCallSign(); }
QDateTime AppLogFacade::lastQSO() const { return panelOf(m_app).lastQSO(); }
void AppLogFacade::manualFrequencyChange(const QString &megahertz, const QString &mode)
{
    panelOf(m_app).manualFrequencyChange(megahertz, mode);
}
void AppLogFacade::modeHasChanged(const QString &mode) { panelOf(m_app).modeHasChanged(mode); }
void AppLogFacade::displayQSOImmediate(const QSORecord &qso) { panelOf(m_app).displayQSOImmediate(qso); }
double AppLogFacade::qsosPerMinute() const { return panelOf(m_app).qsosPerMinute(); }
bool AppLogFacade::modeDupes() const { return panelOf(m_app).modeDupes(); }
bool AppLogFacade::bandDupes() const { return panelOf(m_app).bandDupes(); }
double AppLogFacade::autoLookupTime() const { return panelOf(m_app).autoLookupTime(); }
bool AppLogFacade::hrdLogInUse() const { return panelOf(m_app).hrdLogInUse(); }
bool AppLogFacade::clubLogInUse() const { return panelOf(m_app).clubLogInUse(); }
bool AppLogFacade::eqslInUse() const { return panelOf(m_app).eqslInUse(); }
bool AppLogFacade::lotwInUse() const { return panelOf(m_app).lotwInUse(); }
bool AppLogFacade::qrzLogInUse() const { return panelOf(m_app).qrzLogInUse(); }
int AppLogFacade::frequencyToBandNumeric(double megahertz) const
{
    return planOf(m_app).frequencyToBandNumeric(megahertz);
}
QString AppLogFacade::frequencyToMode(double megahertz) const { return planOf(m_app).frequencyToMode(megahertz); }
bool AppLogFacade::frequencyToBandAndMode(double megahertz, QString *band, QString *mode) const
{
    return planOf(m_app).frequencyToBandAndMode(megahertz, band, mode);
}
double AppLogFacade::getBandLowerLimit(const QString &band) const { return planOf(m_app).getBandLowerLimit(band); }
double AppLogFacade::getBandUpperLimit(const QString &band) const { return planOf(m_app).getBandUpperLimit(band); }
bool AppLogFacade::getBandLimits(const QString &band, double *lower, double *upper) const
{
    return planOf(m_app).getBandLimits(band, lower, upper);
}

void AppLogFacade::displayQSO(const QSORecord &qso)
{
    // The mark is set before the panel is asked, so it already stands while the panel shows the
    // contact.
    m_app.setScreenDisplayingQSO(true);
    panelOf(m_app).displayQSO(qso);
    // Each call clears the mark 5 s after itself, so a second call within
    // the 5 s does not lengthen the first one's time.
    const std::shared_ptr<AppRunFlags> flags = m_app.runFlags();
    AppController *app = &m_app;
    // With calls at 0 s and 3 s, the first timer clears the mark at 5 s and the second clears it
    // again at 8 s. The block holds its own share of the flags and touches the raw app pointer
    // only after gone has proved false, because the app may end before the timer fires.
    DispatchQueue::main()->after(m_app.timings().screenDisplayingQSOTime, [flags, app] {
        if (!flags->gone)
            app->setScreenDisplayingQSO(false);
    });
}

bool AppLogFacade::logQSO()
{
    panelOf(m_app).logIt(QStringLiteral("logQSO"));
    return true;
}

// ---- Look-ups and spot checks ----

namespace {
LookupControl &lookupOf(const AppController &app) { return orNull<NullLookupControl>(app.controllers().lookup); }
} // namespace

void AppLogFacade::requestLookup(const SpotRecord &spot, bool allowCache, bool delayed)
{
    if (delayed)
        lookupOf(m_app).delayedLookup(spot, allowCache);
    else
        lookupOf(m_app).lookupSpot(spot, allowCache);
}

bool AppLogFacade::cacheOnlyLookupFromSpot(const SpotRecord &spot, const QString &baseCallSign, double age,
                                           bool display, int followUp, const QSORecord &qsoToUpdate)
{
    return lookupOf(m_app).cacheOnlyLookupFromSpot(spot, baseCallSign, age, display, followUp, qsoToUpdate);
}

void AppLogFacade::lookUpReporter(const SpotRecord &spot) { lookupOf(m_app).lookUpReporter(spot); }
void AppLogFacade::lookupThisCall(const QString &call) { lookupOf(m_app).lookupThisCall(call); }
QString AppLogFacade::diurnalEventStringForSpot(const DXSpotObject &spot) const
{
    return lookupOf(m_app).diurnalEventStringForSpot(spot);
}
void AppLogFacade::checkSpotAlarms(const SpotRecord &spot) { lookupOf(m_app).checkSpotAlarms(spot); }
DxccPtr AppLogFacade::splitCallAndGetDXCC(DXSpotObject &spot, const QString &call)
{
    // Needs the concrete panel, not the control interface. Without it the spot still gets the call
    // loaded, but no entity is named; an empty call leaves the spot as it was.
    AppEntryPanel *panel = m_app.entryPanel();
    if (panel)
        return panel->splitCallAndGetDXCC(spot, call);
    // Before the panel exists the zone suggestions count as off.
    if (!call.isEmpty())
        spot.loadSpotWithCall(call);
    return nullptr;
}
bool AppLogFacade::fastGeoLocateSpot(const SpotRecord &spot, const QString &zip, const QString &city,
                                     const QString &state, const QString &dxccCountry)
{
    return lookupOf(m_app).fastGeoLocateSpot(spot, zip, city, state, dxccCountry);
}

// ---- Scripting ----

const QStringList &AppLogFacade::scriptingKeys()
{
    static const QStringList keys{
        QStringLiteral("qso_array"),        QStringLiteral("radioConnected"),   QStringLiteral("currentRadioMode"),
        QStringLiteral("currentMappedMode"), QStringLiteral("currentFrequency"), QStringLiteral("currentSplitKhz"),
        QStringLiteral("currentDriverName"), QStringLiteral("currentPower"),     QStringLiteral("currentPowerMultiplier"),
        QStringLiteral("activeCallSign")};
    return keys;
}

bool AppLogFacade::delegateHandlesKey(const QString &key)
{
    // A copy of the list made under the log's lock, never the live array.
    QSOList shown = getQualifiedLogSnapShot().value_or(QSOList());
    {
        // The snapshot was taken before this lock, so the log's lock is not requested while this
        // mutex is held, and readers of qso_array wait only for the move.
        std::lock_guard lock(m_qsoArrayMutex);
        m_qsoArray = std::move(shown);
    }
    // The refresh above has run for any key, also one not in the list. The comparison is
    // case-sensitive, and a failed snapshot has replaced the earlier array with an empty one.
    return scriptingKeys().contains(key);
}

QSOList AppLogFacade::qso_array() const
{
    // The copy for the return value is made while the lock is held, so a key query on another
    // thread cannot swap the list halfway through.
    std::lock_guard lock(m_qsoArrayMutex);
    return m_qsoArray;
}
