/*
 * Tests WsjtDecoder mostly over real loopback sockets: FakeInstance plays a WSJT-X or JS8Call
 * program, the fixture's decoder listens on a free port, and CountingHost and RecordingSink
 * collect what it reports. Parsing goes on while the test runs, so tests wait with waitFor before
 * they check. Where nothing must happen, a harmless datagram is sent last, and its effect shows
 * that the earlier ones were read. Replies, starting, stopping and the bound on remembered
 * instances are tested as well.
 */
#include "integration/wsjtx/WsjtDecoder.h"
#include "integration/wsjtx/WsjtDecoderHost.h"
#include "tests/integration/wsjtx/WsjtDatagramBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <atomic>
#include <gtest/gtest.h>

class CountingHost : public WsjtDecoderHost
{
public:
    void wsjtxHeartbeat() override { ++heartbeats; }
    // Atomic because the test polls the count while the listener may be raising it.
    std::atomic<int> heartbeats{0};
};

// Keeps what the decoder passes on. The mutex guards the fields, as callbacks can arrive while a
// test reads them; tests take the same lock before they look.
class RecordingSink : public WsjtMessageSink
{
public:
    void decode(const WsjtInstanceState &instance, const WsjtDecode &decode, const QByteArray &datagram) override
    {
        std::lock_guard lock(mutex);
        decodes.append(decode.message);
        lastInstance = instance;
        // The raw Decode is kept because a reply is built from these very bytes.
        lastDatagram = datagram;
    }
    void dxCallChanged(const WsjtInstanceState &, const WsjtStatus &status) override
    {
        std::lock_guard lock(mutex);
        dxCalls.append(status.dxCall);
    }
    void js8CallMessage(const QString &adifRecord) override
    {
        std::lock_guard lock(mutex);
        js8Records.append(adifRecord);
    }
    std::mutex mutex;
    QStringList decodes;
    QStringList dxCalls;
    QStringList js8Records;
    WsjtInstanceState lastInstance;
    QByteArray lastDatagram;
};

namespace {

// A stand-in for one WSJT-X instance: a socket of its own on 127.0.0.1.
class FakeInstance
{
public:
    explicit FakeInstance(quint16 listenerPort)
        : m_listenerPort(listenerPort)
    {
        EXPECT_TRUE(m_socket.bind(QHostAddress::LocalHost, 0));
    }
    void send(const QByteArray &datagram)
    {
        m_socket.writeDatagram(datagram, QHostAddress::LocalHost, m_listenerPort);
    }
    // Waits for a datagram up to the limit of TestWait. On false the output is left untouched.
    bool received(QByteArray *datagram)
    {
        if (!TestWait::until([this] { return m_socket.hasPendingDatagrams(); }))
            return false;
        *datagram = m_socket.receiveDatagram().data();
        return true;
    }
    // Looks at this moment only and doesn't wait, so it should follow something that shows the
    // sending is over.
    bool hasPending() { return m_socket.hasPendingDatagrams(); }

private:
    quint16 m_listenerPort;
    QUdpSocket m_socket;
};

} // namespace

class WsjtDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the start, so the first datagram already finds its sink.
        decoder.setMessageSink(&sink);
        // A free port: bind, read it, let go, then listen on it.
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
        probe.close();
        ASSERT_TRUE(decoder.startOnPort(port, QString(), QString(), false, false));
    }
    void TearDown() override { decoder.stop(); }

    // Waits until the listener has parsed what was sent so far.
    bool waitFor(const std::function<bool()> &condition)
    {
        // The condition may turn true while the job that caused it is still running; an empty
        // queue means that its later log lines and state changes are done too.
        return TestWait::until([&] { return condition() && decoder.queue()->pendingJobs() == 0; });
    }

    CountingHost host;
    RecordingSink sink;
    // Declared after host and sink, and so destroyed before them: the decoder doesn't outlive the
    // objects it reports to.
    WsjtDecoder decoder{host};
    quint16 port = 0;
};

TEST_F(WsjtDecoderTest, HeartbeatWritesFirstHeardOnceAndAgainAfterClose)
{
    LogCapture log;
    FakeInstance wsjtx(port);
    wsjtx.send(WsjtDatagramBuilder::heartbeat());
    wsjtx.send(WsjtDatagramBuilder::heartbeat());
    ASSERT_TRUE(waitFor([&] { return host.heartbeats == 2; }));
    EXPECT_EQ(log.count(QStringLiteral("1st heard")), 1);
    EXPECT_EQ(decoder.wsjtVersion(), QStringLiteral("2.6.1"));
    EXPECT_EQ(decoder.wsjtRevision(), QStringLiteral("abc123"));
    EXPECT_EQ(decoder.majorReleaseNum(), 2);
    EXPECT_TRUE(decoder.lastUDPPacketReceived().isValid());

    // Type 6, Close, is a bare header. It makes the decoder forget that the program was heard, so
    // the next heartbeat writes "1st heard" a second time.
    wsjtx.send(WsjtDatagramBuilder::header(6).bytes());
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("wsjtMessage:messsageClose")); }));
    EXPECT_FALSE(decoder.wsjtHeard());
    wsjtx.send(WsjtDatagramBuilder::heartbeat());
    ASSERT_TRUE(waitFor([&] { return host.heartbeats == 3; }));
    EXPECT_EQ(log.count(QStringLiteral("1st heard")), 2);
}

TEST_F(WsjtDecoderTest, StatusKeepsInstanceStateAndReportsChangedDxCallOnly)
{
    FakeInstance wsjtx(port);
    // The angle brackets around the call are to be removed: the sink is expected to get DL1AB.
    const QByteArray status = WsjtDatagramBuilder::header(1).raw(WsjtDatagramBuilder::statusData("<DL1AB>").bytes()).bytes();
    wsjtx.send(status);
    // The same Status again changes no call, so dxCalls must still hold one entry at the end.
    wsjtx.send(status);
    // Sent last: once the Decode has arrived, both Status messages have been handled.
    wsjtx.send(WsjtDatagramBuilder::decode("CQ DL1AB JO62"));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(sink.mutex);
        return !sink.decodes.isEmpty();
    }));
    std::lock_guard lock(sink.mutex);
    EXPECT_EQ(sink.dxCalls, QStringList{QStringLiteral("DL1AB")});
    EXPECT_TRUE(sink.lastInstance.hasStatus);
    // 14074000 Hz from the Status, kept with the instance as megahertz and handed along with the
    // Decode.
    EXPECT_DOUBLE_EQ(sink.lastInstance.dialMegahertz, 14.074);
    EXPECT_EQ(sink.lastInstance.mode, QStringLiteral("FT8"));
    EXPECT_EQ(decoder.deGrid(), QStringLiteral("FN42"));
    EXPECT_EQ(sink.decodes, QStringList{QStringLiteral("CQ DL1AB JO62")});
}

TEST_F(WsjtDecoderTest, MalformedAndUnknownDatagramsAreLoggedOrIgnoredAndTheNextIsRead)
{
    LogCapture log;
    FakeInstance wsjtx(port);
    // Five bad datagrams in a row, then a heartbeat. That the heartbeat is counted shows that none
    // of them stopped the listener or upset the reading of the next.
    const QByteArray header = WsjtDatagramBuilder::header(1).bytes();
    wsjtx.send(header + QByteArray(70, '\0'));                                    // short Status
    wsjtx.send(WsjtDatagramBuilder::header(20).raw("future").bytes());           // unknown type
    wsjtx.send(QByteArray("\xAD\xBC\xCB\xDA\x00\x00", 6));                       // short header
    wsjtx.send(WsjtDatagramBuilder().u32(0xADBCCBDAu).u32(3).u32(1).u32(500).raw("WSJT").bytes()); // id past end
    wsjtx.send("hello");                                                           // neither binary nor JSON
    wsjtx.send(WsjtDatagramBuilder::heartbeat());
    ASSERT_TRUE(waitFor([&] { return host.heartbeats == 1; }));
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtMessage:status: too short")));
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtDecoder:parseMessage: dropped datagram, header too short")));
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtDecoder:parseMessage: unrecognized message")));
    EXPECT_TRUE(log.contains(QStringLiteral("id runs past the end")));
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("logBinary: size:")));
    // The content of an unknown type must not reach the log.
    EXPECT_FALSE(log.contains(QStringLiteral("future")));
}

TEST_F(WsjtDecoderTest, TypeTwentyWritesNoLogLine)
{
    FakeInstance wsjtx(port);
    wsjtx.send(WsjtDatagramBuilder::heartbeat());
    // The first heartbeat writes its "1st heard" line before the capture begins, so the log can
    // then be expected to stay empty.
    ASSERT_TRUE(waitFor([&] { return host.heartbeats == 1; }));
    LogCapture log;
    wsjtx.send(WsjtDatagramBuilder::header(20).raw("abc").bytes());
    // Shows that the type 20 datagram has been read; without it an empty log would prove nothing.
    wsjtx.send(WsjtDatagramBuilder::heartbeat());
    ASSERT_TRUE(waitFor([&] { return host.heartbeats == 2; }));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(WsjtDecoderTest, OnlyJs8CallLoggedQsoWithValueGoesOn)
{
    LogCapture log;
    FakeInstance js8(port);
    // Another type, an empty value and text that is not valid JSON come first; the one good record
    // follows, so its arrival means the other three were passed over.
    js8.send(R"({"type":"RX.SPOT","value":"K1ABC"})");
    js8.send(R"({"type":"LOG.QSO","value":""})");
    js8.send("{\"type\": LOG.QSO");
    js8.send(R"({"type":"LOG.QSO","value":"<call:5>K1ABC"})");
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(sink.mutex);
        return !sink.js8Records.isEmpty();
    }));
    std::lock_guard lock(sink.mutex);
    EXPECT_EQ(sink.js8Records, QStringList{QStringLiteral("<call:5>K1ABC")});
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("wsjtMessage:js8CallMessage:[")));
}

TEST_F(WsjtDecoderTest, ReplyGoesToTheInstanceThatSentTheDecode)
{
    LogCapture log;
    FakeInstance first(port);
    FakeInstance second(port);
    first.send(WsjtDatagramBuilder::decode("CQ K1ABC FN42", "WSJT-X"));
    // The Decode has to be parsed before the second instance speaks, or the order of the two would
    // be open.
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(sink.mutex);
        return sink.decodes.size() == 1;
    }));
    // The other instance speaks last; the Reply still goes to the first.
    second.send(WsjtDatagramBuilder::heartbeat("WSJT-X - second"));
    ASSERT_TRUE(waitFor([&] { return host.heartbeats == 1; }));

    DXSpotObject spot;
    spot.combinedCallsign = QStringLiteral("K1ABC");
    {
        std::lock_guard lock(sink.mutex);
        // The spot carries the Decode just as it came in; its id tells the decoder which instance
        // to answer.
        spot.reply = sink.lastDatagram;
    }
    decoder.wsjtxReply(spot);
    QByteArray reply;
    ASSERT_TRUE(first.received(&reply));
    // The Reply is the Decode without its last byte, the final boolean, and with another type.
    EXPECT_EQ(reply.size(), spot.reply.size() - 1);
    // Bytes 8 to 11 hold the type, after four bytes each of magic number and schema: 2 for Decode
    // has become 4 for Reply.
    EXPECT_EQ(reply.mid(8, 4), QByteArray("\x00\x00\x00\x04", 4));
    // Checked after the first instance has its reply, so a copy sent to the wrong address earlier
    // would have shown up.
    EXPECT_FALSE(second.hasPending());
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtDecoder:wsjtxReply:sent K1ABC reply to 127.0.0.1")));
}

TEST_F(WsjtDecoderTest, SpotWithFifteenReplyBytesOrUnheardInstanceIsNotAnswered)
{
    LogCapture log;
    DXSpotObject spot;
    spot.combinedCallsign = QStringLiteral("K1ABC");
    // 15 bytes end inside the header: 12 for magic number, schema and type, then 3 of the 4 bytes
    // of the id's length.
    spot.reply = WsjtDatagramBuilder::decode("CQ K1ABC FN42").left(15);
    decoder.wsjtxReply(spot);
    EXPECT_TRUE(log.contains(QStringLiteral("spot.reply.length too short: 15")));
    // Whole this time, but no datagram with this id has come in, so there is no address to answer.
    spot.reply = WsjtDatagramBuilder::decode("CQ K1ABC FN42", "WSJT-X - never heard");
    decoder.wsjtxReply(spot);
    EXPECT_TRUE(log.contains(QStringLiteral("nothing heard from instance [WSJT-X - never heard]")));
    EXPECT_FALSE(log.contains(QStringLiteral("reply to 127.0.0.1")));
}

TEST(WsjtDecoderStartTest, PortTakenFailsWithTheErrorAndStopsNothing)
{
    LogCapture log;
    CountingHost host;
    WsjtDecoder decoder(host);
    QUdpSocket holder;
    // Held without sharing, so the decoder's own bind to the port has to fail.
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::DontShareAddress));
    EXPECT_FALSE(decoder.startOnPort(holder.localPort(), QString(), QString(), false, false));
    EXPECT_FALSE(decoder.listenning());
    // A failed start leaves no port behind: 0 stands for not listening.
    EXPECT_EQ(decoder.listenPort(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtDecoder:start:Error binding:")));
}

TEST(WsjtDecoderStartTest, MulticastGroupIsJoinedOnLoopbackAndLeftAtStop)
{
    LogCapture log;
    CountingHost host;
    WsjtDecoder decoder(host);
    // An empty subnet is logged as an error but doesn't fail the start; the group is still joined
    // on the loopback interface.
    ASSERT_TRUE(decoder.startOnPort(0, QStringLiteral("239.255.0.1"), QString(), false, false));
    EXPECT_TRUE(log.contains(QStringLiteral("joinMulticastGroup:239.255.0.1, Error, No subnetIP")));
    EXPECT_TRUE(log.contains(QStringLiteral("239.255.0.1 on loopback interface")));
    decoder.stop();
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtDecoder:stop:Packet Listener stopped")));
    EXPECT_FALSE(decoder.joinedMulticast());
}

// Made-up instance names do not grow the instance tables: past the bound the
// instance heard of first is forgotten, its state and its reply address.
TEST_F(WsjtDecoderTest, InstancesPastTheBoundForgetTheOneHeardOfFirst)
{
    const QByteArray statusData = WsjtDatagramBuilder::statusData("DL1AB").bytes();
    const auto id = [](qsizetype i) { return "WSJT-X - " + QByteArray::number(i); };
    // Four more than the bound, so ids 0 to 3 are pushed out and those from 4 on remain.
    const qsizetype sent = WsjtDecoder::maximumInstances + 4;
    // Calls the parser directly, with a sender address and a port of its own for each id, so no
    // sockets are needed and the state can be checked at once.
    for (qsizetype i = 0; i < sent; ++i)
        decoder.parseMessage(WsjtDatagramBuilder::header(1, id(i)).raw(statusData).bytes(), QHostAddress::LocalHost,
                             quint16(40000 + i));
    for (qsizetype i = 0; i < sent; ++i)
        EXPECT_EQ(decoder.instance(QString::fromLatin1(id(i))).hasStatus, i >= 4) << i;

    LogCapture log;
    DXSpotObject spot;
    spot.combinedCallsign = QStringLiteral("K1ABC");
    // Instance 0 did speak, but it was the first to be forgotten, so its address is gone and the
    // reply is refused as if it had not been heard.
    spot.reply = WsjtDatagramBuilder::decode("CQ K1ABC FN42", id(0));
    decoder.wsjtxReply(spot);
    EXPECT_TRUE(log.contains(QStringLiteral("nothing heard from instance [WSJT-X - 0]")));
}
