// The panel's published properties and the opening of the quick-entry window.

#include "log/entry/LookupController.h"

#include "bandplan/BandPlanController.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/SpeedLogWindowController.h"

using PanelSwitch = EntryPanelSettings::Switch;
using SessionKey = EntryPanelPreferences::SessionKey;

namespace {

// A property that was never set reads as an empty text, never a null one.
QString presentPropertyText(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

SpeedLogWindowController &LookupController::startSpeedLog()
{
    // The window controller is made at the first opening and reused afterwards, so awakeFromNib
    // runs once while the steps below run at every opening.
    if (!m_speedLogWindowController) {
        m_speedLogWindowController = std::make_unique<SpeedLogWindowController>(*this);
        m_speedLogWindowController->awakeFromNib();
        m_speedLogControllerExists = true;
    }
    // The choices are loaded before speedLogOpened is emitted, so a slot called directly finds
    // them current. startUp comes after those slots have run.
    m_speedLogWindowController->loadChoicesForOpening();
    emit speedLogOpened();
    m_speedLogWindowController->startUp();
    // Ownership stays with the unique pointer in this object; callers must not delete the window
    // controller or keep the reference longer than this object lives.
    return *m_speedLogWindowController;
}

QString LookupController::qrzSessionKey() const
{
    // Without preferences the key reads as empty, the same as a key that was never set.
    return presentPropertyText(m_prefs ? m_prefs->sessionKey(SessionKey::qrz) : QString());
}

QString LookupController::qrzCQSessionKey() const
{
    return presentPropertyText(m_prefs ? m_prefs->sessionKey(SessionKey::qrzCQ) : QString());
}

QString LookupController::hamQTHSessionKey() const
{
    return presentPropertyText(m_prefs ? m_prefs->sessionKey(SessionKey::hamQTH) : QString());
}

void LookupController::setQrzSessionKey(const QString &key)
{
    // Without preferences the key is dropped, and the getter goes on returning an empty text.
    if (m_prefs)
        m_prefs->setSessionKey(SessionKey::qrz, key);
}

void LookupController::setQrzCQSessionKey(const QString &key)
{
    if (m_prefs)
        m_prefs->setSessionKey(SessionKey::qrzCQ, key);
}

void LookupController::setHamQTHSessionKey(const QString &key)
{
    if (m_prefs)
        m_prefs->setSessionKey(SessionKey::hamQTH, key);
}

QString LookupController::qrz_cd_path() const
{
    return presentPropertyText(m_services.settings->text(EntryPanelSettings::Text::qrzCDCallbookPath));
}

QString LookupController::custom_band_plan_path() const
{
    // The band plan controller's path wins whenever there is a controller, even when that path is
    // empty. The stored setting is read only when there is none.
    if (m_services.bandPlan)
        return presentPropertyText(m_services.bandPlan->custom_band_plan_path());
    return presentPropertyText(m_services.settings->text(EntryPanelSettings::Text::customBandPlanPath));
}

QString LookupController::bandPlanName() const
{
    return presentPropertyText(m_services.bandPlan ? m_services.bandPlan->bandPlan() : QString());
}

// The getters that go through m_prefs fall back to off or 0 without it, while those that read the
// settings switches need m_services.settings to be set. None of them keeps a copy, so a changed
// switch shows at the next call.
bool LookupController::autoLookupTime() const { return m_prefs && m_prefs->autoLookupTime(); }
bool LookupController::suggestIota() const { return m_services.settings->isOn(PanelSwitch::suggestIotaButton); }
bool LookupController::suggestCq() const { return m_services.settings->isOn(PanelSwitch::suggestCQ); }
bool LookupController::includeComments() const { return m_services.settings->isOn(PanelSwitch::includeCommentsButton); }
bool LookupController::includeCwop() const { return m_services.settings->isOn(PanelSwitch::includeCwopButton); }
bool LookupController::includeSigNames() const { return m_services.settings->isOn(PanelSwitch::includeSigNamesButton); }
int LookupController::primarylookUpServiceIndex() const { return m_prefs ? m_prefs->primaryLookUpServiceIndex() : 0; }
bool LookupController::soundsButton() const { return m_services.settings->isOn(PanelSwitch::soundsButton); }
