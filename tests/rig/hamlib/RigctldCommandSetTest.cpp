/*
 * Drives RigctldCommandSet over local TCP connections, against a scripted peer or, where it is
 * installed, the real rigctld with its dummy rig. A test opens the connection, sends queries or a
 * poll batch, waits until enough reply blocks are queued, and then lets getRadioReport() decode
 * them into the fixture's report. That report lives through the whole test, so values from earlier
 * steps remain unless a later reply replaces them.
 */
#include "platform/NamedLock.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigReport.h"
#include "rig/hamlib/RigctldCommandSet.h"
#include "tests/rig/hamlib/RigctldTestPeers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The client with an injected clock: the batch each poll schedules waits in
// scheduled until the test runs it.
class RigctldClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RigctldCommandSet::Hooks hooks;
        hooks.debug = [] { return true; };
        hooks.showRigName = [this](const QString &name) { shownName = name; };
        hooks.connectionLost = [this](const QString &description, bool closedByPeer) {
            losses.append(description);
            lostByPeer = closedByPeer;
        };
        // The delay and the job are kept apart: delays grows through the whole test, while
        // scheduled is emptied whenever a batch is run.
        hooks.schedule = [this](int milliseconds, std::function<void()> job) {
            delays.push_back(milliseconds);
            scheduled.push_back(std::move(job));
        };
        rigctld.setHooks(std::move(hooks));
        rigctld.selectModel(RadioModelTable::hamlibType);
    }

    // openTCPRadio() returns true once the attempt has begun, so the connection itself has to be
    // waited for. A refused address skips the wait.
    bool open(quint16 port)
    {
        QString error;
        return rigctld.openTCPRadio(QStringLiteral("127.0.0.1"), port, &error)
            && TestWait::until([this] { return rigctld.isConnected(); });
    }
    void runScheduledBatch()
    {
        // The list is moved out first because a job that polls schedules its successor into
        // scheduled. The successor must not disturb this loop, and it waits for the next call.
        auto jobs = std::move(scheduled);
        scheduled.clear();
        for (auto &job : jobs)
            job();
    }
    // Gives up as soon as the peer hangs up: the blocks can no longer come.
    ::testing::AssertionResult waitForBlocks(int count)
    {
        // The wait can also end by a loss or by timeout, so the count is looked at again
        // afterwards. Blocks that came in before a hang-up still count as success.
        TestWait::until([this, count] { return rigctld.queuedReportCount() >= count || !losses.isEmpty(); });
        if (rigctld.queuedReportCount() >= count)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << rigctld.queuedReportCount() << " of " << count << " blocks; lost: "
                                             << losses.join(QLatin1Char('|')).toStdString();
    }
    // Sends the query and decodes its answer once it is in.
    void ask(const QString &query)
    {
        // Call this with an empty queue: a block left from an earlier query would satisfy the wait
        // for one and be decoded in place of the answer. A failed ASSERT here leaves only this
        // helper, and the test goes on with the old report.
        rigctld.sendRigctlSocketMessage(query, true);
        ASSERT_TRUE(waitForBlocks(1)) << query.toStdString();
        ASSERT_TRUE(rigctld.getRadioReport(report));
    }

    // Must stay above rigctld, which is constructed with it, as members are built in the order of
    // their declaration.
    NamedLock lock{QStringLiteral("test_socketReportLock")};
    RigctldCommandSet rigctld{lock};
    RigReport report;
    std::vector<std::function<void()>> scheduled;
    std::vector<int> delays;
    QString shownName;
    // Gets one entry for each loss. While it is not empty, waitForBlocks() gives up at once, so a
    // test that opens again after a loss has to clear it.
    QStringList losses;
    bool lostByPeer = false;
};

} // namespace

TEST_F(RigctldClientTest, DummyRigOfTheRealDaemon)
{
    // A machine without the daemon skips the test instead of failing it.
    if (!RealRigctld::installed())
        GTEST_SKIP() << "rigctld (libhamlib-utils) is not installed";
    RealRigctld daemon;
    ASSERT_TRUE(daemon.isReady());
    LogCapture log;
    ASSERT_TRUE(open(daemon.port()));

    rigctld.startRigctldCommands();
    // The placeholder stands until the probe's replies are decoded; "Dummy" is shown only after
    // getRadioReport() below.
    EXPECT_EQ(shownName, QStringLiteral("N/A"));
    ASSERT_TRUE(waitForBlocks(10)) << "one block for each probe command";
    ASSERT_TRUE(rigctld.getRadioReport(report));
    EXPECT_TRUE(report.reportAvailable);
    const RigctldState state = rigctld.state();
    EXPECT_EQ(state.rig_vfo_a_token, QStringLiteral("Main"));
    EXPECT_EQ(state.rig_vfo_b_token, QStringLiteral("Sub"));
    EXPECT_EQ(state.rig_name, QStringLiteral("Dummy"));
    EXPECT_EQ(shownName, QStringLiteral("Dummy"));
    EXPECT_TRUE(state.rig_level_token_set.contains(QStringLiteral("STRENGTH")));
    EXPECT_TRUE(state.rig_mode_token_set.contains(QStringLiteral("WFM")));
    EXPECT_TRUE(log.contains(QStringLiteral("command:[get_trn:] a:[Main] b:[Sub] hamLibError: -18 Unknown Hamlib Error")));
    // The daemon's refusal of get_trn must not spill over into the flags for other commands.
    EXPECT_FALSE(state.rig_power_rejected || state.rig_smeter_rejected || state.rig_af_rejected
                 || state.rig_sql_rejected || state.rig_vfo_a_info_rejected || state.rig_vfo_b_info_rejected);
    ASSERT_EQ(scheduled.size(), 1u) << "each poll schedules the next batch";
    EXPECT_EQ(delays.front(), 800) << "0.8 of the one-second poll interval";

    // Sent before the batch on the same connection, so the batch's replies already carry the new
    // frequency.
    rigctld.setHertz(14074000);
    runScheduledBatch();
    ASSERT_TRUE(waitForBlocks(6)) << "both VFOs and four levels";
    ASSERT_TRUE(rigctld.getRadioReport(report));
    EXPECT_EQ(report.rxCycles, 14074000u);
    EXPECT_EQ(report.currentMode, 18u);
    // Nothing here set this frequency: it is the daemon's own value for the second VFO, which
    // setHertz() leaves alone.
    EXPECT_EQ(report.altCycles, 146000000u);

    rigctld.setPTT(true);
    ask(QStringLiteral("get_ptt"));
    EXPECT_EQ(report.RXTX, '1') << "the daemon took \\set_ptt 1";
    rigctld.setPTT(false);

    // The split is an offset in kHz from the current frequency: 14074000 + 1500 = 14075500 Hz. The
    // answer lands in altCycles, not in rxCycles.
    rigctld.setHamlibSplitkHz(1.5);
    ask(QStringLiteral("get_split_freq"));
    EXPECT_EQ(report.altCycles, 14075500u);
    ask(QStringLiteral("get_split_vfo"));
    EXPECT_EQ(report.splitStatus, '1');

    // A round trip: the number goes out as a mode name, and the name in the daemon's answer must
    // decode to the same number.
    rigctld.setModeNumeric(12);
    ask(QStringLiteral("get_mode"));
    EXPECT_EQ(report.currentMode, 12u);

    // The daemon goes away mid-session: the client says so, the report keeps
    // what it had.
    runScheduledBatch();
    daemon.kill();
    ASSERT_TRUE(TestWait::until([this] { return !losses.isEmpty(); }));
    EXPECT_TRUE(lostByPeer);
    EXPECT_FALSE(rigctld.isConnected());
    // Replies to the last batch may have come in before the kill, but with the connection gone the
    // call still returns false.
    EXPECT_FALSE(rigctld.getRadioReport(report));
    EXPECT_EQ(report.rxCycles, 14074000u);
}

// The whole list is compared, so order counts as well as wording. Ten probe lines start with "+",
// which asks rigctld for its extended reply with echo and labels; the settings go without it. The
// split of 0.0 becomes "0 VFOA" and VFO '1' becomes VFOB.
TEST_F(RigctldClientTest, ProbeOrderAndCommandLinesOnTheWire)
{
    FakeRigctld fake;
    ASSERT_TRUE(fake.isRunning());
    ASSERT_TRUE(open(fake.port()));
    rigctld.startRigctldCommands();
    rigctld.setHamlibSplitkHz(0.0);
    rigctld.setVFO('1');
    rigctld.setRadioVolume(255);
    // Ten probe lines and two settings make twelve; the volume call adds none.
    ASSERT_TRUE(TestWait::until([&] { return fake.received().size() >= 12; }));
    EXPECT_EQ(fake.received(),
              (QStringList{"+\\chk_vfo", "+\\get_rig_info", "+\\set_mode ?", "+\\get_level ?", "+\\set_trn ?",
                           "+\\vfo_op ?", "+\\set_func ?", "+\\get_info", "+\\get_vfo", "+\\get_trn",
                           "\\set_split_vfo 0 VFOA", "\\set_vfo VFOB"}))
        << "no volume: the daemon has not listed AF";
}

// Replies cut in the middle of their lines, a status glued to its data line:
// every block is decoded all the same.
TEST_F(RigctldClientTest, RepliesCutAcrossReads)
{
    // In these arguments "\\n" is a backslash and an n, which the peer has to turn into a line
    // end. The answer for VFOA has its status glued to "Split: 1", the one for VFOB has not.
    FakeRigctld fake({QStringLiteral("--halves"), QStringLiteral("--answer"),
                      QStringLiteral("get_vfo_info VFOA=get_vfo_info: VFOA\\nFreq: 7074000\\nMode: PKTUSB\\nWidth: "
                                     "3000\\nSplit: 1RPRT 0\\n"),
                      QStringLiteral("--answer"),
                      QStringLiteral("get_vfo_info VFOB=get_vfo_info: VFOB\\nFreq: 7076000\\nMode: USB\\nRPRT 0\\n")});
    ASSERT_TRUE(fake.isRunning());
    ASSERT_TRUE(open(fake.port()));
    rigctld.pollRigctlCommands();
    // One block for each VFO: VFOA's frequency goes to rxCycles, VFOB's to altCycles.
    ASSERT_TRUE(waitForBlocks(2));
    ASSERT_TRUE(rigctld.getRadioReport(report));
    EXPECT_EQ(report.rxCycles, 7074000u);
    EXPECT_EQ(report.currentMode, 13u);
    EXPECT_EQ(report.mFilterHz, 3000);
    // Shows that the glued "RPRT 0" was cut off before the split value was decoded.
    EXPECT_EQ(report.splitStatus, '1');
    EXPECT_EQ(report.altCycles, 7076000u);
}

// The steps share one client and build on each other: refused addresses, a port nobody listens on,
// a second open, then a hang-up. Moving a step changes the connection state and the losses that
// the next one starts from.
TEST_F(RigctldClientTest, OpeningRefusalsAndLosses)
{
    LogCapture log;
    QString error;
    EXPECT_FALSE(rigctld.openTCPRadio(QString(), 4532, &error));
    EXPECT_TRUE(log.contains(QStringLiteral("openTCPRadio:start:missing host")));
    EXPECT_FALSE(rigctld.openTCPRadio(QStringLiteral("127.0.0.1:0"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(rigctld.openTCPRadio(QStringLiteral("127.0.0.1"), &error)) << "no port";

    // Nobody listens: the loss is reported, not as the daemon's hang-up.
    ASSERT_TRUE(rigctld.openTCPRadio(QStringLiteral("127.0.0.1"), rigctldFreePort(), &error));
    // The open returned true because the attempt had begun; its failure arrives later through the
    // connectionLost hook.
    ASSERT_TRUE(TestWait::until([this] { return !losses.isEmpty(); }));
    EXPECT_FALSE(lostByPeer);
    EXPECT_FALSE(rigctld.isConnected());
    // A known value is put in first, so a refused getRadioReport() that touched the frequency
    // would show.
    report.setRxCycles(7000000);
    EXPECT_FALSE(rigctld.getRadioReport(report));
    EXPECT_FALSE(report.reportAvailable);
    EXPECT_EQ(report.rxCycles, 7000000u);

    // Opening what is open disconnects it.
    FakeRigctld fake({QStringLiteral("--hangup-after"), QStringLiteral("1")});
    ASSERT_TRUE(open(fake.port()));
    // The second call works as a switch: it closes the connection and returns false, so a caller
    // must not read false only as a failed attempt.
    EXPECT_FALSE(rigctld.openTCPRadio(QStringLiteral("127.0.0.1"), fake.port(), &error));
    EXPECT_FALSE(rigctld.isConnected());
    EXPECT_TRUE(log.contains(QStringLiteral("openTCPRadio:already connected to 127.0.0.1")));

    // The daemon hangs up in the middle of a batch.
    losses.clear();
    // The loss recorded earlier was cleared just before; otherwise the wait for the hang-up would
    // end at once.
    ASSERT_TRUE(open(fake.port()));
    rigctld.pollRigctlCommands();
    ASSERT_TRUE(TestWait::until([this] { return !losses.isEmpty(); }));
    EXPECT_TRUE(lostByPeer);
    // Without a connection, sending and closing each leave a log line and return, so callers need
    // not check the state first.
    rigctld.sendRigctlSocketMessage(QStringLiteral("get_freq"), true);
    EXPECT_TRUE(log.contains(QStringLiteral("sendRigctlSocketMessage:command:[get_freq] Error - Socket is not connected")));
    rigctld.closeTCPSocketRadio();
    EXPECT_TRUE(log.contains(QStringLiteral("closeTCPSocketRadio:Already Closed")));
}

// The keyer's radio CW: one plain "send_morse" line, a line break in the
// text left out so it cannot start a command of its own; the real daemon
// answers that very line with success.
TEST_F(RigctldClientTest, RadioCWIsOnePlainSendMorseLineTheDaemonAccepts)
{
    FakeRigctld fake;
    ASSERT_TRUE(fake.isRunning());
    ASSERT_TRUE(open(fake.port()));
    // The returned bytes are the text as sent: "TEST\nK1ABC" closes up to "TESTK1ABC", with no
    // space put in for the line break.
    EXPECT_EQ(rigctld.sendRadioCWText("CQ TEST\nK1ABC", {}), QByteArray("CQ TESTK1ABC"));
    const QString line = QStringLiteral("\\send_morse CQ TESTK1ABC");
    ASSERT_TRUE(TestWait::until([&] { return fake.received().contains(line); }));
    // A second line would mean that the text had been split or sent twice.
    EXPECT_EQ(fake.received().filter(QStringLiteral("send_morse")).size(), 1);
    EXPECT_FALSE(rigctld.radioCWSpeedRange()) << "the daemon takes no speed";

    if (!RealRigctld::installed())
        GTEST_SKIP() << "rigctld (libhamlib-utils) is not installed";
    RealRigctld daemon;
    ASSERT_TRUE(daemon.isReady());
    // A plain socket goes around the client, so the daemon's raw reply to exactly this line can be
    // compared.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, daemon.port());
    ASSERT_TRUE(socket.waitForConnected(TestWait::limitMs));
    socket.write(line.toUtf8() + '\n');
    QByteArray reply;
    // The reply may come in pieces, so they are gathered up to the line end, with at most 50 ms of
    // waiting in each round. The result of the wait is not looked at: after a timeout the
    // comparison below fails and shows what did arrive.
    TestWait::until([&] {
        socket.waitForReadyRead(50);
        reply += socket.readAll();
        return reply.endsWith('\n');
    });
    EXPECT_EQ(reply, QByteArray("RPRT 0\n"));
}

// A daemon answering faster than the polls read: only the newest replies wait.
TEST_F(RigctldClientTest, RepliesPastTheQueueBoundDropTheOldest)
{
    FakeRigctld fake;
    ASSERT_TRUE(fake.isRunning());
    ASSERT_TRUE(open(fake.port()));
    LogCapture log;
    // 44 more than the queue holds, and nothing reads in between, so the oldest replies have to
    // go.
    const int sent = int(RigctldCommandSet::mostQueuedReports) + 44;
    for (int i = 0; i < sent; ++i)
        rigctld.sendRigctlSocketMessage(QStringLiteral("get_ptt"), true);
    // The count stops at the bound and cannot show that anything was dropped, so the test waits
    // for the log line and checks the count afterwards.
    ASSERT_TRUE(TestWait::until([&] { return log.contains(QStringLiteral("replies waiting, dropped the")); }));
    EXPECT_EQ(rigctld.queuedReportCount(), RigctldCommandSet::mostQueuedReports);
}
