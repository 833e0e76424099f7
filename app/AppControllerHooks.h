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
// empty entry means the controller is not there and its duty is skipped.
// Entries are set on the main thread before the heart beat starts.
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
};
