#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the WSJT-X listener tells the heart beat about its silence.
struct WsjtListenerStatus
{
    bool listening = false;
    int port = 0;
    // Invalid while no datagram has come since the listener started.
    QDateTime lastDatagram;
};

// The station call's DXCC entity as the station settings show it.
struct StationEntity
{
    QString code;
    QString entity;
};

// The calls the delegate makes into controllers that are created after it
// (rig, rotor, cluster, spot table and store, schedules, maps, entry panel,
// listeners). Whoever creates such a controller fills in its entries; an
// empty entry means the controller is not there and its duty is skipped
// (a start-up or shut-down step of an absent controller is left out whole).
// Entries are set on the main thread before startControllers runs; the
// delegate fills the reference-data entries itself when it creates that
// service, unless they were set before.
struct AppControllerHooks
{
    // Rig controller: its own one-second work, run on the heart-beat queue.
    std::function<void()> rigHeartbeat;
    // Serial devices that appeared (added) or went away, by device node.
    std::function<void(bool added, const QStringList &devices)> rigPortsChanged;
    std::function<void(bool added, const QStringList &devices)> rotorPortsChanged;
    // Refreshes the friendly links to the serial ports.
    std::function<void()> updateSymLinks;

    // UTC clock window.
    std::function<bool()> utcClockVisible;
    std::function<void()> utcClockTick;

    // One-second duties, in the order they run.
    std::function<void()> checkSchedule;
    std::function<void()> spotTableOneSecondTimer;
    std::function<void()> clusterLoginTimeoutTimer;
    std::function<void()> clusterOneSecondTimer;
    std::function<void()> spotHistoryOneSecondTimer;

    // Entry panel.
    std::function<void()> cacheStatisticsTimer;
    std::function<void()> checkTimeOn;
    std::function<void()> entryPanelSavePrefs;

    // Peer server.
    std::function<bool()> peerServerRunning;
    std::function<void()> restartServerTimer;

    // Cluster controller.
    std::function<void()> clusterReconnectTimer;
    std::function<void()> startClusterController;
    std::function<void()> openCluster;

    // Spot store (ageSpots runs on the spot-store queue and answers whether
    // it removed a spot) and the radios' spot feeds.
    std::function<bool()> ageSpots;
    std::function<void()> displayModifiedSpotsListOnMainQueue;
    std::function<void()> ageAlarms;
    std::function<bool()> sunSDROpenForSpots;
    std::function<void()> reloadSunSDRSpots;
    std::function<bool()> flexOpenForSpots;
    std::function<void()> reloadSmartSDRSpots;
    std::function<void()> reloadqbsdrSpots;
    std::function<void()> bandPlanNotification;
    std::function<void()> refreshWatchedCalls;
    std::function<void(const QString &caller)> calculateAllBandsWorkedMaps;

    // Awards.
    std::function<void()> recalculateAwardsThread;

    // WSJT-X listener.
    std::function<WsjtListenerStatus()> wsjtListenerStatus;

    // Reference data: the station call's entity (nothing when it does not
    // resolve), and the names of a park and of a summit (empty when unknown).
    std::function<std::optional<StationEntity>(const QString &call)> stationEntityForCall;
    std::function<QString(const QString &reference)> parkName;
    std::function<QString(const QString &reference)> summitName;

    // Maps and watched calls, as the preferences drive them.
    std::function<void(bool twoD, bool threeD)> setSnapshotMenuItemsEnabled;
    std::function<void(int map, bool active)> setMapActive;
    std::function<void()> setDXpeditionTimeInterval;
    std::function<void(bool floating)> setWatchedCallsWindowFloating;
    std::function<void(const QStringList &titles)> setStackPopupTitles;
    std::function<void()> readLocationPrefs;
    std::function<void(double latitude, double longitude)> stationPositionChanged;

    // ---- Launching ----
    // The log-upgrade warning shown once before the first log is opened.
    std::function<void()> upgradeWarning;
    std::function<void()> startListeningForWakeup;
    std::function<void()> startListeningForWSJTX_UDP;
    std::function<void()> startListeningForWSJT_TCP;
    // The feature switches: static maps of the web map, local weather of the
    // entry panel. Called on the main thread before the controllers start.
    std::function<void(bool allowed)> setAllowStaticMaps;
    std::function<void(bool allowed)> setAllowLocalWeather;

    // ---- Starting the controllers, in the order they start ----
    std::function<void()> startRadioController;
    std::function<void()> startRotorController;
    // Puts the log, the map or the band map into its own window (true) or
    // sets up the menu items for the attached view (false).
    std::function<void(bool detached)> handleDetachedLog;
    std::function<void()> loadDXCCAwards;
    std::function<void()> loadIotaAwards;
    std::function<void()> loadCQZONEAwards;
    std::function<void()> loadStateAwards;
    std::function<void()> startLookupController;
    std::function<void()> readCountryBoundaries;
    std::function<void(bool detached)> handleDetachedMap;
    std::function<void()> openBearingHUD;
    std::function<void()> showWatchedCallsWindow;
    std::function<void()> start3DMapController;
    std::function<void()> start2DMapController;
    std::function<void()> startWebMapController;
    // Starts the schedules and scrolls them to now.
    std::function<void()> startSchedulesController;
    std::function<void()> startMemoriesController;
    std::function<void()> startScanListController;
    std::function<void()> startBandsController;
    std::function<void(bool detached)> handleDetachedBands;
    std::function<void()> drawQSL;
    std::function<void()> startClusterTable;
    std::function<void()> startReportDataSource;
    std::function<void()> startupModeMapping;
    std::function<void()> loadCustomerList;
    std::function<void()> loadSessionSpots;
    std::function<void()> startupHistoryController;
    // The log view became visible (the log tab shows at start).
    std::function<void()> logSelectedPanel;
    std::function<bool()> logPanelActive;
    // The version check and then the silent data-file run, on the update
    // queue 5 s after start; and the nightly update.
    std::function<void()> startupUpdateCheck;
    std::function<void()> scheduleMidnightAction;
    std::function<void()> showMyStation;
    // The callbook caches' sizes and the WSJT-X listener's call list, kept
    // every two hours.
    std::function<void()> checkLookupCacheSizes;
    std::function<void()> maintainWsjtCalls;

    // ---- Shut-down, in the order the controllers stop ----
    std::function<bool()> watchedCallsWindowVisible;
    // The spot history writes its file and then calls setHistorySaved(true).
    std::function<void()> spotHistoryShutdown;
    std::function<void()> rigShutDown;
    std::function<void()> rotorShutDown;
    std::function<void()> spotTableShutdown;
    std::function<void()> clusterShutDown;
    // Queues the session-spot save, whose end calls setSessionSpotsSaved(true).
    std::function<void()> saveSessionsSpots;
    std::function<void()> entryPanelShutDown;
    std::function<void()> map2DShutDown;
    std::function<void()> map3DShutDown;
    std::function<void()> webMapShutDown;
    std::function<void()> modeMappingShutDown;
    std::function<void()> qslShutDown;
    std::function<void()> utcClockShutDown;
    std::function<bool()> peerServerConnected;
    std::function<void()> disconnectRemoteService;
    std::function<void()> stopServer;
    std::function<void()> stopListeningForWakeup;
    std::function<void()> stopListeningForWSJTX_UDP;
    std::function<void()> stopListeningForWSJT_TCP;
    // Saves the frames of the bearing panel and the detached windows that
    // are visible and have a frame name; main thread.
    std::function<void()> saveDetachedWindowFrames;
    // A full-screen map refuses the quit: visible full-screen window of the
    // 2D, 3D or web map, and leaving full screen.
    std::function<bool()> fullScreenMapVisible;
    std::function<void()> exitFullScreenMapMode;
    // The detached views, stored at the end for the next start.
    std::function<bool()> detachedMapActive;
    std::function<bool()> detachedLogActive;
    std::function<bool()> detachedBandsActive;

    // ---- Small services ----
    std::function<QString()> radioNameToLog;
    std::function<double()> stationPower;
    std::function<QString(int mode)> modeToString;
    std::function<QString()> telnetCallSign;
    std::function<bool()> loggedInToCluster;
    std::function<QString()> primaryLookupServiceName;
    std::function<QString()> secondaryLookupServiceName;
};
