#pragma once

#include "app/AppControllerFwd.h"
#include "app/AppControllerQueues.h"
#include "app/AppControllerTimings.h"
#include "core/AppFolderPaths.h"
#include "app/AppLogFacade.h"
#include "app/AppRigFacade.h"
#include "app/ControllerSet.h"
#include "app/DelegateState.h"
#include "platform/desktop/NetworkReachability.h"
#include "app/PreferencesServices.h"
#include "app/WindowActions.h"
#include "maps/MapsHost.h"
#include "reference/GeolocHost.h"
#include "reference/ReferenceDataHost.h"
#include "reference/StationEntity.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PreferencesBatch;

// The application delegate: the composition root of the program and the
// facade through which its parts and controllers reach each other. The work
// is done by the parts it owns (waking, the start-up and shut-down sequences,
// the heart beat, the folders, the system events); the delegate forwards to
// them under the names the rest of the program and the scripting suite use.
// Each subsystem declares, in its own folder, the small interface of what it
// uses of the delegate; AppController implements those interfaces and hands
// itself over when it creates the controller. Its shared state (DelegateState)
// and its facade to the log, reference data and entry panel (AppLogFacade)
// and to the rig, rotor, spot views, maps, awards and QSL designer
// (AppRigFacade) are base classes, so their names are the delegate's own.
//
// Every name the parts, the scripting suite and the other programs call the
// delegate by is declared here once; the bodies are cut by topic into the
// AppController*.cpp files.
class AppController : public QObject,
                      public PreferencesServices,
                      public ReferenceDataHost,
                      public GeolocHost,
                      public DelegateState,
                      public AppLogFacade,
                      public AppRigFacade,
                      public MapsHost
{
    Q_OBJECT

public:
    enum class WakeResult { Woken, Quitting };
    // The maps, as the 2D/3D/web tab view numbers them.
    enum MapIndex { TwoDMap = 0, ThreeDMap = 1, WebMap = 2 };
    // The answers to a quit request: stay, end now, or end when the
    // shut-down gives its final answer.
    enum class TerminateReply { Cancel, Now, Later };
    using WindowActions = ::WindowActions;

    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // Wakes the delegate, then shows the main window, starts the heart beat
    // and offers the scripting properties and commands on the session bus,
    // unless waking ended with the program on its way out (false).
    bool start();
    ScriptingBus *scriptingBus() const;
    // Scripting commands, vlmr:// links, opened documents and the
    // notifications of other programs; made on first use.
    AppIntegration &integration();
    // The peer server for the companion programs and its services table.
    AppPeerServer &peerServer() const;
    // The UDP text and contest-logger broadcasts.
    AppBroadcasts &broadcasts() const;
    AppWsjtListener *wsjtListener() const;
    // Answers a WSJT-X spot with a Reply to the instance that decoded it.
    void wsjtxReply(const std::shared_ptr<DXSpotObject> &spot);
    // The radio's displayed state changed (the rig controller, after each
    // status update that changed its window; all empty when its driver
    // stops): a radio report for the connected peer.
    void radioReport(double megahertz, const QString &band, const QString &mode, const QString &power, bool debug);
    // A lookup result is shown: the lookup report for the connected peer.
    void composeLookupReport(const DXSpotObject &spot);
    // What the program was started with: each a vlmr:// link or a document.
    void openLaunchArguments(const QStringList &arguments);

    // ---- The parts, windows and shared run state ----
    MainWindow *mainWindow() const;
    // The small panel that shows the progress of long work (updates,
    // session spots); null before the delegate wakes.
    UpdateProgress *progressPanel() const;
    PrefsWindowController *prefsWindow() const;
    PreferencesController *preferences() const;
    // The settings logic reads and writes; the preferences window shows them.
    AppSettings &settings() const;
    QUndoStack *undoManager() const;
    // The controllers the delegate calls; set before startControllers runs.
    ControllerSet &controllers();
    const ControllerSet &controllers() const;
    const AppControllerQueues &queues() const;
    AppControllerQueues &runtimeQueues();
    void setTimings(const AppControllerTimings &timings);
    const AppControllerTimings &timings() const;
    std::shared_ptr<AppRunFlags> runFlags() const;
    HeartBeat &heartBeat() const;
    // The award standings that follow every change of the log.
    AwardsRecalculation &awardsRecalculation() const { return *m_awardsRecalculation; }
    void recalculateAwardsThread();
    void reloadAwardsTableData();
    // The reference data's summit counts join the award recalculation.
    void setSotaAwardSource(QBDXCCController *dxccController);
    SystemEvents &systemEvents() const;
    StartupSequence &startup() const;
    Waking &waking() const;
    AppFolders &folders() const;

    // ---- Launching and starting the controllers ----
    void applicationDidFinishLaunching();
    // Machine diagnostics for the debug log; on by default.
    void setMachineDiagnosticsEnabled(bool enabled);
    void logMachineDiagnostics();
    void checkServerSwitchesAndStartControllers();
    // Hands the switches to the web map and the entry panel.
    void applyFeatureSwitches(const QString &switches);
    QString featureSwitches() const;
    void startControllers();
    void loadTabs();
    void checkLookupCacheSizes();
    // File counts of the five callbook caches (101 until first counted).
    quint64 qrz_xml_cache_size() const;
    quint64 qrzcq_xml_cache_size() const;
    quint64 tarnlic_cache_size() const;
    quint64 ham_qth_cache_size() const;
    quint64 ham_call_cache_size() const;
    QBDXCCController *dxccController() const;
    QBGeolocController *geolocController() const;
    bool geolocsLoaded() const;
    void setGeolocsLoaded(bool loaded);
    // True while a data-file run refreshes the reference files; the cluster
    // makes no automatic look-ups meanwhile.
    bool updatingFiles() const;
    void setUpdatingFiles(bool updating);
    ProgramUpdates *programUpdates() const;
    // Discovery of networked SDR radios, started with the rig controller.
    AppSdrDiscovery &sdrDiscovery() const { return *m_sdrDiscovery; }
    QSODataSource *qsoDataSource() const;
    AppLogHost *logHost() const;
    AppEntryPanel *entryPanel() const;
    AppRig *appRig() const { return m_rig.get(); }
    // The call stack pop-up beside the entry panel's buttons.
    AppCallStack *callStack() const;
    // Spotting the panel's station or the selected contact to the cluster.
    AppSpotPosting *spotPosting() const;
    AppWatchedCalls *watchedCallsPart() const;
    // Raising spot alarms and their actions' senders.
    AppSpotAlarms *spotAlarms() const { return m_spotAlarms.get(); }
    // The File and Edit menus' log commands, the log table and the upgrade warning.
    AppLogCommands *logCommands() const;
    // The report window of the Log menu; none before the main window is built.
    AppReport *report() const { return m_report.get(); }
    AppLabels *labels() const { return m_labels.get(); }
    AppQsl *qsl() const { return m_qsl.get(); }
    // Sounds, speech, the UTC clock, the WSJT-X debug box, formatters.
    AppSetUpOperations *setUpOperations() const;
    // The ding of a finished log job, when the sounds are switched on.
    void playDingSound();
    // Speaks the text after what is being spoken; returns at once, any thread.
    void queueSpeechString(const QString &text);

    // ReferenceDataHost and GeolocHost.
    QString dataPath() const override;
    QString shippedDataFilesPath() const override;
    QString dataCachePath() const override;
    void shippedListInUse(const QString &fileName, const QString &reason) override;
    DxccPtr getDXCCException(const QString &call) override;

    // ---- Shut-down ----
    TerminateReply applicationShouldTerminate();
    // The final answer after "later": yes ends the program (once).
    void replyToApplicationShouldTerminate(bool terminate);
    // The ordered shut-down; runs as one job on the shut-down queue.
    void shutDownThread();
    std::vector<ShutdownStep> shutDownSteps();
    void applicationWillTerminate();
    void cleanUpAndGo();
    // The main window's close, the quit menu item and a termination signal
    // end here: true when the program may end now.
    bool quitRequested();
    // The event loop ends. When it ends without the final answer (the
    // desktop session closes, another part quits the application), the
    // controllers are stopped here, in place, so the log file is closed.
    void applicationAboutToQuit();
    void setHistorySaved(bool saved);
    void setSessionSpotsSaved(bool saved);
    bool shutDownJobRunning() const;
    bool finalAnswerGiven() const;
    // How the program ends on a fatal start-up error; tests replace it.
    void setTerminateHandler(std::function<void(int status)> handler);
    void terminate(int status);
    // How a quit ends whose final answer the main thread does not take in
    // time (caught in a loop of its own): the program sets it to end the
    // process; without one (tests) nothing more happens.
    void setHangingQuitHandler(std::function<void(int status)> handler);
    const std::function<void(int status)> &hangingQuitHandler() const { return m_hangingQuit; }
    void saveMainWindowFrame();
    void shutDownObservers();

    // ---- Small services ----
    bool qsoIsThisYear(const QSOObject *qso) const;
    bool loggedInToCluster() const;
    // Hands a spot line to the cluster controller, which sends it.
    void sendClusterSpot(const QString &line);
    QString modeToString(int mode) const;
    QString frequencyToBand(double megahertz) const;
    void updateMainWindowTitle();
    static QString mainWindowTitle(const QString &telnetCallSign, bool loggedIn, const QString &primaryLookup,
                                   const QString &secondaryLookup);
    // True when the operator pressed Escape since the last check; queues
    // the alert naming what was stopped.
    bool checkForCancelAlert(const QString &message);
    // Called by a job as it starts: an Escape pressed before it stops nothing.
    void forgetEarlierEscape();
    EscapeKeyWatcher *escapeKeyWatcher() const;
    // Gives the search field its recent-searches menu template: "Clear",
    // a separator, "Recent Searches" and the recents, tagged as the
    // platform's search menus tag them.
    static void addSearchTemplate(QLineEdit *searchField, const QString &title);
    static QMenu *searchTemplate(const QLineEdit *searchField);
    static QFont myFontFamily(const QString &family, quint32 traits, int weight, double size);
    static QFont myHelvetica(int size);
    static QFont myCourier(int size);

    // ---- Waking ----
    WakeResult awakeFromNib();
    void initVarsAndContainers();
    void setUpComms();
    void setUpAppearance();
    // The appearance chosen at waking, on the program's windows.
    void applyAppearance();
    void loadAlarmSounds();
    // Alt+Ctrl held at start offers to reset every setting.
    static bool resetKeysHeld(Qt::KeyboardModifiers modifiers);
    void offerPreferencesReset();
    // True (and the program on its way out) when another copy already runs.
    bool refuseSecondInstance();
    bool ownsInstanceName() const;
    // "v" and the build's version when it is a beta (holds a "b"), else the
    // short version.
    static QString versionFieldText(const QString &buildVersion, const QString &shortVersion);
    NamedLock &dxSpotsArrayLock() const;
    NamedLock &vuccLock() const;
    NamedLock &allSpotSetsLock() const;
    NamedLock &thumbnailCacheLock() const;
    NamedLock &alarmSpotsLock() const;
    QDateTime startupTime() const;
    int vlmrUdpPort() const;
    int n1mmUdpRadioPort() const;
    double vfoLoggingOffset() const;
    void setVfoLoggingOffset(double megahertz);
    // "VLMR_RadioBandChanged": the spot table's band filters follow the radio.
    void radioBandChanged(int band, const QString &bandName);
    QString deviceName() const;
    QString osVersionString() const;
    bool darkWindows() const;
    void setDarkWindows(bool dark);
    double timeIntervalSeconds() const;
    bool detachedMapsActive() const;
    bool detachedLogActive() const;
    bool detachedBandsActive() const;
    void setDetachedMapsActive(bool active);
    void setDetachedLogActive(bool active);
    void setDetachedBandsActive(bool active);

    bool shuttingDown() const;
    void setShuttingDown();
    bool controllersStarted() const;
    void setControllersStarted(bool started);
    bool awardsCalculationRunning() const;
    void setAwardsCalculationRunning(bool running);
    bool bandMapCalculationRunning() const;
    void setBandMapCalculationRunning(bool running);
    bool historySaved() const;
    bool sessionSpotsSaved() const;
    bool midnightActionScheduled() const;
    void setMidnightActionScheduled(bool scheduled);

    // ---- System events ----
    void startSerialDeviceNotification(const QString &sysfsRoot = QStringLiteral("/sys"), int pollIntervalMs = 2000);
    void stopSerialDeviceNotification();
    void portsChanged(bool added, const QStringList &devices);
    void startNetNotifications();
    void stopNetNotifications();
    void networkStatus(quint32 flags);
    bool networkIsReachable() const;
    NetInterfaceAddresses netInterfaceAddresses() const;
    void startNotifications();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    bool applicationActive() const;
    QDateTime applicationActiveTime() const;
    void systemWillSleep();
    void systemDidWake();
    void observeWindow(QWidget *window, WindowActions actions);
    void observeEveryWindowClose(QObject *context, std::function<void(QWidget *window)> action);
    void windowDidBecomeKey(QWidget *window);
    void windowDidResignKey(QWidget *window);
    void windowWillClose(QWidget *window);
    void adjustForToolbar();
    void toggleToolBar();
    void undo(const QString &sender);
    void redo(const QString &sender);

    // Posts a desktop notification; callable from any queue.
    void showNotificationWithTitle(const QString &title, const QString &informativeText,
                                   const QString &imagePath = QString());
    // Where notifications go instead of the desktop (tests); empty restores it.
    using NotificationHandler =
        std::function<void(const QString &title, const QString &informativeText, const QString &imagePath)>;
    void setNotificationHandler(NotificationHandler handler);
    // A notification whose picture goes to the desktop as image data.
    void showNotificationWithImage(const QString &title, const QString &informativeText, const QImage &image);
    DesktopNotifier &desktopNotifier() const { return *m_notifier; }
    void activateSelectedMap(bool active);
    void setMapTabView(QWidget *tabView);
    QWidget *mapTabView() const;
    void stationToolTips();
    static double latitudeRangeForLocation(double horizontalAccuracyMetres);
    static double longitudeRangeForLocation(double horizontalAccuracyMetres, double latitude);

    // ---- Heart beat and status line ----
    void startHeartbeatTimer();
    void stopHeartbeatTimer();
    // Every sub-period counts from now (the spot ageing from waking).
    void resetSubPeriodStamps();
    // One tick, on the heart-beat queue.
    void heartbeatTimer();
    // The main-queue part of the tick of the given date.
    void heartbeatMainJob(const QDateTime &tickDate);
    QString upTimeString() const;
    static QString upTimeText(qint64 seconds);
    void displayUptime();
    void displaySunTimes();
    void printUpTime();
    // "HH:MM:SS" to the next local midnight after the moment.
    static QString timeToNextMidnightText(const QDateTime &moment);
    void startClusterController();
    void databaseChanged(const QString &caller);
    void updateStationDXCC();
    void stationPrefsChanged();

    // ---- The station's place: profiles, position, geolocation ----
    AppStationLocation &stationLocation() const;
    // The program's spot store, made with the queues and locks it uses
    // (initVarsAndContainers); it becomes the spot-store controller unless
    // another was set before. Null until then.
    void createSpotStore();
    AppSpotStore *spotStore() const { return m_spotStore.get(); }
    // The program's one cluster line parser, over the operator's band plan,
    // the rig's mode numbers and the reference lists; made with the delegate
    // and kept for the run. Its sig prefix table is reloaded through the
    // cluster session.
    const QBClusterParser &clusterParser() const { return *m_clusterParser; }
    QBClusterParser &clusterParser() { return *m_clusterParser; }
    // Applies a station profile; false when it has no call.
    bool changeLocation(const user_location &profile);
    // Brings the locations window to the front.
    void locationsWindow();
    // The location button: the computer's position into the station.
    void findMyMac();
    // Shows the station's own spot (some seconds after start).
    void showMyStation();
    qint16 cacheOnlyTimeLookup(const DXSpotObject &spot);
    void reverseGeolocateStateSynchronous(DXSpotObject &spot);
    void requestNewPlacemark(const QString &call, double latitude, double longitude);
    // The per-call caches the lookups fill and read (any queue).
    std::optional<Placemark> readAppleGeoCache(const QString &path, double days) const;
    void writeAppleGeoCache(const std::optional<Placemark> &placemark, const QString &path) const;
    qint16 readGeonamesCache(const DXSpotObject &spot, double days) const;
    qint16 readGeonamesCacheForCall(const QString &call, double days) const;
    // The entry panel's zone suggestion switches.
    bool suggestCqZone() const;
    bool suggestItuZone() const;
    std::optional<StationEntity> stationDxcc() const;
    double stationLatitude() const;
    double stationLongitude() const;
    bool quenbrySDRRunning() const;
    bool wsjtxRunning() const;

    // ---- Preferences services ----
    void stationPositionChanged(double latitude, double longitude) override;
    void setDXpeditionTimeInterval() override;
    void setWatchedCallsWindowFloating(bool floating) override;
    void ageSpotsPopupChanged() override;
    void playSystemSound(int index) override;
    void loadPopupFromStackObjectArray(const QList<StackObject> *entries) override;
    void readLocationPrefs() override;
    void setSnapshotMenuItemsEnabled(bool twoD, bool threeD) override;
    void makeMapActive(PreferencesMapView map) override;
    void makeMapQuiet(PreferencesMapView map) override;
    void tellUser(const QString &message) override;

    // ---- Folders, caches and the debug log ----
    const AppFolderPaths &paths() const;
    void redirectConsoleLogToDocumentFolder();
    void setFolderPaths();
    void setCachePaths();
    void checkFolders();
    bool canWriteFileAtPath(const QString &path, QString *error = nullptr);
    void checkDebugLogSize();
    QString fullDarkSkyWeatherPath(const QString &key) const;
    QString fullOpenWeatherPath(const QString &key) const;
    QString fullWeatherOnlinePath(const QString &key) const;
    QString fullWeatherAPIPath(const QString &key) const;
    QString fullApplePlaceMarkPath(const QString &key) const;
    QString fullGeonamesTimeZonePath(const QString &key) const;
    QString fullEarthtoolsTimeZonePath(const QString &key) const;
    static bool cacheFileMissingOrOld(const QString &path, double days);
    static bool cacheFileOld(const QString &path, double days);
    // Controllers with a debug switch register how to turn it off, so a
    // runaway debug log can silence them (rig, rotor, WSJT-X listener).
    void registerDebugSwitch(const QString &name, std::function<void(bool)> setDebugState);

    // ---- Flags, call-sign cards and station pictures ----
    FlagImages &flagImages() const;
    QSLPictures &qslPictures() const;
    QImage flagImage(const QString &country, const QString &callSign);
    static QImage textImage(const QString &text, const QRectF &bounds, double fontSize);
    QString fullPicPath(const QString &call) const;
    QString fullPicPathHEIC(const QString &call) const;
    QString fullThumbPath(const QString &call) const;
    QImage decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &combinedCall,
                              const QString &cachePath, const QString &imageUrl, const QString &caption,
                              const QString &country);
    void setComment(const QString &comment, const QString &path);
    QImage currentCachedImageForCall(const QString &call, bool useOld);
    QImage createThumbnailForCall(const QString &call, const QImage &image);
    QImage thumbnailImageForCall(const QString &call);
    QImage thumbnailImageForSpot(const DXSpotObject &spot);
    QImage thumbnailImageForQSO(const QSOObject &qso);
    QImage fullImageForSpot(const DXSpotObject &spot);
    QImage fullImageForQSO(const QSOObject &qso);
    void addThumbnail(const QImage &image, const QString &key);
    QImage cachedThumbnailForKey(const QString &key);
    void purgeCachedThumbnailsWithKeys(const QStringList &keys);
    bool thumbnailInUse(const QString &baseCall);
    void removeOldQSLPics();

    // ---- Note files (NoteFiles) ----
    QString noteFilePath(const QString &call) const;
    bool noteFileExists(const QString &call) const;
    void openNoteForCallSign(const QString &call, const QString &note);
    // The open picture windows, kept alive until they are closed.
    PictureWindows &picWindows() const;

    // ---- The main window's tabs and application events ----
    MainTabs &mainTabs() const;
    int getMainTabIndex() const;
    int tabViewSelected() const;
    int getMapTabIndex() const;
    bool logPanelActive() const;
    bool mapPanelActive(int map) const;
    bool bandsPanelActive() const;
    bool dxclusterPanelActive(int page) const;
    bool clusterTabSelected() const;
    void setMainTab(int index);
    void setRadioRotorTab(int index);
    void mainTabChaneRequested(int tag);
    void radioRotorTabChaneRequested(int tag);
    void logTableSelectionChanged();
    // Seconds since the program last became active; 0.0 while it is not.
    double applicationHasBeenActive() const;
    // The scale of the screen that shows the globe: its full-screen window,
    // else the detached map window when shown, else the main window.
    double map3DWindowBackingScaleFactor() const;
    // The picture becomes the windows' icon (the desktop's stand-in for the dock tile).
    void setDockIcon(const QImage &image);
    // Another start of the program while this one runs: the main window comes forward.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Raises and activates the main window (a wake-up datagram asks for it).
    void bringUsFront();
    // The Help menu's pages; when no browser opens one, the status line says so.
    void gotoWebSite();
    void gotoOnlineHelp();
    // Opens a web address and answers whether a browser took it; tests stand
    // in for the desktop (empty restores it).
    void setWebAddressOpener(std::function<bool(const QString &address)> opener);
    // The maker's web page and online help, under the maker's site address.
    QString webSiteAddress() const;
    QString onlineHelpAddress() const;

    // ---- Detached windows and full screen ----
    DetachedWindows &detachedWindows() const;
    // The maps entering (false) and leaving (true) their full-screen mode.
    void enableAllDeatchedMenus(bool enabled);
    // The maps left full screen by themselves: the enter item answers again.
    void fullScreenMenu(bool enterEnabled);
    void enableMapMouseEvents();
    void disableMapMouseEvents();

    // ---- Window appearance and table colours ----
    WindowAppearance &windowAppearance() const;
    // The choice of the appearance pop-up, as the operator made it.
    void darkWindowsChanged();
    // The desktop's colour scheme changed.
    void interfaceModeChanged();
    void redrawTables();
    void redrawMaps();

    // ---- The maps' status line and the spot finder ----
    bool showMapStatusClicks(int clicks, double latitude, double longitude) override;
    // The nearest spot, or logged contact while the map shows the log,
    // within 50 km of the point; none when nothing is that near.
    std::shared_ptr<DXSpotObject> findSpotByLatitude(double latitude, double longitude);
    void displaySpotStatus(const std::shared_ptr<const DXSpotObject> &spot);
    void displayLocationLatitude(double latitude, double longitude);
    AppMapStatus &mapStatus() const;

    // ---- Find routing, log queries, the bearing panel and the alarm count ----
    // The Find command goes to the panel on screen: the log, the cluster
    // console or spot table, the shown award; elsewhere nothing happens.
    void findAction();
    // The tool bar's search text is searched for as a call in the log.
    void toolBarFindAction();
    // The log's contacts with the entry panel's call (of the tab shown), with
    // the call, or with the entity; the log page comes forward unless the
    // log has its own window.
    void showPreviousContacts();
    void callProfile(const QString &call);
    void dxccProfile(int dxcc);
    void logColumnsChanged();
    void openBearingHUD();
    // The raised, not hidden alarms among the spots as the task bar's count;
    // from any thread (counted on the main thread).
    void countAlarms();
    quint32 dockTileCount() const;
    // A call clicked in the cluster window, the spot table or the band map:
    // the contest helper takes it when it follows the cluster.
    void clusterSpot(const QString &call);

private:
    // The constructor proper. The batch, a temporary of the public
    // constructor's call, lives until this one returns: the settings loaded
    // while the parts are built share one preference store.
    AppController(QObject *parent, const PreferencesBatch &loadingSettings);

    void createMainTabs();
    void connectMainTabs();
    void createDetachedWindows();
    void createWindowAppearance();
    void createEntryPanel();
    void createPictures();
    void createProgramUpdates();
    void createPeerServer();
    void createWsjtListener();
    void connectMainWindow();
    void installAlertPresenters();
    void restoreMainWindowFrame();
    void openInBrowserOrSay(const QString &address);

    // Windows and the settings they show.
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<MainTabs> m_mainTabs;
    std::unique_ptr<DetachedWindows> m_detachedWindows;
    std::unique_ptr<InterfaceModeWatcher> m_interfaceModeWatcher;
    std::unique_ptr<WindowAppearance> m_windowAppearance;
    // Before the preferences window, which binds its tabs to the settings.
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<PrefsWindowController> m_prefsWindow;
    std::unique_ptr<PreferencesController> m_preferences;
    QUndoStack *m_undoStack = nullptr;

    // The parts that do the delegate's work.
    std::unique_ptr<AppRuntime> m_runtime;
    std::unique_ptr<AppFolders> m_folders;
    std::unique_ptr<FlagImages> m_flagImages;
    std::unique_ptr<QSLPictures> m_qslPictures;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<Waking> m_waking;
    std::unique_ptr<SystemEvents> m_systemEvents;
    std::unique_ptr<AppBroadcasts> m_broadcasts;
    std::unique_ptr<HeartBeat> m_heartBeat;
    std::unique_ptr<AwardsRecalculation> m_awardsRecalculation;
    std::unique_ptr<AwardSource> m_sotaAwardSource;
    std::unique_ptr<StartupSequence> m_startup;
    std::unique_ptr<ShutdownSequence> m_shutdown;

    // The services it creates and hands to the controllers.
    std::unique_ptr<EscapeKeyWatcher> m_escapeKeyWatcher;
    std::unique_ptr<AppLogHost> m_logHost;
    std::unique_ptr<QSODataSource> m_qsoDataSource;
    std::unique_ptr<AppStationLocation> m_stationLocation;
    std::unique_ptr<AppSpotStore> m_spotStore;
    std::unique_ptr<AppSdrSpots> m_sdrSpots;
    std::unique_ptr<AppClusterParserHost> m_clusterParserHost;
    std::unique_ptr<QBClusterParser> m_clusterParser;
    std::unique_ptr<AppEntryPanel> m_entryPanel;
    std::unique_ptr<AppCallStack> m_callStack;
    std::unique_ptr<AppSpotPosting> m_spotPosting;
    std::unique_ptr<AppWatchedCalls> m_watchedCalls;
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<AppSdrDiscovery> m_sdrDiscovery;
    std::unique_ptr<AppRotor> m_rotor;
    std::unique_ptr<AppCluster> m_cluster;
    std::unique_ptr<AppMaps> m_maps;
    std::unique_ptr<AppSpotTable> m_spotTable;
    std::unique_ptr<AppSpotHistory> m_spotHistory;
    std::unique_ptr<AppBands> m_bands;
    std::unique_ptr<AppAwards> m_awards;
    std::unique_ptr<AppReport> m_report;
    std::unique_ptr<AppLabels> m_labels;
    std::unique_ptr<AppSchedules> m_schedules;
    std::unique_ptr<AppQsl> m_qsl;
    std::unique_ptr<AppSetUpOperations> m_setUp;
    std::unique_ptr<AppLogCommands> m_logCommands;
    std::unique_ptr<AppUpdatesHost> m_updatesHost;
    std::unique_ptr<ProgramUpdates> m_programUpdates;
    std::unique_ptr<UpdateProgressPanel> m_updateProgressPanel;
    std::function<void(int)> m_terminate;
    std::function<void(int)> m_hangingQuit;
    std::function<bool(const QString &address)> m_openWebAddress;
    bool m_installedPresenters = false;
    std::unique_ptr<AppIntegration> m_integration;
    std::unique_ptr<AppPeerServer> m_peerServer;
    std::unique_ptr<AppWsjtListener> m_wsjtListener;
    std::unique_ptr<ScriptingBus> m_scriptingBus;
    std::unique_ptr<LaunchRequests> m_launchRequests;
    // Last, so it goes first: its queued flag writes end while the store is there.
    std::unique_ptr<AppSpotAlarms> m_spotAlarms;
    // Made at first use; shared only so this header needs no definition.
    mutable std::shared_ptr<PictureWindows> m_picWindows;
    mutable std::unique_ptr<AppMapStatus> m_mapStatus;
};
