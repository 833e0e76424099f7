#pragma once

#include "core/ConnectionNews.h"

#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterConsoleWindow.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterWindowHost.h"

#include <QPointer>

#include <memory>

class AppClusterIntake;
class AppController;
class ClusterSpotHandOff;
class ClusterWWV;
class WWVPanel;
class ClusterSpotIntake;
class ExternalSpotIntake;
class DXClusterController;
class MainTabs;
class MainWindow;

// The delegate's side of the DX cluster session: the controller, made at
// start and kept for the run, with the folders, the station call, the
// notifications and the main window's title it asks for, and its window on
// the DX Clusters page's "Cluster" sub-tab. Until the window is added, the
// session's own reports go to the main window's status line. The node's spot
// lines, and other programs' lines and spots, take the spot intake's road to
// the spot store.
class AppCluster : public ClusterSessionHost, public ClusterConsole, public ClusterWindowHost
{
public:
    explicit AppCluster(AppController &app);
    ~AppCluster() override;

    DXClusterController &controller() const { return *m_controller; }
    // The window goes on the "Cluster" sub-tab and becomes the session's
    // console; its auto-tune and auto-lookup items join the View menu.
    void addToMainTabs(MainTabs &tabs, MainWindow &window);
    ClusterConsoleWindow *window() const { return m_window; }
    ClusterWWV *wwv() const { return m_wwv.get(); }

    // ClusterSessionHost and ClusterWindowHost
    QString stationCallSign() const override;
    QStringList nodeListFolders() const override;
    bool shuttingDown() const override;
    void postNotification(const QString &title, const QString &text) override;
    void updateMainWindowTitle() override;
    void onMainQueueAfter(int msecs, std::function<void()> job) override;
    void loadSigPrefixes() override;

    // ClusterConsole
    void appendText(const ClusterDisplayLine &line) override;

    // ClusterWindowHost
    const QBClusterParser &clusterParser() const override;
    void lookupSpotNow(const std::shared_ptr<DXSpotObject> &spot) override;
    void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) override;
    void clusterSpot(const QString &call) override;
    void autoRotateToLatitude(double latitude, double longitude, const QString &band) override;
    void showMainStatus(const QString &text) override;
    std::optional<SpotsArray> tryQualifiedSpots() override;
    void beep() override;
    bool clusterTabShown() const override;
    QStringList commandListFolders() const override;

private:
    // The WWV panel beside the main window, its Window and View items.
    void addWWVPanel(MainWindow &window);

    AppController &m_app;
    // The session's connects and disconnects, for the main window's status line
    // (made before the controller, so it outlives it).
    ConnectionNews m_connectionNews{QStringLiteral("DX cluster")};
    QPointer<ClusterConsoleWindow> m_window;
    std::unique_ptr<DXClusterController> m_controller;
    std::unique_ptr<AppClusterIntake> m_intakeHost;
    std::unique_ptr<ClusterSpotIntake> m_spotIntake;
    std::unique_ptr<ExternalSpotIntake> m_externalIntake;
    std::unique_ptr<ClusterSpotHandOff> m_spotHandOff;
    std::unique_ptr<ClusterWWV> m_wwv;
    QPointer<WWVPanel> m_wwvPanel;
};
