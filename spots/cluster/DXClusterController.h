#pragma once

#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterControl.h"
#include "spots/cluster/ClusterLineRouter.h"
#include "spots/cluster/ClusterNodeList.h"
#include "spots/cluster/ClusterPrompts.h"
#include "spots/cluster/ClusterWatchdog.h"
#include "spots/cluster/TelnetConnection.h"
#include "spots/cluster/TelnetLineFramer.h"

#include "platform/DispatchTimer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <memory>

class ClusterLineHandler;
class ClusterWWV;
class ClusterSessionHost;
class ClusterSettings;
class ClusterSpotIntake;
class DispatchQueue;
class ExternalSpotIntake;
class QHostInfo;

// The telnet session with one DX cluster node: the node list and the choice
// of node, opening and closing the connection, the login dialogue, writing
// command lines, reading the stream into lines, and the session's time-outs,
// keep-alive and reconnect. Lives on the main thread; the lines of each read
// are handed on, in order, on the telnet buffer queue.
//
// The connection is one TelnetConnection (a QTcpSocket); the host is
// resolved asynchronously before it is made. Everything the session sends goes through sendTelnet,
// which queues all of it in the socket.
class DXClusterController : public QObject, public ClusterControl
{
    Q_OBJECT

public:
    static constexpr const char *notificationTitle = "Vellumar DXCluster";
    static constexpr const char *bufferQueueLabel = "com.quenbrysoftware.vlmr_dxcluster_telnet_buffer_queue";
    static constexpr const char *workedSpotQueueLabel = "com.quenbrysoftware.vlmr_dxcluster_worked_spot_queue";
    static constexpr const char *externalQueueLabel = "com.quenbrysoftware.vlmr_dxcluster_external_dxcluster_queue";
    static constexpr const char *sampleQueueLabel = "com.quenbrysoftware.vlmr_dxcluster_test_spot_monitor_queue";
    // A read asks for at most this much; a read this size is a full buffer.
    static constexpr qint64 readBufferSize = 16383;
    // Full-buffer reads of one connection that mark a flood.
    static constexpr int floodReads = 6;

    DXClusterController(ClusterSettings &settings, ClusterSessionHost &host, QObject *parent = nullptr);
    ~DXClusterController() override;

    // Set before the controller starts; null leaves the window or the
    // intake out.
    void setConsole(ClusterConsole *console);
    void setLineHandler(ClusterLineHandler *handler);
    // The WWV forecast reader; null leaves WWV lines unread.
    void setWWV(ClusterWWV *wwv) { m_wwv = wwv; }
    ClusterWWV *wwv() const { return m_wwv; }
    // The spot intake's road and its door for other programs' lines and
    // spots; without them those are ignored and the counts stay 0.
    void setSpotIntake(ClusterSpotIntake *intake, ExternalSpotIntake *external);

    // ClusterControl
    void startClusterController() override;
    void openCluster() override;
    void loginTimeoutTimer() override;
    void oneSecondTimer() override;
    void reconnectTimer() override;
    void shutDown() override;
    // How long a stop asked for on another thread waits for the main thread
    // to close the session: within the quit's own time.
    static constexpr std::chrono::milliseconds shutDownOnMainWait{2000};
    QString telnetCallSign() const override { return m_telnetCallSign; }
    void sendClusterSpot(const QString &line) override;
    bool loggedIn() const override { return m_loggedInToCluster; }
    void loadSigPrefixes() override;
    void selectedPanel() override;
    void findAction() override;
    void processExternalClusterSpot(const QVariantMap &spot) override;
    void processExternalClusterLine(const QVariantMap &line) override;
    int spots_queued() const override;
    double spots_per_second() const override;
    void loadDXClusters() override;
    void flashClusterActivityBulb() override;
    void flashWSJTXHeartbeatBulb() override;

    // The node list and the node chosen in its pop-up.
    const ClusterNodeList &nodeList() const { return m_nodeList; }
    void selectClusterFromPrefs();
    int selectedNode() const { return m_selectedNode; }
    QString selectedTitle() const;
    // The pop-up's action: the session moves to the node at the index.
    void changedCluster(int index);
    // The connect button's action.
    void changedConnect(bool on);

    void openTelnetConnection();
    void closeTelnetConnection();
    // Sends the text as it is; an empty text sends nothing.
    void sendTelnet(const QString &text);
    // The status line and a time-stamped line in the window; any thread.
    void showUserStatus(const QString &text);
    // Only the cluster's status line; main thread.
    void showClusterStatus(const QString &text);
    // The call of the listed node on the host (any case); empty when none.
    QString nodeCallForHost(const QString &host) const;

    QString telnetHostName() const { return m_telnetHostName; }
    bool attemptingOpenConnection() const { return m_attemptingOpenConnection; }
    bool connectionExists() const { return m_socket != nullptr; }
    int bufferOverRunCount() const { return m_bufferOverRunCount; }
    qint64 bytesReceivedOnThisConnection() const { return m_times.bytesReceivedOnThisConnection; }
    const ClusterPrompts &prompts() const { return m_prompts; }
    // The queue every batch of lines is processed on (tests drain it).
    const std::shared_ptr<DispatchQueue> &telnetBufferQueue() const { return m_bufferQueue; }
    // The spot intake's queues: spot enrichment, and lines from other programs.
    const std::shared_ptr<DispatchQueue> &workedSpotQueue() const { return m_workedSpotQueue; }
    const std::shared_ptr<DispatchQueue> &externalClusterQueue() const { return m_externalQueue; }

    // One read of the stream, as the socket delivered it.
    void handleRead(const QByteArray &bytes);

    static QString streamStatusString(int status);

private:
    void threadedOpenTelnet(const QString &title);
    void hostResolved(const QHostInfo &info, quint64 attempt, int port);
    void connectSocket(const QString &address, int port);
    void discardSocket();
    void openCompleted();
    void readAvailable();
    void socketError(const QString &description);
    void endEncountered();
    void floodDetected();
    void login();
    void answerPrompt(ClusterPrompts::Reply reply);
    void loadPassword();
    QString loginCallSign() const;
    void storeNodeCall();
    void showNodeList();
    // With no node list anywhere, only the placeholder can be chosen and no
    // connection is possible: the status line says where a list goes and
    // how its lines read. Nothing when a list was read.
    void showMissingNodeListHint();
    ClusterLineRouter::Outputs routerOutputs();
    void dispatchBatch(const QStringList &lines, const QString &partial);
    void onMain(std::function<void(DXClusterController &)> job);
    void flashBulb(ClusterConsole::Light light);

    ClusterSettings &m_settings;
    ClusterSessionHost &m_host;
    ClusterConsole *m_console = nullptr;
    ClusterLineHandler *m_lineHandler = nullptr;
    ClusterWWV *m_wwv = nullptr;
    ClusterSpotIntake *m_spotIntake = nullptr;
    ExternalSpotIntake *m_externalIntake = nullptr;
    std::shared_ptr<DispatchQueue> m_bufferQueue;
    std::shared_ptr<DispatchQueue> m_workedSpotQueue;
    std::shared_ptr<DispatchQueue> m_externalQueue;
    std::shared_ptr<DispatchQueue> m_sampleQueue;
    DispatchTimerPtr m_wwvTimer;
    DispatchTimerPtr m_sampleTimer;

    ClusterNodeList m_nodeList;
    int m_selectedNode = 0;

    QPointer<TelnetConnection> m_socket;
    // Counts opens and closes: a host answer or delayed reply of an earlier
    // attempt finds it changed and does nothing.
    quint64 m_attempt = 0;
    std::atomic<bool> m_attemptingOpenConnection{false};
    int m_numberOfOpenCompletedEventsReceived = 0;
    int m_bufferOverRunCount = 0;
    bool m_loggedInToCluster = false;
    QString m_telnetHostName;
    QString m_telnetCallSign;
    QString m_dxclusterPassword;
    double m_pingMinutes = 10.0;
    ClusterWatchdog::Times m_times;

    TelnetLineFramer m_framer;
    ClusterPrompts m_prompts;
    ClusterLineRouter m_router;
};
