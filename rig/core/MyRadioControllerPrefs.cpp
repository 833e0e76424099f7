#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioSetMenu.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigSettingsRules.h"
#include "rig/core/RigWindow.h"

#include <QPointer>
#include <algorithm>

void MyRadioController::connectSettingsPanel()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    connect(panel, &RigSettingsPanel::driverChanged, this, &MyRadioController::radioDriverChanged);
    connect(panel, &RigSettingsPanel::portTypeChanged, this, &MyRadioController::radioPortTypeChanged);
    connect(panel, &RigSettingsPanel::settingChanged, this, &MyRadioController::settingsControlChanged);
    connect(panel, &RigSettingsPanel::ownKeyChanged, this, &MyRadioController::storeOwnKey);
    connect(panel, &RigSettingsPanel::rigControlClicked, this, [this] { openCloseRadio(QStringLiteral("vfo_enabled")); });
    connect(panel, &RigSettingsPanel::radioSetChosen, this, &MyRadioController::radioSetChangedToIndex);
    connect(m_radioSetMenu.get(), &RadioSetMenu::chosen, this, &MyRadioController::radioSetChangedToIndex);
}

// A control whose key the settings' save leaves alone stores it at once.
void MyRadioController::storeOwnKey(const QString &key)
{
    m_window->settingsPanel()->collectPrefs(m_prefs);
    Preferences prefs;
    m_prefs.writeKey(prefs, key);
    if (key == QLatin1String("keyer_font_size_string"))
        m_windows.cwFontSize = m_window->settingsPanel()->popupTitle(key).toInt();
    applyKeyerSettings();
}

// The radio sets come first; the controls then show the preferences, which
// saving keeps equal to the current set. Each port list is scanned before
// its stored name is chosen in it.
void MyRadioController::readRadioPrefs()
{
    loadRadioSets();
    Preferences prefs;
    m_prefs.read(prefs);
    RigSettingsPanel *panel = m_window->settingsPanel();
    panel->selectPortType(m_prefs.portType());
    loadControlsForRadioPortType();
    scanPTTPorts();
    scanEchoPorts();
    panel->showPrefs(m_prefs);
    m_windows.cwFontSize = panel->popupTitle(QStringLiteral("keyer_font_size_string")).toInt();
    selectRadioDriver(m_prefs.driverName());
    m_connection.debug.store(m_prefs.boolValue(QStringLiteral("debug_state")));
    applyKeyerSettings();
    applyControlRules();
    enableRadioControls(false);
}

void MyRadioController::selectRadioDriver(const QString &title)
{
    const std::optional<int> type = RadioModelTable::typeOfTitle(title);
    if (!type && !title.isEmpty())
        debugLog(QStringLiteral("radio driver \"%1\" is not known; selecting \"%2\"")
                     .arg(title, RadioModelTable::title(RadioModelTable::fallbackType)));
    m_window->settingsPanel()->selectDriverType(type.value_or(RadioModelTable::fallbackType));
    applySelectedDriver();
}

void MyRadioController::applySelectedDriver()
{
    m_radioDriverName = m_window->settingsPanel()->selectedDriverTitle();
    m_radioType = m_window->settingsPanel()->selectedDriverType();
    getRadioCapabilities();
}

bool MyRadioController::getRadioCapabilities()
{
    if (m_radioType < 0)
        return false;
    m_capabilities = capabilitiesOf(m_radioType);
    return true;
}

// The TS-480's volume and squelch can be switched off in the preferences;
// every other model's flags come from its type alone.
RadioCapabilities MyRadioController::capabilitiesOf(int radioType)
{
    std::optional<bool> volumeAndSquelch;
    if (radioType == 4) {
        Preferences prefs;
        const QString key = QStringLiteral("radio_enable_volume_and_squelch");
        if (prefs.contains(key))
            volumeAndSquelch = prefs.boolValue(key, true);
    }
    return RadioCapabilities::forType(radioType, volumeAndSquelch);
}

void MyRadioController::loadDefaultIcomAddressIfBlank()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    const QString key = QStringLiteral("icom_address");
    if (!panel->fieldText(key).trimmed().isEmpty())
        return;
    const std::optional<std::uint8_t> address = commands().defaultAddress(m_radioType);
    panel->setFieldText(key, address ? QString::number(*address, 16) : QStringLiteral("0"));
}

void MyRadioController::applyControlRules()
{
    if (RigSettingsRules::isIcomCIV(m_radioType))
        loadDefaultIcomAddressIfBlank();
    RigSettingsRules::Inputs inputs;
    inputs.radioType = m_radioType;
    // The controls follow the pop-up's choice, saved or not yet.
    const int shownType = m_window->settingsPanel()->selectedPortType();
    inputs.portType = shownType >= 0 ? shownType : m_prefs.portType();
    inputs.capabilities = m_capabilities;
    inputs.echoFormat = m_prefs.text(QStringLiteral("echo_format"));
    inputs.connected = portIsOpen();
    inputs.started = m_connection.started.load();
    inputs.routerAvailable = rigServices().routerFifosExist();
    inputs.dtrRtsKeying = m_keyer && dtrRtsKeying();
    inputs.wkusbKeying = m_keyer && wkusbKeying();
    m_window->settingsPanel()->applyRules(RigSettingsRules::compute(inputs));
}

// A new model renames the current set after it; a running radio is closed
// (the operator switches it on again for the new model).
void MyRadioController::radioDriverChanged()
{
    applySelectedDriver();
    const int index = _currentRadioSetIndex;
    debugLog(QStringLiteral("radioDriverChanged:to %1 in set index %2 number: %3")
                 .arg(m_radioDriverName)
                 .arg(index)
                 .arg(index + 1));
    if (m_radioSets.isValidIndex(index)) {
        RadioSettingObjectNew &set = m_radioSets[index];
        set.settingName = m_radioDriverName.isEmpty() ? QStringLiteral("Radio %1 Setting").arg(index + 1)
                                                      : QStringLiteral("%1 %2").arg(index + 1).arg(m_radioDriverName);
        set.customName = set.settingName;
    }
    saveUIToCurrentRadioSet();
    if (m_radioSets.isValidIndex(index))
        changeMenuTitleAtIndex(index, m_radioSets.at(index).customName);
    if (m_connection._vfo.load()) {
        closeRadioForSettings(QStringLiteral("radioDriverChanged"), [this] {
            // Closed now: the not-connected look, whatever the radio was.
            enableRadioControls(m_connection._vfo.load());
            getRadioCapabilities();
            saveRadioPrefs();
        });
    }
    enableRadioControls(false);
    getRadioCapabilities();
    saveRadioPrefs();
}

void MyRadioController::radioPortTypeChanged()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    int type = panel->selectedPortType();
    if (type < 0 || type >= RigPreferences::portTypeCount) {
        // Only the pop-up's own items are port types: the nearer one is kept.
        debugLog(QStringLiteral("radioPortTypeChanged: port type %1 is unknown").arg(type));
        type = std::clamp(type, 0, RigPreferences::portTypeCount - 1);
        panel->selectPortType(type);
    }
    const auto refresh = [this] {
        enableRadioControls(m_connection._vfo.load());
        getRadioCapabilities();
        saveRadioPrefs();
        adjustPortTypeControlVisibility();
    };
    if (m_connection._vfo.load())
        closeRadioForSettings(QStringLiteral("radioPortTypeChanged"), refresh);
    else
        onMain(refresh);
    loadControlsForRadioPortType();
    RigPreferences shown = m_prefs;
    shown.set(QStringLiteral("radioport_type"), type);
    shown.set(QString::fromLatin1(RigPreferences::portNamePseudoKey),
              Preferences().stringValue(RigPreferences::portNameKey(type), QString()));
    panel->showPortName(shown);
    getRadioCapabilities();
    saveUIToCurrentRadioSet();
    saveRadioPrefs();
}

// Settings actions run on the main thread while the radio's queues read the
// fields, so the write is posted to the main queue after the caller's work.
void MyRadioController::saveRadioPrefs()
{
    QPointer<MyRadioController> self(this);
    DispatchQueue::main()->async([self] {
        if (self)
            self->writePrefsNow();
    });
}

void MyRadioController::writePrefsNow()
{
    m_window->settingsPanel()->collectPrefs(m_prefs);
    m_radioDriverName = m_window->settingsPanel()->selectedDriverTitle();
    m_connection.debug.store(m_prefs.boolValue(QStringLiteral("debug_state")));
    Preferences prefs;
    m_prefs.write(prefs);
    // The radio queue takes a changed split delay or tune order at once.
    refreshTuneSettingsFromPrefs();
    applyKeyerSettings();
    applyControlRules();
}
