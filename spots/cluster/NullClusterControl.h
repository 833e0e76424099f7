#pragma once

#include "spots/cluster/ClusterControl.h"

// The ClusterControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullClusterControl : public ClusterControl
{
public:
    void startClusterController() override {}
    void openCluster() override {}
    void loginTimeoutTimer() override {}
    void oneSecondTimer() override {}
    void reconnectTimer() override {}
    void shutDown() override {}
    QString telnetCallSign() const override { return QString(); }
    // Never logged in, so nothing reaches here to be sent.
    void sendClusterSpot(const QString &) override {}
    bool loggedIn() const override { return false; }
    void loadSigPrefixes() override {}
    void selectedPanel() override {}
    void findAction() override {}
    void processExternalClusterSpot(const QVariantMap &) override {}
    void processExternalClusterLine(const QVariantMap &) override {}
    void loadDXClusters() override {}
    void flashClusterActivityBulb() override {}
    void flashWSJTXHeartbeatBulb() override {}
};
