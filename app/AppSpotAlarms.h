#pragma once

#include "spots/intake/SpotAlarmCheckHost.h"
#include "spots/intake/SpotAlarmHost.h"

#include <memory>

class AppController;
class LookupStatusAlarms;
class MailSender;
class SpotAlarmChecks;
class SpotAlarms;
class TextMessageSender;

// The delegate's side of the spot alarms: raising an alarm with the entry
// panel's alarm settings, and the senders its actions use (alarm e-mail,
// text messages) with the notifier, the alarm sounds and the speech; and the
// tests of arriving and looked-up spots against the panel's alarm settings.
class AppSpotAlarms : public SpotAlarmHost, public SpotAlarmCheckHost
{
public:
    explicit AppSpotAlarms(AppController &app);
    ~AppSpotAlarms() override;

    SpotAlarms &alarms() const { return *m_alarms; }
    SpotAlarmChecks &checks() const { return *m_checks; }
    LookupStatusAlarms &lookupStatusAlarms() const { return *m_lookupStatusAlarms; }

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

    // SpotAlarmCheckHost (queueSpeechString is shared with SpotAlarmHost)
    AlarmSwitches alarmSwitches() const override;
    QDateTime startupTime() const override;
    bool dataBaseOpen() const override;
    bool dataBaseBusy() const override;
    qint64 dxccNumberForName(const QString &name) override;
    quint32 getDxccStatus(int dxcc, bool checkBand, const QString &band, bool checkMode, const QString &mode,
                          bool bothAnd) override;
    bool spotQualifiesForTable(const DXSpotObject &spot) override;
    QString iotaIdToName(const QString &reference) override;

private:
    AppController &m_app;
    std::unique_ptr<MailSender> m_mail;
    std::unique_ptr<TextMessageSender> m_textMessages;
    std::unique_ptr<SpotAlarms> m_alarms;
    std::unique_ptr<SpotAlarmChecks> m_checks;
    std::unique_ptr<LookupStatusAlarms> m_lookupStatusAlarms;
};
