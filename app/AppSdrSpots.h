#pragma once

#include "sdr/radio/SdrSpotsController.h"
#include "sdr/radio/SdrSpotsHost.h"

#include <QObject>
#include <memory>

class AppController;
class FlexRadioConnection;

// The delegate's side of the SDR spot feeds: the shown spot list, the band
// map's skimmer switch, the spot age, the band plan, the session bus. The
// TCI feed goes through the rig's TCI client, the SmartSDR feed through the
// FlexRadio connection the rig opens on its networked-SDR port.
class AppSdrSpots : public SdrSpotsHost
{
public:
    explicit AppSdrSpots(AppController &app);

    SdrSpotsController &controller() { return m_controller; }

    bool shuttingDown() const override;
    std::optional<SpotsArray> getQualifiedSpotsArraySnapShot() override;
    qsizetype getFullSpotsArrayCount() const override;
    bool showSkimmers() const override;
    double ageHours() const override;
    bool rigDebug() const override;
    bool rigPortOpen(int portType) const override;
    std::shared_ptr<SpotCommandRadio> openRadio() const override;
    TciSpotLink *tciLink() const override;
    bool quenbrySdrSpots() const override;
    bool quenbrySDRRunning() const override;
    QList<BandPlan> bandPlanArray() const override;
    SubBands subBands(const QString &band) const override;
    void postNotification(const QString &name, const QVariantMap &userInfo) override;

private:
    void watchFeedSwitches();

    AppController &m_app;
    // Held from the start: the program drops discovery before this feed.
    std::shared_ptr<FlexRadioConnection> m_flexRadio;
    SdrSpotsController m_controller;
    // The feed switches' connections end with it.
    std::unique_ptr<QObject> m_switchContext = std::make_unique<QObject>();
};
