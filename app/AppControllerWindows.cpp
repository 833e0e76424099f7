// The delegate's main-window tabs and application events, under the names
// the rest of the program uses.

#include "app/AppController.h"
#include "app/AppReport.h"
#include "awards/report/ReportDataSource.h"

#include "app/AppLogCommands.h"
#include "app/AppRuntime.h"
#include "app/AppSettings.h"
#include "app/DetachedWindows.h"
#include "platform/desktop/InterfaceModeWatcher.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "app/Waking.h"
#include "app/WindowAppearance.h"
#include "core/SystemQueries.h"
#include "core/widgets/WindowHelpers.h"
#include "spots/intake/NullSpotHistoryControl.h"
#include "spots/views/NullBandsControl.h"
#include "spots/views/NullSpotTableControl.h"
#include "spots/views/NullWatchedCallsControl.h"
#include "log/commands/LogMenuController.h"
#include "log/window/LogTablePanel.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "app/SystemEvents.h"
#include "core/widgets/DesktopQueries.h"
#include "maps/NullMapsControl.h"
#include "rig/core/NullRigControl.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

// The tabs get functions, not values, so each question is answered with the state at the moment it
// is asked. createMainTabs has to run before connectMainTabs and before the forwards to the tabs
// below.
void AppController::createMainTabs()
{
    MainTabs::Services services;
    // A pointer to the runtime's own set, so controllers that join it later are seen by the tabs.
    services.controllers = &m_runtime->controllers;
    services.controllersStarted = [this] { return controllersStarted(); };
    services.detachedLogActive = [this] { return detachedLogActive(); };
    services.detachedMapsActive = [this] { return detachedMapsActive(); };
    services.detachedBandsVisible = [this] { return detachedBandsActive(); };
    services.logSelectedPanel = [this] {
        // Tested when called, as the log commands may not exist yet; the focus then stays where it
        // is.
        if (m_logCommands && m_logCommands->table())
            m_logCommands->table()->setFocus();
    };
    services.awardsQueue = [this] { return queues().awards; };
    m_mainTabs = std::make_unique<MainTabs>(m_mainWindow->mainTabView(), std::move(services));
}

// The log window is the log page's panel; the tool bar, the View menu and
// the Help menu reach the pages and the maker's site.
void AppController::connectMainTabs()
{
    // The tabs and the log commands are used without a test here, so both must have been made.
    MainTabs &tabs = *m_mainTabs;
    setMapTabView(tabs.TwoDThreeDTabView());
    tabs.setLogPanelView(m_logCommands->table());
    connect(m_logCommands->table(), &LogTablePanel::selectionChanged, this,
            &AppController::logTableSelectionChanged);

    m_mainWindow->toolbar()->addWidget(tabs.toolBarViewsPopup());
    QMenu *view = m_mainWindow->viewMenu();
    view->addSeparator();
    for (int page = 0; page < MainTabs::PageCount; ++page) {
        QAction *item = view->addAction(tabs.mainTabView()->tabText(page));
        // Tags count from 1 while pages count from 0: the first page gets tag 1, and that is the
        // number mainTabChaneRequested receives. The lambda copies it, so each item keeps its own
        // tag after the loop.
        const int tag = page + 1;
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { mainTabChaneRequested(tag); });
    }
    // A picture that cannot be loaded gives a null image, which setDockIcon logs and ignores.
    setDockIcon(QImage(shippedDataFilesPath() + QStringLiteral("/vellumar.png")));
    QMenu *help = m_mainWindow->helpMenu();
    connect(help->addAction(QStringLiteral("Vellumar Web Site")), &QAction::triggered, this,
            &AppController::gotoWebSite);
    connect(help->addAction(QStringLiteral("Vellumar Help")), &QAction::triggered, this,
            &AppController::gotoOnlineHelp);
    // Comes late in the set-up because the detached windows take the tabs and connect to their
    // signals.
    createDetachedWindows();
    createWindowAppearance();
}

void AppController::createDetachedWindows()
{
    DetachedWindows::Services services;
    services.tabs = m_mainTabs.get();
    services.general = &m_settings->general;
    services.views = &m_settings->views;
    services.controllers = &m_runtime->controllers;
    services.mainWindow = m_mainWindow.get();
    services.logMenu = m_mainWindow->logMenu();
    services.mapMenu = m_mainWindow->mapMenu();
    services.viewMenu = m_mainWindow->viewMenu();
    services.windowsMenu = m_mainWindow->windowsMenu();
    services.placeKeeperFolder = shippedDataFilesPath() + QStringLiteral("/place_keepers");
    services.applicationActive = [this] { return applicationActive(); };
    // The panel's state stays in the controller; this function and the setter below map the panel
    // number to it. Both treat a number other than the log's and the maps' as the bands, so the
    // two switches must change together.
    services.panelActive = [this](int panel) {
        switch (panel) {
        case DetachedWindows::LogPanel:
            return detachedLogActive();
        case DetachedWindows::MapsPanel:
            return detachedMapsActive();
        default:
            return detachedBandsActive();
        }
    };
    services.setPanelActive = [this](int panel, bool active) {
        switch (panel) {
        case DetachedWindows::LogPanel:
            setDetachedLogActive(active);
            break;
        case DetachedWindows::MapsPanel:
            setDetachedMapsActive(active);
            break;
        default:
            setDetachedBandsActive(active);
            break;
        }
    };
    services.lastSpot = [this] { return lastSpot(); };
    services.stationSpot = [this] { return stationSpot(); };
    m_detachedWindows = std::make_unique<DetachedWindows>(std::move(services));
    // A control already in the set is left in place; the new object just fills an empty slot.
    if (!m_runtime->controllers.detachedWindows)
        m_runtime->controllers.detachedWindows = m_detachedWindows.get();
    DetachedWindows *detached = m_detachedWindows.get();
    // The detached windows are the receiver of these connections, so Qt drops them when that
    // object is destroyed and the captured pointer is not used afterwards.
    connect(m_mainTabs.get(), &MainTabs::enterFullScreenMapAllowed, detached,
            [detached](bool allowed) { detached->enterFullScreenMapItem()->setEnabled(allowed); });
    connect(m_mainTabs.get(), &MainTabs::detachedMapMouseEventsWanted, detached, [detached](bool wanted) {
        if (wanted)
            detached->enableMapMouseEvents();
        else
            detached->disableMapMouseEvents();
    });
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, detached, [detached](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                detached->applicationDidBecomeActive();
            else
                detached->applicationWillResignActive();
        });
    }
    // The main window comes back in full screen when it was left so.
    QTimer::singleShot(0, detached, [this] {
        if (m_settings->views.fullScreen.value() && m_mainWindow->isVisible() && !m_mainWindow->isFullScreen())
            m_detachedWindows->toggleFullScreen();
    });
}

// This and the four forwards below need createDetachedWindows to have run.
DetachedWindows &AppController::detachedWindows() const { return *m_detachedWindows; }
void AppController::enableAllDeatchedMenus(bool enabled) { m_detachedWindows->enableAllDeatchedMenus(enabled); }
void AppController::fullScreenMenu(bool enterEnabled) { m_detachedWindows->fullScreenMenu(enterEnabled); }
void AppController::enableMapMouseEvents() { m_detachedWindows->enableMapMouseEvents(); }
void AppController::disableMapMouseEvents() { m_detachedWindows->disableMapMouseEvents(); }

// These forwards give the tabs' own answers under the controller's names; m_mainTabs is not
// tested, so they must not be called before createMainTabs.
MainTabs &AppController::mainTabs() const { return *m_mainTabs; }
int AppController::getMainTabIndex() const { return m_mainTabs->getMainTabIndex(); }
int AppController::tabViewSelected() const { return m_mainTabs->tabViewSelected(); }
int AppController::getMapTabIndex() const { return m_mainTabs->getMapTabIndex(); }
bool AppController::logPanelActive() const { return m_mainTabs->logPanelActive(); }
bool AppController::mapPanelActive(int map) const { return m_mainTabs->mapPanelActive(map); }
bool AppController::bandsPanelActive() const { return m_mainTabs->bandsPanelActive(); }
bool AppController::dxclusterPanelActive(int page) const { return m_mainTabs->dxclusterPanelActive(page); }
bool AppController::clusterTabSelected() const { return m_mainTabs->clusterTabSelected(); }
void AppController::setMainTab(int index) { m_mainTabs->setMainTab(index); }
void AppController::setRadioRotorTab(int index) { m_mainTabs->setRadioRotorTab(index); }
void AppController::mainTabChaneRequested(int tag) { m_mainTabs->mainTabChaneRequested(tag); }
void AppController::radioRotorTabChaneRequested(int tag) { m_mainTabs->radioRotorTabChaneRequested(tag); }
void AppController::logTableSelectionChanged() { m_mainTabs->logTableSelectionChanged(); }

// Seconds since the last activation, with fractions: 2500 ms gives 2.5. An inactive program, or
// one without a valid start time, gives 0.
double AppController::applicationHasBeenActive() const
{
    const QDateTime since = applicationActiveTime();
    if (!applicationActive() || !since.isValid())
        return 0.0;
    return double(since.msecsTo(Clock::nowUtc())) / 1000.0;
}

// Takes the ratio of the window that shows the map, since screens can differ. A visible full
// screen map comes first, then a visible detached maps window, and the main window is the last
// resort.
double AppController::map3DWindowBackingScaleFactor() const
{
    if (QWidget *fullScreen = orNull<NullMapsControl>(controllers().maps).fullScreenWindow();
        fullScreen && fullScreen->isVisible())
        return fullScreen->devicePixelRatioF();
    QWidget *detachedMap = m_detachedWindows->detachedWindow(DetachedWindows::MapsPanel);
    // The detached window can exist while hidden; it then says nothing about the screen in use.
    if (detachedMap && detachedMap->isVisible())
        return detachedMap->devicePixelRatioF();
    return m_mainWindow->devicePixelRatioF();
}

void AppController::setDockIcon(const QImage &image)
{
    // Returning here keeps the present icon, where a null picture would replace it with an empty
    // one.
    if (image.isNull()) {
        debugLog(QStringLiteral("setDockIcon:no picture"));
        return;
    }
    const QIcon icon(QPixmap::fromImage(image));
    // The default icon for all windows is set when the running application is a QApplication; the
    // main window gets its icon in either case.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setWindowIcon(icon);
    m_mainWindow->setWindowIcon(icon);
}

// Brings the main window forward whether or not other windows are visible: the flag is just
// logged. False is returned because the request has been dealt with here.
bool AppController::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    debugLog(QStringLiteral("applicationShouldHandleReopen:flag:[%1]").arg(hasVisibleWindows ? 1 : 0));
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    return false;
}

void AppController::bringUsFront()
{
    debugLog(QStringLiteral("bringUsFront"));
    m_mainWindow->show();
    // Clears the minimized bit and sets the active one; the other bits stay, so a maximized or
    // full screen window comes back as it was.
    m_mainWindow->setWindowState((m_mainWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

QString AppController::webSiteAddress() const
{
    return settings().updates.makerSiteUrl(QStringLiteral("Vellumar.html"));
}

QString AppController::onlineHelpAddress() const
{
    // The spaces of the path are already written as %20, so the text must not be percent-encoded
    // again.
    return settings().updates.makerSiteUrl(QStringLiteral("Vellumar%20Help/Vellumar%20Help.html"));
}

void AppController::gotoWebSite() { openInBrowserOrSay(webSiteAddress()); }

void AppController::gotoOnlineHelp() { openInBrowserOrSay(onlineHelpAddress()); }

// Takes the place of the desktop's own way to open an address. The function returns whether it
// succeeded, and an empty one brings the desktop call back.
void AppController::setWebAddressOpener(std::function<bool(const QString &address)> opener)
{
    m_openWebAddress = std::move(opener);
}

// The operator asked for the page: a desktop without a browser must not
// leave the menu item looking dead.
void AppController::openInBrowserOrSay(const QString &address)
{
    const bool opened =
        m_openWebAddress ? m_openWebAddress(address) : DesktopQueries::openUrlWithString(address);
    if (!opened)
        m_mainWindow->setStatusText(QStringLiteral("No web browser could be opened for %1").arg(address));
}

// The watcher is made first, because the appearance object asks it for the system's style, and
// started last, once its signal is connected, so that no change is lost.
void AppController::createWindowAppearance()
{
    m_interfaceModeWatcher = std::make_unique<InterfaceModeWatcher>();
    WindowAppearance::Services services;
    services.views = &m_settings->views;
    services.preferences = m_preferences.get();
    services.darkWindowsPopup = m_prefsWindow->controls().darkWindowsPopup;
    // The watcher's answer wins when it has one. The argument of value_or is evaluated in either
    // case, so the system query runs at each call. The captured raw pointer requires the watcher
    // to live as long as the appearance object uses this function.
    services.systemDarkStyle = [watcher = m_interfaceModeWatcher.get()] {
        return watcher->prefersDark().value_or(SystemQueries::systemDarkStyle());
    };
    // The choice and the resulting darkness are separate values: a choice may follow the system,
    // so the second cannot be read from the first.
    services.setAppearanceState = [this](const QString &choice, bool dark) {
        m_waking->setDarkWindowsChoice(choice);
        m_waking->setDarkWindows(dark);
    };
    // Copies the loaded colours from the preferences into the controller. A new colour needs a
    // line here, or the controller keeps its old value.
    services.colorsLoaded = [this] {
        const PreferencesController &p = *m_preferences;
        setConfirmedColor(p.color(PreferencesController::Confirmed));
        setUnConfirmedColor(p.color(PreferencesController::UnConfirmed));
        setWorkedColor(p.color(PreferencesController::Worked));
        setLinksColor(p.color(PreferencesController::Links));
        setSpotAge1Color(p.color(PreferencesController::SpotAge1));
        setSpotAge5Color(p.color(PreferencesController::SpotAge5));
        setSpotAge30Color(p.color(PreferencesController::SpotAge30));
        setSpotLogColor(p.color(PreferencesController::SpotLog));
    };
    // The controller's own appearance is applied first, then the parts that hold pictures or
    // colours follow. The log part is skipped while there are no log commands, and the bands,
    // watched calls and rig go through orNull, so an absent one needs no test.
    services.appearanceChanged = [this](bool dark) {
        applyAppearance();
        if (m_logCommands) {
            m_logCommands->menu().deleteAction()->setIcon(deleteButtonImageForAppearance(dark));
            m_logCommands->table()->reloadLogTable();
        }
        orNull<NullBandsControl>(controllers().bands).darkWindowsChanged(dark);
        orNull<NullWatchedCallsControl>(controllers().watchedCalls).darkWindowsChanged(dark);
        orNull<NullRigControl>(controllers().rig).darkWindowsChanged(dark);
    };
    services.redrawTables = [this] { redrawTables(); };
    services.redrawMaps = [this] { redrawMaps(); };
    m_windowAppearance = std::make_unique<WindowAppearance>(std::move(services));
    connect(m_interfaceModeWatcher.get(), &InterfaceModeWatcher::interfaceModeChanged, m_windowAppearance.get(),
            &WindowAppearance::interfaceModeChanged);
    m_interfaceModeWatcher->start();
    // These buttons call the preferences directly; the controller has no part in restoring the
    // default colours.
    PrefsWindowController::Controls controls = m_prefsWindow->controls();
    connect(controls.defaultTableColorsButton, &QPushButton::clicked, m_preferences.get(),
            &PreferencesController::defaultTableColors);
    connect(controls.defaultSpotColorsButton, &QPushButton::clicked, m_preferences.get(),
            &PreferencesController::defaultSpotColors);
}

// This and the two forwards below rely on createWindowAppearance having run.
WindowAppearance &AppController::windowAppearance() const { return *m_windowAppearance; }
void AppController::darkWindowsChanged() { m_windowAppearance->darkWindowsChanged(); }
void AppController::interfaceModeChanged() { m_windowAppearance->interfaceModeChanged(); }

// Reloads tables whether or not their page is in front, unlike redrawMaps. The log commands and
// the report may be absent and are tested; the spot table and the history go through orNull.
void AppController::redrawTables()
{
    if (m_logCommands)
        m_logCommands->table()->reloadLogTable();
    orNull<NullSpotTableControl>(controllers().spotTable).reloadClusterSpotsData();
    orNull<NullSpotHistoryControl>(controllers().spotHistory).reloadHistoryData();
    reloadAwardsTableData();
    if (m_report)
        m_report->dataSource().reloadData();
}

// Redraws just the panels in use, to spare the work for hidden ones. The 2D map is asked to
// repaint, whereas the 3D map is told that its spots changed; the web map gets no call from here.
void AppController::redrawMaps()
{
    MapsControl &maps = orNull<NullMapsControl>(controllers().maps);
    if (mapPanelActive(MainTabs::TwoDMap))
        maps.setNeedsDisplay(MainTabs::TwoDMap);
    if (mapPanelActive(MainTabs::ThreeDMap))
        maps.spotsChanged(MainTabs::ThreeDMap);
    if (bandsPanelActive())
        orNull<NullBandsControl>(controllers().bands).setNeedsDisplay();
}
