#include "app/AppLogFacade.h"

#include "app/AppController.h"
#include "app/AppLogHost.h"
#include "app/HeartBeat.h"
#include "awards/NullAwardsControl.h"
#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "core/ModeAndBandTables.h"
#include "core/UserAlert.h"
#include "log/entry/NullEntryPanelControl.h"
#include "log/entry/NullLogWindowControl.h"
#include "log/store/QSODataSource.h"
#include "log/store/SpotWorkedStatus.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "reference/QBDXCCController.h"
#include "reference/QBGeolocController.h"

namespace {

// The wait of the snapshots for a closed or busy log.
constexpr double snapshotWaitSeconds = 5.0;

// The reference-data answer of the call, or the default when the reference
// data is not there yet.
template <typename Answer, typename Call>
Answer fromReference(QBDXCCController *dxcc, Call call)
{
    return dxcc ? call(*dxcc) : Answer();
}

} // namespace

AppLogFacade::AppLogFacade(AppController &app) : m_app(app) {}

// ---- The log controller ----

bool AppLogFacade::addRecord(const QSORecord &qso, bool sortAndReloadTable)
{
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
    return log ? log->findExactQSOInLog(qso, verbose, matchRangeMinutes) : QSORecord();
}

std::optional<QSOList> AppLogFacade::getQualifiedLogSnapShot() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log ? log->getQualifiedLogSnapShot() : std::nullopt;
}

QSOList AppLogFacade::getQualifiedLogArrayPointer() const
{
    const QSODataSource *log = m_app.qsoDataSource();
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
    if (!log || log->getFullLogArrayPointer().isEmpty() || isLogBusyTimeout(snapshotWaitSeconds))
        return std::nullopt;
    return log->getFullLogSnapShot();
}

std::optional<QSOList> AppLogFacade::getFindLogSnapShot()
{
    const QSODataSource *log = m_app.qsoDataSource();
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
    return log ? log->lockDatabase() : LogBusyToken();
}

bool AppLogFacade::unlockDatabase(const LogBusyToken &token)
{
    QSODataSource *log = m_app.qsoDataSource();
    return log && log->unlockDatabase(token);
}

void AppLogFacade::cancelSearchAndDeselect()
{
    if (dataFromFindArray()) {
        if (QSODataSource *log = m_app.qsoDataSource())
            log->clearFindArray();
        if (AppLogHost *host = m_app.logHost()) {
            host->cancelAnySearch();
            host->reloadLogTable();
        }
    }
    deselectAllQSOs();
}

namespace {
LogWindowControl &logWindowOf(const AppController &app)
{
    return orNull<NullLogWindowControl>(app.controllers().logWindow);
}
} // namespace

QSOList AppLogFacade::selectedQSOs() const { return logWindowOf(m_app).selectedQSOs(); }
void AppLogFacade::deSelectQSOinTable(const QSORecord &qso) { logWindowOf(m_app).deSelectQSOinTable(qso); }
void AppLogFacade::deselectAllQSOs() { logWindowOf(m_app).deselectAllQSOs(); }
void AppLogFacade::tagQSLSentReceived(int kind, const QString &stamp)
{
    logWindowOf(m_app).tagQSLSentReceived(kind, stamp);
}

void AppLogFacade::findCallInLog()
{
    if (AppLogHost *host = m_app.logHost())
        host->findCallInLog();
}

bool AppLogFacade::checkAwardGains() const
{
    return !m_app.shuttingDown() && !dataFromFindArray() && m_app.controllersStarted();
}

bool AppLogFacade::awardsCalculating() const
{
    return m_app.heartBeat().awardsCalculationRunning()
        || !orNull<NullAwardsControl>(m_app.controllers().awards).idle();
}

bool AppLogFacade::isLogBusyTimeout(double seconds)
{
    const QSODataSource *log = m_app.qsoDataSource();
    if (log && log->dataBaseOpen() && !log->dataBaseBusy())
        return false;
    if (!log) {
        debugLog(QStringLiteral("isLogBusyTimeout:no log controller"));
        return true;
    }
    const QSODataSource::LogWait wait =
        log->waitForLog(seconds, [this] { return awardsCalculating(); }, m_logWaitPause);
    m_app.addLogArrayWaitSeconds(wait.waitedSeconds);
    if (wait.timedOut)
        debugLog(QStringLiteral("isLogBusyTimeout:timed out after %1 seconds").arg(seconds));
    return !wait.ready;
}

void AppLogFacade::setLogWaitPause(std::function<void()> pause) { m_logWaitPause = std::move(pause); }

bool AppLogFacade::reloadLog()
{
    debugLog(QStringLiteral("reloadLog"));
    if (AppLogHost *host = m_app.logHost())
        host->reloadLogTable();
    m_app.databaseChanged(QStringLiteral("reloadLog"));
    return true;
}

// ---- Reference data and geolocation ----

DxccPtr AppLogFacade::getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions)
{
    return fromReference<DxccPtr>(m_app.dxccController(), [&](QBDXCCController &d) {
        return d.getDXCCidFromPrefix(prefix, suffix, searchExceptions);
    });
}

DxccPtr AppLogFacade::getDXCCFromCombinedCall(const QString &call)
{
    return fromReference<DxccPtr>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.getDXCCFromCombinedCall(call); });
}

QString AppLogFacade::getDXCCPrefixList(qint32 number)
{
    return fromReference<QString>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.getDXCCPrefixList(number); });
}

qsizetype AppLogFacade::getDXCCByName(const QString &name)
{
    QBDXCCController *dxcc = m_app.dxccController();
    return dxcc ? dxcc->getDXCCByName(name) : QBDXCCController::notFound;
}

QString AppLogFacade::getContinentForDXCC(qint32 number)
{
    return fromReference<QString>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.getContinentForDXCC(number); });
}

bool AppLogFacade::validDXCCPrefix(const QString &text)
{
    return fromReference<bool>(m_app.dxccController(), [&](QBDXCCController &d) { return d.validDXCCPrefix(text); });
}

QString AppLogFacade::suggestCqZoneForCall(const QString &call)
{
    return fromReference<QString>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.suggestCqZoneForCall(call); });
}

void AppLogFacade::loadClubLogCountries()
{
    if (QBDXCCController *dxcc = m_app.dxccController())
        dxcc->loadClubLogCountries();
}

SkccPtr AppLogFacade::getSkcc(const QString &call)
{
    return fromReference<SkccPtr>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getSkcc(call); });
}

quint64 AppLogFacade::getCWop(const QString &call)
{
    return fromReference<quint64>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getCWop(call); });
}

bool AppLogFacade::doesLotw(const QString &call)
{
    return fromReference<bool>(m_app.dxccController(), [&](QBDXCCController &d) { return d.doesLotw(call); });
}

bool AppLogFacade::isEqslAg(const QString &call)
{
    return fromReference<bool>(m_app.dxccController(), [&](QBDXCCController &d) { return d.isEqslAg(call); });
}

QString AppLogFacade::getParkName(const QString &text)
{
    return fromReference<QString>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getParkName(text); });
}

int AppLogFacade::fastSotaStatus(const QString &code)
{
    return fromReference<int>(m_app.dxccController(), [&](QBDXCCController &d) { return d.fastSotaStatus(code); });
}

BearingPtr AppLogFacade::getBearing(const QString &call)
{
    return fromReference<BearingPtr>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getBearing(call); });
}

ZipPtr AppLogFacade::getZip(const QString &code)
{
    return fromReference<ZipPtr>(m_app.dxccController(), [&](QBDXCCController &d) { return d.getZip(code); });
}

CityPtr AppLogFacade::getCity(const QString &cityName, const QString &state, const QString &countryName)
{
    return fromReference<CityPtr>(m_app.dxccController(),
                                  [&](QBDXCCController &d) { return d.getCity(cityName, state, countryName); });
}

std::shared_ptr<const LocationLists::CountryList> AppLogFacade::getCountries()
{
    QBDXCCController *dxcc = m_app.dxccController();
    if (!dxcc || !dxcc->countriesLoaded())
        return nullptr;
    return dxcc->getCountries();
}

CallGeolocPtr AppLogFacade::getGeoloc(const QString &call)
{
    QBGeolocController *geoloc = m_app.geolocController();
    return geoloc ? geoloc->getGeoloc(call) : nullptr;
}

CallGeolocPtr AppLogFacade::getGeolocBestMatch(const QString &call)
{
    QBGeolocController *geoloc = m_app.geolocController();
    return geoloc ? geoloc->getGeolocBestMatch(call) : nullptr;
}

void AppLogFacade::zeroContinents() { m_app.setContinentCounts(DelegateState::ContinentCounts()); }

quint32 AppLogFacade::fastContinentStatus(const SpotWorkedStatus &spot) const
{
    if (spot.dxcc_id == 0 || spot.continent.isEmpty())
        return 0;
    const int index = DelegateState::ContinentCounts::indexOf(spot.continent);
    if (index < 0)
        return 0;
    // One snapshot, so worked and confirmed come from the same rebuild.
    const DelegateState::ContinentCountsPtr counts = m_app.continentCounts();
    if (counts->worked[size_t(index)] <= 0)
        return 0;
    return counts->confirmed[size_t(index)] > 0 ? 2 : 1;
}

bool AppLogFacade::validDXCCCallSign(const QString &call)
{
    if (call.size() < 3)
        return false;
    const QString baseCall = CallSign::getBaseCall(call);
    if (CallSign::nonIdentifyingPrefix(baseCall))
        return false;
    return getDXCCidFromPrefix(baseCall, QString(), true) != nullptr;
}

bool AppLogFacade::isZipCode(const QString &text)
{
    if (text.size() < 4)
        return false;
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).isDigit() && text.at(first).unicode() < 128)
        ++first;
    while (last > first && text.at(last - 1).isDigit() && text.at(last - 1).unicode() < 128)
        --last;
    return last - first <= 1;
}

void AppLogFacade::loadRejectedPrefixes()
{
    RejectedPrefixes::loadRejectedPrefixes(m_app.paths().dataPath, [](const QString &title) {
        UserAlert alert;
        alert.message = title;
        alert.informativeText = RejectedPrefixes::accessAlertText();
        alert.style = UserAlert::Style::Warning;
        alert.origin = QStringLiteral("fileAndFolderAlert");
        UserAlertPresenter::present(alert);
    });
}

RejectedPrefixes::Snapshot AppLogFacade::rejectedPrefixes() const { return RejectedPrefixes::current(); }

double AppLogFacade::fractionalJulianDate() { return DateTimeHelpers::fractionalJulianDate(Clock::nowUtc()); }

// ---- The entry panel ----

namespace {
EntryPanelControl &panelOf(AppController &app) { return orNull<NullEntryPanelControl>(app.controllers().entryPanel); }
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
    return bandToInteger(m_app.frequencyToBand(megahertz));
}

void AppLogFacade::displayQSO(const QSORecord &qso)
{
    m_app.setScreenDisplayingQSO(true);
    panelOf(m_app).displayQSO(qso);
    // Each call clears the mark 5 s after itself, so a second call within
    // the 5 s does not lengthen the first one's time.
    const std::shared_ptr<AppRunFlags> flags = m_app.runFlags();
    AppController *app = &m_app;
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
    QSOList shown = getQualifiedLogArrayPointer();
    {
        std::lock_guard lock(m_qsoArrayMutex);
        m_qsoArray = std::move(shown);
    }
    return scriptingKeys().contains(key);
}

QSOList AppLogFacade::qso_array() const
{
    std::lock_guard lock(m_qsoArrayMutex);
    return m_qsoArray;
}
