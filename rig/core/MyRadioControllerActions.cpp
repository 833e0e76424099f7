/*
 * Turns each change of a settings control into stored preferences and, where needed, a restart of
 * the radio. settingsControlChanged routes a control's key either to its own action or to one of
 * two general ones: radioPrefsChanged, which saves and restarts a running radio, and
 * silentRadioPrefsChanged, which saves and leaves the port alone. Widgets are read and set through
 * the window's settings panel, while ports are opened and closed on the openCloseRadio queue, so a
 * restart passes from the main queue to that queue and back. The echo format and address are
 * shared between threads under echoMutex.
 */
#include "rig/core/MyRadioController.h"

#include "core/UserAlert.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioPortList.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigSettingsRules.h"
#include "rig/core/RigWindow.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>

// The settings pane's actions: what each control stores and what its change
// starts (a restart of the radio, the echo port, the debug switch), and the
// controls' look for the connected model and the port type.

namespace {

QString debugYesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// Tells whether the port is named by the host:port field rather than the port pop-up.
// radioPortName, the address action and the hints all rely on this one choice.
bool takesAddress(int type) { return type == RigPreferences::Rigctld || type == RigPreferences::RawTcp; }

// Guards the tool tip table in adjustPortTypeControlVisibility, which is indexed by the type: a
// negative value or one from portTypeCount up must not reach it.
bool knownPortType(int type) { return type >= 0 && type < RigPreferences::portTypeCount; }

// An empty format counts as off, so a setting that was never chosen does not open the echo port.
// The comparison is case sensitive.
bool echoFormatIsOff(const QString &format)
{
    return format.isEmpty() || format == QLatin1String("Off") || format == QLatin1String("None");
}

// Changing one of these needs the radio's port opened again.
bool changeNeedsReopen(const QString &key)
{
    // These keys have no action of their own in settingsControlChanged, where that table is looked
    // up first. A key put in both places would never get as far as this list.
    static const QStringList keys{"port_name_popup", "radiobaud_name", "radioport_stopbits", "dtr_state",
                                  "rts_state",       "decoding_enabled"};
    return keys.contains(key);
}

} // namespace

// ---- The controls' look ----

// Called from any thread, by the open and close as well: the widgets change
// on the main queue, after the work already queued there.
void MyRadioController::enableRadioControls(bool connected)
{
    // The controller may be destroyed before the queued block runs. The QPointer then reads as
    // null and the block does nothing.
    QPointer<MyRadioController> self(this);
    DispatchQueue::main()->async([self, connected] {
        if (self)
            self->applyRadioControls(connected);
    });
}

// Must run on the main queue, which enableRadioControls sees to. The capabilities are read when
// the block runs, not when it was queued, so they are those of the model known at that moment.
void MyRadioController::applyRadioControls(bool connected)
{
    applyControlRules();
    RigSettingsPanel *panel = m_window->settingsPanel();
    panel->setControlEnabled(QStringLiteral("auto_tune_mode_first"), true);
    // Standby on quit needs both a connected radio and a model that supports it. It is set after
    // applyControlRules so that this choice is the one that stands.
    panel->setControlEnabled(QStringLiteral("power_standby_on_quit"), connected && m_capabilities.mPowerStandBySupported);
    const QString name = radioNameToLog();
    if (connected) {
        panel->setRigControlTitle(name);
    } else {
        panel->setRigControlTitle(tr("Radio NOT Connected"));
        panel->setRigControlToolTip(tr("The %1 is NOT Connected").arg(name));
    }
    RigWindow::ConnectionLook look;
    look.connected = connected;
    look.split = m_capabilities.mSplitSupported;
    look.volumeAndSquelch = m_capabilities.mVolumeAndSquelchSupported;
    look.secondReceiver = m_capabilities.mSecondReceiverSupported;
    m_window->showConnectionLook(look);
}

// Fits the tool tips, address hints and TCI version field to the port type selected in the panel.
// An unknown type is logged and leaves the controls as they were.
void MyRadioController::adjustPortTypeControlVisibility()
{
    if (!DispatchQueue::isMainThread())
        debugLog(QStringLiteral("adjustPortTypeControlVisibility: called off the main thread"));
    RigSettingsPanel *panel = m_window->settingsPanel();
    const int type = panel->selectedPortType();
    debugLog(QStringLiteral("adjustPortTypeControlVisibility:portTypeIndex: %1 name: %2").arg(type).arg(panel->portTypeTitle()));
    if (!knownPortType(type)) {
        debugLog(QStringLiteral("adjustPortTypeControls %1 unrecognized radio port type").arg(type));
        return;
    }
    applyControlRules();
    // Indexed by port type, so the order must follow the values of the port types, and a new type
    // needs an entry here. QT_TR_NOOP marks the texts for translation; tr looks them up when they
    // are used.
    static const char *const portToolTips[] = {
        QT_TR_NOOP("Choose the USB/Serial adapter that is connected to your radio. If it does not show up here "
                   "the correct driver is not loaded"),
        QT_TR_NOOP("Choose the microHAM device that is connected to your radio"),
        QT_TR_NOOP("Choose the Flex radio to connect"),
        QT_TR_NOOP("Choose the ExpertSDR websocket url and port to connect"),
        "",
        ""};
    panel->setPortNameToolTip(tr(portToolTips[type]));
    panel->setTcpAddressHints(takesAddress(type) ? tr("Choose the host:port to connect") : QString(),
                              type == RigPreferences::Rigctld ? QStringLiteral("127.0.0.1:4532") : QString());
    m_window->showTciVersionField(type == RigPreferences::TciServer);
}

// ---- The actions ----

void MyRadioController::settingsControlChanged(const QString &key)
{
    // A key without an entry gives a null member pointer, which sends it on to the two general
    // actions. The three echo keys share one action, since each of them needs the echo port set up
    // afresh.
    static const QHash<QString, void (MyRadioController::*)()> actions{
        {"radio_tcp_address", &MyRadioController::radioTCPTextFieldChanged},
        {"icom_address", &MyRadioController::icomAddressChangedChanged},
        {"split_delay", &MyRadioController::splitDelayChanged},
        {"power_multiplier_string", &MyRadioController::powerMultiplierPrefsChanged},
        {"requires_icom_echo", &MyRadioController::icomRequiresEchoButtonChanged},
        {"debug_state", &MyRadioController::radioDebugChanged},
        {"echo_format", &MyRadioController::echoFormatButtonChanged},
        {"echo_baud", &MyRadioController::echoFormatButtonChanged},
        {"echo_icom_address", &MyRadioController::echoFormatButtonChanged},
        {"set_time_string", &MyRadioController::setTimePopupChanged},
        {"k3_second_rx", &MyRadioController::k32ndRxButtonChanged},
        {"echo_port_name", &MyRadioController::echoPortPopupChanged},
        {"qb_virtual_serial_port", &MyRadioController::virtualPortTextFieldChanged},
        {"radio_show_hertz_digit", &MyRadioController::showHzCBChanged},
        {"flex_selected_gui_client", &MyRadioController::radioGuiClientsPopUpChanged},
        {"radio_command_delay", &MyRadioController::commandDelayChanged},
    };
    if (const auto action = actions.value(key))
        (this->*action)();
    else if (changeNeedsReopen(key))
        radioPrefsChanged();
    else
        silentRadioPrefsChanged();
}

// Changes how frequencies are shown and nothing at the radio, so the formatter is told directly
// and no port is touched.
void MyRadioController::showHzCBChanged()
{
    const bool on = m_window->settingsPanel()->isChecked(QStringLiteral("radio_show_hertz_digit"));
    Preferences().setBool(QStringLiteral("radio_show_hertz_digit"), on);
    m_megahertzFormatter.setShowHz(on);
}

void MyRadioController::setTimePopupChanged()
{
    silentRadioPrefsChanged();
    const QString title = m_window->settingsPanel()->popupTitle(QStringLiteral("set_time_string"));
    Preferences().setString(QStringLiteral("set_time_string"), title);
    // The clock is set just when the model can do it, a time is chosen and the port is open;
    // otherwise the choice is merely stored. The flag is true for "Local Time" and false for any
    // other remaining title.
    if (m_capabilities.mCanSetTime && !title.isEmpty() && title != QLatin1String("No Time Set") && portIsOpen())
        queueSetTimeOnMinute(title == QLatin1String("Local Time"));
}

void MyRadioController::k32ndRxButtonChanged()
{
    Preferences().setBool(QStringLiteral("k3_second_rx"),
                          m_window->settingsPanel()->isChecked(QStringLiteral("k3_second_rx")));
    silentRadioPrefsChanged();
}

// Stores a new address and restarts the radio through radioPrefsChanged. The text is trimmed
// before the comparison, so added spaces around the stored address do not cause a restart. With a
// port type that takes no address, nothing is stored.
void MyRadioController::radioTCPTextFieldChanged()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    const QString text = panel->tcpAddressText().trimmed();
    const QString key = QStringLiteral("radio_tcp_address");
    const QString stored = Preferences().stringValue(key, QString());
    const int type = panel->selectedPortType();
    if ((!stored.isEmpty() && text == stored) || !takesAddress(type)) {
        debugLog(QStringLiteral("radioTCPTextFieldChanged:No Change:%1").arg(text));
        return;
    }
    debugLog(QStringLiteral("radioTCPTextFieldChanged:%1").arg(text));
    Preferences().setString(key, text);
    radioPrefsChanged();
}

// Choosing another port while the echo port is open closes it and sets the format to Off. The
// operator then picks a format again, and echoFormatButtonChanged opens the newly chosen port.
void MyRadioController::echoPortPopupChanged()
{
    const QString name = m_window->settingsPanel()->popupTitle(QStringLiteral("echo_port_name"));
    Preferences().setString(QStringLiteral("echo_port_name"), name);
    if (!link().echoPortIsOpen())
        return;
    m_queues.openCloseRadio->async([this] { link().closeEchoPort(); });
    setEchoFormatOff();
}

// The format is kept in four places: the pop-up, the stored preferences, m_prefs and the
// connection. All four are set together so that a later save or the echo work does not bring the
// old format back. It takes echoMutex, so a caller must not hold that lock.
void MyRadioController::setEchoFormatOff()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    panel->selectPopupTitle(QStringLiteral("echo_format"), QStringLiteral("Off"));
    Preferences().setString(QStringLiteral("echo_format"), QStringLiteral("Off"));
    m_prefs.set(QStringLiteral("echo_format"), QStringLiteral("Off"));
    std::lock_guard lock(m_connection.echoMutex);
    m_connection.echoFormat = QStringLiteral("Off");
}

// The port pop-ups list each name typed into the field; the port chosen
// before stays chosen.
void MyRadioController::virtualPortTextFieldChanged()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    Preferences().setString(QStringLiteral("qb_virtual_serial_port"),
                            panel->fieldText(QStringLiteral("qb_virtual_serial_port")));
    // Read before the rescan, which may change the selection in the pop-up.
    const QString chosen = panel->portNameText();
    rescanPortPopUps();
    if (!chosen.isEmpty())
        panel->selectPopupTitle(QStringLiteral("radio_serial_port_name"), chosen);
}

// Collects the echo settings, hands them to the connection, saves them and then reopens or closes
// the echo port. If echo and radio name the same port, the format falls back to Off and the echo
// port is closed.
void MyRadioController::echoFormatButtonChanged()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    panel->collectPrefs(m_prefs);
    const QString format = m_prefs.text(QStringLiteral("echo_format"));
    // A missing or non-positive baud becomes 9600, so the open below is given a usable rate.
    const int baud = m_prefs.echoBaud() > 0 ? m_prefs.echoBaud() : 9600;
    const QString portName = panel->popupTitle(QStringLiteral("echo_port_name"));
    Preferences prefs;
    m_prefs.writeKey(prefs, QStringLiteral("echo_format"));
    m_prefs.writeKey(prefs, QStringLiteral("echo_icom_address"));
    {
        // Format and address change under one lock, so a reader holding it sees a matching pair.
        // The block ends the lock before setEchoFormatOff can take it again.
        std::lock_guard lock(m_connection.echoMutex);
        m_connection.echoFormat = format;
        bool isHex = false;
        // The address is read as hexadecimal: "94" gives 0x94, or 148. Text that is empty or not
        // hexadecimal, and values above one byte such as "1FF", give 0.
        const uint address = m_prefs.text(QStringLiteral("echo_icom_address")).trimmed().toUInt(&isHex, 16);
        m_connection.echoIcomAddress = isHex && address <= 0xFF ? std::uint8_t(address) : std::uint8_t(0);
    }
    applyControlRules();
    // The baud and the port are kept with the rest of the settings.
    saveRadioPrefs();
    const bool open = !echoFormatIsOff(format);
    if (open && portName == panel->portNameText()) {
        UserAlertPresenter::presentWarning(tr("Echo and Radio cannot share the same serial port"),
                                           tr("Port: %1").arg(portName), QStringLiteral("echoFormatButtonChanged"));
        setEchoFormatOff();
        // Applied a second time because the format has just gone back to Off.
        applyControlRules();
        if (link().echoPortIsOpen())
            m_queues.openCloseRadio->async([this] { link().closeEchoPort(); });
        return;
    }
    // Port name, baud and the on/off choice are copied into the block, so the widgets are not read
    // from the queue's thread.
    m_queues.openCloseRadio->async([this, open, portName, baud] {
        // An open port is closed first even if its name is unchanged, so that a new baud takes
        // effect. With the format off or no port chosen, the work ends there.
        if (link().echoPortIsOpen())
            link().closeEchoPort();
        if (!open || portName.isEmpty())
            return;
        debugLog(QStringLiteral("echoFormatButtonChanged:openSerialPort:echo:[%1] %2 baud").arg(portName).arg(baud));
        if (!link().openEchoPort(portName, baud))
            debugLog(QStringLiteral("echoFormatButtonChanged:echo port [%1] did not open").arg(portName));
    });
}

// Takes the new state from the checkbox, so code that changes it must set the checkbox first, as
// setDebugState does. The atomic flag lets other threads read the switch without a lock.
void MyRadioController::radioDebugChanged()
{
    const bool on = m_window->settingsPanel()->isChecked(QStringLiteral("debug_state"));
    Preferences().setBool(QStringLiteral("debug_state"), on);
    m_prefs.set(QStringLiteral("debug_state"), on);
    m_connection.debug.store(on);
    emit radioDebugStateChanged(on);
    // The SDR radio's own lines follow the switch: detailed while debugging.
    if (m_network.setFlexDebugLogLevel)
        m_network.setFlexDebugLogLevel(on ? 2 : 1);
}

// The delegate switches the debug log off when it has grown too large.
void MyRadioController::setDebugState(bool on)
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    // Both the checkbox and the flag must already agree with the request. If just one does, the
    // switch is applied again to bring them together.
    if (panel->isChecked(QStringLiteral("debug_state")) == on && m_connection.debug.load() == on) {
        debugLog(QStringLiteral("setDebugState:Radio:%1 (already set)").arg(debugYesNo(on)));
        return;
    }
    debugLog(QStringLiteral("setDebugState:Radio:%1").arg(debugYesNo(on)));
    panel->setChecked(QStringLiteral("debug_state"), on);
    radioDebugChanged();
}

void MyRadioController::icomRequiresEchoButtonChanged()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    // Noted before the settings are saved, so the decision to close rests on the state the
    // operator left.
    const bool wasOn = panel->isRigControlChecked();
    const bool required = panel->isChecked(QStringLiteral("requires_icom_echo"));
    Preferences().setBool(QStringLiteral("requires_icom_echo"), required);
    m_prefs.set(QStringLiteral("requires_icom_echo"), required);
    debugLog(QStringLiteral("icomRequiresEchoButtonChanged:requires_icom_echo[%1]").arg(int(required)));
    saveUIToCurrentRadioSet();
    // The radio stays closed: the operator opens it again with the new echo.
    if (wasOn)
        closeRadioForSettings(QStringLiteral("icomRequiresEchoButtonChanged"), {});
}

// Saves the settings, then restarts the radio if its control was on. Further changes during a
// pending restart are still saved, but the flag stops them from starting a second one.
void MyRadioController::radioPrefsChanged()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    debugLog(QStringLiteral("radioPrefsChanged:set:[%1] port:[%2] driver:[%3]")
                 .arg(panel->popupTitle(QStringLiteral("radio_settings_set")),
                      takesAddress(panel->selectedPortType()) ? panel->tcpAddressText() : panel->portNameText(),
                      panel->selectedDriverTitle()));
    const bool wasOn = panel->isRigControlChecked();
    saveUIToCurrentRadioSet();
    saveRadioPrefs();
    enableRadioControls(m_connection._vfo.load());
    if (_saving_radio_prefs || !wasOn)
        return;
    // Set before the close is queued and cleared at the end of the restart block. Between the two,
    // several changes lead to one close and one reopen.
    _saving_radio_prefs = true;
    closeRadioForSettings(QStringLiteral("radioPrefsChanged"), [this] { scheduleRestartAfterClose(); });
}

// Runs on the main queue once the ports are closed, then waits settingsRestartDelay before opening
// again. If m_restartTimer is set it does the waiting in place of the main queue.
void MyRadioController::scheduleRestartAfterClose()
{
    QPointer<MyRadioController> self(this);
    auto restart = [self] {
        if (!self)
            return;
        debugLog(QStringLiteral("radioPrefsChanged:restart radio with new prefs"));
        // The control is switched on before openCloseRadio is called, and the saving flag falls
        // after that call, so a change made in between cannot queue another restart.
        self->m_window->settingsPanel()->setRigControlChecked(true);
        self->openCloseRadio(QStringLiteral("radioPrefsChanged"));
        self->_saving_radio_prefs = false;
    };
    if (m_restartTimer)
        m_restartTimer(settingsRestartDelay, std::move(restart));
    else
        DispatchQueue::main()->after(settingsRestartDelay, std::move(restart));
}

// Returns at once; the close runs on the openCloseRadio queue, in turn with the echo port's work.
// thenOnMain, if given, runs on the main queue after the ports are closed, and is dropped if the
// controller is gone by then.
void MyRadioController::closeRadioForSettings(const QString &caller, std::function<void()> thenOnMain)
{
    QPointer<MyRadioController> self(this);
    m_queues.openCloseRadio->async([this, self, caller, thenOnMain = std::move(thenOnMain)] {
        debugLog(QStringLiteral("%1:close radio").arg(caller));
        // The driver is stopped before the radio and PTT ports are closed, so that it is not left
        // working on a closed port.
        stopRadioDriver();
        closeRadioPort();
        closePTTPort();
        if (thenOnMain)
            DispatchQueue::main()->async([self, thenOnMain] {
                if (self)
                    thenOnMain();
            });
    });
}

// For settings that need no reopened port: they are saved and the keyer settings applied while the
// radio keeps running.
void MyRadioController::silentRadioPrefsChanged()
{
    saveUIToCurrentRadioSet();
    saveRadioPrefs();
    applyKeyerSettings();
}

void MyRadioController::icomAddressChangedChanged()
{
    // Done before the two saves, so that a default filled into a blank field is saved with the
    // rest.
    loadDefaultIcomAddressIfBlank();
    saveUIToCurrentRadioSet();
    saveRadioPrefs();
}

// Checks a number field and returns true if the caller may save it. A number out of range is moved
// to the nearest limit and written back with a beep: for a split delay limited to 10 to 5000, "5"
// becomes 10 and "9000" becomes 5000. On false the caller must return without saving.
bool MyRadioController::limitNumberField(const QString &key, double low, double high, const QString &what)
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    bool isNumber = false;
    const double value = panel->fieldText(key).trimmed().toDouble(&isNumber);
    // "nan" and "inf" read as numbers but are no delay or multiplier.
    if (!isNumber || !std::isfinite(value)) {
        // The stored value stays; the operator sees it again with the reason.
        if (m_services.beep)
            m_services.beep();
        panel->setFieldText(key, m_prefs.text(key));
        // An infinite upper limit, as the command delay has, would read badly as a range, so the
        // message then names the lower limit alone.
        m_window->showStatus(std::isinf(high) ? tr("The %1 must be a number of at least %2.").arg(what).arg(low)
                                              : tr("The %1 must be a number from %2 to %3.").arg(what).arg(low).arg(high));
        debugLog(QStringLiteral("%1: \"%2\" is not a number; kept %3").arg(key, panel->fieldText(key), m_prefs.text(key)));
        return false;
    }
    const double limited = std::clamp(value, low, high);
    // The field is rewritten just when the value was moved, so a valid entry keeps the form in
    // which it was typed.
    if (limited != value) {
        if (m_services.beep)
            m_services.beep();
        panel->setFieldText(key, QString::number(limited));
    }
    return true;
}

void MyRadioController::splitDelayChanged()
{
    if (!limitNumberField(QStringLiteral("split_delay"), 10.0, 5000.0, tr("split delay in milliseconds")))
        return;
    saveUIToCurrentRadioSet();
    saveRadioPrefs();
}

// Any delay of 0 ms or more is the operator's; the driver takes it when the
// radio is next opened.
void MyRadioController::commandDelayChanged()
{
    if (!limitNumberField(QStringLiteral("radio_command_delay"), 0.0, std::numeric_limits<double>::infinity(),
                          tr("command delay in milliseconds")))
        return;
    saveUIToCurrentRadioSet();
    saveRadioPrefs();
}

// Stores the chosen client, selects it on the network side and then binds to it. The order
// matters: binding acts on the selected client. Each network function is optional and is skipped
// when not set.
void MyRadioController::radioGuiClientsPopUpChanged()
{
    const QString key = QStringLiteral("flex_selected_gui_client");
    const QString title = m_window->settingsPanel()->popupTitle(key);
    Preferences().setString(key, title);
    m_prefs.set(key, title);
    if (m_network.selectFlexGuiClient)
        m_network.selectFlexGuiClient(title);
    // A single-user radio has no other client to bind to.
    if (m_network.flexRadioSupportsMultiFlex && m_network.flexRadioSupportsMultiFlex() && m_network.bindToSelectedClient)
        m_network.bindToSelectedClient();
    saveUIToCurrentRadioSet();
    saveRadioPrefs();
}

void MyRadioController::powerMultiplierPrefsChanged()
{
    // The lower limit lies above zero, so "0" and negative entries become 0.001 and the multiplier
    // cannot wipe out or invert a power value.
    if (!limitNumberField(QStringLiteral("power_multiplier_string"), 0.001, 1000.0, tr("power multiplier")))
        return;
    saveRadioPrefs();
}

// ---- Properties ----

qint64 MyRadioController::radioPortType() const { return m_window->settingsPanel()->selectedPortType(); }

QString MyRadioController::radioPortTypeString() const { return m_window->settingsPanel()->portTypeTitle(); }

// Reads the panel, not the stored preferences, so it gives what is selected now, even while the
// radio still runs on another port.
QString MyRadioController::radioPortName() const
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    return takesAddress(panel->selectedPortType()) ? panel->tcpAddressText() : panel->portNameText();
}

QString MyRadioController::pttMethodName() const
{
    return m_window->settingsPanel()->popupTitle(QStringLiteral("ptt_method"));
}

QString MyRadioController::cwMethodName() const
{
    return m_window->settingsPanel()->popupTitle(QStringLiteral("cw_method"));
}

// A pseudo-terminal stands in for a radio (a virtual port of another program).
bool MyRadioController::pseudoTerminal() const
{
    if (radioPortType() != RigPreferences::Serial)
        return false;
    const QString name = radioPortName();
    // A symbolic link counts as well if it resolves to an entry under /dev/pts/. For a name that
    // does not exist the canonical path is empty, so the answer is false unless the name itself
    // starts that way.
    return name.startsWith(QLatin1String("/dev/pts/"))
           || QFileInfo(name).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
}
