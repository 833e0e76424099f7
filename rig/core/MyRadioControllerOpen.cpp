/*
 * Opens and closes the rig connection. openCloseRadio reads the controls, validates them, stores a
 * DriverStart and hands a copy to the step for the port type. Work that may block runs on the
 * openCloseRadio queue, and its result returns through onMain to openSucceeded or openFailed. The
 * atomic _vfo is the shared on/off switch: it is set before an open is queued and cleared at once
 * on close, so a queued open can see that it is no longer wanted. The running copy of the start
 * data is stored before the link or rigctld path starts the driver.
 */
#include "rig/core/MyRadioController.h"

#include "core/UserAlert.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

#include <algorithm>

// Opening the rig: the rig button's state decides; each port type opens its
// own link, and every failure leaves the rig off with the controls disabled,
// the radio set and the preferences as they were.

namespace {

QString yesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

constexpr int fastCivBaud = 38400;

// A range test: a new port type is accepted only if its value lies between these two.
bool portTypeIsValid(int type) { return type >= RigPreferences::Serial && type <= RigPreferences::RawTcp; }

// The Icom IC-970 to R9000 and the XieGu G90 and X6100 reset their CI-V
// interface when the port opens at high speed and need time before the
// first command.
bool needsLongPauseAfterOpen(int radioType)
{
    return (radioType >= 25 && radioType <= 67) || radioType == 145 || radioType == 146;
}

} // namespace

// The open of each port type.
class MyRadioController::OpenSteps {
public:
    static RadioLink::PortSettings currentPortSettings(const MyRadioController &rig);
    static void prepareDriverStart(MyRadioController &rig, const RadioLink::PortSettings &settings);
    static void openLinkPort(MyRadioController &rig, const DriverStart &start);
    // Takes its DriverStart by value because it may fill in a port name found by scanning.
    static void openTciRadio(MyRadioController &rig, DriverStart start);
    static void openRigctldRadio(MyRadioController &rig, const DriverStart &start, const QString &host, int port);
    static void openSucceeded(MyRadioController &rig);
};

// The long pause needs all three: a serial port, at least 38400 baud and a listed radio. Type 145
// at "38400" waits 3.0 seconds; at "19200", or with an empty or unreadable baud text, it waits
// 0.1.
double MyRadioController::pauseAfterRadioPortOpen(int portType, const QString &baudText, int radioType)
{
    const QString baud = baudText.trimmed();
    if (portType == RigPreferences::Serial && !baud.isEmpty() && baud.toInt() >= fastCivBaud
        && needsLongPauseAfterOpen(radioType))
        return 3.0;
    return 0.1;
}

// What the open/close queue needs of the controls, read once on the main
// thread so the queue never touches a widget.
RadioLink::PortSettings MyRadioController::OpenSteps::currentPortSettings(const MyRadioController &rig)
{
    RigSettingsPanel *panel = rig.m_window->settingsPanel();
    RadioLink::PortSettings settings;
    settings.portType = panel->selectedPortType();
    // A radio behind a TCP socket, rigctld's included, is named "host:port".
    const bool byAddress = settings.portType == RigPreferences::RawTcp || settings.portType == RigPreferences::Rigctld;
    settings.portName = byAddress ? panel->tcpAddressText().trimmed() : panel->portNameText();
    // An empty baud text opens at 9600.
    settings.baud = rig.m_prefs.text(QStringLiteral("radiobaud_name")).trimmed().toInt();
    // toInt gives 0 for unreadable text as well, so that also opens at 9600.
    if (settings.baud <= 0)
        settings.baud = 9600;
    settings.stopBitsIndex = rig.m_prefs.intValue(QStringLiteral("radioport_stopbits")) == 1 ? 2 : 0;
    settings.dtr = rig.m_prefs.boolValue(QStringLiteral("dtr_state"));
    settings.rts = rig.m_prefs.boolValue(QStringLiteral("rts_state"));
    settings.radioType = rig.m_radioType;
    bool isHex = false;
    const uint address = rig.m_prefs.text(QStringLiteral("icom_address")).trimmed().toUInt(&isHex, 16);
    // The text is read as hexadecimal: "A4" gives 0xA4. Text that does not parse, or a value over
    // one byte such as "1FF", falls back to 0x94.
    settings.icomAddress = isHex && address <= 0xFF ? std::uint8_t(address) : std::uint8_t(0x94);
    settings.requiresIcomEcho = rig.m_prefs.boolValue(QStringLiteral("requires_icom_echo"));
    settings.enableMKIIDecoding = rig.m_prefs.boolValue(QStringLiteral("decoding_enabled"));
    // The preference is in milliseconds.
    settings.commandDelaySeconds = std::max(0.0, rig.m_prefs.commandDelay()) / 1000.0;
    settings.debug = rig.debug();
    return settings;
}

// The rig control's checked state decides between open and close, not whether a port is open now.
// The close branch only queues its work, so the ports may still be open when this returns.
void MyRadioController::openCloseRadio(const QString &caller)
{
    if (!DispatchQueue::isMainThread())
        debugLog(QStringLiteral("openCloseRadio: called off the main thread by [%1]").arg(caller));
    RigSettingsPanel *panel = m_window->settingsPanel();
    // Must come first: currentPortSettings takes the baud rate, DTR, RTS and the CI-V address from
    // m_prefs, not from the controls.
    panel->collectPrefs(m_prefs);
    if (!panel->isRigControlChecked()) {
        debugLog(QStringLiteral("openCloseRadio: Close: Port [%1], debug_enabled: %2, called by: [%3]")
                     .arg(m_connection.openedPortName)
                     .arg(int(debug()))
                     .arg(caller));
        // Cleared here and not in the queued job, so an open still waiting in the queue finds it
        // false and gives up.
        m_connection._vfo.store(false);
        link().setRigControlOn(false);
        // The driver is stopped before the ports are closed, so it is not left working on a closed
        // port.
        m_queues.openCloseRadio->async([this] {
            stopRadioDriver();
            closeRadioPort();
            closePTTPort();
        });
        return;
    }
    const RadioLink::PortSettings settings = OpenSteps::currentPortSettings(*this);
    const int type = settings.portType;
    panel->setRigControlTitle(tr("Opening..."));
    m_window->showStatus(tr("Opening..."));
    m_window->showVfoItems(type == RigPreferences::Serial || type == RigPreferences::Router
                           || type == RigPreferences::Rigctld || type == RigPreferences::RawTcp);
    if (!portTypeIsValid(type)) {
        debugLog(QStringLiteral("openCloseRadio:Open: invalid Port Type [%1], debug_enabled:%2, called by: [%3]")
                     .arg(QString::number(type), yesNo(debug()), caller));
        // With an empty message and no beep, openFailed only resets the controls.
        openFailed(QString(), QString(), false);
        return;
    }
    debugLog(QStringLiteral("openCloseRadio:Open: %1 Radio:%2, debug_enabled:%3, called by: [%4]")
                 .arg(RigPreferences::portTypeTitle(type), settings.portName, yesNo(debug()), caller));
    // Only these two types need a name at this point. An empty TCI name is allowed through,
    // because openTciRadio may still find one by scanning.
    if ((type == RigPreferences::Serial || type == RigPreferences::Router) && settings.portName.isEmpty()) {
        m_window->showRigControlOn(false);
        openFailed(tr("Invalid Radio Port Name Selected."), QString(), false);
        return;
    }
    const bool bySocket = type == RigPreferences::Rigctld || type == RigPreferences::RawTcp;
    // rigctld answers only as the "Hamlib NET rigctl" model.
    const QString portTypeName = RigPreferences::portTypeTitle(type);
    if (type == RigPreferences::Rigctld && m_radioType != RadioModelTable::hamlibType) {
        debugLog(QStringLiteral("openCloseRadio:invalid radio selection:%1 for this radio port type: %2")
                     .arg(m_radioDriverName, portTypeName));
        openFailed(tr("Unable to Open rigctld socket."),
                   tr("Invalid radio selection:%1 for this radio port type: %2").arg(m_radioDriverName, portTypeName),
                   true);
        return;
    }
    // Splits at the first colon: "shack:4532" gives host "shack" and port 4532. For types not
    // opened by socket, colon is -1 and port stays 0.
    const int colon = bySocket ? settings.portName.indexOf(QLatin1Char(':')) : -1;
    const QString host = colon < 0 ? settings.portName : settings.portName.left(colon);
    bool isNumber = false;
    const int port = colon < 0 ? 0 : settings.portName.mid(colon + 1).trimmed().toInt(&isNumber);
    // Refuses a missing colon, a blank host, and a port that is not a number or lies outside 1 to
    // 65535; "shack:0" fails. Nothing has been switched on yet at this point.
    if (bySocket && (colon < 0 || !isNumber || port <= 0 || port > 65535 || host.trimmed().isEmpty())) {
        openFailed(tr("Unable to Open rigctld socket."), tr("Can't open socket at %1").arg(settings.portName), true);
        return;
    }
    // Fills m_connection.start, which is copied below, so it has to run before that copy.
    OpenSteps::prepareDriverStart(*this, settings);
    m_connection.openedPortName = settings.portName;
    // Has to be true before the open is queued: the queued jobs test it first and return when it
    // is false.
    m_connection._vfo.store(true);
    link().setRigControlOn(true);
    // The steps get this copy, so an open under way keeps its own settings even if
    // m_connection.start is filled again.
    const DriverStart start = m_connection.start;
    switch (type) {
    case RigPreferences::FlexRadio: openFlexRadio(start); return;
    case RigPreferences::TciServer: OpenSteps::openTciRadio(*this, start); return;
    case RigPreferences::Rigctld:
        debugLog(QStringLiteral("openCloseRadio:host:[%1] port:[%2]").arg(host).arg(port));
        OpenSteps::openRigctldRadio(*this, start, host, port);
        return;
    case RigPreferences::RawTcp:
        debugLog(QStringLiteral("openCloseRadio:host:[%1] port:[%2]").arg(host).arg(port));
        // The link takes the address from the port name in the settings; host and port served the
        // check and the log line.
        OpenSteps::openLinkPort(*this, start);
        return;
    default: OpenSteps::openLinkPort(*this, start); return;
    }
}

// Takes what the driver start needs from the controls and the preferences.
void MyRadioController::OpenSteps::prepareDriverStart(MyRadioController &rig, const RadioLink::PortSettings &settings)
{
    // Starts from a blank DriverStart so that nothing from an earlier open remains.
    rig.m_connection.start = DriverStart{};
    rig.m_connection.start.settings = settings;
    rig.m_connection.start.modelName = rig.m_radioDriverName;
    rig.m_connection.start.radioName = rig.radioNameToLog();
    rig.m_connection.start.echoFormat = rig.m_prefs.text(QStringLiteral("echo_format"));
    rig.m_connection.start.echoPortName = rig.m_prefs.text(QStringLiteral("echo_port_name"));
    rig.m_connection.start.echoBaud = rig.m_prefs.echoBaud();
    rig.m_connection.start.standbyOnQuit = rig.m_prefs.boolValue(QStringLiteral("power_standby_on_quit"));
    rig.m_connection.start.standbySupported = rig.m_capabilities.mPowerStandBySupported;
    rig.m_connection.start.pauseAfterOpen = rig.pauseAfterRadioPortOpen(
        settings.portType, rig.m_prefs.text(QStringLiteral("radiobaud_name")), rig.m_radioType);
    {
        bool isHex = false;
        const uint echoAddress = rig.m_prefs.text(QStringLiteral("echo_icom_address")).trimmed().toUInt(&isHex, 16);
        // Format and address change under one lock, so a reader holding echoMutex never sees a new
        // format with an old address. The enclosing block releases the lock before the tune
        // settings are refreshed.
        std::lock_guard lock(rig.m_connection.echoMutex);
        rig.m_connection.echoFormat = rig.m_connection.start.echoFormat;
        // An unusable echo address becomes 0, unlike the radio's own address, which falls back to
        // 0x94.
        rig.m_connection.echoIcomAddress = isHex && echoAddress <= 0xFF ? std::uint8_t(echoAddress) : std::uint8_t(0);
    }
    rig.refreshTuneSettingsFromPrefs();
}

// The serial port, the router's channels and a raw TCP socket: the link opens
// them and the driver starts right after.
void MyRadioController::OpenSteps::openLinkPort(MyRadioController &rig, const DriverStart &start)
{
    // The start data is captured by value because the caller's copy is gone by the time the job
    // runs. The controller is captured by reference and must outlive the job.
    rig.m_queues.openCloseRadio->async([&rig = rig, start] {
        // The rig may have been switched off while this job waited in the queue.
        if (!rig.m_connection._vfo.load())
            return;
        const RadioLink::PortSettings &settings = start.settings;
        QString failure;
        if (!rig.link().openRadioPort(settings, &failure)) {
            if (settings.portType == RigPreferences::Router) {
                if (settings.debug)
                    debugLog(QStringLiteral("openCloseRadio:Radio router port open failed."));
                // A router failure beeps and resets the controls but shows no warning, since the
                // message is empty.
                rig.onMain([&rig = rig] { rig.openFailed(QString(), QString(), true); });
            } else if (settings.portType == RigPreferences::RawTcp) {
                debugLog(QStringLiteral("openCloseRadio:open failed:error:[%1]").arg(failure));
                rig.onMain(
                    [&rig = rig, failure] { rig.openFailed(rig.tr("Unable to Open rigctld socket."), failure, true); });
            } else {
                debugLog(QStringLiteral("openCloseRadio:Radio serial port %1 open failed.\n%2")
                             .arg(settings.portName, failure));
                // The text is put together here, and only the finished string travels to the main
                // thread, where the alert is shown.
                const QString text = rig.tr("%1 on port %2\n%3").arg(start.modelName, settings.portName, failure);
                rig.onMain([&rig = rig, text] { rig.openFailed(rig.tr("Unable to Open Radio Port."), text, true); });
            }
            return;
        }
        if (settings.portType == RigPreferences::Serial) {
            const QString pauseText = QString::number(start.pauseAfterOpen, 'f', 1);
            const std::optional<RadioModel> model = RadioModelTable::model(settings.radioType);
            if (model && model->family == RadioFamily::IcomCIV)
                debugLog(QStringLiteral("openCloseRadio:Radio serial port %1 open, baud:[%2] driver:[%3] civ:[%4] hex, "
                                        "echo:[%5] startRadioDriverThread after %6 seconds")
                             .arg(settings.portName, QString::number(settings.baud), start.modelName,
                                  QString::number(settings.icomAddress, 16).toUpper(),
                                  yesNo(settings.requiresIcomEcho), pauseText));
            else
                debugLog(QStringLiteral("openCloseRadio:Radio serial port %1 open, baud:[%2] driver:[%3] "
                                        "startRadioDriverThread after %4 seconds")
                             .arg(settings.portName, QString::number(settings.baud), start.modelName, pauseText));
            // Waits on the open/close queue, so the window stays responsive, and before the driver
            // starts, so the radio has settled by its first command.
            rig.pause(start.pauseAfterOpen);
        } else if (settings.portType == RigPreferences::Router && settings.debug) {
            debugLog(QStringLiteral("openCloseRadio:Radio router port %1 open, baud:[%2] driver:[%3]")
                         .arg(settings.portName, QString::number(settings.baud), start.modelName));
        }
        // Stored before the driver thread starts, so running already describes the port in use by
        // then.
        rig.m_connection.running = start;
        rig.onMain([&rig = rig] { OpenSteps::openSucceeded(rig); });
        rig.startRadioDriverThread();
    });
}

// TCI: the client opens the WebSocket; once it is connected it starts the
// driver. The spots are sent again a little later.
void MyRadioController::OpenSteps::openTciRadio(MyRadioController &rig, DriverStart start)
{
    RigSettingsPanel *panel = rig.m_window->settingsPanel();
    // With no port chosen, the pop-up is filled from a scan, the stored choice is selected again
    // and the name is read back from the panel. It may still be empty, which the next test
    // catches.
    if (start.settings.portName.isEmpty() && rig.m_network.scanTciPorts) {
        const QStringList ports = rig.m_network.scanTciPorts();
        panel->setPopupTitles(QStringLiteral("sunsdr_tci_port_name"), ports);
        panel->selectPopupTitle(QStringLiteral("sunsdr_tci_port_name"),
                                Preferences().stringValue(QStringLiteral("sunsdr_tci_port_name")));
        start.settings.portName = panel->portNameText();
    }
    // Evaluated left to right: the client is called only if it is installed and there is a name.
    // Any of the three failures beeps without a warning text.
    if (!rig.m_network.openTciRadio || start.settings.portName.isEmpty()
        || !rig.m_network.openTciRadio(start.settings.portName)) {
        debugLog(QStringLiteral("openCloseRadio:TCI connection to [%1] not started").arg(start.settings.portName));
        rig.openFailed(QString(), QString(), true);
        return;
    }
    // Stored from the open/close queue, as for the other port types. openSucceeded is called
    // directly, without onMain, because this step runs in openCloseRadio's own thread.
    rig.m_queues.openCloseRadio->async([&rig = rig, start] { rig.m_connection.running = start; });
    OpenSteps::openSucceeded(rig);
    // The controller may be destroyed within the five seconds; the QPointer then reads null and
    // the job does nothing.
    QPointer<MyRadioController> self(&rig);
    DispatchQueue::main()->after(std::chrono::seconds(5), [self] {
        if (self && self->m_network.resetTciSpots)
            self->m_network.resetTciSpots();
    });
}

// For a client that connects after the open step has returned. The switch is tested inside the
// job, so a rig turned off in the meantime gets no driver.
void MyRadioController::startNetworkRadioDriver()
{
    m_queues.openCloseRadio->async([this] {
        if (m_connection._vfo.load())
            startRadioDriverThread();
    });
}

// rigctld: the client connects (it may block for its time-out, so it runs on
// the open/close queue); the driver starts once it is connected.
void MyRadioController::OpenSteps::openRigctldRadio(MyRadioController &rig, const DriverStart &start,
                                                    const QString &host, int port)
{
    rig.m_queues.openCloseRadio->async([&rig = rig, start, host, port] {
        if (!rig.m_connection._vfo.load())
            return;
        QString error;
        // A missing client counts as a failed open, and its error text is then supplied below.
        const bool opened = rig.m_network.openTCPRadio && rig.m_network.openTCPRadio(host, port, &error);
        if (!opened) {
            if (!rig.m_network.openTCPRadio)
                error = rig.tr("There is no rigctld client.");
            debugLog(QStringLiteral("openCloseRadio:open failed:error:[%1]").arg(error));
            rig.onMain([&rig = rig, error] {
                // Switched off meanwhile: by the operator, or by the client,
                // which has told the operator why the daemon did not answer.
                if (!rig.m_connection._vfo.load()) {
                    // The same reset as in openFailed, but without the beep, the warning or
                    // another setRigControlOff, because the rig is already off.
                    rig.restoreRigControlTitle();
                    rig.enableRadioControls(false);
                    return;
                }
                rig.openFailed(rig.tr("Unable to Open rigctld socket."), error, true);
            });
            return;
        }
        rig.m_connection.running = start;
        rig.onMain([&rig = rig] { OpenSteps::openSucceeded(rig); });
        rig.startRadioDriverThread();
    });
}

// The common end of a failed open, run on the main thread. The warning comes last, so the rig is
// already off and the controls reset when it appears. An empty message means no warning, and the
// beep is chosen separately.
void MyRadioController::openFailed(const QString &message, const QString &informativeText, bool beep)
{
    if (beep && m_services.beep)
        m_services.beep();
    setRigControlOff();
    restoreRigControlTitle();
    enableRadioControls(false);
    if (!message.isEmpty())
        UserAlertPresenter::presentWarning(message, informativeText, QStringLiteral("openCloseRadio"));
}

// Means that the port opened, or that the TCI client accepted the request, not that the radio has
// answered: the link and rigctld paths post it just before starting the driver.
void MyRadioController::OpenSteps::openSucceeded(MyRadioController &rig)
{
    rig.restoreRigControlTitle();
    rig.flashBulb(QStringLiteral("gray_ball"));
    rig.enableRadioControls(true);
}

// Replaces the "Opening..." title that openCloseRadio sets; openSucceeded and openFailed both call
// it, so neither outcome leaves that text standing.
void MyRadioController::restoreRigControlTitle() { m_window->settingsPanel()->setRigControlTitle(QString()); }

