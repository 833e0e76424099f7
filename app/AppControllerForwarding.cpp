// The facade's forwards: each name the program and the scripting suite use,
// handed to the part that does the work.

#include "app/AppController.h"
#include "app/AppSpotTable.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "spots/views/SpotFilterPanel.h"

#include "updates/UpdateProgressPanel.h"
#include "pictures/QSLPictures.h"

#include "app/AppFolders.h"
#include "core/CacheFiles.h"
#include "app/AppRuntime.h"
#include "awards/AwardsRecalculation.h"
#include "platform/desktop/DesktopNotifier.h"
#include "app/HeartBeat.h"
#include "core/widgets/SearchFieldTemplate.h"
#include "app/ShutdownSequence.h"
#include "app/StartupSequence.h"
#include "app/SystemEvents.h"
#include "app/Waking.h"
#include "app/WindowEventFilter.h"
#include "reference/QBDXCCController.h"

// get() lends the pointer without passing on ownership, so callers must not delete it, and the
// result is null while the member is empty. The other getters ending in get() work the same way.
MainWindow *AppController::mainWindow() const { return m_mainWindow.get(); }
UpdateProgress *AppController::progressPanel() const { return m_updateProgressPanel.get(); }
PrefsWindowController *AppController::prefsWindow() const { return m_prefsWindow.get(); }
PreferencesController *AppController::preferences() const { return m_preferences.get(); }
// A reference can't report absence, so the settings object has to exist before the first call
// here; the pointer getters above allow a null test instead.
AppSettings &AppController::settings() const { return *m_settings; }
QUndoStack *AppController::undoManager() const { return m_undoStack; }
// Both overloads return the same set; a const controller gives read access, while a non-const one
// lets the caller change it.
ControllerSet &AppController::controllers() { return m_runtime->controllers; }
const ControllerSet &AppController::controllers() const { return m_runtime->controllers; }
const AppControllerQueues &AppController::queues() const { return m_runtime->queues; }
AppControllerQueues &AppController::runtimeQueues() { return m_runtime->queues; }
void AppController::setTimings(const AppControllerTimings &timings) { m_runtime->timings = timings; }
const AppControllerTimings &AppController::timings() const { return m_runtime->timings; }
// Hands out a share in the flags, not a reference, so work on another thread that holds them can
// still read them after the controller is gone.
std::shared_ptr<AppRunFlags> AppController::runFlags() const { return m_runtime->flags; }
HeartBeat &AppController::heartBeat() const { return *m_heartBeat; }
SystemEvents &AppController::systemEvents() const { return *m_systemEvents; }
StartupSequence &AppController::startup() const { return *m_startup; }
Waking &AppController::waking() const { return *m_waking; }
AppFolders &AppController::folders() const { return *m_folders; }
// The startup calls from here on go straight through m_startup without a null test, so they need
// the startup part to be in place.
void AppController::applicationDidFinishLaunching() { m_startup->applicationDidFinishLaunching(); }
void AppController::logMachineDiagnostics() { m_startup->logMachineDiagnostics(); }
void AppController::checkServerSwitchesAndStartControllers() { m_startup->checkServerSwitchesAndStartControllers(); }
void AppController::startControllers() { m_startup->startControllers(); }
void AppController::loadTabs() { m_startup->loadTabs(); }
void AppController::checkLookupCacheSizes() { m_startup->checkLookupCacheSizes(); }
quint64 AppController::qrz_xml_cache_size() const { return m_startup->qrzXmlCacheSize(); }
quint64 AppController::qrzcq_xml_cache_size() const { return m_startup->qrzcqXmlCacheSize(); }
quint64 AppController::tarnlic_cache_size() const { return m_startup->tarnlicCacheSize(); }
quint64 AppController::ham_qth_cache_size() const { return m_startup->hamQthCacheSize(); }
quint64 AppController::ham_call_cache_size() const { return m_startup->hamCallCacheSize(); }
void AppController::setMachineDiagnosticsEnabled(bool enabled) { m_startup->setMachineDiagnosticsEnabled(enabled); }
void AppController::applyFeatureSwitches(const QString &switches) { m_startup->applyFeatureSwitches(switches); }
QString AppController::featureSwitches() const { return m_startup->featureSwitches(); }
// Unlike the startup forwards above, this one and geolocController() answer null while there is no
// startup part, so they can be called early; callers have to test the result.
QBDXCCController *AppController::dxccController() const { return m_startup ? m_startup->dxccController() : nullptr; }
QBGeolocController *AppController::geolocController() const
{
    return m_startup ? m_startup->geolocController() : nullptr;
}
// The run flags are read with an explicit load() and set by plain assignment, both atomic, so
// threads can share a flag without a lock. That covers single reads and writes: a check followed
// by a set is still two steps.
bool AppController::geolocsLoaded() const { return m_runtime->flags->geolocsLoaded.load(); }
void AppController::setGeolocsLoaded(bool loaded) { m_runtime->flags->geolocsLoaded = loaded; }
bool AppController::updatingFiles() const { return m_runtime->flags->updatingFiles.load(); }
void AppController::setUpdatingFiles(bool updating) { m_runtime->flags->updatingFiles = updating; }
ProgramUpdates *AppController::programUpdates() const { return m_programUpdates.get(); }
QSODataSource *AppController::qsoDataSource() const { return m_qsoDataSource.get(); }
AppLogHost *AppController::logHost() const { return m_logHost.get(); }
AppEntryPanel *AppController::entryPanel() const { return m_entryPanel.get(); }
AppCallStack *AppController::callStack() const { return m_callStack.get(); }
AppSpotPosting *AppController::spotPosting() const { return m_spotPosting.get(); }
AppWatchedCalls *AppController::watchedCallsPart() const { return m_watchedCalls.get(); }
AppLogCommands *AppController::logCommands() const { return m_logCommands.get(); }
AppSetUpOperations *AppController::setUpOperations() const { return m_setUp.get(); }
QString AppController::dataPath() const { return m_folders->paths().dataPath; }
QString AppController::shippedDataFilesPath() const { return AppFolders::shippedDataFilesPath(); }
QString AppController::dataCachePath() const { return m_folders->paths().dataCachePath; }
DxccPtr AppController::getDXCCException(const QString &call)
{
    // Going through dxccController() brings its null test along. With no reference controller the
    // answer is a default-constructed DxccPtr, so callers have to be ready for an empty result.
    QBDXCCController *dxcc = dxccController();
    return dxcc ? dxcc->getDXCCException(call) : DxccPtr();
}
AppController::TerminateReply AppController::applicationShouldTerminate()
{
    return m_shutdown->applicationShouldTerminate();
}
void AppController::replyToApplicationShouldTerminate(bool terminate)
{
    m_shutdown->replyToApplicationShouldTerminate(terminate);
}
void AppController::shutDownThread() { m_shutdown->shutDownThread(); }
void AppController::applicationWillTerminate() { m_shutdown->applicationWillTerminate(); }
void AppController::cleanUpAndGo() { m_shutdown->cleanUpAndGo(); }
void AppController::applicationAboutToQuit() { m_shutdown->applicationAboutToQuit(); }
std::vector<ShutdownStep> AppController::shutDownSteps() { return m_shutdown->shutDownSteps(); }
bool AppController::quitRequested() { return m_shutdown->quitRequested(); }
// The two saved flags live in the run flags and not in the shutdown part, so code holding
// runFlags() sees them as well; historySaved() and sessionSpotsSaved() read them back.
void AppController::setHistorySaved(bool saved) { m_runtime->flags->historySaved = saved; }
void AppController::setSessionSpotsSaved(bool saved) { m_runtime->flags->sessionSpotsSaved = saved; }
bool AppController::shutDownJobRunning() const { return m_runtime->flags->shutDownJobRunning.load(); }
bool AppController::finalAnswerGiven() const { return m_runtime->flags->finalAnswerGiven.load(); }
EscapeKeyWatcher *AppController::escapeKeyWatcher() const { return m_escapeKeyWatcher.get(); }
void AppController::addSearchTemplate(QLineEdit *searchField, const QString &title)
{
    SearchFieldTemplate::add(searchField, title);
}
QMenu *AppController::searchTemplate(const QLineEdit *searchField) { return SearchFieldTemplate::of(searchField); }
// The calls on m_waking, here and for the locks and window states further down, have no null test,
// so that part has to exist first.
AppController::WakeResult AppController::awakeFromNib() { return m_waking->awakeFromNib(); }
void AppController::initVarsAndContainers() { m_waking->initVarsAndContainers(); }
void AppController::setUpComms() { m_waking->setUpComms(); }
void AppController::setUpAppearance() { m_waking->setUpAppearance(); }
void AppController::loadAlarmSounds() { m_waking->loadAlarmSounds(); }
void AppController::offerPreferencesReset() { m_waking->offerPreferencesReset(); }
bool AppController::resetKeysHeld(Qt::KeyboardModifiers modifiers) { return Waking::resetKeysHeld(modifiers); }
bool AppController::refuseSecondInstance() { return m_waking->refuseSecondInstance(); }
bool AppController::ownsInstanceName() const { return m_waking->ownsInstanceName(); }
QString AppController::versionFieldText(const QString &buildVersion, const QString &shortVersion)
{
    return Waking::versionFieldText(buildVersion, shortVersion);
}
// The locks are returned by reference so that callers lock the shared object; a copy would guard
// nothing. Hold one for as long as the data it protects is in use.
NamedLock &AppController::dxSpotsArrayLock() const { return m_waking->dxSpotsArrayLock(); }
NamedLock &AppController::vuccLock() const { return m_waking->vuccLock(); }
NamedLock &AppController::allSpotSetsLock() const { return m_waking->allSpotSetsLock(); }
// This lock belongs to the picture part and not to m_waking like its neighbours, so it needs
// m_qslPictures to exist.
NamedLock &AppController::thumbnailCacheLock() const { return m_qslPictures->thumbnailCacheLock(); }
NamedLock &AppController::alarmSpotsLock() const { return m_waking->alarmSpotsLock(); }
QDateTime AppController::startupTime() const { return m_waking->startupTime(); }
int AppController::vlmrUdpPort() const { return m_waking->vlmrUdpPort(); }
int AppController::n1mmUdpRadioPort() const { return m_waking->n1mmUdpRadioPort(); }
double AppController::vfoLoggingOffset() const { return m_waking->vfoLoggingOffset(); }

void AppController::radioBandChanged(int band, const QString &bandName)
{
    // A band change that arrives while there is no spot table is dropped, not stored, so a table
    // created later doesn't learn of it from here.
    if (m_spotTable)
        m_spotTable->controller().radioBandChanged(band, bandName);
}
// The offset is in megahertz, so 1.5 kHz is passed as 0.0015. vfoLoggingOffset() asks the same
// part for the value.
void AppController::setVfoLoggingOffset(double megahertz) { m_waking->setVfoLoggingOffset(megahertz); }
QString AppController::deviceName() const { return m_waking->deviceName(); }
QString AppController::osVersionString() const { return m_waking->osVersionString(); }
bool AppController::darkWindows() const { return m_waking->darkWindows(); }
void AppController::setDarkWindows(bool dark) { m_waking->setDarkWindows(dark); }
double AppController::timeIntervalSeconds() const { return m_waking->timeIntervalSeconds(); }
bool AppController::detachedMapsActive() const { return m_waking->detachedMapsActive(); }
// This state also steers the log commands: the toolbar search, callProfile() and dxccProfile()
// switch to main tab 0 only while it is false.
bool AppController::detachedLogActive() const { return m_waking->detachedLogActive(); }
bool AppController::detachedBandsActive() const { return m_waking->detachedBandsActive(); }
void AppController::setDetachedMapsActive(bool active) { m_waking->setDetachedMapsActive(active); }
void AppController::setDetachedLogActive(bool active) { m_waking->setDetachedLogActive(active); }
void AppController::setDetachedBandsActive(bool active) { m_waking->setDetachedBandsActive(active); }
bool AppController::shuttingDown() const { return m_runtime->flags->shuttingDown.load(); }
// Takes no argument because the flag goes one way: it is set to true, and this call can't clear
// it. countAlarms() tests it before each delayed retry, so a waiting retry stops once shutdown has
// begun.
void AppController::setShuttingDown() { m_runtime->flags->shuttingDown = true; }
bool AppController::controllersStarted() const { return m_runtime->flags->controllersStarted.load(); }
void AppController::setControllersStarted(bool started) { m_runtime->flags->controllersStarted = started; }
bool AppController::awardsCalculationRunning() const
{
    // With no recalculation part the answer is false, so a caller waiting for a calculation to end
    // isn't held up by one that can't be running.
    return m_awardsRecalculation && m_awardsRecalculation->awardsCalculationRunning();
}
void AppController::setAwardsCalculationRunning(bool running)
{
    if (m_awardsRecalculation)
        m_awardsRecalculation->setAwardsCalculationRunning(running);
}
void AppController::recalculateAwardsThread()
{
    if (m_awardsRecalculation)
        m_awardsRecalculation->recalculateAwardsThread();
}
void AppController::reloadAwardsTableData()
{
    if (m_awardsRecalculation)
        m_awardsRecalculation->reloadAwardsTableData();
}

namespace {

// The reference data's summit counts as one of the award sources.
class SotaAwardSource : public AwardSource
{
public:
    explicit SotaAwardSource(QBDXCCController &reference)
        : m_reference(reference)
    {
    }
    // Both overrides translate the general award source interface into the reference controller's
    // SOTA calls, so the recalculation can treat the summits like its other sources.
    bool idle() const override { return m_reference.sotaAwardsIdle(); }
    void fillInStats() override { m_reference.fillInSotaStats(); }

private:
    // Borrowed, not owned: the reference controller must live as long as this source. Before it
    // goes away, setSotaAwardSource() has to be called with another controller or with null.
    QBDXCCController &m_reference;
};

} // namespace

// Swaps the SOTA source in a fixed order: wait for the run, build the new source, pass its raw
// pointer on and release the old source last. A null controller gives a null entry, which takes
// the summits out. Without the recalculation part nothing is stored, so the call has to be made
// again once that part exists.
void AppController::setSotaAwardSource(QBDXCCController *dxccController)
{
    if (!m_awardsRecalculation)
        return;
    // A run under way still uses the source being replaced.
    m_awardsRecalculation->waitUntilFinished(60000);
    // The change is made on a copy of the current sources, so replacing the sota entry leaves the
    // other entries as they are.
    AwardSources sources = m_awardsRecalculation->sources();
    auto source = dxccController ? std::make_unique<SotaAwardSource>(*dxccController) : nullptr;
    sources.sota = source.get();
    // The new pointer has to be in place before the assignment below destroys the old source; the
    // other way round, the sources would point at a freed object in between.
    m_awardsRecalculation->setSources(sources);
    // Moving the smart pointer hands over ownership but leaves the object where it is, so the raw
    // pointer stored in sources.sota stays valid.
    m_sotaAwardSource = std::move(source);
}
bool AppController::bandMapCalculationRunning() const { return m_heartBeat->bandMapCalculationRunning(); }
void AppController::setBandMapCalculationRunning(bool running) { m_heartBeat->setBandMapCalculationRunning(running); }
bool AppController::historySaved() const { return m_runtime->flags->historySaved.load(); }
bool AppController::sessionSpotsSaved() const { return m_runtime->flags->sessionSpotsSaved.load(); }
bool AppController::midnightActionScheduled() const { return m_runtime->flags->midnightActionScheduled.load(); }
void AppController::setMidnightActionScheduled(bool scheduled)
{
    m_runtime->flags->midnightActionScheduled = scheduled;
}
void AppController::startSerialDeviceNotification(const QString &sysfsRoot, int pollIntervalMs)
{
    // The interval is in milliseconds, so 2000 stands for two seconds between polls.
    // stopSerialDeviceNotification() goes to the same part and is the counterpart of this call.
    m_systemEvents->startSerialDeviceNotification(sysfsRoot, pollIntervalMs);
}
void AppController::stopSerialDeviceNotification() { m_systemEvents->stopSerialDeviceNotification(); }
void AppController::startNetNotifications() { m_systemEvents->startNetNotifications(); }
void AppController::stopNetNotifications() { m_systemEvents->stopNetNotifications(); }
void AppController::startNotifications() { m_systemEvents->startNotifications(); }
void AppController::applicationDidBecomeActive() { m_systemEvents->applicationDidBecomeActive(); }
void AppController::applicationWillResignActive() { m_systemEvents->applicationWillResignActive(); }
void AppController::systemWillSleep() { m_systemEvents->systemWillSleep(); }
void AppController::systemDidWake() { m_systemEvents->systemDidWake(); }
void AppController::stationToolTips() { m_systemEvents->stationToolTips(); }
void AppController::portsChanged(bool added, const QStringList &devices)
{
    m_systemEvents->portsChanged(added, devices);
}
void AppController::networkStatus(quint32 flags) { m_systemEvents->networkStatus(flags); }
bool AppController::networkIsReachable() const { return m_systemEvents->networkIsReachable(); }
NetInterfaceAddresses AppController::netInterfaceAddresses() const { return m_systemEvents->netInterfaceAddresses(); }
bool AppController::applicationActive() const { return m_systemEvents->applicationActive(); }
QDateTime AppController::applicationActiveTime() const { return m_systemEvents->applicationActiveTime(); }
void AppController::observeWindow(QWidget *window, WindowActions actions)
{
    // The actions arrive by value and are moved on, which saves a second copy of the callbacks;
    // the parameter must not be used after this line.
    m_systemEvents->windows().observeWindow(window, std::move(actions));
}
void AppController::windowDidBecomeKey(QWidget *window) { m_systemEvents->windows().windowDidBecomeKey(window); }
void AppController::windowDidResignKey(QWidget *window) { m_systemEvents->windows().windowDidResignKey(window); }
void AppController::observeEveryWindowClose(QObject *context, std::function<void(QWidget *)> action)
{
    // Where observeWindow() is about one given window, this action receives a window as its
    // argument, which is how it can tell which one is closing.
    m_systemEvents->windows().observeEveryWindowClose(context, std::move(action));
}

void AppController::windowWillClose(QWidget *window) { m_systemEvents->windows().windowWillClose(window); }
void AppController::showNotificationWithTitle(const QString &title, const QString &informativeText, const QString &imagePath)
{
    m_notifier->showNotificationWithTitle(title, informativeText, imagePath);
}
void AppController::showNotificationWithImage(const QString &title, const QString &informativeText,
                                              const QImage &image)
{
    m_notifier->showNotificationWithImage(title, informativeText, image);
}
void AppController::setNotificationHandler(NotificationHandler handler)
{
    m_notifier->setNotificationHandler(std::move(handler));
}
void AppController::activateSelectedMap(bool active) { m_systemEvents->activateSelectedMap(active); }
void AppController::setMapTabView(QWidget *tabView) { m_systemEvents->setMapTabView(tabView); }
QWidget *AppController::mapTabView() const { return m_systemEvents->mapTabView(); }
double AppController::latitudeRangeForLocation(double horizontalAccuracyMetres)
{
    return SystemEvents::latitudeRangeForLocation(horizontalAccuracyMetres);
}
double AppController::longitudeRangeForLocation(double horizontalAccuracyMetres, double latitude)
{
    // A degree of longitude spans less ground towards the poles, at 60 degrees about half of its
    // width at the equator, so turning metres into degrees needs the latitude as well. The
    // latitude range above does without it.
    return SystemEvents::longitudeRangeForLocation(horizontalAccuracyMetres, latitude);
}
void AppController::startHeartbeatTimer() { m_heartBeat->startHeartbeatTimer(); }
void AppController::stopHeartbeatTimer() { m_heartBeat->stopHeartbeatTimer(); }
void AppController::resetSubPeriodStamps() { m_heartBeat->resetSubPeriodStamps(); }
void AppController::heartbeatTimer() { m_heartBeat->heartbeatTimer(); }
void AppController::displayUptime() { m_heartBeat->displayUptime(); }
void AppController::displaySunTimes() { m_heartBeat->displaySunTimes(); }
void AppController::printUpTime() { m_heartBeat->printUpTime(); }
void AppController::startClusterController() { m_heartBeat->startClusterController(); }
void AppController::updateStationDXCC() { m_heartBeat->updateStationDXCC(); }
void AppController::heartbeatMainJob(const QDateTime &tickDate) { m_heartBeat->heartbeatMainJob(tickDate); }
QString AppController::upTimeString() const { return m_heartBeat->upTimeString(); }
// The text is made from the argument by a static function, as in timeToNextMidnightText(), so it
// works for a given number of seconds without a running heartbeat, while upTimeString() asks the
// live one.
QString AppController::upTimeText(qint64 seconds) { return HeartBeat::upTimeText(seconds); }
QString AppController::timeToNextMidnightText(const QDateTime &moment)
{
    return HeartBeat::timeToNextMidnightText(moment);
}
void AppController::databaseChanged(const QString &caller) { m_heartBeat->databaseChanged(caller); }
// An empty optional means there is no station entity to give, so test it before reading; the
// latitude and longitude below are plain doubles and can't show that.
std::optional<StationEntity> AppController::stationDxcc() const { return m_heartBeat->stationDxcc(); }
double AppController::stationLatitude() const { return m_heartBeat->stationLatitude(); }
double AppController::stationLongitude() const { return m_heartBeat->stationLongitude(); }
bool AppController::quenbrySDRRunning() const { return m_heartBeat->quenbrySDRRunning(); }
bool AppController::wsjtxRunning() const { return m_heartBeat->wsjtxRunning(); }
const AppFolderPaths &AppController::paths() const { return m_folders->paths(); }
void AppController::redirectConsoleLogToDocumentFolder() { m_folders->redirectConsoleLogToDocumentFolder(); }
void AppController::setFolderPaths() { m_folders->setFolderPaths(); }
void AppController::setCachePaths() { m_folders->setCachePaths(); }
void AppController::checkFolders() { m_folders->checkFolders(); }
void AppController::checkDebugLogSize() { m_folders->checkDebugLogSize(); }
bool AppController::canWriteFileAtPath(const QString &path, QString *error)
{
    return m_folders->canWriteFileAtPath(path, error);
}
QString AppController::fullDarkSkyWeatherPath(const QString &key) const
{
    // The kind tells the caches apart: this getter and the six below call the same cachePath() and
    // differ in that one argument. The same key, say JO62, can therefore be given to several of
    // them. A further cache needs a kind of its own, not a path put together by hand.
    return m_folders->cachePath(AppFolders::CacheKind::DarkSkyWeather, key);
}
QString AppController::fullOpenWeatherPath(const QString &key) const
{
    return m_folders->cachePath(AppFolders::CacheKind::OpenWeather, key);
}
QString AppController::fullWeatherOnlinePath(const QString &key) const
{
    return m_folders->cachePath(AppFolders::CacheKind::WeatherOnline, key);
}
QString AppController::fullWeatherAPIPath(const QString &key) const
{
    return m_folders->cachePath(AppFolders::CacheKind::WeatherAPI, key);
}
QString AppController::fullApplePlaceMarkPath(const QString &key) const
{
    return m_folders->cachePath(AppFolders::CacheKind::ApplePlaceMark, key);
}
QString AppController::fullGeonamesTimeZonePath(const QString &key) const
{
    return m_folders->cachePath(AppFolders::CacheKind::GeonamesTimeZone, key);
}
QString AppController::fullEarthtoolsTimeZonePath(const QString &key) const
{
    return m_folders->cachePath(AppFolders::CacheKind::EarthtoolsTimeZone, key);
}
bool AppController::cacheFileMissingOrOld(const QString &path, double days)
{
    // The age is a double, so part of a day can be given: 0.5 stands for twelve hours.
    return CacheFiles::cacheFileMissingOrOld(path, days);
}
bool AppController::cacheFileOld(const QString &path, double days) { return CacheFiles::cacheFileOld(path, days); }
void AppController::registerDebugSwitch(const QString &name, std::function<void(bool)> setDebugState)
{
    // The callback is moved on to the folders part and may be called after this function has
    // returned, so whatever it captures has to live long enough for that.
    m_folders->registerDebugSwitch(name, std::move(setDebugState));
}
