/*
 * Drives the cluster controller through login, reading, flooding, time-outs and reconnects, mostly
 * against a Python node whose mode is chosen on its command line. Fakes around the controller keep
 * its status texts, notifications, received lines and delayed jobs for the tests to read. Network
 * events are waited for by polling, while delayed replies run when a test calls runDelayed and the
 * time-out tests move a manual clock. What the node writes to its record file proves what was
 * really sent.
 */
#include "spots/cluster/ClusterConsole.h"
#include "spots/cluster/ClusterLineHandler.h"
#include "spots/cluster/ClusterSessionHost.h"
#include "spots/cluster/ClusterSettings.h"
#include "spots/cluster/DXClusterController.h"

#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "tests/support/FakeSecretStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QList>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The program around the session: delayed jobs wait until the test runs them,
// so "one second later" is a step the test takes.
class FakeHost : public ClusterSessionHost
{
public:
    QString stationCallSign() const override { return stationCall; }
    QStringList nodeListFolders() const override { return {folder}; }
    bool shuttingDown() const override { return false; }
    void postNotification(const QString &title, const QString &text) override
    {
        notifications.append(title + QStringLiteral(": ") + text);
    }
    void updateMainWindowTitle() override {}
    // Both the delay and the job are kept, so a test can check the wait asked for without waiting
    // for it.
    void onMainQueueAfter(int msecs, std::function<void()> job) override
    {
        delays.append(msecs);
        delayed.append(std::move(job));
    }
    void runDelayed()
    {
        // The list is emptied before the jobs run. A job queued by one of them, or by an answer
        // that comes later, stays for the next call, which lets a test take the call sign and the
        // password as separate steps.
        const auto jobs = std::exchange(delayed, {});
        for (const auto &job : jobs)
            job();
    }

    QString stationCall = QStringLiteral("W1AW");
    QString folder;
    QStringList notifications;
    QList<int> delays;
    QList<std::function<void()>> delayed;
};

class FakeConsole : public ClusterConsole
{
public:
    void showStatus(const QString &text) override { status.append(text); }
    void appendText(const ClusterDisplayLine &line) override
    {
        // Keeps received lines only and drops their first character, so tests compare with the
        // text that follows it.
        if (line.kind == ClusterDisplayLine::Kind::received)
            received.append(line.text.mid(1));
    }
    void showNodeList(const QStringList &titles, int selected, const QString &) override
    {
        nodeTitles = titles;
        selectedNode = selected;
    }
    void showSessionState(bool on) override { loggedIn = on; }
    bool sawStatus(const QString &text) const { return status.contains(text); }

    QStringList status;
    QStringList received;
    QStringList nodeTitles;
    int selectedNode = -1;
    bool loggedIn = false;
};

class SpotCounter : public ClusterLineHandler
{
public:
    // Counts each line offered as a spot and returns true without looking at the text, so the
    // tests measure how lines are routed, not how spots are parsed.
    bool handleSpotString(const QString &, ClusterDisplayLine &, bool &) override
    {
        ++spots;
        return true;
    }
    // Atomic, so a test can read the count while another thread is handling lines.
    std::atomic<int> spots{0};
};

class DXClusterControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Call sign, node and auto-connect start from their defaults, so tests that expect the
        // station call or no reconnect do not depend on what was stored before.
        for (auto *setting : {&settings.callSign, &settings.nodeCall})
            setting->reset();
        settings.reconnect.reset();
        host.folder = TestEnvironment::makeTempDir(QStringLiteral("cluster"));
        recordPath = host.folder + QStringLiteral("/received.txt");
    }

    // The text reaches the disk when the QFile goes out of scope at the end, before a caller goes
    // on to load the list.
    void writeNodes(const QString &text)
    {
        QFile file(host.folder + QStringLiteral("/dxclusters.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // The controller, started over a node list naming the fake node.
    std::unique_ptr<DXClusterController> startWith(const PythonTestServer &server)
    {
        // The list and the chosen node must be in place before startClusterController, which reads
        // them; the console and line handler are attached first so that they miss nothing from the
        // start.
        writeNodes(QStringLiteral("FAKE-1 127.0.0.1:%1 Test node\n").arg(server.port()));
        settings.nodeCall.set(QStringLiteral("FAKE-1"));
        auto controller = std::make_unique<DXClusterController>(settings, host);
        controller->setConsole(&console);
        controller->setLineHandler(&spots);
        controller->startClusterController();
        return controller;
    }

    // Returns an empty list while the node has not yet created its record, so it can be polled or
    // used to show that nothing was sent.
    QStringList nodeReceived() const
    {
        QFile file(recordPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    bool loginPromptAnswered(DXClusterController &controller)
    {
        // Waits for the reply to be queued, then the comma expression runs it and gives the login
        // state. If no prompt comes, the && stops first and the result is false.
        return TestWait::until([&] { return !host.delayed.isEmpty(); }) && (host.runDelayed(), controller.loggedIn());
    }

    // Each test holds its controller as a local, so it is destroyed before these members, to which
    // it keeps references and pointers.
    FakeSecretStore secrets;
    ClusterSettings settings;
    FakeHost host;
    FakeConsole console;
    SpotCounter spots;
    QString recordPath;
};

TEST_F(DXClusterControllerTest, LogsInOneSecondAfterThePromptAndReadsTheNodesLines)
{
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"),
                            {QStringLiteral("--record"), recordPath});
    ASSERT_TRUE(server.isRunning());
    auto controller = startWith(server);
    // Index 0 belongs to the "DXCluster" placeholder, so the first node from the file is number 1.
    EXPECT_EQ(console.selectedNode, 1);
    controller->changedConnect(true);

    ASSERT_TRUE(TestWait::until([&] { return !host.delayed.isEmpty(); }));
    // The reply to the login prompt is scheduled for 1000 ms, and until it runs the controller
    // does not count as logged in.
    EXPECT_EQ(host.delays.value(0), 1000);
    EXPECT_FALSE(controller->loggedIn());
    EXPECT_TRUE(nodeReceived().isEmpty()); // nothing sent before the second has passed
    host.runDelayed();
    EXPECT_TRUE(controller->loggedIn());
    EXPECT_EQ(controller->telnetCallSign(), QStringLiteral("FAKE-1"));
    EXPECT_TRUE(console.loggedIn);
    EXPECT_TRUE(host.notifications.contains(
        QStringLiteral("Vellumar DXCluster: W1AW connected to FAKE-1 127.0.0.1:%1 Test node").arg(server.port())));
    // The setting was reset before the test, so the call used came from the host's station call
    // and was stored by the login.
    EXPECT_EQ(settings.callSign.value(), QStringLiteral("W1AW"));

    // Spots, WWV, WCY and the announcement, its "ü" cut between two reads.
    ASSERT_TRUE(TestWait::until([&] {
        controller->telnetBufferQueue()->drain();
        return console.received.contains(QStringLiteral("To ALL de G4ABC: Anyone heard the 6m beacon from Zürich?"));
    }));
    EXPECT_EQ(spots.spots, 3);
    EXPECT_TRUE(console.received.contains(QStringLiteral("Hello W1AW, this is FAKE-1 in Testland")));
    EXPECT_TRUE(console.received.contains(QStringLiteral("login: ")));
    // The record still holds the call sign alone, so reading the node's lines caused nothing else
    // to be sent.
    EXPECT_EQ(nodeReceived(), QStringList{QStringLiteral("W1AW")});

    // Closing while logged in says goodbye first.
    controller->closeTelnetConnection();
    // The login state drops at once, but "quit" has to cross the socket and reach the file, so the
    // record is polled.
    EXPECT_FALSE(controller->loggedIn());
    ASSERT_TRUE(TestWait::until([&] { return nodeReceived().size() == 2; }));
    EXPECT_EQ(nodeReceived().value(1), QStringLiteral("quit"));
}

TEST_F(DXClusterControllerTest, SlowNodeStillGivesWholeLines)
{
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"), {QStringLiteral("--mode"), QStringLiteral("slow")});
    ASSERT_TRUE(server.isRunning());
    auto controller = startWith(server);
    // Opens directly, without going through the connect switch as the test above does.
    controller->openTelnetConnection();
    ASSERT_TRUE(loginPromptAnswered(*controller));
    ASSERT_TRUE(TestWait::until([&] {
        controller->telnetBufferQueue()->drain();
        return console.received.contains(QStringLiteral("To ALL de G4ABC: Anyone heard the 6m beacon from Zürich?"));
    }));
    EXPECT_EQ(spots.spots, 3);
    // A line starting with "DX de" but shorter than 75 characters would be a piece of a spot
    // passed on before its end had arrived.
    for (const QString &line : console.received)
        EXPECT_FALSE(line.startsWith(QLatin1String("DX de")) && line.size() < 75) << qPrintable(line);
}

TEST_F(DXClusterControllerTest, PasswordGoesOnlyAfterTheCallAndNeverToTheLogOrWindow)
{
    // Stored before the controller exists, so the password is there when the node asks for it.
    secrets.items.insert(QStringLiteral("dxcluster_password"), QStringLiteral("s3cret"));
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"),
                            {QStringLiteral("--password"), QStringLiteral("--record"), recordPath});
    ASSERT_TRUE(server.isRunning());
    // Capturing starts before the controller is built, so the search at the end covers its whole
    // life.
    LogCapture log;
    auto controller = startWith(server);
    controller->openTelnetConnection();
    ASSERT_TRUE(loginPromptAnswered(*controller));
    // The helper has emptied the list of jobs, so a new entry can only come after the call sign:
    // it is the reply to the password prompt.
    ASSERT_TRUE(TestWait::until([&] { return !host.delayed.isEmpty(); }));
    host.runDelayed();
    ASSERT_TRUE(TestWait::until([&] { return nodeReceived().size() == 2; }));
    // The node records the length in place of the text; "s3cret" has 6 characters, so the right
    // number arrived without the secret being written to the file.
    EXPECT_EQ(nodeReceived(), (QStringList{"W1AW", "<password:6>"}));
    EXPECT_TRUE(console.sawStatus(QStringLiteral("Received Password prompt")));
    controller->closeTelnetConnection();
    // Lines still waiting in the queue are delivered before the search, or a late one could escape
    // it.
    controller->telnetBufferQueue()->drain();
    for (const QString &line : log.lines() + console.status + console.received)
        EXPECT_FALSE(line.contains(QLatin1String("s3cret")));
}

TEST_F(DXClusterControllerTest, ClosingBeforeLoginSendsNothing)
{
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"), {QStringLiteral("--record"), recordPath});
    ASSERT_TRUE(server.isRunning());
    auto controller = startWith(server);
    controller->openTelnetConnection();
    // The close must come while the login reply is queued; closing earlier would leave no old job
    // to run.
    ASSERT_TRUE(TestWait::until([&] { return !host.delayed.isEmpty(); }));
    controller->closeTelnetConnection();
    host.runDelayed(); // the login reply of a closed session does nothing
    EXPECT_FALSE(controller->loggedIn());
    EXPECT_FALSE(controller->connectionExists());
    // Neither the call sign nor "quit" may reach the node, because the goodbye belongs to a
    // logged-in session.
    EXPECT_TRUE(nodeReceived().isEmpty());
}

TEST_F(DXClusterControllerTest, RefusedOpens)
{
    LogCapture log;
    // Built without startWith, so no node list exists and the placeholder is the only entry.
    // Opening it is refused with a status text.
    auto controller = std::make_unique<DXClusterController>(settings, host);
    controller->setConsole(&console);
    controller->startClusterController();
    EXPECT_EQ(console.nodeTitles, QStringList{QStringLiteral("DXCluster")});
    controller->openTelnetConnection();
    EXPECT_TRUE(console.sawStatus(QStringLiteral("Invalid DXCluster:[DXCluster]")));

    // The .invalid top-level domain is reserved and never resolves, so the lookup fails whatever
    // network the test runs on.
    writeNodes(QStringLiteral("NOWHERE no-such-node.invalid\n"));
    controller->loadDXClusters();
    // Choosing the node is enough to start an attempt. The lookup ends later, which is why the
    // test waits for the attempt to finish before reading the status.
    controller->changedCluster(1);
    ASSERT_TRUE(TestWait::until([&] { return !controller->attemptingOpenConnection(); }));
    EXPECT_TRUE(console.sawStatus(QStringLiteral("no-such-node.invalid is an invalid host")));
    EXPECT_TRUE(log.contains(QStringLiteral("no-such-node.invalid is not a valid HOST")));
    EXPECT_FALSE(controller->connectionExists());

    // No call anywhere: no connection is made at all.
    host.stationCall.clear();
    // Nothing has to listen on this port: with the station call empty and the call setting reset,
    // the attempt is refused before a connection is tried.
    writeNodes(QStringLiteral("LOCAL 127.0.0.1:9\n"));
    controller->loadDXClusters();
    controller->changedCluster(1);
    EXPECT_FALSE(controller->attemptingOpenConnection());
    EXPECT_FALSE(controller->connectionExists());
    EXPECT_TRUE(console.status.last().startsWith(QLatin1String("No call sign to log in with")));
}

// Without any node list only the placeholder is offered: the status line says,
// last at each point the operator looks (start, the auto-connect notice, a
// connect), where a list goes and how its lines read; a list read silences it.
TEST_F(DXClusterControllerTest, MissingNodeListSaysWhereOneGoes)
{
    // The hint names the host's folder, so the expected text is built from the same path.
    const QString hint = QStringLiteral("No DX cluster node list: put dxclusters.dat in %1, one node a line: "
                                        "CALL host[:port] [note] (port 23 when left out)")
                             .arg(host.folder);
    auto controller = std::make_unique<DXClusterController>(settings, host);
    controller->setConsole(&console);
    controller->startClusterController();
    EXPECT_EQ(console.nodeTitles, QStringList{QStringLiteral("DXCluster")});
    // value() gives an empty string on an empty list where last() would be out of bounds, so a
    // missing hint fails the comparison and not the program.
    EXPECT_EQ(console.status.value(console.status.size() - 1), hint);

    // The auto-connect notice is delivered through a delayed job, so it appears only after
    // runDelayed.
    controller->openCluster();
    host.runDelayed();
    // Fatal on failure because the next check reads the entry before the last. The hint must
    // follow the notice, since the status line shows the latest text.
    ASSERT_GE(console.status.size(), 2);
    EXPECT_EQ(console.status.at(console.status.size() - 2), QStringLiteral("Auto Connect is disabled"));
    EXPECT_EQ(console.status.last(), hint);

    controller->openTelnetConnection();
    EXPECT_EQ(console.status.at(console.status.size() - 2), QStringLiteral("Invalid DXCluster:[DXCluster]"));
    EXPECT_EQ(console.status.last(), hint);

    writeNodes(QStringLiteral("LOCAL 127.0.0.1:9\n"));
    // sawStatus searches the whole history, so the earlier hints have to go before their absence
    // can mean anything.
    console.status.clear();
    controller->loadDXClusters();
    controller->openCluster();
    host.runDelayed();
    EXPECT_FALSE(console.sawStatus(hint));
}

TEST_F(DXClusterControllerTest, FloodingNodeIsCutOffAndAutoConnectTurnedOff)
{
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"), {QStringLiteral("--mode"), QStringLiteral("flood")});
    ASSERT_TRUE(server.isRunning());
    // Auto-connect is turned on first so that the test can see the flood turn it off.
    settings.reconnect.set(true);
    auto controller = startWith(server);
    controller->openTelnetConnection();
    ASSERT_TRUE(loginPromptAnswered(*controller));
    // The controller closes the connection itself; the test never asks for it.
    ASSERT_TRUE(TestWait::until([&] { return !controller->connectionExists(); }));
    // Six full reads are the least that cut a node off, though more may be counted before the
    // close is seen.
    EXPECT_GE(controller->bufferOverRunCount(), 6);
    // Left on, this setting would let the reconnect check open the flooding node again.
    EXPECT_FALSE(settings.reconnect.value());
    EXPECT_TRUE(console.sawStatus(QStringLiteral("NSStreamEventHasBytesAvailable: Spot Flood, Disconnecting")));
    EXPECT_TRUE(host.notifications.contains(QStringLiteral("Vellumar DXCluster: Spot Flood, Disconnecting")));
}

TEST_F(DXClusterControllerTest, SixthFullReadFloodsAndItsLinesAreStillProcessed)
{
    // A silent node sends no spots of its own, so the reads handed in below are the only source of
    // those counted.
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"), {QStringLiteral("--mode"), QStringLiteral("silent")});
    ASSERT_TRUE(server.isRunning());
    auto controller = startWith(server);
    controller->openTelnetConnection();
    // The connection must be open and waiting for its prompt first, or its closing could not be
    // blamed on the sixth read.
    ASSERT_TRUE(TestWait::until([&] { return controller->prompts().waitingForLoginPrompt(); }));

    const QByteArray line = QByteArray("DX de W3LPL:     14025.0  JA1ABC       CW 599 up 2                    2259Z\r\n");
    // The division rounds down, so one more line is added and the excess cut off. The result fills
    // the buffer exactly and usually ends in the middle of a line.
    QByteArray full = line.repeated(DXClusterController::readBufferSize / line.size() + 1).left(DXClusterController::readBufferSize);
    controller->handleRead(full.left(full.size() - 1)); // 16382 bytes: no full buffer
    EXPECT_EQ(controller->bufferOverRunCount(), 0);
    // Five full reads raise the count to 5 and leave the connection open; the next one reaches the
    // limit and closes it.
    for (int read = 1; read <= 5; ++read)
        controller->handleRead(full);
    EXPECT_EQ(controller->bufferOverRunCount(), 5);
    EXPECT_TRUE(controller->connectionExists());
    controller->handleRead(full);
    EXPECT_FALSE(controller->connectionExists());
    controller->telnetBufferQueue()->drain();
    // Every line of the six reads reaches the intake, the tail left at the close included.
    const QByteArray stream = full.left(full.size() - 1) + full.repeated(6);
    // The expected count comes from splitting the same bytes rather than from a fixed number. A
    // line cut at the end of one read runs into the start of the next, and the joined piece counts
    // once, as it does in the controller.
    int expected = 0;
    for (const QByteArray &piece : stream.split('\n'))
        expected += piece.startsWith("DX de ") && piece.size() >= 75 ? 1 : 0;
    EXPECT_EQ(spots.spots, expected);
}

TEST_F(DXClusterControllerTest, SilentNodeTimeOutsOnTheProgramClock)
{
    // Set before the controller is made, so the opening is timed by this clock too.
    ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(23, 0), QTimeZone::utc()));
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"), {QStringLiteral("--mode"), QStringLiteral("silent")});
    ASSERT_TRUE(server.isRunning());
    auto controller = startWith(server);
    controller->openTelnetConnection();
    ASSERT_TRUE(TestWait::until([&] { return controller->prompts().waitingForLoginPrompt(); }));
    // Exactly 60 seconds is still allowed; the 61st gives up, though the message speaks of 60.
    clock.advanceSeconds(60);
    controller->loginTimeoutTimer();
    EXPECT_TRUE(controller->connectionExists());
    clock.advanceSeconds(1);
    controller->loginTimeoutTimer();
    EXPECT_FALSE(controller->connectionExists());
    EXPECT_TRUE(console.sawStatus(QStringLiteral("Waited 60 seconds for data, giving up.")));

    // Auto-connect off: no reconnect however long the silence.
    clock.advanceSeconds(600);
    // SetUp left auto-connect at its default, off, so the reconnect check neither opens a
    // connection nor begins an attempt.
    controller->reconnectTimer();
    EXPECT_FALSE(controller->connectionExists());
    EXPECT_FALSE(controller->attemptingOpenConnection());
}

TEST_F(DXClusterControllerTest, KeepAliveSilenceCloseAndReconnect)
{
    ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(23, 0), QTimeZone::utc()));
    PythonTestServer server(QStringLiteral("spots/cluster/fake_dx_cluster.py"), {QStringLiteral("--record"), recordPath});
    ASSERT_TRUE(server.isRunning());
    // Keep-alives and reopening are tested with auto-connect on, in contrast to the test above.
    settings.reconnect.set(true);
    auto controller = startWith(server);
    controller->openTelnetConnection();
    ASSERT_TRUE(loginPromptAnswered(*controller));
    // Spots are counted here without draining the queue from the test, so this waits for the queue
    // to work by itself.
    ASSERT_TRUE(TestWait::until([&] { return spots.spots == 3; }));
    // The node's last line must be in before the clock moves: one read late
    // would count as heard after the silence began.
    ASSERT_TRUE(TestWait::until([&] {
        return console.received.contains(QStringLiteral("To ALL de G4ABC: Anyone heard the 6m beacon from Zürich?"));
    }));

    // 601 seconds is just over the ten minutes of silence that call for a keep-alive.
    clock.advanceSeconds(10 * 60 + 1);
    controller->reconnectTimer();
    ASSERT_TRUE(TestWait::until([&] { return nodeReceived().size() == 2; }));
    // The keep-alive is an empty line, which the node writes down as a marker so that it is not
    // lost when empty parts are skipped.
    EXPECT_EQ(nodeReceived().value(1), QStringLiteral("<empty>")); // the keep-alive
    // The silence is now 601 + 120 = 721 seconds, just past twelve minutes, and is shown rounded
    // as 12.0. The keep-alive brought no data, so the count still runs from the node's last line.
    clock.advanceSeconds(2 * 60);
    controller->reconnectTimer();
    EXPECT_FALSE(controller->connectionExists());
    EXPECT_TRUE(console.status.contains(QStringLiteral("Nothing heard from 127.0.0.1 in 12.0 minutes")));
    // Reopening waits for more than 60 seconds after the close, so 61 is the first whole second
    // that starts an attempt.
    clock.advanceSeconds(61);
    controller->reconnectTimer();
    EXPECT_TRUE(console.sawStatus(QStringLiteral("Attempting Reconnect with 127.0.0.1")));
    // The attempt finishes in the background, so the new connection is polled for and not expected
    // at once.
    EXPECT_TRUE(TestWait::until([&] { return controller->connectionExists(); }));
}

} // namespace
