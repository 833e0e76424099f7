/*
 * Runs the DXLab server on a real TCP port with a fake radio behind it and talks to it through
 * client processes or sockets. The server works beside the test, so a test first waits for an
 * answer, a log line or a client count and only then checks the radio. Covered are answers and
 * their order, a missing radio, stopping, disconnecting, the listening address and the limit on
 * clients.
 */
#include "integration/listeners/QBDXLabServer.h"
#include "tests/integration/listeners/FakeDXLabRadio.h"
#include "tests/integration/listeners/DXLabServerTestClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

namespace {

// The port is known only once the server has started, so clients must ask serverPort() after this
// has returned true.
bool dxlabServerStartOnFreePort(QBDXLabServer &server)
{
    // Port 0 leaves the choice to the system: tests run beside each other.
    return server.startOnPort(0) && server.serverPort() != 0;
}

} // namespace

TEST(QBDXLabServerTest, QueriesInOneReadAreAnsweredInOrderAndSetsReachTheRadio)
{
    FakeDXLabRadio radio;
    QBDXLabServer server(radio);
    ASSERT_TRUE(dxlabServerStartOnFreePort(server));
    EXPECT_TRUE(server.isRunning());
    DXLabServerTestClient client(server.serverPort());
    ASSERT_TRUE(client.started());

    ASSERT_TRUE(client.send("<command:10>CmdGetFreq<parameters:0><command:12>CmdGetTXFreq<parameters:0>"));
    // The read asks for the exact length of both answers: 12 + 10 characters for the first and 14
    // + 10 for the second make 46.
    EXPECT_EQ(client.read(46), QStringLiteral("got:<CmdFreq:10> 14074.000<CmdTXFreq:10> 14075.000"));

    // A command cut by the client's writes is carried out once it is whole.
    ASSERT_TRUE(client.send("<command:10>CmdSetMode<parameters:40><xcvrmode:6>DA"));
    ASSERT_TRUE(client.send("TA-U<preservesplitanddual:1>Y<command:8>CmdSplit<parameters:0>"));
    // Waiting for this answer also orders the test: CmdSplit follows CmdSetMode in the stream, so
    // the mode call has been recorded by the time the answer is here.
    EXPECT_EQ(client.read(15), QStringLiteral("got:<CmdSplit:3>OFF"));
    EXPECT_EQ(radio.calls(), QStringList{QStringLiteral("mode PKTUSB")});

    // Bytes that are not UTF-8 are dropped and the connection is read on.
    ASSERT_TRUE(client.send("\\xff\\xfe"));
    radio.split = 1;
    ASSERT_TRUE(client.send("<command:8>CmdSplit<parameters:0>"));
    EXPECT_EQ(client.read(14), QStringLiteral("got:<CmdSplit:2>ON"));
}

TEST(QBDXLabServerTest, WithoutARadioNothingIsAnsweredAndTheConnectionStays)
{
    LogCapture log;
    FakeDXLabRadio radio;
    radio.connected = false;
    QBDXLabServer server(radio);
    ASSERT_TRUE(dxlabServerStartOnFreePort(server));
    DXLabServerTestClient client(server.serverPort());
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.send("<command:10>CmdGetFreq<parameters:0><command:5>CmdTX<parameters:0>"));
    // No answer will come to wait for, so the log line is the sign that the server has handled the
    // read.
    ASSERT_TRUE(TestWait::until([&] {
        return log.contains(QStringLiteral("QBDXLabServer:radio_connected:NO, msg:<-[10>CmdGetFreq<parameters:0>]"));
    }));
    // The second command of the same read is not even logged: without a radio the rest of the read
    // is left.
    EXPECT_FALSE(log.contains(QStringLiteral("5>CmdTX")));
    radio.connected = true;
    ASSERT_TRUE(client.send("<command:10>CmdGetFreq<parameters:0>"));
    EXPECT_EQ(client.read(22), QStringLiteral("got:<CmdFreq:10> 14074.000"));
    // The earlier CmdTX was dropped, not kept for later; otherwise the radio would have been keyed
    // once it was connected.
    EXPECT_TRUE(radio.calls().isEmpty());
}

TEST(QBDXLabServerTest, StoppingUnkeysTheRadioAndClosesTheClients)
{
    LogCapture log;
    FakeDXLabRadio radio;
    QBDXLabServer server(radio);
    ASSERT_TRUE(dxlabServerStartOnFreePort(server));
    DXLabServerTestClient client(server.serverPort());
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.send("<command:5>CmdTX<parameters:0>"));
    // A successful send only means that the client wrote the bytes. The stop must come after the
    // radio was keyed, or there would be nothing to unkey.
    ASSERT_TRUE(TestWait::until([&] { return radio.calls().contains(QStringLiteral("ptt ON")); }));
    server.stop();
    EXPECT_EQ(client.waitClose(), QStringLiteral("closed"));
    EXPECT_EQ(radio.calls().last(), QStringLiteral("ptt OFF"));
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(log.contains(QStringLiteral("QBDXLabServer:Stopped:radio_connected:YES")));
    // The sockets go away a little after stop() returns, so the count is waited for.
    ASSERT_TRUE(TestWait::until([&] { return server.clientCount() == 0; }));
    EXPECT_TRUE(log.contains(QStringLiteral("QBDXLabServer:Client Disconnected, 0 sockets remain")));
}

TEST(QBDXLabServerTest, DisconnectAllClosesTheClientsAndKeepsAccepting)
{
    FakeDXLabRadio radio;
    QBDXLabServer server(radio);
    ASSERT_TRUE(dxlabServerStartOnFreePort(server));
    {
        DXLabServerTestClient client(server.serverPort());
        ASSERT_TRUE(client.started());
        // The client can count as connected before the server has taken the connection, and
        // disconnectAll would then find nobody to close.
        ASSERT_TRUE(TestWait::until([&] { return server.clientCount() == 1; }));
        server.disconnectAll();
        EXPECT_EQ(client.waitClose(), QStringLiteral("closed"));
    }
    DXLabServerTestClient again(server.serverPort());
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.send("<command:10>CmdGetFreq"));
    EXPECT_EQ(again.read(22), QStringLiteral("got:<CmdFreq:10> 14074.000"));
    EXPECT_TRUE(radio.calls().isEmpty()) << "no transmit change without a stop";
}

TEST(QBDXLabServerTest, ListensOnLoopbackUnlessOpenedAndReportsAFailedStart)
{
    FakeDXLabRadio radio;
    QBDXLabServer server(radio);
    // The same server object is started, stopped and started again; only the second argument opens
    // it to addresses other than loopback.
    ASSERT_TRUE(server.startOnPort(0));
    EXPECT_EQ(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
    server.stop();
    ASSERT_TRUE(server.startOnPort(0, true));
    EXPECT_EQ(server.serverAddress(), QHostAddress(QHostAddress::Any));
    server.stop();

    LogCapture log;
    // Holds a port for the rest of the test, so that the second server's attempt to listen on it
    // fails.
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost));
    QBDXLabServer second(radio);
    EXPECT_FALSE(second.startOnPort(busy.serverPort()));
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("QBDXLabServer:Error starting server: ")));
}

// Clients past the bound are closed at once (logged once); when one leaves,
// a new one is served again.
TEST(QBDXLabServerTest, ClientsPastTheBoundAreClosedAtOnceAndOneLeavingMakesRoom)
{
    LogCapture log;
    FakeDXLabRadio radio;
    QBDXLabServer server(radio);
    ASSERT_TRUE(dxlabServerStartOnFreePort(server));
    // Sockets can be neither copied nor moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    const int extra = 4;
    for (int i = 0; i < QBDXLabServer::maximumClients + extra; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
    }
    // A socket that is still connecting is not in UnconnectedState, so only those the server has
    // closed are counted.
    const auto closedCount = [&] {
        int closed = 0;
        for (const auto &client : clients)
            closed += client->state() == QAbstractSocket::UnconnectedState ? 1 : 0;
        return closed;
    };
    // With room for 16 clients, 20 connect and exactly 4 must be closed.
    ASSERT_TRUE(TestWait::until([&] { return closedCount() == extra; }));
    EXPECT_EQ(server.clientCount(), QBDXLabServer::maximumClients);
    // Four clients are turned away but the message appears once, so a flood of connections does
    // not fill the log.
    EXPECT_EQ(log.count(QStringLiteral("already: no more until one leaves")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("16 sockets connected already")));

    for (auto &client : clients)
        if (client->state() == QAbstractSocket::ConnectedState) {
            client->disconnectFromHost();
            // Only one client leaves, so exactly one place becomes free.
            break;
        }
    // The place is free only when the server has noticed the disconnect; a client connecting
    // earlier could still be turned away.
    ASSERT_TRUE(TestWait::until([&] { return server.clientCount() == QBDXLabServer::maximumClients - 1; }));
    DXLabServerTestClient again(server.serverPort());
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.send("<command:10>CmdGetFreq<parameters:0>"));
    EXPECT_EQ(again.read(22), QStringLiteral("got:<CmdFreq:10> 14074.000"));
}
