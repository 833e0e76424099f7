#pragma once

#include <QString>
#include <QVariantMap>

// What the delegate asks of the DX-cluster controller.
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullClusterControl answers in its place.
class ClusterControl
{
public:
    virtual ~ClusterControl() = default;

    virtual void startClusterController() = 0;
    // Connects; called on the main thread once every controller has started.
    virtual void openCluster() = 0;
    // One-second duties, in the order they run.
    virtual void loginTimeoutTimer() = 0;
    virtual void oneSecondTimer() = 0;
    // Every minute.
    virtual void reconnectTimer() = 0;
    virtual void shutDown() = 0;
    virtual QString telnetCallSign() const = 0;
    // Sends the line, ended with a newline, over the telnet connection.
    virtual void sendClusterSpot(const QString &line) = 0;
    virtual bool loggedIn() const = 0;
    // Re-reads sig_prefixes.dat after the update run refreshed it.
    virtual void loadSigPrefixes() = 0;
    // The cluster console takes the keyboard focus.
    virtual void selectedPanel() = 0;
    // Find in the cluster console (the Find command while it is shown).
    virtual void findAction() = 0;
    // Other programs' spots and cluster lines ("line", "source"), taken
    // into the spot pipeline on the cluster's own queues.
    virtual void processExternalClusterSpot(const QVariantMap &spot) = 0;
    virtual void processExternalClusterLine(const QVariantMap &line) = 0;
    // Spots between their enrichment and their main-thread step, and the
    // spots per second of the last 3-second sample; any thread.
    virtual int spots_queued() const { return 0; }
    virtual double spots_per_second() const { return 0.0; }
    // Re-reads the node list ("dxclusters.dat") after the update run
    // refreshed it.
    virtual void loadDXClusters() = 0;
    // The activity light: blue for a spot line taken, green for a WSJT-X
    // heartbeat; any thread.
    virtual void flashClusterActivityBulb() = 0;
    virtual void flashWSJTXHeartbeatBulb() = 0;
};
