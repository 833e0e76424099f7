// The TCI client against the python TCI server on 127.0.0.1: the connection,
// the status poll, the family's messages, the transport the connection
// lifecycle opens, and what the server may throw at it.

#include "core/UserAlert.h"
#include "rig/core/RadioCapabilities.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigReport.h"
#include "rig/tci/TciClient.h"
#include "rig/tci/TciCommandSet.h"
#include "rig/tci/TciRadioLink.h"
#include "tests/rig/tci/FakeTciServer.h"
#include "tests/support/LogCapture.h"

#include <QTcpServer>
#include <future>
#include <gtest/gtest.h>

namespace {

// The radio type the tests select; the refused-connection test expects it to be named SunSDR2 PRO
// in the alert.
constexpr int sunSdr2Pro = 149;

// Runs the client and the command set straight against the server, with no radio link between
// them. Members are destroyed in reverse order, so the command set goes before the client it
// refers to, and the client before the server process.
struct TciFixture : ::testing::Test
{
    explicit TciFixture(const QStringList &pushed = {}) : server(pushed) {}

    void SetUp() override
    {
        // The port is 0 when the first line the server printed is not a number; a fatal failure
        // here keeps the test body from running.
        ASSERT_GT(server.port(), 0) << "the python websockets module is missing";
        commands.selectModel(sunSdr2Pro);
        commands.setCapabilities(RadioCapabilities::forType(sunSdr2Pro));
        // Starting values that pushed frames replace: the 1.6 test expects 1.6 in place of this
        // 2.0, and 144.2 MHz, which lies under this 160 MHz limit, to be refused once the server
        // has pushed 75 MHz.
        report.tciProtocolVersion = 2.0;
        report.vfo_limit_high = 160000000;
    }

    // Returns void because ASSERT_TRUE returns from the function it stands in; a failure ends this
    // helper and is recorded, but the calling test goes on to its next line.
    void connectClient()
    {
        client.openSunSDRRadio(server.url());
        ASSERT_TRUE(TestWait::until([this] { return client.webSocketConnected(); }));
    }
    // Polls until the report shows what the server pushed.
    bool pollUntil(const std::function<bool()> &condition)
    {
        // Each try polls first and checks afterwards, since received frames wait in a queue and
        // reach the report only through getRadioReport.
        return TestWait::until([&] {
            commands.getRadioReport(report);
            return condition();
        });
    }
    // What the server got from the first frame matching from on.
    QStringList receivedSince(const QString &marker)
    {
        const QStringList frames = server.received();
        // The last match counts and the marker itself is left out. The list is empty both when
        // nothing followed the marker and when the marker never arrived.
        const qsizetype from = frames.lastIndexOf(marker);
        return from < 0 ? QStringList() : frames.mid(from + 1);
    }
    // A frame that cannot be mistaken: everything sent before it has arrived once it has.
    void mark(const QString &text)
    {
        // The frame arrives as "mark:<text>;", the form receivedSince needs. Each text may be used
        // once in a test: waitForFrame looks through all lines so far, so a repeated text would
        // match the earlier frame at once.
        client.sendWebSocketMessage(QStringLiteral("mark"), text);
        ASSERT_TRUE(server.waitForFrame(QStringLiteral("mark:") + text + ';'));
    }

    FakeTciServer server;
    TciClient client;
    TciCommandSet commands{client};
    RigReport report;
    LogCapture log;
};

struct TciOneSixFixture : TciFixture
{
    // The pushed values agree with each other: the DDS centre 14000000 plus the IF offset 74000 is
    // the VFO's 14074000.
    TciOneSixFixture()
        : TciFixture({"protocol:fake,1.6;", "vfo_limits:10000,75000000;", "dds:0,14000000;", "if:0,0,74000;",
                      "vfo:0,0,14074000;", "modulation:0,usb;"})
    {
    }
};

} // namespace

TEST_F(TciOneSixFixture, PollsAppliesAndTunesThroughDdsBeforeOneSeven)
{
    connectClient();
    // The pushed frames arrive one by one: the mode comes after the frequency.
    ASSERT_TRUE(pollUntil([this] { return report.rxCycles == 14074000 && report.currentMode == 12u; }));
    EXPECT_DOUBLE_EQ(report.tciProtocolVersion, 1.6);
    EXPECT_TRUE(commands.sunCanClear());
    // canTune takes megahertz while the pushed limits are in hertz: 14.074 lies within 10000 to
    // 75000000, 144.2 above it.
    EXPECT_TRUE(commands.canTune(14.074));
    EXPECT_FALSE(commands.canTune(144.2));

    // An S-meter query at every poll, the sensors asked for once.
    mark("polled");
    // The number of polls pollUntil made is not known, so the two counted ones come after a mark.
    // The sensor request went out in the earlier polls, which is why it is counted over all
    // frames.
    commands.getRadioReport(report);
    commands.getRadioReport(report);
    mark("twice");
    EXPECT_EQ(receivedSince("mark:polled;"), (QStringList{"rx_smeter:0,0;", "rx_smeter:0,0;", "mark:twice;"}));
    EXPECT_EQ(server.received().count("rx_sensors_enable:true,1000;"), 1);

    // The frequency is the DDS centre less the IF offset.
    commands.setHertz(14074000);
    // With the pushed offset, 14074000 less 74000 gives the expected dds value 14000000; mode 18
    // goes out as nfm.
    commands.setModeNumeric(18);
    mark("tuned");
    EXPECT_EQ(receivedSince("mark:twice;"), (QStringList{"dds:0,14000000;", "modulation:0,nfm;", "mark:tuned;"}));
}

TEST_F(TciFixture, FromOneSevenTunesTheChannelsAndSplitsByOffset)
{
    connectClient();
    ASSERT_TRUE(server.command("send protocol:fake,1.7;"));
    ASSERT_TRUE(server.command("send vfo:0,0,14074000;"));
    // The protocol version must have reached the report before tuning, because it decides the
    // message: below 1.7 a dds frame, here a vfo frame.
    ASSERT_TRUE(pollUntil([this] { return report.tciProtocolVersion == 1.7 && report.rxCycles == 14074000; }));
    mark("start");
    commands.setHertz(14074000);
    // A zero offset only switches split off; no frequency is sent for channel 1.
    commands.setSplitkHz(0.0, 0, 0);
    mark("zero");
    // The offset is in kilohertz and is added to 14074000: 1.5 gives 14075500 on channel 1, sent
    // before split is enabled. The next call's half hertz becomes a whole one, giving 14073999.
    commands.setSplitkHz(1.5, 0, 0);
    commands.setSplitkHz(-0.0005, 0, 0); // rounds to the nearest hertz, halves away from zero
    commands.setSplit(false);
    mark("split");
    EXPECT_EQ(receivedSince("mark:start;"), (QStringList{"vfo:0,0,14074000;", "split_enable:0,false;", "mark:zero;",
                                                        "vfo:0,1,14075500;", "split_enable:0,true;",
                                                        "vfo:0,1,14073999;", "split_enable:0,true;",
                                                        "split_enable:0,false;", "mark:split;"}));
    EXPECT_FALSE(server.received().contains("rx_smeter:0,0;") && receivedSince("mark:start;").contains("rx_smeter:0,0;"));
}

TEST_F(TciFixture, KeysOnlyWhenTheRadioAllowsTransmitAndSendsTheOtherOperations)
{
    connectClient();
    mark("start");
    // Keying without tx_enable still returns true, but only the log shows it: the first frame
    // after the mark is the trx false of the unkeying below.
    EXPECT_TRUE(commands.setRadioPTT(true));
    EXPECT_TRUE(log.contains("setRadioPTT:!tx_enable"));
    EXPECT_TRUE(commands.setRadioPTT(false));
    ASSERT_TRUE(server.command("send tx_enable:0,true;"));
    // The permission counts once a poll has put it in the report, so the second attempt to key has
    // to wait for that.
    ASSERT_TRUE(pollUntil([this] { return report.tx_enable == '1'; }));
    commands.setRadioPTT(true);
    // Both ends of the scales: 255 is full volume and goes out as 0, squelch 0 goes out as -140.
    commands.setRadioVolume(255);
    commands.setRadioSquelch(0);
    commands.setSecondReceiver(false);
    commands.setCWSpeed(24);
    // Characters that are separators in a TCI message are replaced within the text: colon by ^,
    // comma by ~ and semicolon by *.
    commands.sendCWText(QStringLiteral("CQ: TEST, K1ABC;"));
    commands.stopCW();
    // Choosing VFO '1' enables receiver 1 and asks for its centre and mode; the mode set next is
    // then addressed to receiver 1 instead of 0.
    commands.setVFO('1');
    commands.setModeNumeric(7);
    mark("done");
    EXPECT_EQ(receivedSince("mark:start;"),
              (QStringList{"trx:0,false;", "trx:0,true;", "volume:0;", "sql_level:0,-140;", "rx_enable:1,false;",
                           "cw_macros_speed:24;", "cw_macros:0,CQ^ TEST~ K1ABC*;", "cw_macros_stop;",
                           "rx_enable:1,true;", "dds:1;", "modulation:1;", "modulation:1,lsb;", "mark:done;"}));

    // The Colibri takes no PTT: nothing goes out, the caller beeps.
    commands.selectModel(TciCommandSet::expElecColibriType);
    EXPECT_FALSE(commands.setRadioPTT(false));
}

// The keyer's radio CW: the text stays one argument of one message; the
// ExpElec Colibri takes no speed.
TEST_F(TciFixture, RadioCWIsOneMessageAndTheColibriTakesNoSpeed)
{
    connectClient();
    mark("start");
    // The returned text is the one passed in, semicolons included; only the frame carries the
    // replacements.
    EXPECT_EQ(commands.sendRadioCWText("CQ;TX;", {}), QByteArray("CQ;TX;"));
    commands.setRadioCWSpeed(30);
    commands.stopRadioCW();
    EXPECT_EQ(commands.radioCWSpeedRange()->lowest, 6);
    commands.selectModel(TciCommandSet::expElecColibriType);
    commands.setRadioCWSpeed(20);
    EXPECT_FALSE(commands.radioCWSpeedRange());
    mark("done");
    EXPECT_EQ(receivedSince("mark:start;"),
              (QStringList{"cw_macros:0,CQ*TX*;", "cw_macros_speed:30;", "cw_macros_stop;", "mark:done;"}));
}

TEST_F(TciFixture, RefusesArgumentsThatWouldEndTheMessageEarly)
{
    connectClient();
    mark("start");
    // A semicolon ends a TCI message, so an argument holding one is refused, as is one with a line
    // break. The whole message is dropped and logged, and the valid third one still goes out.
    commands.sendWebSocketMessage(QStringLiteral("spot"), {"K1ABC;X", "cw", "14025000", "0", "hi"});
    commands.sendWebSocketMessage(QStringLiteral("spot"), {"K1ABC", "cw\n", "14025000", "0", "hi"});
    commands.sendWebSocketMessage(QStringLiteral("spot"), {"K1ABC", "cw", "14025000", "0", "hi"});
    mark("done");
    EXPECT_EQ(receivedSince("mark:start;"), (QStringList{"spot:K1ABC,cw,14025000,0,hi;", "mark:done;"}));
    EXPECT_EQ(log.count("Error - refused"), 2);
}

TEST_F(TciFixture, SurvivesWhatTheServerThrowsAtIt)
{
    connectClient();
    ASSERT_TRUE(server.command("empty"));
    ASSERT_TRUE(server.command("binary 4096"));
    ASSERT_TRUE(server.command("big 1048576"));
    ASSERT_TRUE(server.command("send ready"));
    ASSERT_TRUE(server.command("send vfo:0,0,7074000"));
    // Frames are applied in order, so once the frequency shows, the ready before it has been
    // handled too. Both were sent without a closing semicolon.
    ASSERT_TRUE(pollUntil([this] { return report.rxCycles == 7074000; }));
    EXPECT_EQ(report.radioReady, '1');
    EXPECT_TRUE(log.contains("didReceiveMessage:null message"));
    EXPECT_TRUE(log.contains("websocket:didReceiveData:4096 bytes"));
    EXPECT_TRUE(log.contains("didReceiveMessage:message of 1048576 characters dropped"));
    EXPECT_TRUE(client.webSocketConnected());
}

TEST_F(TciFixture, ReconnectsWithAnEmptyQueue)
{
    // The test learns from the logged frame that it arrived, because polling for it would take it
    // off the queue.
    client.setDebugEnabled([] { return true; });
    connectClient();
    ASSERT_TRUE(server.command("send vfo:0,0,7074000;"));
    // Queued, never polled: the next connection starts without it.
    ASSERT_TRUE(TestWait::until([this] { return log.contains("websocket:didReceiveMessage:<-[vfo:0,0,7074000;]"); }));
    client.closeSunSDRRadio();
    EXPECT_TRUE(log.contains("closeSunSDR:disconnect"));
    ASSERT_TRUE(server.waitForLine("disconnected"));
    client.closeSunSDRRadio();
    EXPECT_TRUE(log.contains("closeSunSDR:Already Closed"));
    // Without a connection a poll reports false, and a message is logged as an error instead of
    // being kept for later.
    EXPECT_FALSE(commands.getRadioReport(report));
    client.sendWebSocketMessage(QStringLiteral("trx_count"));
    EXPECT_TRUE(log.contains("sendWebSocketMessage:->key:[trx_count] args:[] Error - Socket is not connected"));
    connectClient();
    commands.getRadioReport(report);
    // This server pushes nothing on connecting, so a frequency here could only come from the
    // previous connection's queue.
    EXPECT_EQ(report.rxCycles, 0u);
}

namespace {

struct TciLinkFixture : TciFixture
{
    TciLinkFixture()
    {
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) { alerts.append(alert); });
    }
    // The presenter is shared by the whole program and captures this fixture, so it is cleared
    // before the members, alerts among them, are destroyed.
    ~TciLinkFixture() override { UserAlertPresenter::setPresenter({}); }

    RadioLink::PortSettings settings(const QString &url) const
    {
        RadioLink::PortSettings s;
        s.portType = RigPreferences::TciServer;
        s.portName = url;
        s.radioType = sunSdr2Pro;
        return s;
    }

    NullRadioLink serial;
    int lost = 0;
    QStringList connectedUrls;
    // Declared after the counter and the list its hooks write to, so that they outlive it.
    TciRadioLink link{serial, client,
                      TciRadioLink::Hooks{[this] { ++lost; }, [this](const QString &url) { connectedUrls.append(url); }}};
    QList<UserAlert> alerts;
};

} // namespace

TEST_F(TciLinkFixture, OpensIdentifiesAndClosesThroughTheConnectionLifecycle)
{
    link.setRigControlOn(true);
    QString failure;
    ASSERT_TRUE(link.openRadioPort(settings(server.url()), &failure));
    // The driver start's identification waits for the connection off the main thread.
    std::future<bool> identified = std::async(std::launch::async, [this] { return link.radioIsAvailable(sunSdr2Pro); });
    // A zero wait only asks whether the worker has finished; calling get() first would block the
    // main thread while the connection is still coming up.
    ASSERT_TRUE(TestWait::until([&] { return identified.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(identified.get());
    EXPECT_TRUE(server.waitForFrame("trx_count;"));
    EXPECT_TRUE(link.portIsOpen());
    EXPECT_EQ(connectedUrls, QStringList{server.url()});
    EXPECT_NE(link.radioModesSupported() & (std::uint64_t(1) << 22), 0u); // FM Narrow
    // Rig control goes off before the port closes, so this end is a wanted one: neither the lost
    // hook nor an alert is expected.
    link.setRigControlOn(false);
    link.closeRadioPort();
    ASSERT_TRUE(server.waitForLine("disconnected"));
    EXPECT_FALSE(link.portIsOpen());
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(alerts.isEmpty());

    // A serial port type is the wrapped link's.
    RadioLink::PortSettings serialPort = settings(QStringLiteral("/dev/ttyUSB0"));
    serialPort.portType = RigPreferences::Serial;
    EXPECT_FALSE(link.openRadioPort(serialPort, &failure));
    EXPECT_EQ(failure, QStringLiteral("No radio transport."));
}

TEST_F(TciLinkFixture, AServerThatVanishesSwitchesTheRigOffWithoutAnAlert)
{
    link.setRigControlOn(true);
    ASSERT_TRUE(link.openRadioPort(settings(server.url()), nullptr));
    ASSERT_TRUE(TestWait::until([this] { return client.webSocketConnected(); }));
    ASSERT_TRUE(server.command("drop"));
    ASSERT_TRUE(TestWait::until([this] { return lost == 1; }));
    EXPECT_FALSE(link.portIsOpen());
    EXPECT_FALSE(commands.getRadioReport(report));
    EXPECT_TRUE(log.contains("websocketDidDisconnect:websocket is disconnected:error:"));
    // A last look for an alert still on its way; the result is ignored because none should come.
    TestWait::until([this] { return !alerts.isEmpty(); }, std::chrono::milliseconds(0));
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(TciLinkFixture, ARefusedConnectionWithTheRigOnShowsTheFailure)
{
    // Listening without a given port lets the system pick a free one. The number is read before
    // closing, after which nothing listens there and a connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("ws://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    link.setRigControlOn(true);
    // Opening succeeds even here, as it does not wait for the connection; the refusal arrives
    // later through the hook and the alert.
    ASSERT_TRUE(link.openRadioPort(settings(url), nullptr));
    ASSERT_TRUE(TestWait::until([this] { return !alerts.isEmpty(); }));
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("TCI Failure."));
    EXPECT_TRUE(alerts.first().informativeText.startsWith(QStringLiteral("No TCI Server for SunSDR2 PRO on port %1\n").arg(url)))
        << alerts.first().informativeText.toStdString();
    EXPECT_TRUE(alerts.first().informativeText.contains(QStringLiteral("refused"), Qt::CaseInsensitive));
    std::future<bool> identified = std::async(std::launch::async, [this] { return link.radioIsAvailable(sunSdr2Pro); });
    ASSERT_TRUE(TestWait::until([&] { return identified.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // Identification has to end with false after a failed connection, not go on waiting.
    EXPECT_FALSE(identified.get());

    // With the rig off, only the log line.
    alerts.clear();
    link.setRigControlOn(false);
    ASSERT_TRUE(link.openRadioPort(settings(url), nullptr));
    // The first refusal logged one line, so the second line marks the end of this attempt; the
    // lost count stays at 1.
    ASSERT_TRUE(TestWait::until([this] { return log.count("websocketDidDisconnect") == 2; }));
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(alerts.isEmpty());
}
