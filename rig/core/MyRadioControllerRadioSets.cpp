/*
 * Loads the stored radio sets, switches between them and copies one set to or from the rig
 * window's controls. A set reaches the radio by way of the controls:
 * setRadioPrefsUIFromRadioObject fills them, the preferences are collected from them, and
 * saveUIToCurrentRadioSet writes them back into the set at _currentRadioSetIndex. A switch on a
 * running radio goes in timed stages: close on the open/close queue, apply the new set after 200
 * ms, reopen a second later. Indexes count from zero, while titles, logs and
 * setRadioPrefsUIFromRadioObject count from one.
 */
#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"

#include "rig/core/RadioSetMenu.h"

#include <QPointer>

namespace {

const QString setPopUpKey = QStringLiteral("radio_settings_set");

bool isAddressPortType(int portType)
{
    // For these two types the set's portName is a network address and belongs in the TCP address
    // field, not in the list of serial ports.
    return portType == RigPreferences::Rigctld || portType == RigPreferences::RawTcp;
}

} // namespace

void MyRadioController::loadRadioSets()
{
    m_radioSets.load();
    // The pop-up must have its items before selectRadioSetInPopUps can choose one.
    loadRadioSetPopups();
    Preferences prefs;
    // Tells a stored choice of 0 from no choice at all. A stored index is not checked here, so
    // code that uses it tests isValidIndex.
    if (prefs.contains(setPopUpKey)) {
        _currentRadioSetIndex = prefs.intValue(setPopUpKey, 0);
    } else {
        _currentRadioSetIndex = 0;
        // A pop-up with nothing selected gives a negative index, which is stored as 0.
        prefs.setInt(setPopUpKey, std::max(m_window->settingsPanel()->popupIndex(setPopUpKey), 0));
    }
    selectRadioSetInPopUps(_currentRadioSetIndex);
}

void MyRadioController::selectRadioSetInPopUps(int index)
{
    // The pop-up and the menu show the same choice, so they are moved together.
    m_window->settingsPanel()->setPopupIndex(setPopUpKey, index);
    setRadioSetSubmenuSelection(index);
}

// The menu object is made by loadRadioSetPopups, which must have run before this is called.
QAction *MyRadioController::radioSetTopMenu() const { return m_radioSetMenu->topMenu(); }

void MyRadioController::loadRadioSetPopups()
{
    m_radioSets.trim();
    QStringList titles;
    QList<QPair<QString, int>> items;
    for (int index = 0; index < m_radioSets.count(); ++index) {
        const RadioSettingObjectNew &set = m_radioSets.at(index);
        if (set.settingName.isEmpty())
            continue;
        const QString title = RadioSetList::menuTitle(set, index);
        titles << title;
        // The set's own index travels with the title, because skipped sets make the position in
        // the menu differ from the index.
        items.append({title, index});
    }
    m_window->settingsPanel()->setPopupItems(setPopUpKey, titles);
    // Created once and then rebuilt in place on later loads.
    if (!m_radioSetMenu)
        m_radioSetMenu = std::make_unique<RadioSetMenu>();
    m_radioSetMenu->rebuild(items);
    // The rebuilt entries need the current set marked again.
    setRadioSetSubmenuSelection(_currentRadioSetIndex);
}

void MyRadioController::setRadioSetSubmenuSelection(int index)
{
    // Nothing to mark before the first load has created the menu.
    if (m_radioSetMenu)
        m_radioSetMenu->setSelection(index);
}

void MyRadioController::changeMenuTitleAtIndex(int index, const QString &customName)
{
    // The number is padded to two digits: index 4 with the name Shack gives "05 Shack", and index
    // 11 gives "12 Shack".
    const QString title = customName.isEmpty()
                              ? RadioSetList::defaultSettingName(index)
                              : QStringLiteral("%1 %2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(customName);
    m_window->settingsPanel()->setPopupItemText(setPopUpKey, index, title);
    m_radioSetMenu->setTitle(index, title);
}

QString MyRadioController::radioNameToLog() const
{
    // The custom name wins, then the driver's name, then the plain word "Radio", so the log never
    // gets an empty name.
    if (m_radioSets.isValidIndex(_currentRadioSetIndex)) {
        const QString custom = m_radioSets.at(_currentRadioSetIndex).customName;
        if (!custom.isEmpty())
            return custom;
    }
    return m_radioDriverName.isEmpty() ? QStringLiteral("Radio") : m_radioDriverName;
}

void MyRadioController::radioSetChangedToIndex(int index)
{
    // Tested first, so choosing the set in use does not stop and restart a running radio.
    if (index == _currentRadioSetIndex) {
        if (m_services.beep)
            m_services.beep();
        debugLog(QStringLiteral("radioSetChangedToIndex:newRadioSet number: %1 already selected").arg(index + 1));
        return;
    }
    if (!m_radioSets.isValidIndex(index)) {
        debugLog(QStringLiteral("radioSetChangedToIndex: index: %1 is out of bounds ").arg(index));
        return;
    }
    // Remembered now because the flag is cleared further down, and it decides whether the radio is
    // started again.
    const bool enabled = m_connection._vfo.load();
    if (enabled)
        closeKeyerWindowIfVisible();
    const int old = _currentRadioSetIndex;
    // The old index may no longer point at a set, in which case the old name stays empty.
    const QString oldName = m_radioSets.isValidIndex(old) ? m_radioSets.at(old).settingName : QString();
    const QString newName = m_radioSets.at(index).settingName;
    _currentRadioSetIndex = index;
    selectRadioSetInPopUps(index);
    Preferences().setInt(setPopUpKey, index);
    debugLog(QStringLiteral("radioSetChangedToIndex:switching from: %1 %2 to: %3 %4")
                 .arg(old + 1)
                 .arg(oldName)
                 .arg(index + 1)
                 .arg(newName));
    if (m_services.notify)
        m_services.notify(tr("Radio Setting changed"), tr("Switching from: %1 to: %2").arg(oldName, newName));
    // With the radio off there is nothing to close or wait for, so the controls are filled at once
    // and the radio stays off.
    if (!enabled) {
        applyRadioSet(index, false);
        return;
    }
    debugLog(QStringLiteral("radioSetChangedToIndex:stopping %1").arg(oldName));
    // The flag is lowered before the closing is queued, so code that tests it, such as
    // keyingThroughRig, already sees the radio as off.
    m_connection._vfo.store(false);
    link().setRigControlOn(false);
    // Closing runs on the open/close queue to keep the window responsive, and in order: the driver
    // stops before its port closes, and the PTT port goes last because it may have borrowed the
    // rig's descriptor.
    m_queues.openCloseRadio->async([this] {
        stopRadioDriver();
        closeRadioPort();
        closePTTPort();
    });
    QPointer<MyRadioController> self(this);
    // A fixed delay, not a wait for the closing to finish. The QPointer turns null if the
    // controller is destroyed in the meantime.
    DispatchQueue::main()->after(std::chrono::milliseconds(200), [self, index] {
        if (self)
            self->applyRadioSet(index, true);
    });
}

// Reopening waits a second after the set is applied, so the port the old
// set used has settled before the new one opens.
void MyRadioController::applyRadioSet(int index, bool reopen)
{
    const QString name = m_radioSets.at(index).settingName;
    // This method counts from one, hence index + 1. An empty set ends the switch here, and a radio
    // that was running stays stopped.
    if (!setRadioPrefsUIFromRadioObject(index + 1)) {
        debugLog(QStringLiteral("radioSetChangedToIndex:radioSelection_%1 %2 %3 is empty")
                     .arg(reopen ? QStringLiteral("a") : QStringLiteral("b"))
                     .arg(index + 1)
                     .arg(name));
        return;
    }
    // Follows the filling of the controls, which is where the set's driver is selected.
    getRadioCapabilities();
    saveRadioPrefs();
    if (!reopen)
        return;
    QPointer<MyRadioController> self(this);
    // Counted from here, so a running radio reopens about 1200 ms after the user chose the new
    // set.
    DispatchQueue::main()->after(std::chrono::milliseconds(1000), [self, name] {
        if (!self)
            return;
        debugLog(QStringLiteral("radioSetChangedToIndex:starting %1").arg(name));
        self->m_window->settingsPanel()->setRigControlChecked(true);
        self->m_window->showRigControlOn(true);
        self->openCloseRadio(QStringLiteral("changeRadioSet"));
    });
}

bool MyRadioController::setRadioPrefsUIFromRadioObject(qint64 setNumber)
{
    if (!DispatchQueue::isMainThread())
        debugLog(QStringLiteral("setRadioPrefsUIFromRadioObject: called off the main thread"));
    // The lowest valid number is 1 and the highest is the count: with 10 sets, 0 and 11 are
    // refused.
    if (setNumber < 1 || setNumber > m_radioSets.count()) {
        debugLog(QStringLiteral("setRadioPrefsUIFromRadioObject:setNumber: %1 out of range (1..%2)")
                     .arg(setNumber)
                     .arg(m_radioSets.count()));
        return false;
    }
    // A copy, so that anything the controls set off while being filled cannot change the values
    // still to be loaded.
    const RadioSettingObjectNew set = m_radioSets.at(int(setNumber - 1));
    RigSettingsPanel *panel = m_window->settingsPanel();
    if (set.isEmpty() || !panel->hasPortTypes())
        return false;
    const bool verbose = debug();
    const auto trace = [&](const QString &what) {
        if (verbose)
            debugLog(QStringLiteral("setRadioPrefsUIFromRadioObject:setNumber:[%1] %2").arg(setNumber).arg(what));
    };

    // The port type comes first because the controls loaded next depend on it, and so do the
    // branches below.
    panel->selectPortTypeTitle(set.portType);
    const int portType = panel->selectedPortType();
    trace(QStringLiteral("radioPortType:[%1]").arg(set.portType));
    loadControlsForRadioPortType();
    // An empty name leaves whatever the control shows.
    if (!set.portName.isEmpty()) {
        if (isAddressPortType(portType))
            panel->setTcpAddressText(set.portName);
        else if (!panel->selectPopupTitle(QStringLiteral("radio_serial_port_name"), set.portName))
            // A USB radio that is not plugged in keeps its name.
            panel->setPortNameText(set.portName);
        // Each port type has its own key, so the name is remembered separately for each.
        Preferences().setString(RigPreferences::portNameKey(portType), set.portName);
        trace(QStringLiteral("portName: %1").arg(set.portName));
    }
    if (!set.pttPortName.isEmpty()) {
        panel->selectPopupTitle(QStringLiteral("radio_ptt_port_name"), set.pttPortName);
        trace(QStringLiteral("pttPortName: %1").arg(set.pttPortName));
    }
    // The tests run left to right, so the client is announced to the network side only when its
    // title was found in the pop-up.
    if (portType == RigPreferences::FlexRadio && !set.boundGuiClient.isEmpty()
        && panel->selectPopupTitle(QStringLiteral("flex_selected_gui_client"), set.boundGuiClient)) {
        if (m_network.selectFlexGuiClient)
            m_network.selectFlexGuiClient(set.boundGuiClient);
        trace(QStringLiteral("radioGuiClientSelected:[%1]").arg(set.boundGuiClient));
    }
    // Other port types leave these serial controls as they are, and saveUIToCurrentRadioSet skips
    // the same fields.
    if (portType == RigPreferences::Serial || portType == RigPreferences::Router) {
        panel->setPopupIndex(QStringLiteral("radiobaud_name"), set.baudRate);
        panel->setPopupIndex(QStringLiteral("radioport_stopbits"), set.stopBits);
        panel->setChecked(QStringLiteral("dtr_state"), set.dtr);
        panel->setChecked(QStringLiteral("rts_state"), set.rts);
        // Shown in hexadecimal and read back the same way on saving: 148 appears as "94".
        panel->setFieldText(QStringLiteral("icom_address"), QString::number(set.icomAddress, 16));
        panel->setChecked(QStringLiteral("send_icom_filter_width_state"), set.sendIcomFilterWidth);
        panel->setChecked(QStringLiteral("requires_icom_echo"), set.requiresIcomEcho);
        panel->setChecked(QStringLiteral("decoding_enabled"), set.enableMKIIDecoding);
        trace(QStringLiteral("baudRate: %1").arg(panel->popupTitle(QStringLiteral("radiobaud_name"))));
    }
    if (!set.driverName.isEmpty() && panel->hasDrivers()) {
        selectRadioDriver(set.driverName);
        trace(QStringLiteral("radioDriver: %1").arg(set.driverName));
    }
    // Methods are stored by title, not by position; an empty title leaves the present choice.
    if (!set.pttMethodName.isEmpty())
        panel->selectPopupTitle(QStringLiteral("ptt_method"), set.pttMethodName);
    if (!set.cwMethodName.isEmpty())
        panel->selectPopupTitle(QStringLiteral("cw_method"), set.cwMethodName);
    panel->setFieldText(QStringLiteral("split_delay"), QString::number(set.splitDelay));
    panel->setFieldText(QStringLiteral("radio_command_delay"), QString::number(set.commandDelay));
    panel->setChecked(QStringLiteral("report_power"), set.reportPower);
    panel->setChecked(QStringLiteral("auto_tune_mode_first"), set.autoTuneModeFirst);
    // Must follow the filling of the controls, since it reads the preferences back from them.
    panel->collectPrefs(m_prefs);
    applyControlRules();
    debugLog(QStringLiteral("setRadioPrefsUIFromRadioObject:setNumber:[%1], customName:[%2], portType: %3, driver: %4")
                 .arg(setNumber)
                 .arg(set.customName, set.portType, set.driverName));
    return true;
}

void MyRadioController::saveUIToCurrentRadioSet()
{
    if (!DispatchQueue::isMainThread())
        debugLog(QStringLiteral("saveUIToCurrentRadioSet: called off the main thread"));
    const int index = _currentRadioSetIndex;
    // With no valid current set nothing is written, neither to the list nor to disk.
    if (!m_radioSets.isValidIndex(index)) {
        debugLog(QStringLiteral("saveUIToCurrentRadioSet:setIndex %1 out of range").arg(index));
        return;
    }
    debugLog(QStringLiteral("saveUIToCurrentRadioSet: saving set number  %1").arg(index + 1));
    RigSettingsPanel *panel = m_window->settingsPanel();
    // A reference into the list, so the assignments below change the stored set directly.
    // customName is not among them and keeps its value.
    RadioSettingObjectNew &set = m_radioSets[index];
    const int portType = panel->selectedPortType();
    set.driverName = panel->selectedDriverTitle();
    // Index 2 with a driver called Demo gives "3 Demo"; without a driver the set falls back to its
    // default name.
    set.settingName = set.driverName.isEmpty() ? RadioSetList::defaultSettingName(index)
                                               : QStringLiteral("%1 %2").arg(index + 1).arg(set.driverName);
    set.portType = panel->portTypeTitle();
    set.portName = isAddressPortType(portType) ? panel->tcpAddressText() : panel->portNameText();
    set.pttPortName = panel->popupTitle(QStringLiteral("radio_ptt_port_name"));
    // With another port type the set keeps the client it was bound to before.
    if (portType == RigPreferences::FlexRadio)
        set.boundGuiClient = panel->popupTitle(QStringLiteral("flex_selected_gui_client"));
    if (portType == RigPreferences::Serial || portType == RigPreferences::Router) {
        // A pop-up without a selection gives a negative index, which is stored as the first entry,
        // 0.
        set.baudRate = std::max(panel->popupIndex(QStringLiteral("radiobaud_name")), 0);
        set.stopBits = std::max(panel->popupIndex(QStringLiteral("radioport_stopbits")), 0);
        set.dtr = panel->isChecked(QStringLiteral("dtr_state"));
        set.rts = panel->isChecked(QStringLiteral("rts_state"));
        // Read as base 16: "5E" becomes 94, and text that is not a hexadecimal number becomes 0.
        set.icomAddress = int(panel->fieldText(QStringLiteral("icom_address")).trimmed().toUInt(nullptr, 16));
        set.enableMKIIDecoding = panel->isChecked(QStringLiteral("decoding_enabled"));
        set.sendIcomFilterWidth = panel->isChecked(QStringLiteral("send_icom_filter_width_state"));
        set.requiresIcomEcho = panel->isChecked(QStringLiteral("requires_icom_echo"));
    }
    set.splitDelay = panel->fieldText(QStringLiteral("split_delay")).trimmed().toDouble();
    set.commandDelay = panel->fieldText(QStringLiteral("radio_command_delay")).trimmed().toDouble();
    set.pttMethodName = panel->popupTitle(QStringLiteral("ptt_method"));
    set.cwMethodName = panel->popupTitle(QStringLiteral("cw_method"));
    set.reportPower = panel->isChecked(QStringLiteral("report_power"));
    set.autoTuneModeFirst = panel->isChecked(QStringLiteral("auto_tune_mode_first"));
    const bool saved = m_radioSets.save();
    debugLog(QStringLiteral("saveUIToCurrentRadioSet: index[%1] number:[%2] customName:[%3] driver:[%4] saved to disk:[%5]")
                 .arg(index)
                 .arg(index + 1)
                 .arg(set.customName, set.driverName, saved ? QStringLiteral("YES") : QStringLiteral("NO")));
}
