#include "integration/wsjtx/ListenersController.h"
#include "integration/wsjtx/ListenersHost.h"
#include "integration/wsjtx/WsjtSenderFilter.h"
#include "integration/wsjtx/WsjtSettings.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class FakeListenersHost : public ListenersHost
{
public:
    void wsjtxHeartbeat() override {}
    bool wsjtListenBoxOn() const override { return boxOn; }
    void setWsjtListenToolTip(const QString &text) override { toolTip = text; }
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
    ListenersController controller(settings, host);
    controller.startListeningForWSJTX_UDP();
    EXPECT_TRUE(log.contains(QStringLiteral("startListeningForWSJTX_UDP:illegal port: 70000, reverting to: 2237")));
    EXPECT_EQ(host.toolTip, QStringLiteral("Look up and Log WSJT-X UDP Broadcasts on port 2237"));
    // Another listener may hold the port without sharing it on a busy machine.
    if (host.failure.isEmpty()) {
        EXPECT_EQ(controller.wsjtListenerStatus().port, 2237);
    }
    controller.UDPWSJTBroadcastsCheckboxChanged(false);
    EXPECT_FALSE(controller.wsjtListenerStatus().listening);
    settings.udpPort.reset();
}

TEST(ListenersControllerTest, BoxesReachTheListener)
{
    LogCapture log;
    WsjtSettings settings;
    FakeListenersHost host;
    ListenersController controller(settings, host);
    controller.wsjtLogAdifCheckBoxChanged(true);
    EXPECT_TRUE(controller.decoder().wsjtLogAdif());
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtLogAdifCheckBoxChanged: log ADIF:YES")));
    controller.wsjtDebugCheckBoxChanged(true);
    EXPECT_TRUE(controller.decoder().debug());
    EXPECT_EQ(ListenersController::listenToolTip(2237, QStringLiteral("239.255.0.1")),
              QStringLiteral("Look up and Log WSJT-X UDP Broadcasts on port 2237, multicast group 239.255.0.1"));
}

TEST(WsjtSenderFilterTest, AcceptsLoopbackAndOwnSubnetsOnly)
{
    const WsjtSenderFilter filter({{QHostAddress(QStringLiteral("192.168.1.10")), 24}});
    EXPECT_TRUE(filter.accepts(QHostAddress(QStringLiteral("127.0.0.1"))));
    EXPECT_TRUE(filter.accepts(QHostAddress(QStringLiteral("::ffff:127.0.0.1"))));
    EXPECT_TRUE(filter.accepts(QHostAddress(QStringLiteral("::1"))));
    EXPECT_TRUE(filter.accepts(QHostAddress(QStringLiteral("192.168.1.77"))));
    EXPECT_FALSE(filter.accepts(QHostAddress(QStringLiteral("192.168.2.77"))));
    EXPECT_FALSE(filter.accepts(QHostAddress(QStringLiteral("8.8.8.8"))));
}
