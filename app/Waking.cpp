// Waking: the delegate's state, queues, locks and containers, its observers,
// folders, the one-copy rule, the listeners' ports and the preferences.

#include "app/Waking.h"

#include "app/AppBroadcasts.h"
#include "app/AppController.h"
#include "app/AppWsjtListener.h"
#include "app/AppFolders.h"
#include "app/AppRunFlags.h"
#include "app/HeartBeat.h"
#include "app/StartupSequence.h"
#include "app/SystemEvents.h"

#include "app/AppSetUpOperations.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "app/PrefsWindowController.h"
#include "platform/desktop/ReopenListener.h"
#include "integration/LaunchRequests.h"
#include "platform/desktop/SingleInstanceLock.h"
#include "clock/UTC_WindowController.h"
#include "app/WindowAppearance.h"
#include "core/SystemQueries.h"
#include "core/UserAlert.h"
#include "core/widgets/SoundList.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/NamedLock.h"
#include "platform/Preferences.h"
#include "spots/views/NullWatchedCallsControl.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSettings>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTabWidget>

#include <cstdlib>

namespace {

// Builds a serial queue whose full name carries the short one: "update" becomes
// "com.quenbrysoftware.vlmr_app_controller_update_queue". Names must be plain Latin-1 and
// distinct, so a queue can be told from the others by its name.
DispatchQueuePtr appQueue(const char *name)
{
    return DispatchQueue::createSerial(
        QStringLiteral("com.quenbrysoftware.vlmr_app_controller_%1_queue").arg(QLatin1String(name)));
}


} // namespace

// Keeps only the reference; the real work waits for awakeFromNib, so the delegate must outlive
// this object.
Waking::Waking(AppController &app)
    : m_app(app)
{
}

// Defaulted here rather than in the header because the unique_ptr members need the complete
// NamedLock and ReopenListener types to delete them, and the header only forward-declares both.
Waking::~Waking() = default;

// Runs the waking steps in a fixed order and tells the caller whether to go on. Quitting comes
// back in two cases, another running copy or the held reset keys, and then the later steps are
// skipped. The main and preferences windows must exist before the call, since the first step
// already reaches into their tab views.
AppController::WakeResult Waking::awakeFromNib()
{
    setTabViewFonts();
    m_startupTime = Clock::nowUtc();
    // Not on this platform: a program run from a read-only disk image; the
    // package manager installs it where it belongs.

    m_app.redirectConsoleLogToDocumentFolder();
    // Makes the queues, locks and spot store before the notifications below start, so they are in
    // place when the first of those arrives.
    initVarsAndContainers();
    m_app.setUpOperations()->loadSounds(m_app.shippedDataFilesPath() + QStringLiteral("/sounds"));
    m_app.startSerialDeviceNotification();
    m_app.startNetNotifications();
    m_app.startNotifications();
    // The paths are set before checkFolders runs.
    m_app.setFolderPaths();
    m_app.setCachePaths();
    m_app.checkFolders();
    AppFolders::checkShippedDataFiles(AppFolders::shippedDataFilesFolders());

    // Asked before the ports, appearance and preferences are touched, so a refused copy leaves
    // those steps to the one already running.
    if (refuseSecondInstance())
        return AppController::WakeResult::Quitting;

    debugLog(QString(73, QLatin1Char('-')));
    m_deviceName = QSysInfo::machineHostName();
    logProcessor();
    setUpComms();
    m_app.adjustForToolbar();
    setUpAppearance();

    // Queries the keys' actual state instead of the one remembered from past events, because the
    // event loop may not yet have delivered the press of a key held down since the start.
    if (resetKeysHeld(QGuiApplication::queryKeyboardModifiers())) {
        offerPreferencesReset();
        return AppController::WakeResult::Quitting;
    }
    m_app.setUpOperations()->setUpSpeech();

    m_app.mainWindow()->setStatusText(QStringLiteral("Vellumar is Loading..."));
    // The version that main gave the application object. It serves as both build and short
    // version, so the field shows "v" followed by it, with or without a "b" inside.
    const QString version = QCoreApplication::applicationVersion();
    m_app.mainWindow()->setVersionText(versionFieldText(version, version));
    m_vfoLoggingOffset = m_app.settings().station.vfoLoggingOffset.value();
    debugLog(QStringLiteral("awakeFromNib:NO Sharing API available"));
    debugLog(QStringLiteral("awakeFromNib:CLPlacemark implements timeZone method:[%1]").arg(0));

    m_app.setUpOperations()->initUTCClock();
    // A clock controller that is already registered is kept; the one from the set-up operations
    // fills in only when there is none.
    if (!m_app.controllers().utcClock)
        m_app.controllers().utcClock = m_app.setUpOperations()->utcWindowController();
    orNull<NullWatchedCallsControl>(m_app.controllers().watchedCalls).loadTrackList();

    loadAlarmSounds();
    m_app.preferences()->loadPrefs();
    // Needs the dark flag, so it has to follow setUpAppearance, which works out whether the
    // windows are dark.
    m_app.preferences()->loadTableColorWellPrefs(m_darkWindows);
    m_app.prefsWindow()->startPrefsController();

    if (qEnvironmentVariableIsSet("NSZombieEnabled") || qEnvironmentVariableIsSet("NSAutoreleaseFreedObjectCheckEnabled"))
        debugLog(QStringLiteral("NSZombieEnabled/NSAutoreleaseFreedObjectCheckEnabled enabled!"));
    debugLog(QStringLiteral("awakeFromNib:done"));
    return AppController::WakeResult::Woken;
}

// Gives the main tabs the general system font and the preferences tabs the smallest readable one.
// The table holds pointers to the two local fonts, which is sound because it is used up before
// they go out of scope.
void Waking::setTabViewFonts()
{
    const QFont regular = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    const std::pair<QTabWidget *, const QFont *> tabViews[] = {{m_app.mainWindow()->mainTabView(), &regular},
                                                              {m_app.prefsWindow()->prefsTabView(), &small}};
    for (const auto &[tabView, font] : tabViews) {
        // A font without a family is logged and skipped, so that tab view keeps the font it has
        // and the other one is still handled.
        if (font->family().isEmpty()) {
            debugLog(QStringLiteral("setTabViewFont:Error: Font not found."));
            continue;
        }
        tabView->setFont(*font);
    }
}

// Puts the run flags back to their starting values and creates the queues, locks and spot store.
// It is meant to run once per start: another call would replace the locks while callers may still
// hold references to the old ones.
void Waking::initVarsAndContainers()
{
    AppRunFlags &flags = *m_app.runFlags();
    flags.shuttingDown = false;
    flags.controllersStarted = false;
    m_app.systemEvents().resetActivation();
    m_detachedMapsActive = m_detachedLogActive = m_detachedBandsActive = false;
    m_inFullScreenMode = false;
    flags.midnightActionScheduled = false;
    m_timeIntervalSeconds = 2592000.0;
    m_app.heartBeat().setSpotAgeCheckStamp(Clock::nowUtc());
    m_app.startup().resetLookupCacheSizes();
    m_osVersionString = QSysInfo::prettyProductName();

    m_app.zeroContinents();

    // Each kind of work gets a serial queue of its own, so jobs of one kind keep their order while
    // a slow kind does not hold up the others.
    AppControllerQueues &queues = m_app.runtimeQueues();
    queues.update = appQueue("update");
    queues.dbChanged = appQueue("db_changed");
    queues.speech = appQueue("speech");
    // The alert speech shares this very queue, so it can be handed over only once the queue
    // exists.
    m_app.setUpOperations()->alertSpeech().setSpeechQueue(queues.speech);
    queues.cache = appQueue("cache");
    queues.spotIndex = appQueue("spot_index");
    queues.spotStore = appQueue("spot_store");
    queues.heartBeat = appQueue("heart_beat");
    queues.debug = appQueue("debug");
    queues.shutdown = appQueue("shutdown");
    queues.awards = appQueue("awards");
    queues.background = appQueue("background");
    queues.reload = appQueue("reload");
    queues.qbsdrSpots = appQueue("qbsdr_spots");
    queues.sunsdrSpots = appQueue("sunsdr_spots");
    // The dispatch layer has one concurrent queue per priority; the grouped
    // awards share the default one.
    queues.groupedAwards = DispatchQueue::global(DispatchQueue::Priority::Default);

    // The accessors in the header dereference these pointers without a check, so nobody may ask
    // for a lock before this point.
    m_dxSpotsArrayLock = std::make_unique<NamedLock>(QStringLiteral("com.quenbrysoftware.vlmr_dx_spots_array_lock"));
    m_vuccLock = std::make_unique<NamedLock>(QStringLiteral("com.quenbrysoftware.vlmr_vucc_lock"));
    m_allSpotSetsLock = std::make_unique<NamedLock>(QStringLiteral("com.quenbrysoftware.vlmr_allSpotsSetLock"));
    m_alarmSpotsLock = std::make_unique<NamedLock>(QStringLiteral("com.quenbrysoftware.vlmr_alarm_spots_lock"));
    m_app.createSpotStore();
}

// Chooses the build version when it contains a lower-case "b", else the short one. Build "5.1b3"
// with short "5.1" gives "v5.1b3"; build "812" with short "5.1" gives "v5.1".
QString Waking::versionFieldText(const QString &buildVersion, const QString &shortVersion)
{
    return QStringLiteral("v%1").arg(buildVersion.contains(QLatin1Char('b')) ? buildVersion : shortVersion);
}

// Returns true when this copy has to quit. Without a session bus it returns false but leaves
// m_ownsInstanceName false, so "may run" and "owns the name" are different answers.
bool Waking::refuseSecondInstance()
{
    QString detail;
    switch (SingleInstanceLock::acquire(&detail)) {
    case SingleInstanceLock::Result::Acquired:
        m_ownsInstanceName = true;
        // A second start brings this copy's main window forward.
        m_reopenListener = std::make_unique<ReopenListener>([this] {
            m_app.applicationShouldHandleReopen(m_app.mainWindow()->isVisible());
        });
        m_reopenListener->registerOnSessionBus();
        return false;
    case SingleInstanceLock::Result::NoSessionBus:
        // Nothing to ask another copy with: run as the only one.
        debugLog(QStringLiteral("awakeFromNib:no D-Bus session bus (%1); cannot check for another running copy")
                     .arg(detail));
        return false;
    case SingleInstanceLock::Result::AlreadyRunning:
        break;
    }
    // The running copy is asked to come forward first, whether or not there are arguments to pass
    // on.
    ReopenListener::askRunningCopyToReopen(SingleInstanceLock::serviceName);
    debugLog(QStringLiteral("Vellumar is already running. This instance will quit"));
    // Links and documents this start was handed go to the running copy.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Once the arguments are handed over this copy ends without a word. With no arguments, or when
    // forwarding fails, the alert below explains why it quits.
    if (!arguments.isEmpty() && LaunchRequests::forwardToRunningInstance(arguments)) {
        m_app.terminate(0);
        return true;
    }
    UserAlert alert;
    alert.message = QStringLiteral("Vellumar is already running");
    alert.informativeText = QStringLiteral("This instance will quit.");
    alert.style = UserAlert::Style::Informational;
    // Here the end waits for the alert's dismissal, so the user gets to read it; the button
    // pressed makes no difference.
    alert.onDismiss = [this](int) { m_app.terminate(0); };
    UserAlertPresenter::present(alert);
    return true;
}

// Logs a short processor family: "x86_64" and "i386" give "x86", "arm64" gives "ARM", and an
// unknown name is kept after a mark, as in "?:riscv64".
void Waking::logProcessor()
{
    const QString architecture = QSysInfo::currentCpuArchitecture();
    QString cpu;
    if (architecture.startsWith(QLatin1String("x86")) || architecture == QLatin1String("i386"))
        cpu = QStringLiteral("x86");
    else if (architecture.startsWith(QLatin1String("arm")))
        cpu = QStringLiteral("ARM");
    else
        cpu = QStringLiteral("?:%1").arg(architecture);
    // No translation layer runs programs of another processor here.
    debugLog(QStringLiteral("cpu:%1, rosetta:%2").arg(cpu, QStringLiteral("NO")));
}

// A stored 0 or 70000 yields the setting's default, while 1 and 65535 are accepted. The stored
// value itself is not corrected, and the default is returned unchecked.
int Waking::portInRange(const Setting<int> &port)
{
    const int stored = port.value();
    return stored >= 1 && stored <= 65535 ? stored : port.defaultValue();
}

// Connects the debug switch in both directions and settles the port numbers. It only stores the
// ports; no socket is opened in this method.
void Waking::setUpComms()
{
    debugLog(QStringLiteral("setUpComms"));
    AppSetUpOperations *setUp = m_app.setUpOperations();
    setUp->setUpWsjtDebugBox([this](bool on) {
        // The listener is looked up at each toggle, not captured, because there may be none at
        // that moment.
        if (AppWsjtListener *listener = m_app.wsjtListener())
            listener->setDebug(on);
    });
    m_app.registerDebugSwitch(QStringLiteral("wsjt"), [setUp](bool on) { setUp->setWsjtDebugState(on); });
    const GeneralSettings &general = m_app.settings().general;
    m_vlmrUdpPort = portInRange(general.vlmrUdpPort);
    m_n1mmUdpRadioPort = portInRange(general.n1mmRadioPort);
    m_app.broadcasts().loadSwitches();
}

void Waking::setUpAppearance()
{
    m_app.windowAppearance().setUpAppearance();
}

// Collects the available sounds, then those in the user's own folder, and gives the same list in
// the same order to the preferences window and to the alert player, so a sound offered in one is
// known to the other. Sounds with equal names are not merged.
void Waking::loadAlarmSounds()
{
    debugLog(QStringLiteral("loadAlarmSounds"));
    QList<SoundList::Sound> sounds = SoundList::availableSounds();
    const QString userSounds = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                               + QStringLiteral("/sounds");
    sounds.append(SoundList::soundsInFolder(userSounds));
    // A folder that is missing or closed only leaves its sounds out of the list.
    for (const QString &folder : {SoundList::systemSoundsFolder(), userSounds}) {
        // This check only writes to the log, to explain a short list; the sounds were already
        // gathered above.
        const QFileInfo info(folder);
        if (!info.isDir() || !info.isReadable())
            debugLog(QStringLiteral("loadAlarmSounds:no readable sound folder [%1]").arg(folder));
    }
    QList<std::pair<QString, QString>> namesAndPaths;
    QList<AlertSounds::Sound> alarmSounds;
    for (const SoundList::Sound &sound : sounds) {
        namesAndPaths.append({sound.name, sound.path});
        alarmSounds.append({sound.name, sound.path});
    }
    m_app.prefsWindow()->setAlarmSounds(namesAndPaths);
    m_app.setUpOperations()->setAlarmSounds(alarmSounds);
}

// Both keys are required: Control alone gives false, and Control+Alt+Shift still gives true
// because further modifiers are ignored.
bool Waking::resetKeysHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::AltModifier) && modifiers.testFlag(Qt::ControlModifier);
}

// Asks before clearing the settings. Either answer ends the program, so a cancelled reset also
// needs a fresh start.
void Waking::offerPreferencesReset()
{
    UserAlert alert;
    alert.message = QStringLiteral("Are you sure you want to reset all Vellumar Settings ?");
    alert.informativeText = QStringLiteral("Every Vellumar setting will be removed. This action cannot be undone.");
    alert.buttons = {QStringLiteral("Reset"), QStringLiteral("Cancel")};
    alert.style = UserAlert::Style::Informational;
    alert.onDismiss = [this](int button) {
        // The index follows the order of the buttons list: 0 is "Reset", and "Cancel" or any other
        // value leaves the settings alone.
        if (button == 0) {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                               QLatin1String(Preferences::organisation), QLatin1String(Preferences::application));
            settings.clear();
            // Writes the cleared settings out now instead of leaving it to a later moment, since
            // the program is about to end.
            settings.sync();
            debugLog(QStringLiteral("awakeFromNib:all settings reset"));
        }
        // Nothing runs yet and nothing may be saved over the reset: end at once.
        m_app.terminate(0);
    };
    UserAlertPresenter::present(alert);
}
