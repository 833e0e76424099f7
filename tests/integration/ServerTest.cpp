// The peer transport over real TCP on 127.0.0.1, with a discovery that needs
// no daemon.

#include "integration/Server.h"
#include "tests/integration/FakeServiceDiscovery.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Keeps what the server reports in counters and lists, in the order it came, so a test can wait
// for a total and then also see that nothing arrived twice. The flag that comes with a service is
// dropped.
struct RecordingServerDelegate : ServerDelegate
{
    int connections = 0;
    int stopped = 0;
    QList<ServerError> notStarted;
    QList<QByteArray> received;
    // One entry per lost connection. An empty optional stands for a normal end, so the size tells
    // how often and the entry tells why.
    QList<std::optional<ServerError>> lost;
    QStringList added;
    QStringList removed;

    void serverRemoteConnectionComplete(Server *) override { ++connections; }
    void serverStopped(Server *) override { ++stopped; }
    void serverDidNotStart(Server *, const ServerError &error) override { notStarted.append(error); }
    void serverDidAcceptData(Server *, const QByteArray &data) override { received.append(data); }
    void serverLostConnection(Server *, const std::optional<ServerError> &error) override { lost.append(error); }
    void serviceAdded(const DiscoveredService &service, bool) override { added.append(service.name); }
    void serviceRemoved(const DiscoveredService &service, bool) override { removed.append(service.name); }

    // TCP keeps no message boundaries, so tests wait for this sum over the batches and not for a
    // number of callbacks.
    qsizetype receivedBytes() const
    {
        qsizetype total = 0;
        for (const QByteArray &batch : received)
            total += batch.size();
        return total;
    }
};

class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.setDelegate(&delegate);
        ServerError error;
        ASSERT_TRUE(server.start(&error)) << error.description().toStdString();
        // Browsing is waited for and not checked once. The tests that read the browsed type or
        // call the discovery's listener depend on it having begun.
        ASSERT_TRUE(TestWait::until([&] { return discovery.browsing; }));
    }

    // A peer connected and reported to the delegate.
    std::unique_ptr<QTcpSocket> connectPeer()
    {
        // Taken before connecting, so the helper also works for a later peer: with one connection
        // already counted it waits for two.
        const int before = delegate.connections;
        auto peer = std::make_unique<QTcpSocket>();
        peer->connectToHost(QHostAddress::LocalHost, server.port());
        // EXPECT, because gtest's ASSERT macros return void and cannot stand in a function with a
        // result. After a timeout the socket is still returned and the test runs on, marked as
        // failed.
        EXPECT_TRUE(TestWait::until([&] { return delegate.connections == before + 1; }));
        return peer;
    }

    // The server works with the two members above it, so it must stay last. Members are destroyed
    // in reverse order, which ends the server while its discovery and delegate still exist.
    FakeServiceDiscovery discovery;
    RecordingServerDelegate delegate;
    Server server{discovery, QStringLiteral("VLMR_PROT")};
};

TEST_F(ServerTest, PublishesItsTypeOnTheChosenPortAndStopsPublishingWhileAPeerIsConnected)
{
    ASSERT_EQ(discovery.publications.size(), 1);
    // The bare protocol name is wrapped into a service type, and the same string must be used for
    // browsing below, or two programs would not find each other.
    EXPECT_EQ(discovery.publications.at(0).type, QStringLiteral("_VLMR_PROT._tcp."));
    EXPECT_EQ(discovery.publications.at(0).port, server.port());
    // The comparison above would also hold if both ports were 0, so a real port is checked
    // separately.
    EXPECT_NE(server.port(), 0);
    EXPECT_EQ(server.name(), QStringLiteral("Shack PC")) << "the published name is taken";
    EXPECT_EQ(server.payloadSize(), 128);
    EXPECT_EQ(discovery.browsedType, QStringLiteral("_VLMR_PROT._tcp."));

    auto peer = connectPeer();
    // Only the announcement ends here. The socket goes on listening, which is what lets a second
    // peer take over.
    EXPECT_FALSE(discovery.publishing);
    EXPECT_TRUE(server.listening());
}

TEST_F(ServerTest, ListensOnThisComputerOnlyUnlessOpenedToTheNetwork)
{
    EXPECT_EQ(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));

    Server open{discovery, QStringLiteral("VLMR_PROT")};
    // Chosen before start, as the address is checked once the server listens. AnyIPv4 is the
    // wildcard address, so peers on other machines can reach the port.
    open.setOpenToNetwork(true);
    ServerError error;
    ASSERT_TRUE(open.start(&error));
    EXPECT_EQ(open.serverAddress(), QHostAddress(QHostAddress::AnyIPv4));
    open.stop();
}

TEST_F(ServerTest, ThreeHundredBytesArriveAsOneBatch)
{
    auto peer = connectPeer();
    peer->write(QByteArray(300, 'x'));
    ASSERT_TRUE(peer->waitForBytesWritten(TestWait::limitMs));
    ASSERT_TRUE(TestWait::until([&] { return delegate.receivedBytes() == 300; }));
    // 300 bytes exceed the payload size of 128 and still come as one batch: that size does not cut
    // up incoming data.
    ASSERT_EQ(delegate.received.size(), 1);
    EXPECT_EQ(delegate.received.at(0), QByteArray(300, 'x'));
}

TEST_F(ServerTest, AFloodIsHandedOnInBoundedBatches)
{
    auto peer = connectPeer();
    const QByteArray flood(1024 * 1024, 'y');
    peer->write(flood);
    ASSERT_TRUE(TestWait::until([&] {
        // A timeout of 0 pushes out what the socket takes now and returns, so sending and
        // receiving take turns. A long wait here could hold up the reading that makes room for the
        // rest.
        peer->waitForBytesWritten(0);
        return delegate.receivedBytes() == flood.size();
    }));
    // The total has already matched, so this adds that no single batch went over the limit.
    for (const QByteArray &batch : delegate.received)
        EXPECT_LE(batch.size(), Server::readLimit);
}

TEST_F(ServerTest, TwoHundredBytesAreSentAndLogged)
{
    LogCapture log;
    auto peer = connectPeer();
    ServerError error;
    // 200 bytes are over the payload size of 128. That is worth a log line but is no failure: the
    // data must still reach the peer whole.
    ASSERT_TRUE(server.sendData(QByteArray(200, 'z'), &error));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Server:data is longer than the payloadSize:sendData:len:[200] payLoadSize:[128]")));
    // Lives outside the lambda, because the bytes may come in several pieces over several passes.
    QByteArray got;
    ASSERT_TRUE(TestWait::until([&] {
        peer->waitForReadyRead(0);
        got += peer->readAll();
        return got.size() == 200;
    }));
}

TEST_F(ServerTest, SendsFailWithTheirCodes)
{
    ServerError error;
    EXPECT_FALSE(server.sendData("x", &error)) << "no peer, no space reported yet";
    EXPECT_EQ(error.domain, QStringLiteral("ServerErrorDomain"));
    EXPECT_EQ(error.code, 4);

    auto peer = connectPeer();
    // With a peer present, an empty array gives code 5, apart from the 4 that means no room.
    EXPECT_FALSE(server.sendData(QByteArray(), &error));
    EXPECT_EQ(error.code, 5) << "nothing written";

    // A peer that does not read cannot make the program hold more than the limit.
    const QByteArray half(Server::writeLimit / 2 + 1, 'w');
    // Each piece is one byte more than half the limit. With a limit of 1000 that is 501: the first
    // fits, the second would make 1002. No wait stands between the two sends, so the first still
    // counts.
    EXPECT_TRUE(server.sendData(half, &error));
    EXPECT_FALSE(server.sendData(half, &error));
    EXPECT_EQ(error.code, 4);
}

TEST_F(ServerTest, ASecondPeerTakesOverWithoutALostConnection)
{
    auto first = connectPeer();
    auto second = connectPeer();
    // The old peer learns of its end through its own socket, so that socket is polled until it
    // sees the close.
    ASSERT_TRUE(TestWait::until([&] {
        first->waitForReadyRead(0);
        return first->state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(delegate.connections, 2);
    EXPECT_TRUE(delegate.lost.isEmpty());

    // Data from the new peer must reach the delegate, which shows that the takeover replaced the
    // connection and did not just close the old one.
    second->write("hello");
    ASSERT_TRUE(TestWait::until([&] { return delegate.receivedBytes() == 5; }));
}

TEST_F(ServerTest, ANormalDisconnectPublishesAgainUnderTheSameNameAndPort)
{
    const quint16 port = server.port();
    auto peer = connectPeer();
    peer->disconnectFromHost();
    ASSERT_TRUE(TestWait::until([&] { return delegate.lost.size() == 1; }));
    EXPECT_FALSE(delegate.lost.at(0).has_value()) << "a normal end carries no error";
    EXPECT_TRUE(discovery.publishing);
    // The first publication comes from the start in SetUp, the second from the disconnect.
    ASSERT_EQ(discovery.publications.size(), 2);
    EXPECT_EQ(discovery.publications.at(1).name, QStringLiteral("Shack PC"));
    EXPECT_EQ(discovery.publications.at(1).port, port);
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(delegate.stopped, 0);
}

TEST_F(ServerTest, BrowsingNeverReportsTheServersOwnService)
{
    // Type and domain are the same in both entries; they differ in the name.
    const DiscoveredService own{QStringLiteral("Shack PC"), server.protocol(), QStringLiteral("local.")};
    const DiscoveredService other{QStringLiteral("Laptop"), server.protocol(), QStringLiteral("local.")};
    discovery.listener()->serviceFound(own, true);
    discovery.listener()->serviceFound(other, false);
    EXPECT_EQ(delegate.added, QStringList{QStringLiteral("Laptop")});
    discovery.listener()->serviceLost(other, false);
    EXPECT_EQ(delegate.removed, QStringList{QStringLiteral("Laptop")});
}

TEST_F(ServerTest, APublishFailureIsReportedAndTheStopClosesEverything)
{
    // Switched off after SetUp has published once, so it is the republish that fails.
    discovery.publishSucceeds = false;
    server.republish();
    ASSERT_TRUE(TestWait::until([&] { return delegate.notStarted.size() == 1; }));
    EXPECT_TRUE(server.listening()) << "the socket still listens; the owner decides";

    auto peer = connectPeer();
    server.stop();
    // Checked without a wait: the delegate must have been told by the time stop returns. The
    // peer's side takes longer and is polled below.
    EXPECT_EQ(delegate.stopped, 1);
    EXPECT_FALSE(server.listening());
    ASSERT_TRUE(TestWait::until([&] {
        peer->waitForReadyRead(0);
        return peer->state() == QAbstractSocket::UnconnectedState;
    }));
}

} // namespace
