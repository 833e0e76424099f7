#pragma once

#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterSessionHost.h"

#include <memory>

class AppController;
class ClusterSpotHandOff;
class DXClusterController;

// The delegate's side of the DX cluster session: the controller, made at
// start and kept for the run, with the folders, the station call, the
// notifications and the main window's title it asks for. Until the cluster
// window is part of the program, the session's own reports (not the node's
// lines) go to the main window's status line, so the operator sees it connect,
// log in and drop. The node's spot lines are parsed and go to the spot store.
class AppCluster : public ClusterSessionHost, public ClusterConsole
{
public:
    explicit AppCluster(AppController &app);
    ~AppCluster() override;

    DXClusterController &controller() const { return *m_controller; }

    // ClusterSessionHost
    QString stationCallSign() const override;
    QStringList nodeListFolders() const override;
    bool shuttingDown() const override;
    void postNotification(const QString &title, const QString &text) override;
    void updateMainWindowTitle() override;
    void onMainQueueAfter(int msecs, std::function<void()> job) override;

    // ClusterConsole
    void appendText(const ClusterDisplayLine &line) override;

private:
    AppController &m_app;
    std::unique_ptr<DXClusterController> m_controller;
    std::unique_ptr<ClusterSpotHandOff> m_spotHandOff;
};
