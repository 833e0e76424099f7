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
#include "spots/intake/SpotAlarms.h"

#include <QApplication>

AppSpotAlarms::AppSpotAlarms(AppController &app)
    : m_app(app)
    , m_mail(std::make_unique<MailSender>(app.desktopNotifier(), [] { QApplication::beep(); }))
    , m_textMessages(std::make_unique<TextMessageSender>(app.desktopNotifier(), [] { QApplication::beep(); }))
    , m_alarms(std::make_unique<SpotAlarms>(*this))
{
}

AppSpotAlarms::~AppSpotAlarms() = default;

// Read at the moment of the alarm, as the panel's controls stand.
SpotAlarmHost::ActionSettings AppSpotAlarms::actionSettings(ActionPopUp popUp) const
{
    using Text = EntryPanelSettings::Text;
    ActionSettings settings;
    AppEntryPanel *panel = m_app.entryPanel();
    if (!panel)
        return settings;
    const EntryPanelSettings &values = panel->settings();
    settings.action = values.index(popUp == ActionPopUp::alarmType ? EntryPanelSettings::Popup::alarmType
                                                                   : EntryPanelSettings::Popup::alarmTypeTwo);
    settings.soundIndex = panel->systemSoundIndex(values.alarmSoundTitle());
    settings.emailName = values.text(Text::alarmEmailName);
    settings.emailAddress = values.text(Text::alarmEmailAddress);
    settings.smsNumber = values.text(Text::alarmSmsNumber);
    return settings;
}

bool AppSpotAlarms::alarmSkipDuplicates() const
{
    AppEntryPanel *panel = m_app.entryPanel();
    return panel && panel->lookupController() && panel->lookupController()->prefs().alarmSkipDuplicates();
}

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
    m_app.showNotificationWithImage(title, text, spot ? m_app.thumbnailImageForSpot(*spot) : QImage());
}
