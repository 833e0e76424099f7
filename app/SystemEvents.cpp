// The platform's events for the whole program: serial devices, network
// reachability, activation, sleep and wake, and windows.

#include "app/SystemEvents.h"

#include "app/AppController.h"
#include "app/AppBroadcasts.h"
#include "integration/broadcast/BroadcastAddress.h"

#include "maps/NullMapsControl.h"
#include "reference/NullStationReferenceNames.h"
#include "rig/core/NullRigControl.h"
#include "rotor/NullRotorControl.h"

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "platform/desktop/SerialPortWatcher.h"
#include "platform/desktop/SystemSleepWatcher.h"
#include "app/WindowEventFilter.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QPointer>
#include <QEvent>
#include <QGuiApplication>
#include <QTabWidget>

#include <cmath>
#include <numbers>

SystemEvents::SystemEvents(AppController &app)
    : m_app(app)
    , m_windowEventFilter(std::make_unique<WindowEventFilter>([&app] { return app.shuttingDown(); }))
{
}

// The body runs before the members are destroyed, so the filter still exists when it is taken off
// the application. The application object may already be gone by then, hence the check.
SystemEvents::~SystemEvents()
{
    if (m_notificationsStarted && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_windowEventFilter.get());
}

// ---- Serial devices ----

void SystemEvents::startSerialDeviceNotification(const QString &sysfsRoot, int pollIntervalMs)
{
    // One watcher serves every start: connecting again would deliver each port change twice. A
    // repeated call only passes the new path and interval to start().
    if (!m_serialWatcher) {
        m_serialWatcher = std::make_unique<SerialPortWatcher>();
        connect(m_serialWatcher.get(), &SerialPortWatcher::portsChanged, this, &SystemEvents::portsChanged);
    }
    m_serialWatcher->start(sysfsRoot, pollIntervalMs);
}

void SystemEvents::stopSerialDeviceNotification()
{
    if (m_serialWatcher)
        m_serialWatcher->stop();
}

void SystemEvents::portsChanged(bool added, const QStringList &devices)
{
    debugLog(added ? QStringLiteral("AppDelegate:portsChanged: Serial Port Added")
                   : QStringLiteral("AppDelegate:portsChanged: Serial Port Removed"));
    // During shutdown the change is still logged, but rig and rotor are no longer told.
    if (m_app.shuttingDown())
        return;
    RigControl &rig = orNull<NullRigControl>(m_app.controllers().rig);
    rig.updateSymLinks();
    rig.portsChanged(added, devices);
    orNull<NullRotorControl>(m_app.controllers().rotor).portsChanged(added, devices);
}

// ---- Network reachability ----

bool SystemEvents::readNetInterface(const char *caller, bool logEntries, NetInterfaceAddresses addresses)
{
    const Setting<QString> &user = m_app.settings().general.broadcastIpAddress;
    const QString userBroadcast = BroadcastAddress::userBroadcastAddress(user.isStored(), user.value());
    const bool usable = NetworkReachability::getNetInterface(&addresses, userBroadcast, logEntries);
    // The broadcasts hear only of a usable result, and before it is stored: a call to
    // netInterfaceAddresses() from inside interfaceChosen() still gets the previous addresses.
    if (usable)
        m_app.broadcasts().interfaceChosen(addresses);
    {
        // The result is kept even when it is not usable, so readers get the latest attempt and not
        // an outdated success. The lock covers just the copy, so neither the interface search nor
        // the broadcasts run under it.
        std::lock_guard<std::mutex> lock(m_netInterfaceMutex);
        m_netInterface = addresses;
    }
    debugLog(QStringLiteral("%1:host ip: %2, subnet mask: %3, broadcast: %4")
                 .arg(QLatin1String(caller), addresses.address, addresses.mask, addresses.broadcast));
    return usable;
}

void SystemEvents::startNetNotifications()
{
    // This first state comes from having a usable broadcast interface, while later ones come from
    // the reachability flag. It is set before the watcher starts because networkStatus() compares
    // each report with it.
    m_networkIsReachable = readNetInterface("startNetNotifications");
    if (!m_reachability) {
        m_reachability = std::make_unique<NetworkReachability>();
        connect(m_reachability.get(), &NetworkReachability::statusReported, this, &SystemEvents::networkStatus);
    }
    m_reachability->start();
}

void SystemEvents::stopNetNotifications()
{
    if (m_reachability)
        m_reachability->stop();
}

NetInterfaceAddresses SystemEvents::chooseNetInterface(const char *caller, const NetInterfaceAddresses &start)
{
    // The answer is dropped on purpose of the return type: callers get the stored addresses, and
    // m_networkIsReachable stays as it was.
    readNetInterface(caller, true, start);
    return netInterfaceAddresses();
}

NetInterfaceAddresses SystemEvents::netInterfaceAddresses() const
{
    std::lock_guard<std::mutex> lock(m_netInterfaceMutex);
    return m_netInterface;
}

void SystemEvents::networkStatus(quint32 flags)
{
    // The state logged here is the one before this report; the flags are the new ones.
    debugLog(QStringLiteral("networkStatus:network reachability:%1 flags:%2")
                 .arg(m_networkIsReachable ? QStringLiteral("YES") : QStringLiteral("NO"),
                      NetworkReachability::flagsText(flags)));
    // Only a flip of the reachable bit counts. If the network was reachable and a report changes
    // other bits only, the function ends here without reading the interface again.
    const bool reachable = (flags & NetworkReachability::reachableFlag) != 0;
    if (reachable == m_networkIsReachable)
        return;
    m_networkIsReachable = reachable;
    // Read on loss as well as on return, so the stored addresses follow both changes. This comes
    // before the controllers check, which holds back just the notification.
    readNetInterface("networkStatus");
    if (!m_app.controllersStarted())
        return;
    m_app.showNotificationWithTitle(QStringLiteral("Network Change"), reachable ? QStringLiteral("Network is available")
                                                                          : QStringLiteral("Network is not available"));
}

// ---- Activation, sleep and windows ----

void SystemEvents::startNotifications()
{
    // Guards the filter, the activation connection and the observed window against being set up
    // twice; the sleep watcher below has its own check.
    if (!m_notificationsStarted) {
        m_notificationsStarted = true;
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(m_windowEventFilter.get());
        // The cast gives null under a plain QCoreApplication, which has no activation state to
        // follow.
        if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    applicationDidBecomeActive();
                else if (m_applicationActive)
                    applicationWillResignActive();
            });
        }
        PrefsWindowController *prefs = m_app.prefsWindow();
        m_windowEventFilter->observeWindow(prefs->window(), {{}, {}, [prefs] { prefs->fillEmptyCallSign(); }});
    }
    if (!m_sleepWatcher) {
        m_sleepWatcher = std::make_unique<SystemSleepWatcher>();
        connect(m_sleepWatcher.get(), &SystemSleepWatcher::willSleep, this, &SystemEvents::systemWillSleep);
        connect(m_sleepWatcher.get(), &SystemSleepWatcher::didWake, this, &SystemEvents::systemDidWake);
    }
    m_sleepWatcher->start();
}

void SystemEvents::applicationDidBecomeActive()
{
    m_applicationActive = true;
    m_applicationActiveTime = Clock::nowUtc();
    // A window's level changes by re-creating it, which would move the focus
    // and flip the activation back: only a hidden window takes its level now.
    PrefsWindowController *prefs = m_app.prefsWindow();
    if (!prefs->isVisible())
        prefs->setFloating(m_app.settings().general.floatingPrefs.value());
}

void SystemEvents::applicationWillResignActive()
{
    // An invalid time goes with the inactive state, so no old activation time remains readable.
    m_applicationActive = false;
    m_applicationActiveTime = QDateTime();
    PrefsWindowController *prefs = m_app.prefsWindow();
    if (!prefs->isVisible())
        prefs->setFloating(false);
}

// The watchers are stopped but not deleted, so a later start reuses them with their connections.
// The window event filter stays installed until the destructor.
void SystemEvents::shutDownObservers()
{
    stopSerialDeviceNotification();
    stopNetNotifications();
    if (m_sleepWatcher)
        m_sleepWatcher->stop();
}

void SystemEvents::systemWillSleep()
{
    debugLog(QStringLiteral("AppController:systemWillSleep"));
    // The text mirrors the login manager's PrepareForSleep signal, which carries true before sleep
    // and false after waking.
    orNull<NullRigControl>(m_app.controllers().rig).receiveSleepNote(QStringLiteral("PrepareForSleep(true)"));
    orNull<NullRotorControl>(m_app.controllers().rotor).receiveSleepNote(QStringLiteral("PrepareForSleep(true)"));
}

void SystemEvents::systemDidWake()
{
    debugLog(QStringLiteral("AppController:systemDidWake"));
    orNull<NullRigControl>(m_app.controllers().rig).receiveWakeNote(QStringLiteral("PrepareForSleep(false)"));
    orNull<NullRotorControl>(m_app.controllers().rotor).receiveWakeNote(QStringLiteral("PrepareForSleep(false)"));
}

// ---- Maps, station tool tips, locations ----

void SystemEvents::setMapTabView(QWidget *tabView)
{
    m_mapTabView = tabView;
}

QWidget *SystemEvents::mapTabView() const
{
    // Null once the widget has been destroyed, since the QPointer clears itself.
    return m_mapTabView.data();
}

void SystemEvents::activateSelectedMap(bool active)
{
    auto *tabView = qobject_cast<QTabWidget *>(m_mapTabView.data());
    // The tab is read now, not when the queued block runs, so a switch of tabs in between cannot
    // redirect this call. Without a tab widget the index is -1.
    const int index = tabView ? tabView->currentIndex() : -1;
    DispatchQueue::main()->async([this, guard = QPointer<SystemEvents>(this), index, active] {
        // The block may run after this object is gone; the guard must be tested before m_app is
        // used.
        if (!guard)
            return;
        if (index != AppController::TwoDMap && index != AppController::ThreeDMap && index != AppController::WebMap)
            return;
        MapsControl &maps = orNull<NullMapsControl>(m_app.controllers().maps);
        if (index != AppController::WebMap) {
            // Activating the 2D map gives (true, false), activating the 3D map (false, true), and
            // deactivating either gives (false, false). The web map leaves the menu items alone.
            const auto [twoD, threeD] = index == AppController::TwoDMap ? std::pair{active, false} : std::pair{false, active};
            maps.setSnapshotMenuItemsEnabled(twoD, threeD);
        }
        maps.setMapActive(index, active);
    });
}

void SystemEvents::stationToolTips()
{
    const StationReferenceNames &names = orNull<NullStationReferenceNames>(m_app.controllers().referenceNames);
    const auto tip = [](const QString &reference, const QString &name, const QString &mine, const QString &unknown) {
        // With no reference the tip is "My POTA", with a reference but no name "Unknown POTA",
        // otherwise the name itself.
        if (reference.isEmpty())
            return mine;
        return name.isEmpty() ? unknown : name;
    };
    const PreferencesStation station = m_app.settings().station.snapshot();
    // Arguments are evaluated before tip() runs, so the empty check here is what keeps an empty
    // reference out of the lookup.
    m_app.prefsWindow()->setStationToolTips(
        tip(station.pota, station.pota.isEmpty() ? QString() : names.parkName(station.pota), QStringLiteral("My POTA"),
            QStringLiteral("Unknown POTA")),
        tip(station.sota, station.sota.isEmpty() ? QString() : names.summitName(station.sota),
            QStringLiteral("My SOTA"), QStringLiteral("Unknown SOTA")));
}

double SystemEvents::latitudeRangeForLocation(double horizontalAccuracyMetres)
{
    // Doubled to span both sides of the position: 1000 metres gives about 0.018.
    return 2.0 * horizontalAccuracyMetres * 8.99886595148144e-6;
}

double SystemEvents::longitudeRangeForLocation(double horizontalAccuracyMetres, double latitude)
{
    return latitudeRangeForLocation(horizontalAccuracyMetres) * std::cos(latitude * std::numbers::pi / 180.0);
}
