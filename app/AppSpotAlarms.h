#pragma once

#include "spots/intake/SpotAlarmHost.h"

#include <memory>

class AppController;
class MailSender;
class SpotAlarms;
class TextMessageSender;

// The delegate's side of the spot alarms: raising an alarm with the entry
// panel's alarm settings, and the senders its actions use (alarm e-mail,
// text messages) with the notifier, the alarm sounds and the speech.
class AppSpotAlarms : public SpotAlarmHost
{
public:
    explicit AppSpotAlarms(AppController &app);
    ~AppSpotAlarms() override;

    SpotAlarms &alarms() const { return *m_alarms; }

    // SpotAlarmHost
    ActionSettings actionSettings(ActionPopUp popUp) const override;
    bool alarmSkipDuplicates() const override;
    SpotStoreControl &spotStore() override;
    void countAlarms() override;
    void playSystemSound(int index) override;
    void queueSpeechString(const QString &text) override;
    void sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                      const QString &content) override;
    void sendSMS(const QString &number, const QString &subject, const QString &content) override;
    void showNotificationForSpot(const QString &title, const QString &text,
                                 const std::shared_ptr<DXSpotObject> &spot) override;

private:
    AppController &m_app;
    std::unique_ptr<MailSender> m_mail;
    std::unique_ptr<TextMessageSender> m_textMessages;
    std::unique_ptr<SpotAlarms> m_alarms;
};
