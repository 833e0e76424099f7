/*
 * Checks how ListenersController turns stored settings, check boxes and the port field into
 * running or stopped listeners. Each controller is built on settings objects and a fake host,
 * which records the tool tips, failures, PTT requests and window raises that come back. Static
 * helpers for ports and tool tip text are called without a controller. Where a test opens a fixed
 * port, another program may hold it, so the port is compared only if the start succeeded, while
 * tool tips and log lines are checked in either case.
 */
#include "integration/listeners/DXLabRadio.h"
#include "integration/listeners/DXLabSettings.h"
#include "integration/wsjtx/ListenersController.h"
#include "integration/wsjtx/ListenersHost.h"
#include "integration/wsjtx/WsjtSettings.h"
#include "tests/support/LogCapture.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// The command server's radio, left quiet: these tests reach only the
// controller's steps.
class ListenersTestRadio : public DXLabRadio
{
public:
    bool radioConnected() const override { return connected; }
    bool radioDebug() const override { return false; }
    QString radioMappedUSBDMode() const override { return {}; }
    QString radioMappedLSBDMode() const override { return {}; }
    double currentRxMhz() const override { return 14.074; }
    double currentTxMhz() const override { return 14.074; }
    QString currentRadioMode() const override { return QStringLiteral("USB"); }
    int radioInSplit() const override { return 0; }
    int radioInTransmit() const override { return 0; }
    void setFrequencyMHzQueued(double) override {}
    void setTxFrequencyMHzQueued(double) override {}
    void setModeWithStringQueued(const QString &) override {}
    void queueFrequencyAndModeString(double, const QString &) override {}
    // The one queued request that is kept: the command server test reads it to see that stopping
    // released the transmitter.
    void setPTTQueued(const QString &state) override { ptt.append(state); }

    bool connected = false;
    QStringList ptt;
};

// Plain fields take the place of the program's window. A test sets the box states before it builds
// the controller and reads the recorded texts and counts afterwards.
class FakeListenersHost : public ListenersHost
{
public:
    bool dxlabServerBoxOn() const override { return dxlabBoxOn; }
    void setDXLabServerToolTip(const QString &text) override { dxlabToolTip = text; }
    DXLabRadio &dxlabRadio() override { return radio; }
    void bringUsFront() override { ++broughtFront; }

    ListenersTestRadio radio;
    bool dxlabBoxOn = false;
    QString dxlabToolTip;
    int broughtFront = 0;

    void wsjtxHeartbeat() override {}
    bool wsjtListenBoxOn() const override { return boxOn; }
    void setWsjtListenToolTip(const QString &text) override { toolTip = text; }
    // Stays empty while the listener starts without trouble, so the tests use an empty failure as
    // the sign that the port was really bound.
    void wsjtListenFailed(const QString &text) override { failure = text; }

    bool boxOn = true;
    QString toolTip;
    QString failure;
};

} // namespace

TEST(ListenersControllerTest, PortsNoUdpPortCanHaveRevertToTheDefault)
{
    struct Case
    {
        int stored;
        quint16 port;
        bool illegal;
    };
    // 65535 is the highest UDP port. Cut to 16 bits, 65536 would become 0 and 70000 would become
    // 4464, so the range has to be checked before the value is narrowed. 0 is refused too, since
    // binding to it would mean a port of the system's choosing.
    for (const Case c : {Case{2237, 2237, false}, Case{2238, 2238, false}, Case{65535, 65535, false},
                         Case{65536, 2237, true}, Case{70000, 2237, true}, Case{-1, 2237, true}, Case{0, 2237, true}}) {
        bool illegal = false;
        EXPECT_EQ(ListenersController::listenPort(c.stored, &illegal), c.port) << c.stored;
        EXPECT_EQ(illegal, c.illegal) << c.stored;
    }
}

TEST(ListenersControllerTest, IllegalStoredPortListensOnTheDefaultWithItsLogLine)
{
    LogCapture log;
    WsjtSettings settings;
    settings.udpPort.set(70000);
    FakeListenersHost host;
    DXLabSettings dxlabSettings;
    ListenersController controller(settings, dxlabSettings, host);
    controller.startListeningForWSJTX_UDP();
    EXPECT_TRUE(log.contains(QStringLiteral("startListeningForWSJTX_UDP:illegal port: 70000, reverting to: 2237")));
    // The tool tip shows the port in use, 2237, and not the stored 70000.
    EXPECT_EQ(host.toolTip, QStringLiteral("Look up and Log WSJT-X UDP Broadcasts on port 2237"));
    // Another listener may hold the port without sharing it on a busy machine.
    if (host.failure.isEmpty()) {
        EXPECT_EQ(controller.wsjtListenerStatus().port, 2237);
    }
    // Unticking the box must leave the listener stopped, whether or not the start above got its
    // port.
    controller.UDPWSJTBroadcastsCheckboxChanged(false);
    EXPECT_FALSE(controller.wsjtListenerStatus().listening);
    settings.udpPort.reset();
}

// The port field: a port is stored and a running listener moves to it; text
// no UDP port can be is refused with its reason and the stored port kept.
TEST(ListenersControllerTest, ThePortFieldStoresAPortAndRefusesTheRest)
{
    WsjtSettings settings;
    settings.udpPort.set(2237);
    FakeListenersHost host;
    DXLabSettings dxlabSettings;
    ListenersController controller(settings, dxlabSettings, host);
    // Just outside the range on both sides, negative, not a number, and empty: the answer is the
    // same refusal, naming the port that stays stored.
    for (const char *text : {"0", "65536", "-5", "port", ""}) {
        EXPECT_EQ(controller.wsjtPortFieldChanged(QString::fromLatin1(text)),
                  QStringLiteral("The WSJT-X UDP port must be a number from 1 to 65535; port 2237 is kept."))
            << text;
        EXPECT_EQ(settings.udpPort.value(), 2237) << text;
    }
    // Blanks around the number are accepted, and an empty answer means the port was stored.
    EXPECT_TRUE(controller.wsjtPortFieldChanged(QStringLiteral(" 2238 ")).isEmpty());
    EXPECT_EQ(settings.udpPort.value(), 2238);
    EXPECT_FALSE(controller.wsjtListenerStatus().listening); // the field starts no listener

    // Listening: the listener moves to the new port at once.
    const auto freePort = [] {
        // Binding to port 0 gets a free port from the system. The probe is destroyed on return,
        // which frees the port for the listener.
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        return probe.localPort();
    };
    // Stored while nothing listens, so the start that follows opens a port known to be free a
    // moment ago instead of 2238.
    ASSERT_TRUE(controller.wsjtPortFieldChanged(QString::number(freePort())).isEmpty());
    controller.startListeningForWSJTX_UDP();
    const quint16 next = freePort();
    EXPECT_TRUE(controller.wsjtPortFieldChanged(QString::number(next)).isEmpty());
    // No second start is called here: the change of the field alone has to bring the tool tip and
    // the listener to the new port.
    EXPECT_EQ(host.toolTip, QStringLiteral("Look up and Log WSJT-X UDP Broadcasts on port %1").arg(next));
    if (host.failure.isEmpty()) {
        EXPECT_EQ(controller.wsjtListenerStatus().port, next);
    }
    controller.stopListeningForWSJTX_UDP();
    settings.udpPort.reset();
}

TEST(ListenersControllerTest, BoxesReachTheListener)
{
    LogCapture log;
    WsjtSettings settings;
    FakeListenersHost host;
    DXLabSettings dxlabSettings;
    ListenersController controller(settings, dxlabSettings, host);
    // The box handlers pass their state on to the decoder, which can be asked for it without a
    // listener running.
    controller.wsjtLogAdifCheckBoxChanged(true);
    EXPECT_TRUE(controller.decoder().wsjtLogAdif());
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtLogAdifCheckBoxChanged: log ADIF:YES")));
    controller.wsjtDebugCheckBoxChanged(true);
    EXPECT_TRUE(controller.decoder().debug());
    // With a multicast group the text gains a second part; the earlier tests expect it to end
    // after the port.
    EXPECT_EQ(ListenersController::listenToolTip(2237, QStringLiteral("239.255.0.1")),
              QStringLiteral("Look up and Log WSJT-X UDP Broadcasts on port 2237, multicast group 239.255.0.1"));
}

TEST(ListenersControllerTest, CommandServerPortsNoTcpPortCanHaveRevertTo5002)
{
    // The same limits as for the UDP port, with 5002 as the fallback: 65535 passes, while 65536
    // and 0 are flagged as illegal.
    for (const auto &[stored, port, illegal] : {std::tuple{5002, 5002, false}, std::tuple{65535, 65535, false},
                                                std::tuple{65536, 5002, true}, std::tuple{70000, 5002, true},
                                                std::tuple{-1, 5002, true}, std::tuple{0, 5002, true}}) {
        bool bad = false;
        EXPECT_EQ(ListenersController::commanderPort(stored, &bad), port) << stored;
        EXPECT_EQ(bad, illegal) << stored;
    }
}

TEST(ListenersControllerTest, CommandServerBoxStartsAndStopsTheServer)
{
    LogCapture log;
    WsjtSettings settings;
    DXLabSettings dxlabSettings;
    dxlabSettings.commanderEmulationPort.set(70000);
    FakeListenersHost host;
    // The radio reports itself connected for the whole test, from the start of the server to the
    // PTT request at its stop.
    host.radio.connected = true;
    ListenersController controller(settings, dxlabSettings, host);
    controller.DXLabTCPServerCheckboxChanged(true);
    EXPECT_TRUE(log.contains(QStringLiteral("startListeningForWSJT_TCP:illegal port: 70000, reverting to: 5002")));
    EXPECT_EQ(host.dxlabToolTip, QStringLiteral("Enable TCP Control of Vellumar Radio on port 5002"));
    // Another program may hold 5002 on a busy machine; then the start is only logged.
    if (controller.dxlabServer().isRunning()) {
        EXPECT_EQ(controller.dxlabServer().serverPort(), 5002);
        // The server is bound to the loopback address, so programs on other machines can't reach
        // it.
        EXPECT_EQ(controller.dxlabServer().serverAddress(), QHostAddress(QHostAddress::LocalHost));
    } else {
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("QBDXLabServer:Error starting server: ")));
    }
    controller.DXLabTCPServerCheckboxChanged(false);
    EXPECT_FALSE(controller.dxlabServer().isRunning());
    // One OFF in total: starting the server sends no PTT request and stopping it sends a single
    // one. This is expected even when port 5002 was taken and the server did not run.
    EXPECT_EQ(host.radio.ptt, QStringList{QStringLiteral("OFF")});
    dxlabSettings.commanderEmulationPort.reset();
}

TEST(ListenersControllerTest, WakeupListensOnlyWhenStartedAndRaisesTheWindow)
{
    WsjtSettings settings;
    DXLabSettings dxlabSettings;
    FakeListenersHost host;
    ListenersController controller(settings, dxlabSettings, host);
    // Start-up calls the start only while "listen_for_wake_up" is on; the
    // program's own test sends the datagram to port 9930.
    EXPECT_FALSE(controller.wakeupListener().listening());
    // Raising the signal by hand tests the connection from listener to host without a datagram.
    // The count is read straight after, so the handler has to run within the emit.
    emit controller.wakeupListener().wakeupRequested();
    EXPECT_EQ(host.broughtFront, 1);
    // Stopping a listener that was not started must do no harm and leave it not listening.
    controller.stopListeningForWakeup();
    EXPECT_FALSE(controller.wakeupListener().listening());
}
