#pragma once

#include "spots/cluster/BandOpeningHost.h"

#include <memory>

class AppController;
class BandOpeningAlarms;
class DXClusterController;

// The delegate's side of the band-opening alarms: the own entity, the
// entity names, the cluster's status line, and the spot alarms' action
// settings and services.
class AppBandOpenings : public BandOpeningHost
{
public:
    AppBandOpenings(AppController &app, DXClusterController &session);
    ~AppBandOpenings() override;

    BandOpeningAlarms &alarms() const { return *m_alarms; }

    OwnEntity stationEntity() const override;
    QString getDXCCName(qint32 number) override;
    void showClusterStatus(const QString &text) override;
    SpotAlarmHost::ActionSettings bandOpeningActionSettings() const override;
    void playSystemSound(int index) override;
    void queueSpeechString(const QString &text) override;
    void sendEmailNow(bool sendNow, const QString &name, const QString &address, const QString &subject,
                      const QString &content) override;
    void sendSMS(const QString &number, const QString &subject, const QString &content) override;
    void showNotification(const QString &title, const QString &text) override;
    SpotStoreControl &spotStore() override;

private:
    AppController &m_app;
    DXClusterController &m_session;
    std::unique_ptr<BandOpeningAlarms> m_alarms;
};
