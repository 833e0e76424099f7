/*
 * Starts, identifies, stops and closes the radio driver on the open/close queue, while window
 * changes go to the main thread through onMain. A start runs from startRadioDriverThread through
 * startRadioDriver to identifyRadio, which ends either in the setup of polling or in a full stop
 * and close. The steps share m_connection, whose _vfo flag says that rig control is on, and
 * m_poll, whose report and model are written under separate locks. On the way down stopRadioDriver
 * has to come before closeRadioPort, because the closing commands need an open port.
 */
#include "rig/core/MyRadioController.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rig/core/FlexConnectionState.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RigServices.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// An empty format, "Off" and "None" each mean no echo. The comparison is exact, so "off" in lower
// case would count as a real format.
bool echoIsOff(const QString &format)
{
    return format.isEmpty() || format == QLatin1String("Off") || format == QLatin1String("None");
}

// The router's device answers within a few seconds of being configured.
constexpr double deviceReadyWaitSeconds = 10.0;
// The wait is cut into tenths of a second, roughly a hundred looks at the device, so one that
// comes up early costs at most a step more than it needs.
constexpr double deviceReadyStepSeconds = 0.1;
// Measured from the start of one identification try to the start of the next; it is not a pause
// added after each try.
constexpr double identificationPaceSeconds = 1.0;

QString adapterToolTip()
{
    return MyRadioController::tr("Choose the USB/Serial adapter that is connected to your radio. If it does not "
                                 "show up here the correct driver is not loaded");
}

} // namespace

// The driver start's steps.
class MyRadioController::DriverSteps {
public:
    static void showIdentifiedToolTips(MyRadioController &rig, int portType, const QString &radioName);
    static void identifyRadio(MyRadioController &rig);
    static void radioIsNotAvailable(MyRadioController &rig);
    static void radioBecameAvailable(MyRadioController &rig);
    static void setClockAfterDriverStart(MyRadioController &rig);
    static void showNativeModes(MyRadioController &rig);
};

// Falls back to m_nullLink when no link was supplied, so callers use the result without testing
// for null.
RadioLink &MyRadioController::link() const { return m_services.link ? *m_services.link : *m_nullLink; }

// Blocks the calling thread. A supplied m_services.pause takes the place of the real sleep, and
// zero or negative lengths return before either, so callers can pass a computed remainder as it
// is.
void MyRadioController::pause(double seconds) const
{
    if (seconds <= 0.0)
        return;
    if (m_services.pause)
        m_services.pause(seconds);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The QPointer is tested when the job runs, not when it is queued, so a job whose controller has
// been destroyed by then is dropped. The jobs queued here hold plain references to the controller
// and rely on that test.
void MyRadioController::onMain(std::function<void()> job)
{
    QPointer<MyRadioController> self(this);
    DispatchQueue::main()->async([self, job = std::move(job)] {
        if (self)
            job();
    });
}

QString MyRadioController::savedPort() const { return m_connection.savedPort; }

// Polling is disabled at once on the caller's thread, but the stop and the close take their turn
// on the open/close queue, behind an open that is still running there.
void MyRadioController::routerPipeBroken()
{
    setPollingDisabled(true);
    m_queues.openCloseRadio->async([this] {
        stopRadioDriver();
        closeRadioPort();
    });
}

// Runs on the open/close queue with the port open.
void MyRadioController::startRadioDriverThread()
{
    const DriverStart &start = m_connection.running;
    // The search is only queued on the discover queue; the driver start goes on without waiting
    // for its result.
    if (start.settings.portType == RigPreferences::FlexRadio && discoveredFlexRadios().isEmpty()) {
        RigServices *services = &rigServices();
        m_queues.discoverRadio->async(
            [services] { services->waitOnFlexDiscovery(QStringLiteral("startRadioDriverThread"), 1.0); });
    }
    if (start.settings.portType == RigPreferences::Router) {
        double waited = 0.0;
        // Ends as soon as the device is ready or after about ten seconds. A device that is still
        // not ready is only logged, and the driver is started regardless.
        while (!link().deviceReady() && waited < deviceReadyWaitSeconds) {
            pause(deviceReadyStepSeconds);
            waited += deviceReadyStepSeconds;
        }
        if (!link().deviceReady())
            debugLog(QStringLiteral("startRadioDriverThread: waited %1 seconds for microHam").arg(waited, 0, 'f', 1));
    }
    startRadioDriver();
    // startRadioDriver returns after the identification, and a radio that did not answer has had
    // its port closed by then. Asking the link here keeps the echo from being opened beside a
    // closed radio port.
    if (!echoIsOff(start.echoFormat) && link().portIsOpen()) {
        debugLog(QStringLiteral("startRadioDriverThread:openSerialPort:echo:[%1] %2 baud")
                     .arg(start.echoPortName)
                     .arg(start.echoBaud));
        debugLog(QStringLiteral("startEchoReadChannel:Format:[%1] Port:[%2] %3 baud")
                     .arg(start.echoFormat, start.echoPortName)
                     .arg(start.echoBaud));
        link().openEchoPort(start.echoPortName, start.echoBaud);
    }
}

// Puts the poll state back to its starting values, so nothing learnt from the previous radio is
// reported for this one, then wakes the radio if needed and identifies it. The call blocks until
// the identification has ended, with or without an answer.
void MyRadioController::startRadioDriver()
{
    const DriverStart &start = m_connection.running;
    m_poll.poll_interval_seconds = 1.0;
    const QString via = RigPreferences::portTypeTitle(start.settings.portType);
    debugLog(QStringLiteral("startRadioDriver:radio: [%1] port: [%2] [%3] via: [%4]  handshake:[%5] "
                            "mPowerStandBySupported:[%6] powerStandbyOnQuit:[%7]")
                 .arg(start.modelName, start.settings.portName, QString::number(start.settings.baud), via,
                      link().handshakeBits())
                 .arg(int(start.standbySupported))
                 .arg(int(start.standbyOnQuit)));
    // Stays disabled through the whole identification. radioBecameAvailable enables it again;
    // after a failure it remains off.
    setPollingDisabled(true);
    m_radioModesSupported.store(0);
    m_poll.failed_polls_since_lastgood_poll = 0;
    m_poll.poll_error_rate = 100.0;
    m_poll._currentBandNumeric = 0;
    {
        // The fields are reset and published under one hold of pollLock, so a thread that takes
        // the lock cannot find half of them reset. The values are the character '0', not the
        // number zero.
        std::lock_guard lock(m_poll.pollLock);
        m_poll.report.VFONumber = '0';
        m_poll.report.VFOReverse = '0';
        m_poll.report.splitStatus = '0';
        m_poll.report.RXTX = '0';
        publishReport();
    }
    // Marks the identification as a poll under way. identifyRadio clears the flag once its tries
    // are over.
    m_poll.pollInProgress.store(true);
    double delay = 0.0;
    // The link returns how many seconds to wait after the radio is told to leave standby. A radio
    // without standby support, or not set to standby on quit, keeps the delay at 0.0 and pause
    // returns at once.
    if (start.standbySupported && start.standbyOnQuit)
        delay = link().setPowerStandby(start.settings.radioType, false);
    pause(delay);
    DriverSteps::identifyRadio(*this);
}

// Up to five tries, paced at one a second at most; switching rig control
// off ends the loop after the try under way.
void MyRadioController::DriverSteps::identifyRadio(MyRadioController &rig)
{
    // A copy, where startRadioDriver holds a reference, so the model and radio type stay the same
    // through all the tries.
    const DriverStart start = rig.m_connection.running;
    const QString via = RigPreferences::portTypeTitle(start.settings.portType);
    rig.link().readUnsolicited();
    bool available = false;
    for (int attempt = 1; attempt <= identificationTries; ++attempt) {
        // The pace runs on the program clock, so tests decide how long a try took.
        const qint64 began = Clock::nowMSecsSinceEpoch();
        debugLog(QStringLiteral("startRadioDriver:is [%1] via [%2] available ?  try:[%3]")
                     .arg(start.modelName, via)
                     .arg(attempt));
        const QString status = rig.tr("Starting %1 driver, tries: %2").arg(start.modelName).arg(attempt);
        rig.onMain([&rig = rig, status] { rig.m_window->showStatus(status); });
        available = rig.link().radioIsAvailable(start.settings.radioType);
        // Tested before _vfo, so a radio that answers during the very try in which rig control was
        // switched off still counts as available.
        if (available)
            break;
        if (!rig.m_connection._vfo.load()) {
            if (rig.debug())
                debugLog(QStringLiteral("startRadioDriver:%1 radioIsAvailable Cancelled by user, try:[%2]")
                             .arg(start.modelName)
                             .arg(attempt));
            break;
        }
        // No pause follows the last try, so a failure is reported without a further second of
        // waiting.
        if (attempt == identificationTries)
            break;
        // A try that took 0.3 s is followed by a pause of 0.7 s; one that took 1.4 s gives -0.4,
        // which is clamped to 0. The upper bound holds the pause to one second even if the clock
        // was set back during the try.
        const double spent = double(Clock::nowMSecsSinceEpoch() - began) / 1000.0;
        rig.pause(std::clamp(identificationPaceSeconds - spent, 0.0, identificationPaceSeconds));
    }
    // Cleared before the outcome is handled, since radioBecameAvailable may start the poll timer
    // and the flag would still say that a poll is running.
    rig.m_poll.pollInProgress.store(false);
    if (available)
        DriverSteps::radioBecameAvailable(rig);
    else
        DriverSteps::radioIsNotAvailable(rig);
}

// Goes through the same stop and close as a working radio, which also switches rig control off in
// the window and tells the user, and closes the PTT port as well.
void MyRadioController::DriverSteps::radioIsNotAvailable(MyRadioController &rig)
{
    rig.stopRadioDriver();
    rig.closeRadioPort();
    rig.closePTTPort();
    rig.onMain([&rig = rig] {
        debugLog(QStringLiteral("startRadioDriver:Radio is NOT Available."));
        // A missing soundsOn service counts as sounds switched off.
        const bool sounds = rig.m_services.soundsOn && rig.m_services.soundsOn();
        if (sounds && rig.m_services.playSound && !rig.m_comErrorSound.isEmpty())
            rig.m_services.playSound(rig.m_comErrorSound);
    });
}

// The model, its capabilities and the command settings are put in place before polling is enabled,
// so the first poll finds them. The window work is queued to the main thread and is not waited
// for.
void MyRadioController::DriverSteps::radioBecameAvailable(MyRadioController &rig)
{
    const DriverStart start = rig.m_connection.running;
    rig.m_connection._radioJustOpened.store(true);
    // Has to be stored before the main thread job is queued, because showNativeModes reads the
    // mask from there.
    rig.m_radioModesSupported.store(rig.link().radioModesSupported());
    const QString text = rig.tr("%1 is available.").arg(start.radioName);
    debugLog(QStringLiteral("startRadioDriver:[%1] via [%2] is available.")
                 .arg(start.modelName, RigPreferences::portTypeTitle(start.settings.portType)));
    rig.onMain([&rig = rig, text, start] {
        if (rig.m_services.notify)
            rig.m_services.notify(rig.tr("Radio Available"), text);
        rig.m_window->showStatus(text);
        rig.m_window->showRigControlOn(true);
        DriverSteps::showIdentifiedToolTips(rig, start.settings.portType, start.radioName);
        DriverSteps::showNativeModes(rig);
        rig.getRadioCapabilities();
        // Remembers the port that really answered; restoreConnectionAfterHotPlug compares
        // returning devices with it.
        rig.m_connection.savedPort = start.settings.portName;
    });
    {
        std::lock_guard lock(rig.m_poll.pollTimerMutex);
        rig.m_poll.pollModel = {start.modelName, start.settings.portType, rig.capabilitiesOf(start.settings.radioType),
                       start.settings.radioType, start.settings.requiresIcomEcho};
    }
    rig.m_poll.canSetTime = rig.m_poll.pollModel.capabilities.mCanSetTime;
    // Tune requests reach the radio only once it has answered, so none
    // talks over the identification.
    rig.m_connection.portOpen = true;
    rig.commands().selectModel(start.settings.radioType);
    rig.commands().setCapabilities(rig.m_poll.pollModel.capabilities);
    rig.commands().setSecondReceiverFollowsSplit(rig.tuneSettings().k3SecondReceiverFollowsSplit);
    rig.setPollingDisabled(false);
    // With no poll for this model and no startPollTimer service either, the start ends here. The
    // radio stays open for commands, but no timer runs and its clock is not set.
    if (!rig.commands().pollsSelectedModel() && !rig.m_services.startPollTimer) {
        debugLog(QStringLiteral("startRadioDriver:no status poll for [%1]").arg(start.modelName));
        return;
    }
    debugLog(QStringLiteral("startRadioDriver:start poll radio timer"));
    rig.startPollTimer();
    DriverSteps::setClockAfterDriverStart(rig);
}

// A radio that keeps a clock is set at the first whole minute after it
// answered, as the heartbeat does every three hours.
void MyRadioController::DriverSteps::setClockAfterDriverStart(MyRadioController &rig)
{
    const QString choice = rig.tuneSettings().timeSetting;
    if (!rig.m_poll.canSetTime.load() || choice.isEmpty() || choice == QLatin1String("No Time Set"))
        return;
    // Passes true just for "Local Time"; whatever other choice got past the test above passes
    // false.
    rig.queueSetTimeOnMinute(choice == QLatin1String("Local Time"));
}

// The radio's own modes in bold, the rest greyed.
void MyRadioController::DriverSteps::showNativeModes(MyRadioController &rig)
{
    const std::uint64_t mask = rig.m_radioModesSupported.load();
    // Emptied first, so modes of the radio opened before do not stay in the set.
    rig.m_connection._native_modes.clear();
    for (int index = 0; index < RadioModeNames::count; ++index) {
        if (RadioModeNames::maskHasModeIndex(mask, index))
            rig.m_connection._native_modes.insert(rig.m_radioModes.value(index));
    }
    rig.m_window->showNativeModes([mask](int index) { return RadioModeNames::maskHasModeIndex(mask, index); });
    if (rig.debug())
        debugLog(QStringLiteral("startRadioDriver:Start Polling. %1 native modes available")
                     .arg(rig.m_connection._native_modes.size()));
}

// Shuts down whatever feeds on the radio before saying goodbye to it: the sockets, the echo port
// and the poll timer go first, then the closing commands are sent. The radio port itself is left
// open for closeRadioPort.
void MyRadioController::stopRadioDriver()
{
    if (m_services.disconnectDXLabSockets)
        m_services.disconnectDXLabSockets();
    if (link().echoPortIsOpen())
        link().closeEchoPort();
    debugLog(QStringLiteral("stopRadioDriver:stop poll radio timer"));
    stopPollTimer();
    // If the port is already closed, both the empty report and the closing commands are skipped,
    // while the window is still updated below.
    if (link().portIsOpen()) {
        if (m_services.radioReport)
            m_services.radioReport(0.0, QString(), QString(), QString(), false);
        if (debug())
            debugLog(QStringLiteral("stopRadioDriver:Send any last radio commands:[%1]")
                         .arg(m_connection.running.modelName));
        link().sendClosingCommands(m_connection.running.settings.radioType);
    }
    setPollingDisabled(true);
    debugLog(QStringLiteral("stopRadioDriver:Stopped Polling."));
    // Copied now, because the queued job runs later, when the running settings may belong to
    // another radio.
    const QString model = m_connection.running.modelName;
    const QString radioName = m_connection.running.radioName;
    onMain([this, model, radioName] {
        setRigControlOff();
        const QString text = tr("%1 is NOT Available.").arg(model);
        m_window->showStatus(text);
        // The status line is written in any case, but no notification is raised while the program
        // is quitting.
        if (!m_connection.quitting.load() && m_services.notify)
            m_services.notify(tr("Radio NOT Connected"), tr("%1 is NOT Available.").arg(radioName));
    });
}

// Works on the window directly, so it belongs on the main thread. A stop followed by a close runs
// it twice, so it must stay harmless when repeated.
void MyRadioController::setRigControlOff()
{
    m_connection._vfo.store(false);
    link().setRigControlOn(false);
    RigSettingsPanel *panel = m_window->settingsPanel();
    panel->setRigControlChecked(false);
    const QString name = radioNameToLog();
    // A negative radio type gives the plain text, as there is no model to name.
    panel->setRigControlToolTip(m_radioType < 0 ? tr("Radio NOT Connected") : tr("%1 is NOT Connected").arg(name));
    m_window->showRigControlOn(false);
}

// Clears _vfo straight away, which ends waits that watch it, and only then queues the window work
// and closes the link.
void MyRadioController::closeRadioPort()
{
    m_connection._vfo.store(false);
    setPollingDisabled(true);
    const int portType = m_connection.running.settings.portType;
    // The port type was read before queuing, so the job closes the client of the connection being
    // closed even if another has been started since. Without a tciConnected callback the TCI
    // client is closed on the assumption that it is up.
    onMain([this, portType] {
        setRigControlOff();
        enableRadioControls(false);
        m_window->settingsPanel()->setPortNameToolTip(adapterToolTip());
        // The network clients close on the main thread.
        if (portType == RigPreferences::TciServer && m_network.closeTciRadio
            && (!m_network.tciConnected || m_network.tciConnected()))
            m_network.closeTciRadio();
        if (portType == RigPreferences::Rigctld && m_network.closeTCPSocketRadio)
            m_network.closeTCPSocketRadio();
        if (portType == RigPreferences::FlexRadio && m_network.closeFlexRadio)
            m_network.closeFlexRadio();
    });
    // Cleared before waiting for pollLock, so the radio already counts as closed while a last poll
    // finishes.
    m_connection.portOpen = false;
    // Not under a command or a poll on the radio queue.
    std::lock_guard lock(m_poll.pollLock);
    link().closeRadioPort();
}


// The rig button names the radio it reached; a FlexRadio's binding says its own.
void MyRadioController::DriverSteps::showIdentifiedToolTips(MyRadioController &rig, int portType,
                                                            const QString &radioName)
{
    RigSettingsPanel *panel = rig.m_window->settingsPanel();
    if (portType != RigPreferences::FlexRadio)
        panel->setRigControlToolTip(rig.tr("%1 is connected").arg(radioName));
    if (portType == RigPreferences::Serial)
        panel->setPortNameToolTip(adapterToolTip());
}

// Goes by the port type in the preferences, not by the running connection. Wired types and raw TCP
// ask the link, network types ask their own client, and a missing callback or an unknown type
// counts as closed.
bool MyRadioController::portIsOpen() const
{
    switch (m_prefs.portType()) {
    case RigPreferences::Serial:
    case RigPreferences::Router:
    case RigPreferences::RawTcp: return link().portIsOpen();
    case RigPreferences::FlexRadio: return m_connection._radioConnectionState.load() == FlexConnectionState::connected;
    case RigPreferences::TciServer: return m_network.tciConnected && m_network.tciConnected();
    case RigPreferences::Rigctld: return m_network.tcpRadioIsOpen && m_network.tcpRadioIsOpen();
    default: return false;
    }
}

void MyRadioController::echoFrequency(std::uint64_t hertz, int nativeMode, bool frequencyChange)
{
    if (!m_connection.app_running)
        return;
    QString format;
    std::uint8_t address = 0;
    {
        // Format and address are copied together under the lock, so they belong to the same
        // setting; the link is then called with the lock released.
        std::lock_guard lock(m_connection.echoMutex);
        format = m_connection.echoFormat;
        address = m_connection.echoIcomAddress;
    }
    link().echoFrequency(format, address, hertz, nativeMode, frequencyChange);
}

// A USB radio that vanishes is stopped; when the same port returns and rig
// control was on, it is opened again.
void MyRadioController::restoreConnectionAfterHotPlug(bool added, const QStringList &devices)
{
    if (m_window->settingsPanel()->selectedPortType() != RigPreferences::Serial)
        return;
    const QString portName = m_window->settingsPanel()->portNameText();
    for (const QString &device : devices) {
        // A removal matters only while rig control is on and the link is using that very device.
        // The first match ends the loop, as there is one port to close.
        if (!added && m_connection._vfo.load() && link().usesDevice(device)) {
            debugLog(
                QStringLiteral("RadioController:portsChanged: port Removed:[%1] Stopping Radio Driver").arg(device));
            // Lets a later arrival of the port reopen the radio; without it the added branch
            // ignores the device.
            m_windows.was_connected = true;
            // The pop-up has lost the vanished port; the name it was opened by is kept.
            if (m_connection.savedPort.isEmpty())
                m_connection.savedPort = portName;
            m_queues.openCloseRadio->async([this] {
                stopRadioDriver();
                closeRadioPort();
                closePTTPort();
            });
            return;
        }
        // The saved name may be a symbolic link while the system reports the real node, so both
        // are compared. For a link that leads to /dev/ttyUSB0, a returning /dev/ttyUSB0 matches
        // through savedNode. The path is empty if the file does not exist.
        const QString savedNode = QFileInfo(m_connection.savedPort).canonicalFilePath();
        if (added && m_windows.was_connected && !m_connection.savedPort.isEmpty()
            && (device == m_connection.savedPort || device == savedNode)) {
            debugLog(QStringLiteral("RadioController:portsChanged: port Added:[%1] Starting Radio Driver").arg(device));
            // When the pop-up does not list the returned port yet, its name is written in as text
            // instead.
            if (!m_window->settingsPanel()->selectPopupTitle(QStringLiteral("radio_serial_port_name"),
                                                             m_connection.savedPort))
                m_window->settingsPanel()->setPortNameText(m_connection.savedPort);
            // Both rig control displays are switched on before openCloseRadio is called, since the
            // earlier stop had switched them off.
            m_window->settingsPanel()->setRigControlChecked(true);
            m_window->showRigControlOn(true);
            openCloseRadio(QStringLiteral("portsChanged"));
            return;
        }
    }
}
