// The platform's events for the whole program: serial devices, network
// reachability, activation, sleep and wake, and windows.

#include "app/AppController.h"

#include "maps/NullMapsControl.h"
#include "reference/NullStationReferenceNames.h"
#include "rig/core/NullRigControl.h"
#include "rotor/NullRotorControl.h"

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "app/SerialPortWatcher.h"
#include "app/SystemSleepWatcher.h"
#include "app/WindowEventFilter.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTabWidget>
#include <QWidget>

#include <cmath>
#include <numbers>

// ---- Serial devices ----

void AppController::startSerialDeviceNotification(const QString &sysfsRoot, int pollIntervalMs)
{
    // The watcher is made and connected once, so a second start does not deliver a change twice.
    // The connection precedes start(), which leaves no gap in which a report could be missed.
    if (!m_serialWatcher) {
        m_serialWatcher = std::make_unique<SerialPortWatcher>();
        connect(m_serialWatcher.get(), &SerialPortWatcher::portsChanged, this, &AppController::portsChanged);
    }
    m_serialWatcher->start(sysfsRoot, pollIntervalMs);
}

void AppController::stopSerialDeviceNotification()
{
    // Also reached from cleanUpAndGo, where the watcher may not have been made. It is stopped but
    // kept, so a later start can use it again.
    if (m_serialWatcher)
        m_serialWatcher->stop();
}

void AppController::portsChanged(bool added, const QStringList &devices)
{
    debugLog(added ? QStringLiteral("AppDelegate:portsChanged: Serial Port Added")
                   : QStringLiteral("AppDelegate:portsChanged: Serial Port Removed"));
    // The rig and the rotor may already be stopped by the shut-down steps, so a change is logged
    // and goes no further.
    if (shuttingDown())
        return;
    RigControl &rig = orNull<NullRigControl>(m_controllers.rig);
    // The links are brought up to date before the rig hears of the change, so that its handler
    // finds the new ones.
    rig.updateSymLinks();
    rig.portsChanged(added, devices);
    orNull<NullRotorControl>(m_controllers.rotor).portsChanged(added, devices);
}

// ---- Network reachability ----

bool AppController::readNetInterface(const char *caller)
{
    // The query fills a local copy first, so the lock is held for the assignment alone and readers
    // do not wait for the system.
    NetInterfaceAddresses addresses;
    const bool usable = NetworkReachability::getNetInterface(&addresses);
    {
        std::lock_guard<std::mutex> lock(m_netInterfaceMutex);
        m_netInterface = addresses;
    }
    debugLog(QStringLiteral("%1:host ip: %2, subnet mask: %3, broadcast: %4")
                 .arg(QLatin1String(caller), addresses.address, addresses.mask, addresses.broadcast));
    return usable;
}

void AppController::startNetNotifications()
{
    // Sets the starting state before reports arrive, so networkStatus has something to compare the
    // first one with and does not announce a change that did not happen.
    m_networkIsReachable = readNetInterface("startNetNotifications");
    if (!m_reachability) {
        m_reachability = std::make_unique<NetworkReachability>();
        connect(m_reachability.get(), &NetworkReachability::statusReported, this, &AppController::networkStatus);
    }
    m_reachability->start();
}

void AppController::stopNetNotifications()
{
    if (m_reachability)
        m_reachability->stop();
}

// Returns a copy made under the lock, so a caller on another thread gets address, mask and
// broadcast from the same reading.
NetInterfaceAddresses AppController::netInterfaceAddresses() const
{
    std::lock_guard<std::mutex> lock(m_netInterfaceMutex);
    return m_netInterface;
}

void AppController::networkStatus(quint32 flags)
{
    // The YES or NO is the state before this report; the flags are the new ones.
    debugLog(QStringLiteral("networkStatus:network reachability:%1 flags:%2")
                 .arg(m_networkIsReachable ? QStringLiteral("YES") : QStringLiteral("NO"),
                      NetworkReachability::flagsText(flags)));
    const bool reachable = (flags & NetworkReachability::reachableFlag) != 0;
    // Reports can repeat, or differ in other flags. With the reachable bit unchanged there is no
    // new reading and no notification.
    if (reachable == m_networkIsReachable)
        return;
    m_networkIsReachable = reachable;
    readNetInterface("networkStatus");
    // The state and the addresses are already up to date here; before the controllers have started
    // just the notification is left out.
    if (!controllersStarted())
        return;
    showNotificationWithTitle(QStringLiteral("Network Change"), reachable ? QStringLiteral("Network is available")
                                                                          : QStringLiteral("Network is not available"));
}

// ---- Activation, sleep and windows ----

void AppController::startNotifications()
{
    if (!m_windowEventFilter) {
        m_windowEventFilter = std::make_unique<WindowEventFilter>(this);
        // An event filter on the application object sees the events before the windows that
        // receive them, so no window needs a filter of its own.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(m_windowEventFilter.get());
        if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    applicationDidBecomeActive();
                else if (m_applicationActive)
                    applicationWillResignActive();
            });
        }
        observeWindow(m_prefsWindow->window(), {{}, {}, [this] { m_prefsWindow->fillEmptyCallSign(); }});
    }
    if (!m_sleepWatcher) {
        m_sleepWatcher = std::make_unique<SystemSleepWatcher>();
        connect(m_sleepWatcher.get(), &SystemSleepWatcher::willSleep, this, &AppController::systemWillSleep);
        connect(m_sleepWatcher.get(), &SystemSleepWatcher::didWake, this, &AppController::systemDidWake);
    }
    m_sleepWatcher->start();
}

void AppController::applicationDidBecomeActive()
{
    m_applicationActive = true;
    // The start time from which applicationHasBeenActive counts.
    m_applicationActiveTime = Clock::nowUtc();
    // A window's level changes by re-creating it, which would move the focus
    // and flip the activation back: only a hidden window takes its level now.
    QWidget *prefs = m_prefsWindow->window();
    if (!prefs->isVisible())
        m_prefsWindow->setFloating(m_settings->general.floatingPrefs.value());
}

void AppController::applicationWillResignActive()
{
    m_applicationActive = false;
    // An invalid time marks the inactive state, for which applicationHasBeenActive gives 0.
    m_applicationActiveTime = QDateTime();
    QWidget *prefs = m_prefsWindow->window();
    // As on activation, a visible window keeps its level.
    if (!prefs->isVisible())
        m_prefsWindow->setFloating(false);
}

void AppController::systemWillSleep()
{
    debugLog(QStringLiteral("AppController:systemWillSleep"));
}

void AppController::systemDidWake()
{
    debugLog(QStringLiteral("AppController:systemDidWake"));
}

void AppController::observeWindow(QWidget *window, WindowActions actions)
{
    if (!window)
        return;
    // Observing the same window again replaces its earlier actions.
    m_windowActions.insert(window, std::move(actions));
    // The pointer serves as a key here and is not dereferenced, as the window is being destroyed.
    // Without the removal a new window at the same address would inherit the old actions.
    connect(window, &QObject::destroyed, this, [this, window] { m_windowActions.remove(window); });
}

void AppController::windowDidBecomeKey(QWidget *window)
{
    const auto found = m_windowActions.constFind(window);
    // Windows that are not observed, and actions left empty, are passed over.
    if (found != m_windowActions.constEnd() && found->becameKey)
        found->becameKey();
}

void AppController::windowDidResignKey(QWidget *window)
{
    const auto found = m_windowActions.constFind(window);
    if (found != m_windowActions.constEnd() && found->resignedKey)
        found->resignedKey();
}

void AppController::windowWillClose(QWidget *window)
{
    // Windows closed by the shut-down are not the operator's doing, so their close actions do not
    // run.
    if (shuttingDown())
        return;
    const auto found = m_windowActions.constFind(window);
    if (found != m_windowActions.constEnd() && found->willClose)
        found->willClose();
}

// ---- Maps, station tool tips, locations ----

void AppController::setMapTabView(QWidget *tabView)
{
    m_mapTabView = tabView;
}

void AppController::activateSelectedMap(bool active)
{
    auto *tabView = qobject_cast<QTabWidget *>(m_mapTabView.data());
    // The tab is read now and not in the queued call, so a switch made in between does not turn
    // the request to another map. Without a tab widget the index is -1, which the queued call
    // drops.
    const int index = tabView ? tabView->currentIndex() : -1;
    DispatchQueue::main()->async([this, guard = QPointer<AppController>(this), index, active] {
        if (!guard)
            return;
        if (index != TwoDMap && index != ThreeDMap && index != WebMap)
            return;
        MapsControl &maps = orNull<NullMapsControl>(m_controllers.maps);
        if (index != WebMap) {
            // At most one snapshot item is enabled: the 2D map with active true gives true and
            // false, while either map with active false turns both off. The web map leaves the
            // items as they are.
            const auto [twoD, threeD] = index == TwoDMap ? std::pair{active, false} : std::pair{false, active};
            maps.setSnapshotMenuItemsEnabled(twoD, threeD);
        }
        maps.setMapActive(index, active);
    });
}

void AppController::stationToolTips()
{
    const StationReferenceNames &names = orNull<NullStationReferenceNames>(m_controllers.referenceNames);
    // Three outcomes: no reference gives the "My" text, a reference without a known name the
    // "Unknown" text, and otherwise the name is shown.
    const auto tip = [](const QString &reference, const QString &name, const QString &mine, const QString &unknown) {
        if (reference.isEmpty())
            return mine;
        return name.isEmpty() ? unknown : name;
    };
    // Both tips are built from one snapshot, so a change of the settings halfway cannot mix old
    // and new values.
    const PreferencesStation station = m_settings->station.snapshot();
    m_prefsWindow->setStationToolTips(
        tip(station.pota, station.pota.isEmpty() ? QString() : names.parkName(station.pota), QStringLiteral("My POTA"),
            QStringLiteral("Unknown POTA")),
        tip(station.sota, station.sota.isEmpty() ? QString() : names.summitName(station.sota),
            QStringLiteral("My SOTA"), QStringLiteral("Unknown SOTA")));
}

double AppController::latitudeRangeForLocation(double horizontalAccuracyMetres)
{
    // An accuracy of 100 metres is doubled to 200 and gives a range of about 0.0018.
    return 2.0 * horizontalAccuracyMetres * 8.99886595148144e-6;
}

double AppController::longitudeRangeForLocation(double horizontalAccuracyMetres, double latitude)
{
    return latitudeRangeForLocation(horizontalAccuracyMetres) * std::cos(latitude * std::numbers::pi / 180.0);
}
