// After waking: the finished-launching diagnostics and listeners, the feature
// switches, and the ordered start of every controller with the log file last.

#include "app/StartupSequence.h"

#include "app/AppController.h"
#include "app/AppSdrDiscovery.h"
#include "app/AppLogCommands.h"
#include "app/AppRunFlags.h"
#include "app/HeartBeat.h"

#include "app/AppLogHost.h"
#include "app/AppSettings.h"
#include "core/CachePurger.h"
#include "app/DetachedWindowsControl.h"
#include "app/MainTabs.h"
#include "reference/DxccReferenceNames.h"
#include "updates/UpdateChecksControl.h"
#include "awards/AwardsControl.h"
#include "integration/ListenersControl.h"
#include "rig/core/ModeMappingControl.h"
#include "log/entry/EntryPanelControl.h"
#include "log/window/LogWindowControl.h"
#include "log/exchange/QslCardControl.h"
#include "lookup/LookupControl.h"
#include "maps/MapsControl.h"
#include "rig/core/RigControl.h"
#include "rig/extras/RigExtrasControl.h"
#include "rotor/RotorControl.h"
#include "schedules/SchedulesControl.h"
#include "spots/intake/SpotHistoryControl.h"
#include "spots/intake/SpotStoreControl.h"
#include "spots/views/BandsControl.h"
#include "spots/views/SpotTableControl.h"
#include "spots/views/WatchedCallsControl.h"
#include "updates/FeatureSwitches.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "core/DispatchTimers.h"
#include "core/ModeAndBandTables.h"
#include "core/ProcessRunner.h"
#include "core/SystemQueries.h"
#include "core/ThreadChecks.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "reference/QBDXCCController.h"
#include "reference/QBGeolocController.h"

#include <QPointer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

namespace {

// Seconds a diagnostic command may take before it is given up; runMachineDiagnostic passes it for
// each of its commands. The group query in logMachineDiagnostics has its own, shorter limit of 2
// seconds.
constexpr double kDiagnosticTimeLimitSeconds = 10.0;
// Two hours in nanoseconds: 7200 s times 1,000,000,000 gives 7,200,000,000,000, far beyond 32
// bits, hence the ULL on both factors. The cache timer and the debug log timer share this
// interval.
constexpr std::uint64_t kMaintenanceIntervalNs = 7200ULL * 1000000000ULL;
// How late a tick may come: 720 s is twelve minutes, a tenth of the interval. Nothing done in
// these ticks may depend on an exact time.
constexpr std::uint64_t kMaintenanceLeewayNs = 720ULL * 1000000000ULL;

void logSeparator()
{
    debugLog(QString(73, QLatin1Char('-')));
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// One step of starting the controllers: its log line and status-line text
// (either may be empty) and what it does. A step whose action is empty
// belongs to a controller the program does not have: it is left out whole.
struct StartupStep
{
    // Written just before the action runs, so when a start hangs, the last such line in the log
    // names the step that hangs.
    QString logLine;
    QString statusText;
    // Emptiness is tested before the log line and the status text are used, so a skipped step
    // leaves no trace of a start that never happened.
    std::function<void()> action;
};

// A step of a controller that may be absent: empty when it is.
template <typename Controller>
std::function<void()> whenPresent(Controller *controller, void (Controller::*method)())
{
    // The test is made when the step table is built, not when the step's turn comes. The returned
    // function then holds the bare pointer without owning it, so the controller has to stay alive
    // until startControllers has run its steps.
    if (!controller)
        return {};
    return [controller, method] { (controller->*method)(); };
}

template <typename Controller>
std::function<void()> whenPresent(Controller *controller, void (Controller::*method)(bool), bool value)
{
    if (!controller)
        return {};
    return [controller, method, value] { (controller->*method)(value); };
}

// The detached-view steps log their choice whether or not the view's
// controller exists yet; the controller, when there, enters the detached mode
// or sets up the menu items of the attached view.
template <typename Controller>
std::function<void()> detachedViewStep(DetachedWindowsControl *windows, int panel, Controller *controller,
                                       void (Controller::*method)(bool), bool value)
{
    // Unlike whenPresent, this returns a callable function even when both pointers are null, which
    // is what keeps the step and its log line in the sequence. The panel numbers in use are 0 for
    // the log, 1 for the map and 2 for the bands. The windows control hears of the choice before
    // the view's controller does.
    return [windows, panel, controller, method, value] {
        if (windows)
            windows->handleDetachedPanel(panel, value);
        if (controller)
            (controller->*method)(value);
    };
}

} // namespace

StartupSequence::StartupSequence(AppController &app)
    : m_app(app)
{
}

StartupSequence::~StartupSequence() = default;

void StartupSequence::releaseLogSnapshots()
{
    // Dropping the fetch comes first. The DXCC controller is held through a shared pointer and may
    // live on elsewhere, so its link to the log host, set in startDxccController, is cut
    // explicitly instead of being left to its destructor. Before that step has run there is no
    // controller to detach.
    m_featureSwitchFetch.reset();
    if (m_dxccController)
        m_dxccController->setLogSnapshotSource(nullptr);
}

void StartupSequence::resetLookupCacheSizes()
{
    // The list holds addresses because atomics cannot be copied. Each counter is written on its
    // own, so a reader on another thread may see some of them reset and others not yet. The value
    // stays 101 until checkLookupCacheSizes stores a real file count.
    for (std::atomic<quint64> *size : {&m_qrzXmlCacheSize, &m_qrzcqXmlCacheSize, &m_hamCallCacheSize,
                                       &m_hamQthCacheSize, &m_tarnlicCacheSize})
        *size = 101;
}

// ---- Finished launching ----

void StartupSequence::applicationDidFinishLaunching()
{
    // The window comes up before anything slow begins, so the status texts of the start have
    // somewhere to show. No controller is started directly in this method: it prepares the ground
    // and ends by asking for the feature switches, whose answer sets off startControllers.
    m_app.mainWindow()->show();
    m_app.mainWindow()->raise();
    m_app.mainWindow()->activateWindow();
    logSeparator();
    const AppSettings &settings = m_app.settings();
    if (settings.views.fullScreen.value())
        m_app.mainWindow()->showFullScreen();
    m_app.mainWindow()->setStatusText(QStringLiteral("Vellumar Finished Launching"));

    const PreferencesStation station = m_app.preferences()->station();
    // All four texts go in with a single arg call, which replaces the placeholders in one pass. A
    // station name that contains "%1" is therefore printed as typed and not taken for a
    // placeholder.
    debugLog(QStringLiteral("applicationDidFinishLaunching:%1 %2 %3 on %4 ")
                 .arg(SystemQueries::displayLongVersionString(), station.callSign,
                      settings.station.name.value(), m_app.deviceName()));
    logSeparator();
    int major = 0, minor = 0, patch = 0;
    SystemQueries::getOSVersion(&major, &minor, &patch);
    debugLog(QStringLiteral("macOS:%1 %2.%3.%4").arg(m_app.osVersionString()).arg(major).arg(minor).arg(patch));

    // The log window asks when it is there; until then the log commands do.
    if (m_app.controllers().logWindow)
        m_app.controllers().logWindow->upgradeWarning();
    else if (m_app.logCommands())
        m_app.logCommands()->upgradeWarningAtLaunch();
    // Quit in the warning: nothing more starts and the log stays untouched.
    if (m_app.shuttingDown())
        return;
    // Done ahead of the startHeartbeatTimer step, which runs later in startControllers, so the
    // heart beat already has this answer when its timer starts.
    m_app.heartBeat().setQuenbrySDRRunning(SystemQueries::appIsRunning(QStringLiteral("quenbrySDR"), false));
    if (m_machineDiagnostics)
        logMachineDiagnostics();

    if (m_app.controllers().rig)
        m_app.controllers().rig->updateSymLinks();
    logSeparator();
    // Serial ports are device nodes, neither regular files nor folders, and QDir lists them only
    // with the System filter; without it the result would be empty. The list serves the log line
    // alone and chooses no port.
    const QStringList ports = QDir(QStringLiteral("/dev")).entryList(
        {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"), QStringLiteral("ttyS*")}, QDir::System);
    debugLog(QStringLiteral("findPorts:%1").arg(ports.join(QLatin1Char(' '))));
    logSeparator();
    // No location service on this platform: the station's position comes
    // from the settings only.

    ListenersControl *listeners = m_app.controllers().listeners;
    const GeneralSettings &general = settings.general;
    // Each listener needs both its own setting and the listeners' controller. They start here,
    // ahead of the step table, so what they receive can arrive while setControllersStarted(true)
    // is still to come.
    if (general.listenForWakeUp.value() && listeners)
        listeners->startListeningForWakeup();
    if (general.wsjtUdpBroadcasts.value() && listeners)
        listeners->startListeningForWSJTX_UDP();
    if (general.dxlabTcpServer.value() && listeners)
        listeners->startListeningForWSJT_TCP();

    // Read once, so that the two log lines and the two tool tips below name the same address even
    // if the network changes meanwhile. The address and port are shown whether or not the
    // broadcast is enabled; YES or NO tells the difference.
    const QString broadcast = m_app.netInterfaceAddresses().broadcast;
    debugLog(QStringLiteral("Vellumar UDP Broadcast enabled:%1 %2 on port %3")
                 .arg(yesNo(general.udpBroadcasts.value()), broadcast)
                 .arg(m_app.vlmrUdpPort()));
    debugLog(QStringLiteral("N1MM UDP Broadcast enabled:%1 %2 on port %3")
                 .arg(yesNo(general.n1mmBroadcasts.value()), broadcast)
                 .arg(m_app.n1mmUdpRadioPort()));
    m_app.prefsWindow()->setBroadcastToolTips(
        QStringLiteral("Enable VLMR UDP Broadcasts %1 on port %2").arg(broadcast).arg(m_app.vlmrUdpPort()),
        QStringLiteral("Enable N1MM UDP Broadcasts %1 on port %2").arg(broadcast).arg(m_app.n1mmUdpRadioPort()));

    m_app.mainWindow()->setMyCallSign(station.callSign);
    // Has to stay last: from here on the start continues in the fetch's callback and then on the
    // main queue, after this method has returned. Anything added below it could not count on
    // started controllers.
    checkServerSwitchesAndStartControllers();
}

void StartupSequence::logMachineDiagnostics()
{
    // The nearest equivalents of the hardware, security and driver reports
    // of other systems; their output serves the debug log only.
    runMachineDiagnostic(QStringLiteral("uname -a"));
    runMachineDiagnostic(QStringLiteral("cat /sys/devices/virtual/dmi/id/product_name"));
    debugLog(QStringLiteral("Firewall is %1").arg(QStringLiteral("not available")));
    // Admin means membership of the group "sudo" here. The group names are split at the spaces and
    // compared whole: "adm sudo dip" gives YES, while a group called "sudoers" does not count.
    debugLog(QStringLiteral("User is admin: %1").arg(yesNo(ProcessRunner::runAsCommand(QStringLiteral("id -Gn"), 2.0)
                                                             .split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                             .contains(QStringLiteral("sudo")))));
    runMachineDiagnostic(QStringLiteral("uptime"));
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int index = 0; index < screens.size(); ++index) {
        const QScreen *screen = screens.at(index);
        const QRect frame = screen->geometry();
        // Qt gives the frame in device-independent pixels, so the scale factor is needed to work
        // out the physical size. The depth is printed in base 16: a 24-bit screen shows as 18 and
        // a 32-bit one as 20. The doubled braces are plain text, giving for example {{0, 0},
        // {1920, 1080}}.
        debugLog(QStringLiteral("Screen %1 backingScaleFactor:%2 frame:{{%3, %4}, {%5, %6}} depth:%7")
                     .arg(index)
                     .arg(screen->devicePixelRatio())
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(screen->depth(), 0, 16));
    }
    logSeparator();
    debugLog(QStringLiteral("lsmod 3rd party extensions..."));
    runMachineDiagnostic(QStringLiteral("lsmod"));
    logSeparator();
    const QString listPorts = QStringLiteral("ls /dev/ttyUSB* /dev/ttyACM*");
    // The command itself is logged ahead of its output, so an empty result can still be matched to
    // the question asked.
    debugLog(listPorts);
    runMachineDiagnostic(listPorts);
    logSeparator();
}

void StartupSequence::runMachineDiagnostic(const QString &commandLine)
{
    SystemQueries::displayOutput(ProcessRunner::runAsCommand(commandLine, kDiagnosticTimeLimitSeconds));
}

// ---- Feature switches ----

void StartupSequence::checkServerSwitchesAndStartControllers()
{
    // Made on the first call and reused by later ones, until releaseLogSnapshots drops it.
    if (!m_featureSwitchFetch)
        m_featureSwitchFetch = std::make_unique<FeatureSwitchFetch>();
    const QUrl url(m_app.settings().updates.makerSiteUrl(FeatureSwitches::relativePath()));
    // The answer arrives later, limited by the timeout passed last, so the callback holds a
    // QPointer next to the plain this and tests it before touching a member. An answer is applied
    // each time one comes, but it can start the controllers only once.
    m_featureSwitchFetch->fetch(
        url,
        [this, guard = QPointer<StartupSequence>(this)](const QString &switches) {
            if (!guard)
                return;
            applyFeatureSwitches(switches);
            if (m_startControllersQueued)
                return;
            // Set before the job is queued, not inside it; otherwise a second answer arriving
            // before the job runs would queue a second start. Nothing in the callback clears it
            // again.
            m_startControllersQueued = true;
            // Queued rather than called directly, so the long start runs after the fetch's
            // callback has returned. Both the object and the shutdown state are tested again
            // inside, since the user may quit in between.
            DispatchQueue::main()->async([guard] {
                if (!guard || guard->m_app.shuttingDown())
                    return;
                guard->startControllers();
                // The preferences receive the tab views only when every step has run, so the
                // controllers have had their chance to set up their tabs by then.
                guard->loadTabs();
            });
        },
        int(m_app.timings().featureSwitchTimeout.count()));
}

void StartupSequence::applyFeatureSwitches(const QString &switches)
{
    // The text is kept whole, and the single switches are read from it by position. On the first
    // answer this happens before startControllers, so the maps and the entry panel know what they
    // are allowed before their own steps run. A later answer changes the permissions of
    // controllers already running.
    m_featureSwitches = switches;
    if (m_app.controllers().maps)
        m_app.controllers().maps->setAllowStaticMaps(
            FeatureSwitches::stringVarAtIndexEnabled(switches, FeatureSwitches::staticMapsPosition));
    if (m_app.controllers().entryPanel)
        m_app.controllers().entryPanel->setAllowLocalWeather(
            FeatureSwitches::stringVarAtIndexEnabled(switches, FeatureSwitches::localWeatherPosition));
}

void StartupSequence::loadTabs()
{
    PreferencesTabViews tabViews;
    const MainTabs &tabs = m_app.mainTabs();
    tabViews.mainTabView = tabs.mainTabView();
    tabViews.vfoRotatorTabView = tabs.vfoRotatorTabView();
    tabViews.awardsTabView = tabs.awardsTabView();
    tabViews.TwoDThreeDTabView = tabs.TwoDThreeDTabView();
    m_app.preferences()->loadTabs(tabViews);
}

// ---- Starting the controllers ----

void StartupSequence::startControllers()
{
    threadCheckWarning();
    QElapsedTimer elapsed;
    elapsed.start();
    const ViewSettings &views = m_app.settings().views;
    const bool checkForUpdates = m_app.settings().general.checkForUpdates.value();
    // The text is put together while the table is built and ends in the choice, as in
    // "startControllers: handle detached Log: YES".
    const auto detachedLine = [](const char *what, const Setting<bool> &detached) {
        return QStringLiteral("startControllers: handle detached %1: %2")
            .arg(QLatin1String(what), yesNo(detached.value()));
    };

    // The fixed order of the start. A controller joins it with one row.
    const ControllerSet &k = m_app.controllers();
    // The whole table is built before its first action runs. Controller pointers and view settings
    // named in the rows are read at that moment, so a step that changes one of them does not
    // affect later rows. Actions that capture this read the state when their turn comes. Rows run
    // strictly from top to bottom: a new row belongs after whatever it relies on and before
    // setControllersStarted, which announces that the start is done.
    const StartupStep steps[] = {
        {QStringLiteral("startControllers: start.................."), {}, [] { buildModeAndBandTables(); }},
        {QStringLiteral("startControllers: startHeartbeatTimer"), {}, [this] { m_app.startHeartbeatTimer(); }},
        {{}, {}, [this] { m_app.loadRejectedPrefixes(); }},
        {QStringLiteral("startControllers: Open QBDXCCController"), QStringLiteral("Vellumar dxccController"),
         [this] { startDxccController(); }},
        {QStringLiteral("startControllers: startRadioController"), QStringLiteral("Vellumar startRadioController"),
         whenPresent(k.rig, &RigControl::startRadioController)},
        // The FlexRadio list the rig's radio port chooses from.
        {{}, {}, [this] { m_app.sdrDiscovery().start(); }},
        {QStringLiteral("startControllers: startRotorController"), QStringLiteral("Vellumar startRotorController"),
         whenPresent(k.rotor, &RotorControl::startRotorController)},
        {detachedLine("Log", views.displayDetachedLog), {},
         detachedViewStep(k.detachedWindows, 0, k.logWindow, &LogWindowControl::handleDetachedLog, views.displayDetachedLog.value())},
        {QStringLiteral("startControllers: Load DXCC Awards"), QStringLiteral("Vellumar loadDXCCAwards"),
         whenPresent(k.awards, &AwardsControl::loadDXCCAwards)},
        {QStringLiteral("startControllers: Load IOTA Awards"), QStringLiteral("Vellumar loadIotaAwards"),
         whenPresent(k.awards, &AwardsControl::loadIotaAwards)},
        {QStringLiteral("startControllers: Load CQ Zone Awards"), QStringLiteral("Vellumar loadCQZONEAwards"),
         whenPresent(k.awards, &AwardsControl::loadCQZONEAwards)},
        {QStringLiteral("startControllers: Load State Awards"), QStringLiteral("Vellumar loadStateAwards"),
         whenPresent(k.awards, &AwardsControl::loadStateAwards)},
        {QStringLiteral("startControllers: Open QBGeolocController"), QStringLiteral("Vellumar loadGeoloc"),
         [this] { startGeolocController(); }},
        {QStringLiteral("startControllers: startLookupController"), QStringLiteral("Vellumar startLookupController"),
         whenPresent(k.lookup, &LookupControl::startLookupController)},
        {QStringLiteral("startControllers: readCountryBoundaries"), QStringLiteral("Vellumar readCountryBoundaries"),
         whenPresent(k.maps, &MapsControl::readCountryBoundaries)},
        {detachedLine("map", views.displayDetachedMap), QStringLiteral("Vellumar detached map window"),
         detachedViewStep(k.detachedWindows, 1, k.maps, &MapsControl::handleDetachedMap, views.displayDetachedMap.value())},
        {{}, {}, views.bearingPanelVisible.value() ? whenPresent(k.rotor, &RotorControl::openBearingHUD) : nullptr},
        {{}, {},
         views.watchedCallsWindowVisible.value() ? whenPresent(k.watchedCalls, &WatchedCallsControl::showWindow)
                                                    : nullptr},
        {QStringLiteral("startControllers: start 3D map controller"), QStringLiteral("Vellumar start3DMapController"),
         whenPresent(k.maps, &MapsControl::start3DMapController)},
        {QStringLiteral("startControllers: start 2D map controller"), QStringLiteral("Vellumar start2DMapController"),
         whenPresent(k.maps, &MapsControl::start2DMapController)},
        {QStringLiteral("startControllers: start Web map controller"), QStringLiteral("Vellumar startWebMapController"),
         whenPresent(k.maps, &MapsControl::startWebMapController)},
        {QStringLiteral("startControllers: startSchedulesController"),
         QStringLiteral("Vellumar startSchedulesController"),
         whenPresent(k.schedules, &SchedulesControl::startSchedulesController)},
        {QStringLiteral("startControllers: startMemoriesController"), QStringLiteral("Vellumar startMemoriesController"),
         whenPresent(k.rigExtras, &RigExtrasControl::startMemoriesController)},
        {QStringLiteral("startControllers: startScanListController"), QStringLiteral("Vellumar startScanListController"),
         whenPresent(k.rigExtras, &RigExtrasControl::startScanListController)},
        {QStringLiteral("startControllers: startupBandPanel"), QStringLiteral("Vellumar startBandsController"),
         whenPresent(k.bands, &BandsControl::startBandsController)},
        {detachedLine("bands", views.displayDetachedBands), QStringLiteral("Vellumar detached band window"),
         detachedViewStep(k.detachedWindows, 2, k.bands, &BandsControl::handleDetachedBands, views.displayDetachedBands.value())},
        {{}, {}, whenPresent(k.qslCard, &QslCardControl::drawQSL)},
        {{}, QStringLiteral("Vellumar startClusterTable"), whenPresent(k.spotTable, &SpotTableControl::startClusterTable)},
        {QStringLiteral("startControllers: startReportDataSource"), QStringLiteral("Vellumar startReportDataSource"),
         whenPresent(k.logWindow, &LogWindowControl::startReportDataSource)},
        {QStringLiteral("startControllers: startupModeMapping"), QStringLiteral("Vellumar startupModeMapping"),
         whenPresent(k.modeMapping, &ModeMappingControl::startupModeMapping)},
        {QStringLiteral("startControllers: load vlmr list"), {},
         whenPresent(k.spotStore, &SpotStoreControl::loadCustomerList)},
        {QStringLiteral("startControllers: loadSessionSpots"), QStringLiteral("Vellumar loadSessionSpots"),
         whenPresent(k.spotStore, &SpotStoreControl::loadSessionSpots)},
        {QStringLiteral("startControllers: startupHistoryController"),
         QStringLiteral("Vellumar startupHistoryController"),
         whenPresent(k.spotHistory, &SpotHistoryControl::startupHistoryController)},
        {QStringLiteral("startControllers: startClusterController"), QStringLiteral("Vellumar startClusterController"),
         k.cluster ? [this] { m_app.startClusterController(); } : std::function<void()>()},
        {QStringLiteral("startControllers: startQSODataSource"), QStringLiteral("Vellumar startQSODataSource"),
         [this] { startLogController(); }},
        {QStringLiteral("startControllers: checkForUpdates:%1").arg(yesNo(checkForUpdates)),
         checkForUpdates ? QStringLiteral("startControllers checkForUpdates") : QString(),
         [this, checkForUpdates] { scheduleUpdateChecks(checkForUpdates); }},
        {QStringLiteral("startControllers: show station spot"), {}, [this] { scheduleShowMyStation(); }},
        {{}, {}, [this] { startDeferredJobs(); }},
        {{}, {}, [this] { m_app.setControllersStarted(true); }},
        {{}, {}, [this] { m_app.updateStationDXCC(); }},
    };

    QString lastStepShown;
    for (const StartupStep &step : steps) {
        // Besides an absent controller, a window switched off in the settings ends up here: its
        // row holds nullptr, which makes an empty function.
        if (!step.action)
            continue;
        if (!step.logLine.isEmpty())
            debugLog(step.logLine);
        if (!step.statusText.isEmpty()) {
            m_app.mainWindow()->setStatusText(step.statusText);
            // Remembers only texts set by this loop, so that the clean-up below can tell the
            // loop's own last text from one that an action wrote over it.
            lastStepShown = step.statusText;
        }
        step.action();
    }
    // The steps' texts tell the progress of the start; once it is over the
    // last one would read as news all session. A text a step put there
    // itself (a log that failed to open) stays.
    if (!lastStepShown.isEmpty() && m_app.mainWindow()->statusText() == lastStepShown)
        m_app.mainWindow()->setStatusText(QString());
    // Counts only what the steps did on this thread; work they handed to other queues, such as the
    // geolocation load, is not included. An elapsed time of 1,234,567,890 ns is logged as 1234.6
    // ms.
    debugLog(QStringLiteral("startControllers: complete %1 ms..................")
                 .arg(double(elapsed.nsecsElapsed()) / 1e6, 0, 'f', 1));
}

void StartupSequence::startDxccController()
{
    m_dxccController = std::make_shared<QBDXCCController>(&m_app);
    // The source is set before startLoads, so the loads never begin without it. The application
    // gets a bare pointer to the controller further down, while ownership stays with the shared
    // pointer here.
    m_dxccController->setLogSnapshotSource(m_app.logHost());
    m_dxccController->startLoads();
    m_app.setSotaAwardSource(m_dxccController.get());
    // The station's entity and the park and summit names come from the
    // reference data unless a test put its own in.
    if (!m_app.controllers().referenceNames) {
        // This object owns the names and the controller set merely points at them, so the pointer
        // in the set is valid only as long as this object keeps them.
        m_dxccReferenceNames = std::make_unique<DxccReferenceNames>(m_dxccController);
        m_app.controllers().referenceNames = m_dxccReferenceNames.get();
    }
    // The delay may outlast this object, hence the QPointer; the second test keeps a late tool tip
    // from touching controllers that are already being stopped.
    DispatchQueue::main()->after(m_app.timings().stationToolTipsDelay, [guard = QPointer<StartupSequence>(this)] {
        if (guard && !guard->m_app.shuttingDown())
            guard->m_app.stationToolTips();
    });
}

void StartupSequence::startGeolocController()
{
    m_geolocController = std::make_shared<QBGeolocController>(&m_app, m_app.settings().reference.dataFileKey);
    // The job captures shared pointers to the controller and the run flags but not this, so both
    // stay alive until the load ends, even if the start-up object goes first. Until then
    // geolocsLoaded keeps its earlier value, and afterwards it holds whatever loadGeoloc returned.
    m_app.queues().reload->async([geoloc = m_geolocController, flags = m_app.runFlags()] {
        flags->geolocsLoaded = geoloc->loadGeoloc();
    });
}

void StartupSequence::startLogController()
{
    // The data source is started before the window is asked about its panel, so that
    // logSelectedPanel has a source to work with. If the log panel is not the active one, nothing
    // is selected.
    m_app.logHost()->startQSODataSource(false);
    if (m_app.controllers().logWindow && m_app.controllers().logWindow->logPanelActive())
        m_app.controllers().logWindow->logSelectedPanel();
}

void StartupSequence::scheduleUpdateChecks(bool checkForUpdates)
{
    // The step itself stays in the table when checks are off, so the log still says NO; both the
    // midnight action and the delayed first check are then left out.
    if (!checkForUpdates)
        return;
    UpdateChecksControl *checks = m_app.controllers().updateChecks;
    if (!checks)
        return;
    checks->scheduleMidnightAction();
    // Runs on the update queue, away from the main thread. The flags are held by shared pointer
    // and tested first, because the bare checks pointer may be used only while the application is
    // neither gone nor stopping.
    m_app.queues().update->after(m_app.timings().updateCheckDelay, [flags = m_app.runFlags(), checks] {
        if (!flags->gone && !flags->shuttingDown)
            checks->startupUpdateCheck();
    });
}

void StartupSequence::scheduleShowMyStation()
{
    DispatchQueue::main()->after(m_app.timings().showMyStationDelay, [guard = QPointer<StartupSequence>(this)] {
        if (guard && !guard->m_app.shuttingDown())
            guard->m_app.showMyStation();
    });
}

void StartupSequence::startDeferredJobs()
{
    // Every deferred job holds its own share of these flags, which lets it ask whether the
    // application still exists without touching the application. Where a job also captures this,
    // the flag has to be tested before any member is used.
    const std::shared_ptr<AppRunFlags> flags = m_app.runFlags();
    DispatchQueue::global(DispatchQueue::Priority::Background)
        ->after(m_app.timings().cacheMaintenanceDelay, [this, flags, cache = m_app.queues().cache] {
            // Testing gone and storing the timer happen under one lock, so whoever takes
            // timersMutex finds either no timer or a finished one, never one half stored. The
            // queue was captured beforehand, so it need not be fetched from the application at
            // this late moment.
            std::lock_guard lock(flags->timersMutex);
            if (flags->gone)
                return;
            // The ticks run on the cache queue and repeat the flag test, since hours may lie
            // between two of them. They do not take timersMutex.
            flags->cacheTimer = qb_create_dispatch_timer(kMaintenanceIntervalNs, kMaintenanceLeewayNs, cache, [this, flags] {
                if (flags->gone || flags->shuttingDown)
                    return;
                checkLookupCacheSizes();
                if (m_app.controllers().listeners)
                    m_app.controllers().listeners->maintainWsjtCalls();
                // Tested at each tick, because the DXCC controller exists only once its step has
                // run.
                if (m_dxccController)
                    m_dxccController->maintainDXCCCache();
            });
        });
    // A single run, not a timer. The paths are copied and this is not captured, so the job does
    // not depend on the start-up object. The purger is given a function to ask whether it should
    // stop, which keeps a long clean-up from holding back the end of the program.
    DispatchQueue::global(DispatchQueue::Priority::Background)
        ->after(m_app.timings().fileCacheCleanUpDelay, [flags, paths = m_app.paths()] {
            CachePurger([flags] { return flags->shuttingDown || flags->gone; }).cleanUpFileCaches(paths);
        });
    // Same pattern as the cache timer, but both the delay and the ticks use the debug queue, so
    // the size check runs there and not on the main thread.
    m_app.queues().debug->after(m_app.timings().debugLogCheckDelay, [this, flags, debug = m_app.queues().debug] {
        std::lock_guard lock(flags->timersMutex);
        if (flags->gone)
            return;
        flags->debugTimer = qb_create_dispatch_timer(kMaintenanceIntervalNs, kMaintenanceLeewayNs, debug, [this, flags] {
            if (!flags->gone && !flags->shuttingDown)
                m_app.checkDebugLogSize();
        });
    });
}

void StartupSequence::checkLookupCacheSizes()
{
    // Returning here leaves the previous counts as they were. The cache timer has tested the flags
    // just before, but a quit can begin in between.
    if (m_app.shuttingDown()) {
        debugLog(QStringLiteral("checkLookupCacheSizes:shuttingDown"));
        return;
    }
    // Counts files, not bytes, and only those directly in the folder: 250 files and 2 subfolders
    // give 250. Hidden files are included, and a folder that does not exist counts as 0.
    const auto fileCount = [](const QString &folder) {
        return quint64(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
    };
    // Stored one by one in atomics, because this runs on the cache queue while other threads may
    // read them; the five values are not a single consistent snapshot.
    m_qrzXmlCacheSize = fileCount(m_app.paths().qrzXMLPath);
    m_qrzcqXmlCacheSize = fileCount(m_app.paths().qrzCQXMLPath);
    m_hamCallCacheSize = fileCount(m_app.paths().hamCallPath);
    m_hamQthCacheSize = fileCount(m_app.paths().hamQTHXMLPath);
    m_tarnlicCacheSize = fileCount(m_app.paths().tarnlicXMLPath);
}
