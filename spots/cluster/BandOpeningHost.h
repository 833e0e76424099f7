#pragma once

#include "spots/intake/SpotAlarmHost.h"

#include <QString>

class SpotStoreControl;

// What the band-opening alarms ask of the delegate: the own entity, entity
// names, the cluster's status line, the spot alarms' action (the first
// action pop-up and the alarm sound, with the alarm e-mail and text-message
// recipients), its services and the spot store. Main thread.
class BandOpeningHost
{
public:
    struct OwnEntity
    {
        qint32 dxcc_id = 0;
        QString dxcc_country;
    };

    virtual ~BandOpeningHost() = default;

    virtual OwnEntity stationEntity() const = 0;
    // "Unknown DXCC" for a number the entity table does not hold.
    virtual QString getDXCCName(qint32 number) = 0;
    virtual void showClusterStatus(const QString &text) = 0;
    virtual SpotAlarmHost::ActionSettings bandOpeningActionSettings() const = 0;
    virtual void playSystemSound(int index) = 0;
    virtual void queueSpeechString(const QString &text) = 0;
    virtual void sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                              const QString &content) = 0;
    virtual void sendSMS(const QString &number, const QString &subject, const QString &content) = 0;
    virtual void showNotification(const QString &title, const QString &text) = 0;
    virtual SpotStoreControl &spotStore() = 0;
};
