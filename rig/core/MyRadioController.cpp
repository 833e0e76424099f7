#include "rig/core/MyRadioController.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/OwnerThreadCall.h"
#include "platform/NamedLock.h"
#include "platform/Preferences.h"
#include "rig/core/LogModeMappingDataSource.h"
#include "rig/core/NullRigServices.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "rig/core/VisualScanJob.h"

#include "rig/core/RadioSetMenu.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/keyer/KeyerHost.h"
#include "rig/keyer/KeyingClock.h"

#include <QFileInfo>
#include <QLocale>

namespace {

QString queueLabel(const char *job) { return QStringLiteral("com.quenbrysoftware.vlmr_radio_%1_queue").arg(job); }

std::unique_ptr<NamedLock> namedLock(const char *name)
{
    return std::make_unique<NamedLock>(QStringLiteral("com.quenbrysoftware.vlmr_%1").arg(name));
}

} // namespace

// The steps follow the order the rest of rig control expects: the queues,
// locks and pop-ups exist before the preferences are read into them, and
// the CW timer starts last, when everything its job reads is there.
MyRadioController::MyRadioController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_nullServices(std::make_unique<NullRigServices>())
    , m_nullLink(std::make_unique<NullRadioLink>())
    , m_nullCommands(std::make_unique<NullRadioCommandSet>())
    , m_radioSets(m_services.radioSetsPath)
{
    rigServices().startFlexDiscovery(true);
    setInitialState();
    createFormatters();
    createQueuesAndLocks();
    m_modeMapping = std::make_unique<LogModeMappingDataSource>(LogModeMappingDataSource::Services{
        [this] { return m_radioModes; },
        [this](int index) { return radioHasModeIndex(index); },
        m_services.dataPath,
        m_services.logPath,
        m_services.reloadClusterSpotsData,
    });
    m_window = std::make_unique<RigWindow>(*m_modeMapping);
    connect(m_window.get(), &RigWindow::connectedShown, this,
            [this](bool connected) { emit connectionShown(connected, radioNameToLog()); });
    observePopUps();
    fillKeyerFontPopup();
    addRadioModesToPopup();
    loadLampsAndSound();
    setPollingDisabled(true);
    rigServices().updateSymLinks();
    readRadioPrefs();
    scheduleFlexDiscoveryWait();
    rigServices().readIcomFilterWidths();
    connectSettingsPanel();
    connectRigWindowEditors();
    connectVisualScanAndRadioSetTable();
    startCWTimer();
}

MyRadioController::~MyRadioController()
{
    stopPollTimer();
    m_lifetime.reset();
    // A discovery wait that began before the reset still uses the services.
    if (m_queues.discoverRadio)
        m_queues.discoverRadio->drain(std::chrono::seconds(10));
    if (m_queues.tuneRadio)
        m_queues.tuneRadio->drain(std::chrono::seconds(10));
    // Keying under way uses the controller's ports to its last character.
    if (m_keyer)
        m_keyer->shutDown();
    if (m_queues.fetchCW)
        m_queues.fetchCW->drain(std::chrono::seconds(5));
    // An open or identification under way uses the controller to its end.
    m_connection._vfo.store(false);
    link().setRigControlOn(false);
    if (m_queues.openCloseRadio)
        m_queues.openCloseRadio->drain(std::chrono::seconds(10));
}

RigServices &MyRadioController::rigServices() const
{
    return m_services.rig ? *m_services.rig : *m_nullServices;
}

void MyRadioController::setInitialState()
{
    m_connection.app_running = true;
    m_constructed = Clock::nowUtc();
    const qint64 now = m_constructed.toMSecsSinceEpoch();
    m_lastBandChange = now;
    m_lastFrequencyChange = now;
    m_radioLastTuned = now;
    m_lastPoll = now;
    m_poll._last_time_set_date = now;
    m_poll._lastYaesuBand = -1;
    m_poll._rigctl_seq = 0;
    m_poll.report = RigReport{};
    publishReport();
}

void MyRadioController::createFormatters()
{
    Preferences prefs;
    m_megahertzFormatter.setShowHz(prefs.boolValue(QStringLiteral("radio_show_hertz_digit"), false));
    m_megahertzFormatterHz.setShowHz(true);
}

void MyRadioController::createQueuesAndLocks()
{
    m_pollRadioTimer.reset();
    m_recordingMetersTimer.reset();
    m_queues.fetchCW = DispatchQueue::createSerial(queueLabel("fetch_cw"));
    m_queues.sendCW = DispatchQueue::createSerial(queueLabel("send_cw"));
    m_queues.sendSpeech = DispatchQueue::createSerial(queueLabel("send_speech"));
    m_queues.playSound = DispatchQueue::createSerial(queueLabel("play_sound"));
    m_queues.tuneRadio = DispatchQueue::createSerial(queueLabel("tune_radio"));
    m_queues.openCloseRadio = DispatchQueue::createSerial(queueLabel("open_close_radio"));
    m_queues.discoverRadio = DispatchQueue::createSerial(queueLabel("discover_radio"));
    m_queues.wkusbInit = DispatchQueue::createSerial(queueLabel("wkusb_init"));
    m_queues.visualScanRadio = DispatchQueue::createSerial(queueLabel("visual_scan_radio"));
    m_routerReadThreadBusy = namedLock("routerRadioReadThreadBusyLock");
    m_serialReadThreadBusy = namedLock("serialRadioReadThreadBusyLock");
    m_sunSDRLock = namedLock("sunSDRMessageLock");
    m_socketReportLock = namedLock("socketReportLock");
}

void MyRadioController::loadLampsAndSound()
{
    const QString lamps = m_services.shippedDataFolder + QStringLiteral("/lamps/");
    for (const char *name : {"green_ball", "gray_ball", "yellow_ball", "red_ball", "blue_ball"}) {
        const QString path = lamps + QLatin1String(name) + QStringLiteral(".png");
        // A missing picture leaves its lamp empty.
        m_lamps.insert(QString::fromLatin1(name), QFileInfo::exists(path) ? QImage(path) : QImage());
    }
    const QString sound = m_services.shippedDataFolder + QStringLiteral("/sounds/disconnect.wav");
    m_comErrorSound = QFileInfo::exists(sound) ? sound : QString();
}

// The poll must not wait on discovery that a radio set needs: the wait runs
// on its own queue, shortly after construction.
void MyRadioController::scheduleFlexDiscoveryWait()
{
    if (!anyFlexRadiosInRadioSets())
        return;
    // The wait may come after the controller and its services are gone (a
    // program ended within the half second): it then does nothing.
    RigServices *services = &rigServices();
    std::weak_ptr<int> alive = m_lifetime;
    m_queues.discoverRadio->after(std::chrono::milliseconds(500), [services, alive] {
        if (alive.expired())
            return;
        services->waitOnFlexDiscovery(QStringLiteral("awakeFromNib"), 1.0);
    });
}

QString MyRadioController::dateString() const
{
    return QLocale::c().toString(Clock::nowUtc(), QStringLiteral("HH:mm:ss.zzz"));
}

QString MyRadioController::cwMacroUTC_HMS() const
{
    return QLocale::c().toString(Clock::nowUtc(), QStringLiteral("HH:mm:ss"));
}

QString MyRadioController::cwMacroUTC_HM() const
{
    return QLocale::c().toString(Clock::nowUtc(), QStringLiteral("HHmm"));
}

void MyRadioController::fillKeyerFontPopup()
{
    m_window->settingsPanel()->setPopupTitles(QStringLiteral("keyer_font_size_string"),
                                              {QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("14"),
                                               QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20")});
}

void MyRadioController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Offers rig control and, when it was left on, opens the radio.
void MyRadioController::startRadioController()
{
    m_connection.started.store(true);
    if (anyFlexRadiosInRadioSets() && discoveredFlexRadios().isEmpty()) {
        RigServices *services = &rigServices();
        m_queues.discoverRadio->async(
            [services] { services->waitOnFlexDiscovery(QStringLiteral("startRadioController"), 1.0); });
    }
    debugLog(QStringLiteral("startRadioController:debug_enabled:%1, vfo_enabled:%2, portType:%3, radioDriver:%4")
                 .arg(debug() ? QStringLiteral("YES") : QStringLiteral("NO"),
                      m_window->settingsPanel()->isRigControlChecked() ? QStringLiteral("YES")
                                                                                   : QStringLiteral("NO"),
                      RigPreferences::portTypeTitle(m_prefs.portType()), m_radioDriverName));
    loadControlsForRadioPortType();
    scanPTTPorts();
    scanEchoPorts();
    m_window->settingsPanel()->showPortName(m_prefs);
    applyControlRules();
    if (m_window->settingsPanel()->isRigControlChecked())
        openCloseRadio(QStringLiteral("startRadioController"));
}

void MyRadioController::updateSymLinks()
{
    rigServices().updateSymLinks();
    rescanPortPopUps();
}

// The program ends after this step, so nothing here may be posted for
// later: the standby, the saves and the close run to their end before it
// returns. The quit calls it from a thread of its own: the window's settings
// are saved on the main thread, which owns them, and the ports close on the
// radio's open-and-close queue, as when rig control is switched off (never
// skipped: a WinKeyer left in host mode or a PTT line left keyed would
// outlive the program).
void MyRadioController::shutDown()
{
    debugLog(QStringLiteral("RadioController:shutDown"));
    m_connection.app_running = false;
    m_connection.quitting.store(true);
    if (m_keyer)
        m_keyer->shutDown();
    // Shared with the main thread's part, which may still run after a wait
    // that ended.
    struct Stop
    {
        std::atomic<bool> rigControlOn{false};
        std::atomic<bool> standby{false};
        std::atomic<int> radioType{0};
    };
    auto stop = std::make_shared<Stop>();
    const auto saveWindow = [this, stop] {
        const bool rigControlOn = m_connection._vfo.load();
        stop->rigControlOn = rigControlOn;
        stop->standby = rigControlOn && m_capabilities.mPowerStandBySupported
                        && m_prefs.boolValue(QStringLiteral("power_standby_on_quit"));
        // A radio still identifying finishes its try before the close.
        stop->radioType = m_radioType;
        saveUIToCurrentRadioSet();
        // The check box keeps saying whether rig control is to open at the next start.
        writePrefsNow();
        m_connection._vfo.store(false);
        link().setRigControlOn(false);
        // A sweep under way reads the port: it ends, and the radio stops
        // sweeping, before the port closes and its owner lets it go.
        if (m_scanAndSets.visualScan)
            m_scanAndSets.visualScan->stop();
    };
    if (DispatchQueue::isMainThread()) {
        saveWindow();
    } else if (!runOnOwnerThread(this, saveWindow, shutDownOnMainWait)) {
        debugLog(QStringLiteral("RadioController:shutDown:the main thread did not save the radio's settings in time"));
        saveRadioPrefs();
        stop->rigControlOn = m_connection._vfo.exchange(false);
        link().setRigControlOn(false);
    }
    m_queues.openCloseRadio->sync([this, stop] {
        if (stop->standby)
            link().setPowerStandby(stop->radioType, true);
        if (stop->rigControlOn || link().portIsOpen()) {
            stopRadioDriver();
            closeRadioPort();
            closePTTPort();
        }
    });
}

double MyRadioController::currentPowerMultiplier() const { return m_prefs.powerMultiplier(); }

QString MyRadioController::currentDriverName() const { return m_radioDriverName; }

void MyRadioController::displayFrequency(double megahertz)
{
    const std::optional<QString> text = m_megahertzFormatter.stringForMegahertz(megahertz);
    m_window->showFrequencyText(text.value_or(QString()));
}

void MyRadioController::selectModeItem(const QString &mode)
{
    m_window->selectMode(mode);
}
