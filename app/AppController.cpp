// The composition root: creates the windows, the settings, the delegate's
// parts and the services it hands to the controllers, and takes them down in
// an order that lets running jobs finish.

#include "app/AppController.h"

#include "app/AppCallStack.h"
#include "app/AppClusterParserHost.h"
#include "app/AppBroadcasts.h"
#include "app/AppEntryPanel.h"
#include "app/AppLogCommands.h"
#include "app/AppReport.h"
#include "app/AppLabels.h"
#include "app/AppQsl.h"
#include "awards/qsl/QSLController.h"
#include "app/AppMapStatus.h"
#include "app/AppSetUpOperations.h"
#include "app/AppSpotPosting.h"
#include "app/AppSpotTable.h"
#include "app/AppSpotHistory.h"
#include "spots/views/HistoryDataSource.h"
#include "app/AppBands.h"
#include "spots/views/BandsController.h"
#include "app/AppWatchedCalls.h"
#include "app/AppSpotAlarms.h"
#include "app/AppRig.h"
#include "spots/views/ClusterSpotsDataSource.h"
#include "app/AppRotor.h"
#include "app/AppSchedules.h"
#include "spots/views/WatchedCallsController.h"
#include "spots/cluster/DXClusterController.h"
#include "app/AppCluster.h"
#include "app/AppStationLocation.h"
#include "station/LocationsWindow.h"
#include "station/StationGeolocation.h"
#include "station/StationLocation.h"
#include "station/StationPositionFinder.h"
#include "clock/UTC_WindowController.h"
#include "app/AppFolders.h"
#include "app/AppLogHost.h"
#include "log/window/LogTablePanel.h"
#include "log/window/LogWindow.h"
#include "app/AppRuntime.h"
#include "app/AppSettings.h"
#include "app/AppUpdatesHost.h"
#include "platform/desktop/DesktopNotifier.h"
#include "app/AppAwards.h"
#include "awards/AwardsController.h"
#include "awards/AwardsRecalculation.h"
#include "app/EscapeKeyWatcher.h"
#include "pictures/FlagImages.h"
#include "pictures/QSLPictures.h"
#include "app/HeartBeat.h"
#include "app/DetachedWindows.h"
#include "platform/desktop/InterfaceModeWatcher.h"
#include "app/MainTabs.h"
#include "app/WindowAppearance.h"
#include "app/MainWindow.h"
#include "app/MainWindowWiring.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "app/ScriptingBus.h"
#include "app/AppIntegration.h"
#include "app/AppPeerServer.h"
#include "app/AppSdrDiscovery.h"
#include "app/AppWsjtListener.h"
#include "app/ClockAndSpeechPage.h"
#include "integration/wsjtx/ListenersController.h"
#include "integration/PeerLookupReport.h"
#include "integration/NullPeerServerControl.h"
#include "integration/PeerServerController.h"
#include "integration/LaunchRequests.h"
#include <QTimer>
#include "updates/ProgramUpdates.h"
#include "app/ShutdownSequence.h"
#include "app/StartupSequence.h"
#include "app/AppSpotStore.h"
#include "app/AppSdrSpots.h"
#include "spots/intake/QBClusterParser.h"
#include "spots/intake/SpotStore.h"
#include "app/SystemEvents.h"
#include "updates/UpdateProgressPanel.h"
#include "app/Waking.h"
#include "core/UserAlert.h"
#include "log/entry/LookupController.h"
#include "log/entry/NullEntryPanelControl.h"
#include "core/widgets/DesktopQueries.h"
#include "core/widgets/MessageBoxAlertPresenter.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/PreferencesBatch.h"

#include "app/AppMaps.h"
#include "maps/MapsController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QUndoStack>

#include <cstdio>
#include <cstdlib>

AppController::AppController(QObject *parent) : AppController(parent, PreferencesBatch()) {}

AppController::AppController(QObject *parent, const PreferencesBatch &)
    : QObject(parent)
    , DelegateState(*this)
    , AppLogFacade(*this)
    , AppRigFacade(*this)
    , m_mainWindow(std::make_unique<MainWindow>())
    , m_settings(std::make_unique<AppSettings>())
    , m_prefsWindow(std::make_unique<PrefsWindowController>(m_settings->views))
    , m_undoStack(new QUndoStack(this))
    , m_runtime(std::make_unique<AppRuntime>())
{
    m_preferences = std::make_unique<PreferencesController>(*m_prefsWindow, *m_settings, *this);
    createMainTabs();
    m_folders = std::make_unique<AppFolders>([this](int status) { terminate(status); },
                                             [this](const QString &title, const QString &text) {
                                                 showNotificationWithTitle(title, text);
                                             });
    m_notifier = std::make_unique<DesktopNotifier>();
    // A desktop without a notification service would lose the news: it goes
    // to the status line instead.
    m_notifier->setFallback([this](const QString &title, const QString &text, const QString &) {
        if (MainWindow *window = mainWindow())
            window->setStatusText(text.isEmpty() ? title : QStringLiteral("%1: %2").arg(title, text));
    });
    m_waking = std::make_unique<Waking>(*this);
    m_systemEvents = std::make_unique<SystemEvents>(*this);
    m_broadcasts = std::make_unique<AppBroadcasts>(*this);
    observeEveryWindowClose(m_prefsWindow.get(),
                            [prefs = m_prefsWindow.get()](QWidget *window) { prefs->windowWillClose(window); });
    m_heartBeat = std::make_unique<HeartBeat>(*this);
    // The grouped awards share the default concurrent queue (see Waking).
    m_awardsRecalculation = std::make_unique<AwardsRecalculation>(AwardsRecalculation::Services{
        DispatchQueue::global(DispatchQueue::Priority::Default),
        [this](double seconds) { return isLogBusyTimeout(seconds); },
        [this] { return !m_qsoDataSource || m_qsoDataSource->getFullLogArrayCount() == 0; }});
    m_startup = std::make_unique<StartupSequence>(*this);
    m_shutdown = std::make_unique<ShutdownSequence>(*this);
    m_logHost = std::make_unique<AppLogHost>(*this);
    m_clusterParserHost = std::make_unique<AppClusterParserHost>(*this);
    m_clusterParser = std::make_unique<QBClusterParser>(*m_clusterParserHost);
    m_qsoDataSource = std::make_unique<QSODataSource>(m_logHost.get());
    m_qsoDataSource->setStatusHost(m_logHost.get());
    m_logHost->attach(*m_qsoDataSource);
    createPictures();
    // Before the entry panel, which shares its reverse geocoder.
    m_stationLocation = std::make_unique<AppStationLocation>(*this);
    m_stationLocation->connectStationPanel();
    createEntryPanel();
    m_setUp = std::make_unique<AppSetUpOperations>(*m_settings, [this] { return shuttingDown(); });
    m_callStack = std::make_unique<AppCallStack>(*this);
    m_logCommands = std::make_unique<AppLogCommands>(*this);
    // The Logbook tab's window, unless a controller is handed in later.
    controllers().logWindow = &m_logCommands->logWindow();
    m_spotPosting = std::make_unique<AppSpotPosting>(*this);
    m_watchedCalls = std::make_unique<AppWatchedCalls>(*this);
    m_spotAlarms = std::make_unique<AppSpotAlarms>(*this);
    // The program's own tracker, unless a controller is handed in later.
    controllers().watchedCalls = &m_watchedCalls->controller();
    // Discovery first: the rig's FlexRadio open reaches its connection.
    m_sdrDiscovery = std::make_unique<AppSdrDiscovery>();
    // The rig controller with its window and mode mapping, unless handed in.
    m_rig = std::make_unique<AppRig>(*this);
    // The rotor controller with its panel and Rotor page, unless handed in.
    m_rotor = std::make_unique<AppRotor>(*this);
    // The program's own cluster session, unless a controller is handed in later.
    m_cluster = std::make_unique<AppCluster>(*this);
    controllers().cluster = &m_cluster->controller();
    // The program's own maps, unless a controller is handed in later.
    m_maps = std::make_unique<AppMaps>(*this);
    controllers().maps = &m_maps->controller();
    connectMainTabs();
    m_maps->addToMainWindow(*m_mainTabs, *m_mainWindow);
    m_cluster->addToMainTabs(*m_mainTabs, *m_mainWindow);
    // The program's own spot table, unless a controller is handed in later.
    m_spotTable = std::make_unique<AppSpotTable>(*this);
    controllers().spotTable = &m_spotTable->controller();
    m_spotTable->addToMainTabs(*m_mainTabs);
    // The program's own spot history on the History page, unless one is handed in later.
    m_spotHistory = std::make_unique<AppSpotHistory>(*this);
    controllers().spotHistory = &m_spotHistory->controller();
    m_spotHistory->addToMainTabs(*m_mainTabs);
    // The program's own band map on the Bands page, unless one is handed in later.
    m_bands = std::make_unique<AppBands>(*this);
    controllers().bands = &m_bands->controller();
    m_bands->addToMainTabs(*m_mainTabs);
    // The program's own award tables, unless a controller is handed in later.
    m_awards = std::make_unique<AppAwards>(*this);
    controllers().awards = &m_awards->controller();
    m_awards->addToMainTabs(*m_mainTabs);
    m_report = std::make_unique<AppReport>(*this);
    m_report->addMenuItem(m_mainWindow->logMenu());
    m_labels = std::make_unique<AppLabels>(*this);
    m_labels->addToMainTabs(*m_mainTabs);
    // The program's own schedules, unless a controller is handed in later.
    m_schedules = std::make_unique<AppSchedules>(*this);
    m_schedules->addToMainTabs(*m_mainTabs);
    // The card designer answers for the QSL and Labels pages alike, passing
    // the labels' reload on, unless one is handed in later.
    m_qsl = std::make_unique<AppQsl>(*this);
    m_qsl->controller().setLabelsReload([labels = m_labels.get()] { labels->reloadLabelsData(); });
    controllers().qslCard = &m_qsl->controller();
    m_qsl->addToMainTabs(*m_mainTabs);
    m_setUp->addControls(m_prefsWindow->prefsTabView(), m_mainWindow.get());
    createProgramUpdates();
    createPeerServer();
    createWsjtListener();
    m_escapeKeyWatcher = std::make_unique<EscapeKeyWatcher>();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(m_escapeKeyWatcher.get());
    connectMainWindow();
}

void AppController::connectMainWindow()
{
    connectMainWindowMenus(*m_mainWindow, *this, *m_prefsWindow, *m_programUpdates, *m_undoStack);
    connect(m_mainWindow->stationLocationsAction(), &QAction::triggered, this, &AppController::locationsWindow);
    mapStatus().addToMainWindow(*m_mainWindow);
    // The station settings are taken over once the preferences have stored them.
    connect(m_prefsWindow.get(), &PrefsWindowController::closed, this, [this] {
        if (!shuttingDown())
            stationPrefsChanged();
    });
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &AppController::applicationAboutToQuit);
    }
}

// The entry panel is the main window's "Log" tab; its start and stop are
// steps of the controllers' start and shut-down.
void AppController::createEntryPanel()
{
    m_entryPanel = std::make_unique<AppEntryPanel>(*this);
    m_runtime->controllers.entryPanel = m_entryPanel.get();
    m_runtime->controllers.lookup = m_entryPanel.get();
}

// Flags, call-sign cards and the stations' pictures; the log tells which
// calls still need their thumbnails.
void AppController::createPictures()
{
    m_flagImages = std::make_unique<FlagImages>(AppFolders::shippedDataFilesPath());
    m_qslPictures = std::make_unique<QSLPictures>(m_folders->paths(), *m_flagImages);
    m_qslPictures->setLogHasBaseCall([log = m_qsoDataSource.get()](const QString &baseCall) {
        return log->baseCallInLog(baseCall, QStringLiteral("thumbnailInUse"));
    });
    connect(m_mainWindow->deleteOldQSLImagesAction(), &QAction::triggered, this, &AppController::removeOldQSLPics);
}

void AppController::createProgramUpdates()
{
    m_updatesHost = std::make_unique<AppUpdatesHost>(*this);
    m_programUpdates = std::make_unique<ProgramUpdates>(
        *m_updatesHost, AppUpdatesHost::programUpdateSettings(settings().updates));
    m_updateProgressPanel = std::make_unique<UpdateProgressPanel>();
    m_programUpdates->setProgressPanel(m_updateProgressPanel.get());
    // Turning the update check on arms the nightly update without a restart.
    connect(m_prefsWindow->controls().checkForUpdatesCheckBox, &QCheckBox::clicked, this,
            [updates = m_programUpdates.get()](bool on) { updates->checkForUpdatesCheckBoxChanged(on); });
    // The start-up check (update queue, +5 s) and the nightly update; the
    // update queue is drained before the updates go away.
    m_runtime->controllers.updateChecks = m_programUpdates.get();
}

void AppController::createPeerServer()
{
    m_peerServer = std::make_unique<AppPeerServer>(*this);
    m_peerServer->attach(m_prefsWindow->controls().servicesTable, m_prefsWindow->controls().allowBonjourCheckBox);
    m_runtime->controllers.peerServer = &m_peerServer->controller();
}

AppPeerServer &AppController::peerServer() const { return *m_peerServer; }
AppBroadcasts &AppController::broadcasts() const { return *m_broadcasts; }

// The WSJT-X listener; it opens when launching has finished, if its box is on.
void AppController::createWsjtListener()
{
    m_wsjtListener = std::make_unique<AppWsjtListener>(*this);
    m_wsjtListener->attach(m_prefsWindow->controls().UDPWSJTBroadcastsCheckbox,
                           m_setUp && m_setUp->page() ? m_setUp->page()->wsjtLogAdifCheckBox : nullptr,
                           m_prefsWindow->controls().DXLabTCPServerCheckbox);
    m_wsjtListener->attachPortField(m_prefsWindow->controls().wsjtxUdpPortTextField,
                                    m_prefsWindow->controls().wsjtxUdpPortMessage);
    m_runtime->controllers.listeners = &m_wsjtListener->controller();
}

AppWsjtListener *AppController::wsjtListener() const { return m_wsjtListener.get(); }

void AppController::wsjtxReply(const std::shared_ptr<DXSpotObject> &spot)
{
    if (m_wsjtListener)
        m_wsjtListener->wsjtxReply(spot);
}

void AppController::radioReport(double megahertz, const QString &band, const QString &mode, const QString &power,
                                bool debug)
{
    orNull<NullPeerServerControl>(controllers().peerServer).radioReport(megahertz, band, mode, power, debug);
}

void AppController::composeLookupReport(const DXSpotObject &spot)
{
    PeerServerControl &peer = orNull<NullPeerServerControl>(controllers().peerServer);
    const std::optional<PeerLookupReport> report =
        PeerLookupReport::fromSpot(spot, isConnectedToService(), stationLatitude(), stationLongitude(),
                                   [this](double kilometres) { return distanceString(kilometres); });
    if (report)
        peer.lookupReport(report->call, report->time, report->megahertz, report->firstName, report->entityName,
                          report->beam);
}

void AppController::createSpotStore()
{
    ControllerSet &k = m_runtime->controllers;
    const bool ours = m_spotStore && k.spotStore == &m_spotStore->store();
    // A store made again (its queues and locks were made again) replaces ours,
    // never one a test put in.
    if (m_spotStore && ours)
        k.spotStore = nullptr;
    // The old one goes first: it takes its picture test back as it goes.
    m_spotStore.reset();
    m_spotStore = std::make_unique<AppSpotStore>(*this);
    if (!k.spotStore)
        k.spotStore = &m_spotStore->store();
    // The feeds read the store through the controller set, so one feed
    // serves every store made again.
    if (!m_sdrSpots) {
        m_sdrSpots = std::make_unique<AppSdrSpots>(*this);
        if (!k.sdrSpots)
            k.sdrSpots = &m_sdrSpots->controller();
    }
}

AppController::~AppController()
{
    AppRunFlags &flags = *m_runtime->flags;
    {
        std::lock_guard lock(flags.timersMutex);
        flags.gone = true;
        for (DispatchTimerPtr *timer : {&flags.cacheTimer, &flags.debugTimer}) {
            if (*timer)
                (*timer)->cancel();
            timer->reset();
        }
    }
    // Jobs that reach into the delegate finish before it goes; a drain keeps
    // the main queue running for those that wait on it.
    const AppControllerQueues &q = m_runtime->queues;
    for (const DispatchQueuePtr &queue :
         {q.update, q.background, q.cache, q.debug, q.shutdown, q.reload, q.dbChanged, q.spotStore, q.awards}) {
        if (queue)
            queue->drain(std::chrono::seconds(30));
    }
    stopHeartbeatTimer();
    if (m_sdrSpots) {
        if (controllers().sdrSpots == &m_sdrSpots->controller())
            controllers().sdrSpots = nullptr;
        m_sdrSpots.reset();
    }
    if (m_spotStore) {
        if (controllers().spotStore == &m_spotStore->store())
            controllers().spotStore = nullptr;
        m_spotStore.reset();
    }
    // An award run reads the log and the reference data, which go below.
    if (m_awards)
        m_awards->detach();
    m_awardsRecalculation.reset();
    m_sotaAwardSource.reset();
    shutDownObservers();
    if (m_escapeKeyWatcher && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_escapeKeyWatcher.get());
    if (m_qsoDataSource) {
        m_qsoDataSource->queues().openDB->drain(std::chrono::seconds(30));
        // An open's write-back of upgraded contacts reaches into the host.
        m_qsoDataSource->queues().updateDB->drain(std::chrono::seconds(30));
        // The log jobs reach into the log commands, which go first.
        m_qsoDataSource->queues().deleteQSOs->drain(std::chrono::seconds(30));
        m_qsoDataSource->queues().merge->drain(std::chrono::seconds(30));
        setShuttingDown();
        // The file jobs read with the log commands' reader and report to
        // them: they end (told to stop by the quit) before those go.
        for (const DispatchQueuePtr &queue : {m_qsoDataSource->queues().import, m_qsoDataSource->queues().exportLog,
                                              m_qsoDataSource->queues().confirm, m_qsoDataSource->queues().index})
            queue->drain(std::chrono::seconds(30));
    }
    // From here the controllers go one by one: the heartbeat's queued ticks
    // must no longer reach them.
    setShuttingDown();
    m_undoStack->clear();
    if (m_setUp && controllers().utcClock == static_cast<UtcClockControl *>(m_setUp->utcWindowController()))
        controllers().utcClock = nullptr;
    if (m_watchedCalls
        && controllers().watchedCalls == static_cast<WatchedCallsControl *>(&m_watchedCalls->controller()))
        controllers().watchedCalls = nullptr;
    m_watchedCalls.reset();
    // Its Heartbeats flash the cluster window's light: it goes first.
    m_wsjtListener.reset();
    if (m_bands && controllers().bands == static_cast<BandsControl *>(&m_bands->controller()))
        controllers().bands = nullptr;
    m_bands.reset();
    if (m_spotHistory
        && controllers().spotHistory == static_cast<SpotHistoryControl *>(&m_spotHistory->controller()))
        controllers().spotHistory = nullptr;
    m_spotHistory.reset();
    if (m_spotTable && controllers().spotTable == static_cast<SpotTableControl *>(&m_spotTable->controller()))
        controllers().spotTable = nullptr;
    m_spotTable.reset();
    m_rig.reset();
    m_sdrDiscovery.reset();
    m_rotor.reset();
    if (m_cluster && controllers().cluster == static_cast<ClusterControl *>(&m_cluster->controller()))
        controllers().cluster = nullptr;
    m_cluster.reset();
    if (m_awards && controllers().awards == static_cast<AwardsControl *>(&m_awards->controller()))
        controllers().awards = nullptr;
    m_awards.reset();
    m_report.reset();
    if (m_qsl && controllers().qslCard == static_cast<QslCardControl *>(&m_qsl->controller()))
        controllers().qslCard = nullptr;
    m_qsl.reset();
    m_labels.reset();
    m_schedules.reset();
    if (m_maps && controllers().maps == static_cast<MapsControl *>(&m_maps->controller()))
        controllers().maps = nullptr;
    m_maps.reset();
    if (m_logCommands && controllers().logWindow == static_cast<LogWindowControl *>(&m_logCommands->logWindow()))
        controllers().logWindow = nullptr;
    // The log table stands in the tab or its own window, which go last, but
    // its sorts and its search's index of calls read the log store on other
    // threads until it goes: it goes with its commands, before the store.
    const QPointer<LogTablePanel> logTable = m_logCommands ? m_logCommands->table() : nullptr;
    m_logCommands.reset();
    delete logTable.data();
    m_setUp.reset();
    m_startup->releaseLogSnapshots();
    m_callStack.reset();
    m_spotPosting.reset();
    m_entryPanel.reset();
    m_stationLocation.reset();
    m_qsoDataSource.reset();
    m_logHost.reset();
    m_programUpdates.reset();
    m_updateProgressPanel.reset();
    m_updatesHost.reset();
    m_startup.reset();
    if (m_installedPresenters) {
        UserAlertPresenter::setPresenter({});
    }
    // The windows go first: their close and destruction still reach the
    // window table of the system events.
    m_windowAppearance.reset();
    m_detachedWindows.reset();
    m_mainTabs.reset();
    m_preferences.reset();
    m_prefsWindow.reset();
    m_mainWindow.reset();
    m_shutdown.reset();
    m_heartBeat.reset();
    m_systemEvents.reset();
}

bool AppController::start()
{
    installAlertPresenters();
    if (awakeFromNib() == WakeResult::Quitting)
        return false;
    // Other programs' notifications are observed from the end of waking on.
    integration().registerDistributedNotifications();
    restoreMainWindowFrame();
    m_mainWindow->show();
    adjustForToolbar();
    startHeartbeatTimer();
    m_scriptingBus = std::make_unique<ScriptingBus>(*this);
    m_scriptingBus->registerOnSessionBus();
    m_launchRequests = std::make_unique<LaunchRequests>([this](const QString &argument) {
        if (!shuttingDown())
            integration().openArgument(argument);
    });
    m_launchRequests->registerOnSessionBus();
    return true;
}

ScriptingBus *AppController::scriptingBus() const { return m_scriptingBus.get(); }

AppIntegration &AppController::integration()
{
    if (!m_integration)
        m_integration = std::make_unique<AppIntegration>(*this);
    return *m_integration;
}

void AppController::openLaunchArguments(const QStringList &arguments)
{
    if (arguments.isEmpty() || shuttingDown())
        return;
    // A log given at start replaces the one the start opens: the arguments
    // wait until every controller has started.
    if (!controllersStarted()) {
        QTimer::singleShot(200, this, [this, arguments] { openLaunchArguments(arguments); });
        return;
    }
    for (const QString &argument : arguments)
        integration().openArgument(argument);
}


void AppController::installAlertPresenters()
{
    MessageBoxAlertPresenter::install(m_mainWindow.get());
    m_installedPresenters = true;
}

void AppController::shutDownObservers()
{
    m_systemEvents->shutDownObservers();
}

void AppController::saveMainWindowFrame()
{
    if (m_mainWindow && m_mainWindow->isVisible()) {
        m_settings->views.mainWindowFrame.set(m_mainWindow->saveGeometry());
        m_settings->views.mainSplitterState.set(m_mainWindow->splitterState());
    }
}

void AppController::restoreMainWindowFrame()
{
    const QByteArray frame = m_settings->views.mainWindowFrame.value();
    if (!frame.isEmpty())
        m_mainWindow->restoreGeometry(frame);
    m_mainWindow->restoreSplitterState(m_settings->views.mainSplitterState.value());
}

void AppController::applyAppearance()
{
    // Every window of the program, the detached ones and the dialogs among them.
    const QPalette palette = DesktopQueries::desiredAppearanceObject(darkWindows());
    m_mainWindow->setPalette(palette);
    m_prefsWindow->setPalette(palette);
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Windows and dialogs made later (report, font and file dialogs) start with it too.
        QApplication::setPalette(palette);
        for (QWidget *window : QApplication::topLevelWidgets())
            window->setPalette(palette);
    }
}

void AppController::adjustForToolbar()
{
    m_mainWindow->adjustForToolbar();
    updateMainWindowTitle();
}

void AppController::toggleToolBar()
{
    m_mainWindow->toggleToolbar();
    adjustForToolbar();
}

void AppController::undo(const QString &sender)
{
    debugLog(QStringLiteral("appController:undo:%1").arg(sender));
    m_undoStack->undo();
}

void AppController::redo(const QString &sender)
{
    debugLog(QStringLiteral("appController:redo:%1").arg(sender));
    m_undoStack->redo();
}

// A damaged list in the data folder was set aside for the shipped one: the
// operator hears of it once, on the status line (the reason is in the log).
// The status line's changing text would hide this notice at once at start:
// it keeps a place of its own there for the rest of the run.
void AppController::shippedListInUse(const QString &fileName, const QString &reason)
{
    debugLog(QStringLiteral("shippedListInUse:%1 (%2)").arg(fileName, reason));
    DispatchQueue::main()->async([guard = QPointer<AppController>(this), fileName] {
        if (guard && guard->m_mainWindow)
            guard->m_mainWindow->addDataFileNotice(
                QStringLiteral("%1 in the data folder is damaged: the shipped list is in use").arg(fileName));
    });
}

void AppController::setTerminateHandler(std::function<void(int)> handler)
{
    m_terminate = std::move(handler);
}

void AppController::terminate(int status)
{
    if (m_terminate) {
        m_terminate(status);
        return;
    }
    std::fflush(stderr);
    std::exit(status);
}

void AppController::setHangingQuitHandler(std::function<void(int)> handler)
{
    m_hangingQuit = std::move(handler);
}

void AppController::queueSpeechString(const QString &text)
{
    m_setUp->alertSpeech().queueSpeechString(text);
}

void AppController::playDingSound()
{
    if (settings().general.sounds.value())
        m_setUp->sounds().playDingSound();
}
