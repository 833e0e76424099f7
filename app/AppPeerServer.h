#pragma once

#include "integration/PeerServerHost.h"

#include <memory>

class AppController;
class PeerServerController;
class PeerServiceTableModel;
class QCheckBox;
class QTableView;
class ServiceDiscovery;

// The delegate's side of the peer server: owns the peer protocol over the
// system's DNS-SD discovery (tests hand their own discovery), answers its host
// from the rig facade, the status line and the shared peer state, and shows
// the services table and the allow switch on the preferences window's Network
// page.
class AppPeerServer : public PeerServerHost
{
public:
    explicit AppPeerServer(AppController &app, std::unique_ptr<ServiceDiscovery> discovery = {});
    ~AppPeerServer() override;

    PeerServerController &controller() const { return *m_controller; }
    PeerServiceTableModel &servicesModel() const { return *m_servicesModel; }
    // The preferences window's table and box.
    void attach(QTableView *servicesTable, QCheckBox *allowBonjour);

    // PeerServerHost
    void peerStateChanged(const State &state) override;
    void reloadServicesTable(int delayMs = 0) override;
    bool allowBonjour() const override;
    bool peerServerOpenToNetwork() const override;
    void turnAllowBonjourOff() override;
    QString frequencyToMode(double megahertz) const override;
    bool canTune(double megahertz) const override;
    double currentRxMhz() const override;
    void queueFrequencyAndModeString(double megahertz, const QString &mode) override;
    void radioBump(double megahertzOffset) override;
    void setStatusText(const QString &text) override;

private:
    AppController &m_app;
    std::unique_ptr<ServiceDiscovery> m_discovery;
    std::unique_ptr<PeerServerController> m_controller;
    std::unique_ptr<PeerServiceTableModel> m_servicesModel;
    QCheckBox *m_allowBonjourBox = nullptr;
    // The box's state for this run: the stored switch, until the attempts give up.
    bool m_allowBonjour = true;
};
