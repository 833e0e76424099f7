#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigServices.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigSettingsRules.h"
#include "rig/core/RigWindow.h"

#include <QDir>
#include <QPointer>

namespace {

// Device nodes a USB or serial adapter shows up as.
QStringList serialPortNames()
{
    QStringList names;
    const QStringList patterns{QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")};
    for (const QString &node : QDir(QStringLiteral("/dev")).entryList(patterns, QDir::System, QDir::Name))
        names.append(QStringLiteral("/dev/") + node);
    return names;
}

} // namespace

void MyRadioController::connectSettingsPanel()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    connect(panel, &RigSettingsPanel::driverChanged, this, &MyRadioController::radioDriverChanged);
    connect(panel, &RigSettingsPanel::portTypeChanged, this, &MyRadioController::radioPortTypeChanged);
    connect(panel, &RigSettingsPanel::settingChanged, this, &MyRadioController::saveRadioPrefs);
}

void MyRadioController::readRadioPrefs()
{
    Preferences prefs;
    m_prefs.read(prefs);
    RigSettingsPanel *panel = m_window->settingsPanel();
    if (m_prefs.portType() == RigPreferences::Serial)
        panel->setPortNames(serialPortNames());
    panel->showPrefs(m_prefs);
    selectRadioDriver(m_prefs.driverName());
    m_debug.store(m_prefs.boolValue(QStringLiteral("debug_state")));
    m_window->showRigControlOn(m_prefs.rigControlOn());
    applyControlRules();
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
    std::optional<bool> volumeAndSquelch;
    if (m_radioType == 4) {
        Preferences prefs;
        const QString key = QStringLiteral("radio_enable_volume_and_squelch");
        if (prefs.contains(key))
            volumeAndSquelch = prefs.boolValue(key, true);
    }
    m_capabilities = RadioCapabilities::forType(m_radioType, volumeAndSquelch);
    return true;
}

void MyRadioController::applyControlRules()
{
    RigSettingsRules::Inputs inputs;
    inputs.radioType = m_radioType;
    inputs.portType = m_prefs.portType();
    inputs.capabilities = m_capabilities;
    inputs.echoFormat = m_prefs.text(QStringLiteral("echo_format"));
    inputs.connected = portIsOpen();
    inputs.started = m_started.load();
    inputs.routerAvailable = rigServices().routerFifosExist();
    m_window->settingsPanel()->applyRules(RigSettingsRules::compute(inputs));
}

void MyRadioController::radioDriverChanged()
{
    applySelectedDriver();
    saveRadioPrefs();
}

void MyRadioController::radioPortTypeChanged()
{
    RigSettingsPanel *panel = m_window->settingsPanel();
    if (panel->selectedPortType() == RigPreferences::Serial)
        panel->setPortNames(serialPortNames());
    getRadioCapabilities();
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
    _saving_radio_prefs = true;
    m_window->settingsPanel()->collectPrefs(m_prefs);
    m_radioDriverName = m_window->settingsPanel()->selectedDriverTitle();
    m_debug.store(m_prefs.boolValue(QStringLiteral("debug_state")));
    m_window->showRigControlOn(m_prefs.rigControlOn());
    Preferences prefs;
    m_prefs.write(prefs);
    applyControlRules();
    _saving_radio_prefs = false;
}
