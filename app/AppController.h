#pragma once

#include "app/AppFolderPaths.h"
#include "app/ControllerSet.h"
#include "app/NetworkReachability.h"
#include "app/PreferencesServices.h"
#include "platform/DispatchQueue.h"
#include "platform/DispatchTimer.h"
#include "reference/GeolocHost.h"
#include "reference/ReferenceDataHost.h"
#include "reference/StationEntity.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class AppEntryPanel;
class AppLogHost;
struct AppSettings;
class EscapeKeyWatcher;
class FeatureSwitchFetch;
class MainWindow;
class NamedLock;
class QLineEdit;
class QMenu;
class QBDXCCController;
class AppUpdatesHost;
class ProgramUpdates;
class UpdateProgressPanel;
class QBGeolocController;
class QSODataSource;
class QSOObject;
class PreferencesController;
class PrefsWindowController;
class QUndoStack;
class QWidget;
class SerialPortWatcher;
class SystemSleepWatcher;
class WindowEventFilter;

// The delegate's serial queues, one per kind of job, each labelled
// "com.quenbrysoftware.vlmr_app_controller_<name>_queue".
struct AppControllerQueues
{
    DispatchQueuePtr update;
    DispatchQueuePtr dbChanged;
    DispatchQueuePtr speech;
    DispatchQueuePtr cache;
    DispatchQueuePtr spotIndex;
    DispatchQueuePtr spotStore;
    DispatchQueuePtr heartBeat;
    DispatchQueuePtr debug;
    DispatchQueuePtr shutdown;
    DispatchQueuePtr awards;
    DispatchQueuePtr background;
    DispatchQueuePtr reload;
    DispatchQueuePtr qbsdrSpots;
    DispatchQueuePtr sunsdrSpots;
    // The awards computed side by side.
    DispatchQueuePtr groupedAwards;
};

// The waits of start-up and shut-down; tests shorten them.
struct AppControllerTimings
{
    std::chrono::milliseconds featureSwitchTimeout{5000};
    std::chrono::milliseconds stationToolTipsDelay{5000};
    std::chrono::milliseconds updateCheckDelay{5000};
    std::chrono::milliseconds showMyStationDelay{10000};
    std::chrono::milliseconds cacheMaintenanceDelay{30000};
    std::chrono::milliseconds fileCacheCleanUpDelay{300000};
    std::chrono::milliseconds debugLogCheckDelay{900000};
    // Shut-down: the fallback final answer, the wait for the history and the
    // session spots, its poll, and the pause before the final answer.
    std::chrono::milliseconds terminateFallback{10000};
    std::chrono::milliseconds savedWaitLimit{10000};
    std::chrono::milliseconds savedPollInterval{33};
    std::chrono::milliseconds finalAnswerDelay{1000};
};

// One step of the ordered shut-down.
struct ShutdownStep
{
    QString name;
    std::function<void()> action;
};

// The application delegate: owns the program's long-lived controllers for the
// whole run and is the facade through which they reach each other. Each
// subsystem declares, in its own folder, the small interface of what it uses
// of the delegate; AppController implements those interfaces and hands itself
// over when it creates the controller.
class AppController : public QObject, public PreferencesServices, public ReferenceDataHost, public GeolocHost
{
    Q_OBJECT

public:
    enum class WakeResult { Woken, Quitting };
    // The maps, as the 2D/3D/web tab view numbers them.
    enum MapIndex { TwoDMap = 0, ThreeDMap = 1, WebMap = 2 };
    // The answers to a quit request: stay, end now, or end when the
    // shut-down gives its final answer.
    enum class TerminateReply { Cancel, Now, Later };

    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // Wakes the delegate, then shows the main window and starts the heart
    // beat, unless waking ended with the program on its way out (false).
    bool start();

    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    PrefsWindowController *prefsWindow() const { return m_prefsWindow.get(); }
    PreferencesController *preferences() const { return m_preferences.get(); }
    // The settings logic reads and writes; the preferences window shows them.
    AppSettings &settings() const { return *m_settings; }
    QUndoStack *undoManager() const { return m_undoStack; }
    // The controllers the delegate calls; set before startControllers runs.
    ControllerSet &controllers() { return m_controllers; }
    const AppControllerQueues &queues() const { return m_queues; }

    void setTimings(const AppControllerTimings &timings) { m_timings = timings; }
    const AppControllerTimings &timings() const { return m_timings; }

    // ---- Launching and starting the controllers ----
    void applicationDidFinishLaunching();
    // Machine diagnostics for the debug log; on by default.
    void setMachineDiagnosticsEnabled(bool enabled) { m_machineDiagnostics = enabled; }
    void logMachineDiagnostics();
    void checkServerSwitchesAndStartControllers();
    // Hands the switches to the web map and the entry panel.
    void applyFeatureSwitches(const QString &switches);
    QString featureSwitches() const { return m_featureSwitches; }
    void startControllers();
    void loadTabs();
    void loadRejectedPrefixes();
    void checkLookupCacheSizes();
    QBDXCCController *dxccController() const { return m_dxccController.get(); }
    QBGeolocController *geolocController() const { return m_geolocController.get(); }
    bool geolocsLoaded() const { return m_runFlags->geolocsLoaded.load(); }
    void setGeolocsLoaded(bool loaded) { m_runFlags->geolocsLoaded = loaded; }
    // True while a data-file run refreshes the reference files; the cluster
    // makes no automatic look-ups meanwhile.
    bool updatingFiles() const { return m_runFlags->updatingFiles.load(); }
    void setUpdatingFiles(bool updating) { m_runFlags->updatingFiles = updating; }
    ProgramUpdates *programUpdates() const { return m_programUpdates.get(); }
    QSODataSource *qsoDataSource() const { return m_qsoDataSource.get(); }
    AppLogHost *logHost() const { return m_logHost.get(); }
    AppEntryPanel *entryPanel() const { return m_entryPanel.get(); }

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
    void setHistorySaved(bool saved) { m_runFlags->historySaved = saved; }
    void setSessionSpotsSaved(bool saved) { m_runFlags->sessionSpotsSaved = saved; }
    bool shutDownJobRunning() const { return m_runFlags->shutDownJobRunning.load(); }
    bool finalAnswerGiven() const { return m_runFlags->finalAnswerGiven.load(); }

    // ---- Contact fill-in and small services ----
    bool fillInMyStationDetails(QSOObject *qso) const;
    bool fillInQSOBandAndFrequency(QSOObject *qso) const;
    double stationPower() const;
    bool qsoIsThisYear(const QSOObject *qso) const;
    bool loggedInToCluster() const;
    QString modeToString(int mode) const;
    QString frequencyToBand(double megahertz) const;
    void updateMainWindowTitle();
    static QString mainWindowTitle(const QString &telnetCallSign, bool loggedIn, const QString &primaryLookup,
                                   const QString &secondaryLookup);
    // True when the operator pressed Escape since the last check; queues
    // the alert naming what was stopped.
    bool checkForCancelAlert(const QString &message);
    EscapeKeyWatcher *escapeKeyWatcher() const { return m_escapeKeyWatcher.get(); }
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
    void loadAlarmSounds();
    // Alt+Ctrl held at start offers to reset every setting.
    static bool resetKeysHeld(Qt::KeyboardModifiers modifiers);
    void offerPreferencesReset();
    // True (and the program on its way out) when another copy already runs.
    bool refuseSecondInstance();
    bool ownsInstanceName() const { return m_ownsInstanceName; }
    // "v" and the build's version when it is a beta (holds a "b"), else the
    // short version.
    static QString versionFieldText(const QString &buildVersion, const QString &shortVersion);

    NamedLock &dxSpotsArrayLock() const { return *m_dxSpotsArrayLock; }
    NamedLock &vuccLock() const { return *m_vuccLock; }
    NamedLock &allSpotSetsLock() const { return *m_allSpotSetsLock; }
    NamedLock &thumbnailCacheLock() const { return *m_thumbnailCacheLock; }
    NamedLock &alarmSpotsLock() const { return *m_alarmSpotsLock; }
    QHash<QString, int> workedContinents() const { return m_workedContinents; }
    QHash<QString, int> confirmedContinents() const { return m_confirmedContinents; }

    QDateTime startupTime() const { return m_startupTime; }
    int vlmrUdpPort() const { return m_vlmrUdpPort; }
    int n1mmUdpRadioPort() const { return m_n1mmUdpRadioPort; }
    static int portFromPreference(const QString &key, int defaultPort);
    double vfoLoggingOffset() const { return m_vfoLoggingOffset; }
    QString deviceName() const { return m_deviceName; }
    QString osVersionString() const { return m_osVersionString; }
    bool darkWindows() const { return m_darkWindows; }
    double timeIntervalSeconds() const { return m_timeIntervalSeconds; }

    bool shuttingDown() const { return m_runFlags->shuttingDown.load(); }
    void setShuttingDown() { m_runFlags->shuttingDown = true; }
    bool controllersStarted() const { return m_runFlags->controllersStarted.load(); }
    void setControllersStarted(bool started) { m_runFlags->controllersStarted = started; }
    void setAwardsCalculationRunning(bool running) { m_awardsCalculationRunning = running; }
    void setBandMapCalculationRunning(bool running) { m_bandMapCalculationRunning = running; }
    bool midnightActionScheduled() const { return m_midnightActionScheduled.load(); }
    void setMidnightActionScheduled(bool scheduled) { m_midnightActionScheduled = scheduled; }

    // ---- System events ----
    void startSerialDeviceNotification(const QString &sysfsRoot = QStringLiteral("/sys"), int pollIntervalMs = 2000);
    void stopSerialDeviceNotification();
    void portsChanged(bool added, const QStringList &devices);

    void startNetNotifications();
    void stopNetNotifications();
    void networkStatus(quint32 flags);
    bool networkIsReachable() const { return m_networkIsReachable.load(); }
    NetInterfaceAddresses netInterfaceAddresses() const;

    void startNotifications();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    bool applicationActive() const { return m_applicationActive; }
    QDateTime applicationActiveTime() const { return m_applicationActiveTime; }
    void systemWillSleep();
    void systemDidWake();

    // What a controller wants done when its window becomes key, resigns key
    // or is about to close; any entry may be empty.
    struct WindowActions
    {
        std::function<void()> becameKey;
        std::function<void()> resignedKey;
        std::function<void()> willClose;
    };
    void observeWindow(QWidget *window, WindowActions actions);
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
    void activateSelectedMap(bool active);
    void setMapTabView(QWidget *tabView);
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
    std::optional<StationEntity> stationDxcc() const;
    double stationLatitude() const { return m_stationLatitude.load(); }
    double stationLongitude() const { return m_stationLongitude.load(); }
    bool quenbrySDRRunning() const { return m_quenbrySDRRunning.load(); }
    bool wsjtxRunning() const { return m_wsjtxRunning.load(); }

    // ---- Preferences services ----
    void stationPositionChanged(double latitude, double longitude) override;
    void setDXpeditionTimeInterval() override;
    void setWatchedCallsWindowFloating(bool floating) override;
    void loadPopupFromStackObjectArray(const QList<PreferencesStackEntry> *entries) override;
    void readLocationPrefs() override;
    void setSnapshotMenuItemsEnabled(bool twoD, bool threeD) override;
    void makeMapActive(PreferencesMapView map) override;
    void makeMapQuiet(PreferencesMapView map) override;
    void tellUser(const QString &message) override;
    // Titles of the frequency-stack pop-up for the entries (or none).
    static QStringList stackPopupTitles(const QList<PreferencesStackEntry> *entries);

    // ---- Folders, caches and the debug log ----
    const AppFolderPaths &paths() const { return m_paths; }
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

    // How the program ends on a fatal start-up error; tests replace it.
    void setTerminateHandler(std::function<void(int status)> handler);

private:
    void terminate(int status);
    void createFolders(std::initializer_list<const QString *> folders);
    void installAlertPresenters();
    void setTabViewFonts();
    void logProcessor();
    // Stores the broadcast interface's addresses; answers whether there is one.
    bool readNetInterface(const char *caller);
    void runSubPeriods(const QDateTime &tickDate);
    void checkWsjtSilence();
    void showPreferencesStatus(const QDateTime &tickDate);
    void saveMainWindowFrame();
    void restoreMainWindowFrame();
    void shutDownObservers();
    static bool periodElapsed(QDateTime &stamp, const QDateTime &tickDate, int seconds);

    void startDxccController();
    void startGeolocController();
    void startLogController();
    void scheduleUpdateChecks(bool checkForUpdates);
    void scheduleShowMyStation();
    void startDeferredJobs();
    void createEntryPanel();
    void createProgramUpdates();
    // The stop steps in their order, then the bounded wait for the saves.
    void runShutDownSteps();
    void waitForSavedSpots();
    void closeLogForShutDown();
    void scheduleTerminateFallback();
    void runMachineDiagnostic(const QString &commandLine);

    AppControllerTimings m_timings;
    bool m_machineDiagnostics = true;
    QString m_featureSwitches;
    bool m_startControllersQueued = false;
    std::unique_ptr<FeatureSwitchFetch> m_featureSwitchFetch;
    std::unique_ptr<EscapeKeyWatcher> m_escapeKeyWatcher;
    std::shared_ptr<QBDXCCController> m_dxccController;
    std::shared_ptr<QBGeolocController> m_geolocController;
    std::unique_ptr<AppLogHost> m_logHost;
    std::unique_ptr<QSODataSource> m_qsoDataSource;
    std::unique_ptr<AppEntryPanel> m_entryPanel;
    std::unique_ptr<AppUpdatesHost> m_updatesHost;
    std::unique_ptr<ProgramUpdates> m_programUpdates;
    std::unique_ptr<UpdateProgressPanel> m_updateProgressPanel;

    // Interface: the windows and the controllers the window description makes.
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<PrefsWindowController> m_prefsWindow;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<PreferencesController> m_preferences;
    QUndoStack *m_undoStack = nullptr;
    ControllerSet m_controllers;
    std::unique_ptr<StationReferenceNames> m_dxccReferenceNames;
    bool m_installedPresenters = false;

    // Folders and debug log.
    AppFolderPaths m_paths;
    std::vector<std::pair<QString, std::function<void(bool)>>> m_debugSwitches;
    std::function<void(int)> m_terminate;
    std::mutex m_notificationMutex;
    NotificationHandler m_notificationHandler;

    // Waking.
    AppControllerQueues m_queues;
    std::unique_ptr<NamedLock> m_dxSpotsArrayLock;
    std::unique_ptr<NamedLock> m_vuccLock;
    std::unique_ptr<NamedLock> m_allSpotSetsLock;
    std::unique_ptr<NamedLock> m_thumbnailCacheLock;
    std::unique_ptr<NamedLock> m_alarmSpotsLock;
    QHash<QString, int> m_workedContinents;
    QHash<QString, int> m_confirmedContinents;
    QDateTime m_startupTime;
    // Read by jobs on other queues, which may outlive the delegate.
    struct RunFlags
    {
        std::atomic<bool> shuttingDown{false};
        std::atomic<bool> controllersStarted{false};
        std::atomic<bool> gone{false};
        std::atomic<bool> geolocsLoaded{false};
        std::atomic<bool> updatingFiles{false};
        std::atomic<bool> historySaved{false};
        std::atomic<bool> sessionSpotsSaved{false};
        std::atomic<bool> shutDownJobRunning{false};
        std::atomic<bool> finalAnswerGiven{false};
        // The log file's close: not begun, under way, or done.
        enum LogClose { NotBegun, Closing, Closed };
        std::atomic<int> logClose{NotBegun};
        std::mutex timersMutex;
        DispatchTimerPtr cacheTimer;
        DispatchTimerPtr debugTimer;
    };
    std::shared_ptr<RunFlags> m_runFlags = std::make_shared<RunFlags>();
    std::atomic<bool> m_midnightActionScheduled{false};
    bool m_detachedMapsActive = false;
    bool m_detachedLogActive = false;
    bool m_detachedBandsActive = false;
    bool m_inFullScreenMode = false;
    double m_timeIntervalSeconds = 2592000.0;
    std::atomic<quint64> m_qrzXmlCacheSize{101};
    std::atomic<quint64> m_qrzcqXmlCacheSize{101};
    std::atomic<quint64> m_hamCallCacheSize{101};
    std::atomic<quint64> m_hamQthCacheSize{101};
    std::atomic<quint64> m_tarnlicCacheSize{101};
    QString m_osVersionString;
    QString m_deviceName;
    double m_vfoLoggingOffset = 0.0;
    int m_vlmrUdpPort = 9932;
    int m_n1mmUdpRadioPort = 12060;
    bool m_darkWindows = false;
    QString m_darkWindowsChoice;
    bool m_ownsInstanceName = false;

    // System events.
    std::unique_ptr<SerialPortWatcher> m_serialWatcher;
    std::unique_ptr<NetworkReachability> m_reachability;
    std::unique_ptr<SystemSleepWatcher> m_sleepWatcher;
    std::unique_ptr<WindowEventFilter> m_windowEventFilter;
    QHash<QWidget *, WindowActions> m_windowActions;
    QPointer<QWidget> m_mapTabView;
    std::atomic<bool> m_networkIsReachable{false};
    mutable std::mutex m_netInterfaceMutex;
    NetInterfaceAddresses m_netInterface;
    bool m_applicationActive = false;
    QDateTime m_applicationActiveTime;

    // Heart beat.
    DispatchTimerPtr m_heartbeatTimer;
    QDateTime m_lastFiveSecondTimerFired;
    QDateTime m_lastTenSecondTimerFired;
    QDateTime m_lastThirtySecondTimerFired;
    QDateTime m_lastSixtySecondTimerFired;
    QDateTime m_lastFiveMinuteTimerFired;
    QDateTime m_timeOfLastSpotAgeCheck;
    std::atomic<bool> m_quenbrySDRRunning{false};
    std::atomic<bool> m_wsjtxRunning{false};
    std::atomic<bool> m_awardsCalculationRunning{false};
    std::atomic<bool> m_bandMapCalculationRunning{false};
    std::atomic<double> m_stationLatitude{0.0};
    std::atomic<double> m_stationLongitude{0.0};
    mutable std::mutex m_stationDxccMutex;
    std::optional<StationEntity> m_stationDxcc;
};
