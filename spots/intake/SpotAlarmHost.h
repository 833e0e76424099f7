#pragma once

#include <QString>
#include <memory>

class DXSpotObject;
class SpotStoreControl;

// What raising a spot alarm asks of the delegate: the operator's alarm
// settings as they stand at the moment of the alarm, the spot store, the
// alarm count, and the five actions' services. Main thread, except
// countAlarms, which any thread may call.
class SpotAlarmHost
{
public:
    // The two action pop-ups: the specific-call family, specific-DXCC and
    // watched-call alarms act by the first, every not-worked and
    // not-confirmed alarm by the second.
    enum class ActionPopUp { alarmType, alarmTypeTwo };

    struct ActionSettings
    {
        int action = 0;         // the governing pop-up's index
        int soundIndex = -1;    // the alarm sound's place in the sound list
        QString emailName;      // "alarm_email_name"
        QString emailAddress;   // "alarm_email_address"
        QString smsNumber;      // "alarm_sms_number"
    };

    virtual ~SpotAlarmHost() = default;

    virtual ActionSettings actionSettings(ActionPopUp popUp) const = 0;
    // The skip-duplicates box as the last load or save of the preferences left it.
    virtual bool alarmSkipDuplicates() const = 0;
    virtual SpotStoreControl &spotStore() = 0;
    // Recounts the raised alarms for the task bar. Any thread.
    virtual void countAlarms() = 0;

    virtual void playSystemSound(int index) = 0;
    virtual void queueSpeechString(const QString &text) = 0;
    virtual void sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                              const QString &content) = 0;
    virtual void sendSMS(const QString &number, const QString &subject, const QString &content) = 0;
    // A notification with the spot's station picture (its thumbnail).
    virtual void showNotificationForSpot(const QString &title, const QString &text,
                                         const std::shared_ptr<DXSpotObject> &spot) = 0;
};
