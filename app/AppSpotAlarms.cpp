/*
 * Answers the spot alarm classes from the rest of the program: alarm settings from the entry
 * panel, database and spot table questions from the AppController, and e-mail and text messages
 * through two senders of its own. SpotAlarms raises alarms, while SpotAlarmChecks and
 * LookupStatusAlarms both work on that same SpotAlarms; all three call back here as their host.
 * Nothing from the panel is cached, so a changed control counts from the next call on. The entry
 * panel may be absent, and each method that reads it then returns defaults or false.
 */
#include "app/AppSpotAlarms.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/ControllerSet.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupController.h"
#include "platform/desktop/MailSender.h"
#include "platform/desktop/TextMessageSender.h"
#include "records/DXSpotObject.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "reference/QBDXCCController.h"
#include "spots/intake/LookupStatusAlarms.h"
#include "spots/intake/SpotAlarmChecks.h"
#include "spots/intake/SpotAlarms.h"

#include <QApplication>

// The members are built in the header's order, which matters: the checks and the lookup alarms
// take a reference to *m_alarms, so it must exist before them. Destruction runs the other way, so
// the two senders outlive the alarms whose actions use them. The three alarm objects receive *this
// while it is still being built.
AppSpotAlarms::AppSpotAlarms(AppController &app)
    : m_app(app)
    , m_mail(std::make_unique<MailSender>(app.desktopNotifier(), [] { QApplication::beep(); }))
    , m_textMessages(std::make_unique<TextMessageSender>(app.desktopNotifier(), [] { QApplication::beep(); }))
    , m_alarms(std::make_unique<SpotAlarms>(*this))
    , m_checks(std::make_unique<SpotAlarmChecks>(*this, *m_alarms))
    , m_lookupStatusAlarms(std::make_unique<LookupStatusAlarms>(*this, *m_alarms))
{
}

AppSpotAlarms::~AppSpotAlarms() = default;

// Read at the moment of the alarm, as the panel's controls stand.
SpotAlarmHost::ActionSettings AppSpotAlarms::actionSettings(ActionPopUp popUp) const
{
    using Text = EntryPanelSettings::Text;
    ActionSettings settings;
    AppEntryPanel *panel = m_app.entryPanel();
    // Without a panel the caller gets a default-built ActionSettings, not an error.
    if (!panel)
        return settings;
    const EntryPanelSettings &values = panel->settings();
    // Two pop-ups can each choose an action, and the caller says which one counts. The sound,
    // e-mail and text message values below are shared by both.
    settings.action = values.index(popUp == ActionPopUp::alarmType ? EntryPanelSettings::Popup::alarmType
                                                                   : EntryPanelSettings::Popup::alarmTypeTwo);
    // The panel's settings keep the sound by its title, so the title is turned into an index into
    // the panel's sound list at the moment of the alarm.
    settings.soundIndex = panel->systemSoundIndex(values.alarmSoundTitle());
    settings.emailName = values.text(Text::alarmEmailName);
    settings.emailAddress = values.text(Text::alarmEmailAddress);
    settings.smsNumber = values.text(Text::alarmSmsNumber);
    return settings;
}

bool AppSpotAlarms::alarmSkipDuplicates() const
{
    AppEntryPanel *panel = m_app.entryPanel();
    // The lookup controller can be missing even when the panel is there, so both are tested;
    // without either, duplicates are not skipped.
    return panel && panel->lookupController() && panel->lookupController()->prefs().alarmSkipDuplicates();
}

// Returns a reference even when no spot store is in place, so the alarms need no null test of
// their own.
SpotStoreControl &AppSpotAlarms::spotStore() { return orNull<NullSpotStoreControl>(m_app.controllers().spotStore); }

void AppSpotAlarms::countAlarms() { m_app.countAlarms(); }

void AppSpotAlarms::playSystemSound(int index) { m_app.playSystemSound(index); }

void AppSpotAlarms::queueSpeechString(const QString &text) { m_app.queueSpeechString(text); }

void AppSpotAlarms::sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                                 const QString &content)
{
    m_mail->sendEmailNow(sendNow, name, address, subject, content);
}

void AppSpotAlarms::sendSMS(const QString &number, const QString &subject, const QString &content)
{
    m_textMessages->sendSMS(number, subject, content);
}

void AppSpotAlarms::showNotificationForSpot(const QString &title, const QString &text,
                                            const std::shared_ptr<DXSpotObject> &spot)
{
    // A null spot still gets its notification, with an empty image.
    m_app.showNotificationWithImage(title, text, spot ? m_app.thumbnailImageForSpot(*spot) : QImage());
}

// The panel's alarm boxes and pop-ups as they stand; all off without a panel.
SpotAlarmCheckHost::AlarmSwitches AppSpotAlarms::alarmSwitches() const
{
    using Switch = EntryPanelSettings::Switch;
    // Default-built first, so that an early return leaves the switches at their initial values.
    AlarmSwitches switches;
    AppEntryPanel *panel = m_app.entryPanel();
    if (!panel)
        return switches;
    const EntryPanelSettings &values = panel->settings();
    switches.announceAllSpots = values.isOn(Switch::announceAllSpotsButton);
    switches.specificCall = values.isOn(Switch::alarmSpecificCallButton);
    switches.dxcc = values.isOn(Switch::alarmDXCCButton);
    switches.dxccConfirmed = values.isOn(Switch::alarmDXCCConfirmedButton);
    switches.byBand = values.isOn(Switch::byBandsButton);
    switches.byMode = values.isOn(Switch::byModeButton);
    switches.byBoth = values.isOn(Switch::byBothButton);
    switches.state = values.isOn(Switch::alarmStateButton);
    switches.stateConfirmed = values.isOn(Switch::alarmStateConfirmedButton);
    switches.cqZone = values.isOn(Switch::alarmCqZoneButton);
    switches.cqZoneConfirmed = values.isOn(Switch::alarmCqZoneConfirmedButton);
    switches.iota = values.isOn(Switch::alarmIotaButton);
    switches.iotaConfirmed = values.isOn(Switch::alarmIotaConfirmedButton);
    switches.grid = values.isOn(Switch::alarmGridButton);
    switches.gridConfirmed = values.isOn(Switch::alarmGridConfirmedButton);
    // The pop-up's first item ("All Bands") sets no limit, whatever its title says.
    const int bandIndex = values.index(EntryPanelSettings::Popup::alarmSpecCallBand);
    // Index 0 and a negative index (nothing chosen) both leave the band limit unset. Index 3
    // stores the title at position 3 of the fixed title list, not the text shown in the pop-up; an
    // index past the end gives a default value rather than an out-of-range read.
    if (bandIndex > 0)
        switches.bandLimit = EntryPanelPreferences::specificCallBandTitles().value(bandIndex);
    // These two come from the lookup controller's preferences and not from the panel's settings,
    // so they keep their defaults when the panel has no controller.
    if (const LookupController *controller = panel->lookupController()) {
        switches.specificDxccTitle = controller->prefs().selectedSpecificDxcc();
        switches.specificCalls = controller->prefs().specificAlarmSet();
    }
    return switches;
}

QDateTime AppSpotAlarms::startupTime() const { return m_app.startupTime(); }

bool AppSpotAlarms::dataBaseOpen() const { return m_app.dataBaseOpen(); }

bool AppSpotAlarms::dataBaseBusy() const { return m_app.dataBaseBusy(); }

qint64 AppSpotAlarms::dxccNumberForName(const QString &name)
{
    const qsizetype number = m_app.getDXCCByName(name);
    // The lookup's own "not found" marker becomes 0, so callers of this host test for 0 and need
    // not know QBDXCCController.
    return number == QBDXCCController::notFound ? 0 : qint64(number);
}

quint32 AppSpotAlarms::getDxccStatus(int dxcc, bool checkBand, const QString &band, bool checkMode,
                                     const QString &mode, bool bothAnd)
{
    return m_app.getDxccStatus(dxcc, checkBand, band, checkMode, mode, bothAnd);
}

bool AppSpotAlarms::spotQualifiesForTable(const DXSpotObject &spot) { return m_app.spotQualifiesForTable(spot); }

QString AppSpotAlarms::iotaIdToName(const QString &reference)
{
    const std::optional<IotaAward> island = m_app.getIota(reference);
    // An unknown reference gives an empty name, so a caller can test the result with isEmpty.
    return island ? island->iota_name : QString();
}
