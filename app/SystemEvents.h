#pragma once

#include "platform/desktop/NetworkReachability.h"
#include "app/WindowActions.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

class AppController;
class QWidget;
class SerialPortWatcher;
class SystemSleepWatcher;
class WindowEventFilter;

// The platform's events for the whole program: serial devices coming and
// going, network reachability, activation, sleep and wake, the windows'
// key and close events, and the selected map.
class SystemEvents : public QObject
{
    Q_OBJECT

public:
    explicit SystemEvents(AppController &app);
    ~SystemEvents() override;

    void startSerialDeviceNotification(const QString &sysfsRoot, int pollIntervalMs);
    void stopSerialDeviceNotification();
    void portsChanged(bool added, const QStringList &devices);

    void startNetNotifications();
    void stopNetNotifications();
    void networkStatus(quint32 flags);
    bool networkIsReachable() const { return m_networkIsReachable.load(); }
    NetInterfaceAddresses netInterfaceAddresses() const;
    // Runs the interface choice with every qualifying interface logged,
    // starting from the given addresses, and keeps the result.
    NetInterfaceAddresses chooseNetInterface(const char *caller, const NetInterfaceAddresses &start);

    void startNotifications();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    bool applicationActive() const { return m_applicationActive; }
    QDateTime applicationActiveTime() const { return m_applicationActiveTime; }
    // Waking starts inactive.
    void resetActivation()
    {
        m_applicationActive = false;
        m_applicationActiveTime = QDateTime();
    }
    void systemWillSleep();
    void systemDidWake();
    // Serial, network and sleep watching end.
    void shutDownObservers();

    WindowEventFilter &windows() const { return *m_windowEventFilter; }

    void activateSelectedMap(bool active);
    void setMapTabView(QWidget *tabView);
    QWidget *mapTabView() const;
    void stationToolTips();
    static double latitudeRangeForLocation(double horizontalAccuracyMetres);
    static double longitudeRangeForLocation(double horizontalAccuracyMetres, double latitude);

private:
    // Stores the broadcast interface's addresses and hands a chosen broadcast
    // address to the broadcasts; answers whether there is one.
    bool readNetInterface(const char *caller, bool logEntries = false, NetInterfaceAddresses addresses = {});

    AppController &m_app;
    std::unique_ptr<WindowEventFilter> m_windowEventFilter;
    bool m_notificationsStarted = false;
    std::unique_ptr<SerialPortWatcher> m_serialWatcher;
    std::unique_ptr<NetworkReachability> m_reachability;
    std::unique_ptr<SystemSleepWatcher> m_sleepWatcher;
    QPointer<QWidget> m_mapTabView;
    std::atomic<bool> m_networkIsReachable{false};
    mutable std::mutex m_netInterfaceMutex;
    NetInterfaceAddresses m_netInterface;
    bool m_applicationActive = false;
    QDateTime m_applicationActiveTime;
};
