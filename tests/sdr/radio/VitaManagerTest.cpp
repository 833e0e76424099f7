/*
 * Tests VitaManager with real loopback sockets and with hand-built datagrams passed straight to
 * its receive method. A datagram goes through length, OUI and size checks on the endpoint's own
 * queue, then its class code and number or stream id pick a receiver from the radio's stream
 * tables; meter values continue to the main queue. Sending is refused until a packet from the
 * radio has been accepted. The fixture sets the first local port and creates the radio, and each
 * test calls handleRadio itself to bind.
 */
#include "sdr/radio/VitaManager.h"

#include "platform/DispatchQueue.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/link/VITA.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "tests/sdr/radio/SdrTestPorts.h"
#include "tests/sdr/radio/VitaTestPackets.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

class RecordingMeter : public RadioMeter
{
public:
    // Checks the thread on each update. Values are stored without a lock because the test reads
    // them on the main thread as well.
    void updateMeter(qint64 rawValue) override
    {
        EXPECT_TRUE(DispatchQueue::isMainThread());
        values.push_back(rawValue);
    }
    std::vector<qint64> values;
};

} // namespace

// An endpoint for a radio on 127.0.0.1, its port search in a range of the
// test's own.
class VitaManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The helper looks for one port more than the search may try and returns 0 when it finds
        // no free range, which stops the test here.
        first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(first, 0);
        // This setting is static and shared by the whole process, so TearDown has to put the
        // normal port back.
        VitaManager::setFirstLocalPortForTests(first);
        auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), 4992, QStringLiteral("FLEX-6600"),
                                                      QStringLiteral("A-B-C-D"), QStringLiteral("C-D"));
        // A version 3 number makes the radio use the newer interface, which the stream test
        // depends on for its DAX table.
        record->applyVersion(QStringLiteral("3.3.28.0"));
        // The TCP port is closed, so the command connection fails quickly and only the UDP side is
        // under test.
        radio = Radio::create(record, QStringLiteral("127.0.0.1"), closedTcpPort(), {}, QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        // The refused connection is reported on the radio's queue a moment
        // later (later still on a busy machine): its line would land in the
        // log a test is reading.
        ASSERT_TRUE(TestWait::until([&] { return radio->radioConnectionState() == Radio::DisconnectedAfterError; }));
        endpoint = VitaManager::create();
    }
    // Also runs when SetUp stopped at a failed assertion, so the radio may still be null. The
    // endpoint is released before its radio is closed.
    void TearDown() override
    {
        VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
        endpoint.reset();
        if (radio)
            radio->close();
    }
    // Hands the datagram to the endpoint as if it had arrived, and waits for
    // the main-queue jobs it queued.
    void receive(const QByteArray &datagram)
    {
        // Waiting for the endpoint's queue first makes sure its main-queue jobs are already queued
        // when the drain starts; the other way round the drain could miss them.
        endpoint->vitaRunQueue()->sync([&] { endpoint->didReceiveData(datagram); });
        ASSERT_TRUE(DispatchQueue::main()->drain());
    }

    quint16 first = 0;
    std::shared_ptr<Radio> radio;
    std::shared_ptr<VitaManager> endpoint;
};

TEST_F(VitaManagerTest, BindsTheNextPortWhenTheFirstIsTakenAndStillSendsToTheRadiosStreamPort)
{
    HeldUdpPorts taken;
    ASSERT_TRUE(taken.hold(first, 1));
    ASSERT_TRUE(endpoint->handleRadio(*radio));
    // The local port moves up by one, but the port sent to stays 4991: the two are kept apart.
    EXPECT_EQ(endpoint->vitaPort(), first + 1);
    EXPECT_EQ(endpoint->port(), 4991);
    EXPECT_EQ(endpoint->host(), QStringLiteral("127.0.0.1"));

    // A datagram sent to the bound port arrives through the socket and registers the path.
    QUdpSocket radioSide;
    ASSERT_TRUE(radioSide.bind(QHostAddress::LocalHost, 0));
    radioSide.writeDatagram(radioPacket(3, 0x8002, 0x700, meterPayload({{1, 1}})), QHostAddress::LocalHost,
                            quint16(endpoint->vitaPort()));
    ASSERT_TRUE(TestWait::until([&] { return endpoint->vitaPacketReceived(); }));

    // The radio's stream port receives the stream packets, when this machine lets the test listen there.
    QUdpSocket streamPort;
    // Comes last, so a skip loses only the check of what the radio's port receives.
    if (!streamPort.bind(QHostAddress::LocalHost, 4991))
        GTEST_SKIP() << "port 4991 is in use on this machine";
    // Allowed only because the meter packet above has already opened the path.
    EXPECT_TRUE(endpoint->txStreamPacket(QByteArray("DAX", 3)));
    ASSERT_TRUE(TestWait::until([&] { return streamPort.hasPendingDatagrams(); }));
    EXPECT_EQ(streamPort.receiveDatagram().data(), QByteArray("DAX", 3));
}

TEST_F(VitaManagerTest, EightyTakenPortsEndTheSearchAfterExactlyEightyTries)
{
    HeldUdpPorts taken;
    // Holds the 80 ports that may be tried and leaves the next one free, so a search going one
    // step too far would succeed and fail this test.
    ASSERT_TRUE(taken.hold(first, VitaManager::bindAttempts));
    LogCapture log;
    EXPECT_FALSE(endpoint->handleRadio(*radio));
    EXPECT_EQ(log.count(QStringLiteral("VitaManager:handleRadio:vitaSocket: Error binding to port: ")), 80);
    // The first try is at offset 0, so the eightieth is at first + 79.
    EXPECT_TRUE(log.contains(QStringLiteral("Error binding to port: %1, ").arg(first + 79)));
    EXPECT_TRUE(log.contains(QStringLiteral("VitaManager:handleRadio:vitaSocket: Unable to find free socket")));
    EXPECT_EQ(endpoint->vitaPort(), 0);
}

TEST_F(VitaManagerTest, MeterEntriesReachTheirMetersOnTheMainQueueAndUnknownNumbersAreSkipped)
{
    ASSERT_TRUE(endpoint->handleRadio(*radio));
    const auto five = std::make_shared<RecordingMeter>();
    const auto seven = std::make_shared<RecordingMeter>();
    const auto negative = std::make_shared<RecordingMeter>();
    // The tables are keyed by the number as decimal text, sign included.
    radio->streamTables()->meters.insert(QStringLiteral("5"), five);
    radio->streamTables()->meters.insert(QStringLiteral("7"), seven);
    radio->streamTables()->meters.insert(QStringLiteral("-2"), negative);
    // Number 99 stands between two known meters, to show that skipping it does not lose the entry
    // after it.
    receive(radioPacket(3, 0x8002, 0x700, meterPayload({{5, -200}, {99, 12}, {7, 1000}})));
    EXPECT_EQ(five->values, std::vector<qint64>{-200});
    EXPECT_EQ(seven->values, std::vector<qint64>{1000});
    // Numbers are signed 16-bit: 0xFFFE is meter -2.
    receive(radioPacket(3, 0x8002, 0x700, meterPayload({{-2, 32767}})));
    // Read as unsigned the number would be 65534, and this meter would get nothing.
    EXPECT_EQ(negative->values, std::vector<qint64>{32767});
}

TEST_F(VitaManagerTest, ShortForeignAndMalformedDatagramsAreDroppedWithTheirLines)
{
    ASSERT_TRUE(endpoint->handleRadio(*radio));
    LogCapture log;
    // The same 40 bytes are accepted at the end of the test, once a packet from the radio has been
    // taken in.
    EXPECT_FALSE(endpoint->txStreamPacket(QByteArray(40, 'x')));
    EXPECT_TRUE(log.contains(QStringLiteral("VitaManager:txStreamPacket udp not yet registered")));

    // Runs through each length below 28 bytes, the seven header words of a packet with a stream
    // id. With all bits set, the size field claims far more than is there.
    for (int length = 0; length <= 27; ++length)
        receive(QByteArray(length, char(0xFF)));
    EXPECT_TRUE(log.contains(QStringLiteral("VitaManager:didReceiveData:data length short:[15]")));
    EXPECT_TRUE(log.contains(QStringLiteral("VitaManager:didReceiveData:data length short:[0]")));
    log.clear();
    // Sixteen bytes pass the length check, where 15 did not, and fail on the zero OUI instead.
    receive(QByteArray(16, '\0'));
    EXPECT_TRUE(log.contains(QStringLiteral("VitaManager:didReceiveData:not oui:[0]")));
    receive(radioPacket(3, 0x8002, 1, meterPayload({{5, 1}}), 0x00ABCD));
    EXPECT_TRUE(log.contains(QStringLiteral("VitaManager:didReceiveData:not oui:[abcd]")));

    // A size field that claims more words than arrived.
    QByteArray cut = radioPacket(3, 0x8002, 0x700, meterPayload({{5, 1}, {7, 2}}));
    // The packet has seven header words and two of payload, 36 bytes; 32 are left while its size
    // field still says nine words.
    cut.chop(4);
    receive(cut);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("VitaManager:didReceiveData:packet size beyond the datagram:")));
    EXPECT_FALSE(endpoint->vitaPacketReceived()) << "nothing so far came from the radio";

    // A DAX IQ packet is dropped silently, yet opens the path for sending.
    log.clear();
    receive(radioPacket(1, 0x00E3, 0x20000000, QByteArray(16, '\0')));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(endpoint->vitaPacketReceived());
    EXPECT_TRUE(endpoint->txStreamPacket(QByteArray(40, 'x')));

    // The log gives the class code in decimal: 0x1234 is 4660.
    receive(radioPacket(3, 0x1234, 1, QByteArray(4, '\0')));
    EXPECT_TRUE(log.contains(QStringLiteral("VitaManager:unrecognized packet:packetClassCode:[4660]")));
    // Here the class is known but packet type 5 is not, so the line names both.
    receive(radioPacket(5, 0x8002, 1, QByteArray(4, '\0')));
    EXPECT_TRUE(log.contains(QStringLiteral("VitaManager:Unrecognized vita packet:[5] val:[VS_Meter]")));
}

TEST_F(VitaManagerTest, StreamPacketsGoToTheObjectOwningTheirIdentifier)
{
    ASSERT_TRUE(endpoint->handleRadio(*radio));
    const auto panadapter = std::make_shared<PlainStreamObject>();
    const auto waterfall = std::make_shared<PlainStreamObject>();
    const auto dax = std::make_shared<PlainStreamObject>();
    // Keys are "0x" and eight upper-case hex digits, leading zeros included; any other spelling
    // would not match the id from the packet.
    radio->streamTables()->panafalls.insert(QStringLiteral("0x4000004A"), panadapter);
    radio->streamTables()->waterfalls.insert(QStringLiteral("0x4200004A"), waterfall);
    // A radio of the version-3 interface sends DAX audio to the remote audio streams' table.
    ASSERT_TRUE(radio->radioInstance()->supportsV3_API);
    radio->streamTables()->remoteAudioStreamHandlers.insert(QStringLiteral("0x04000008"), dax);
    // The class code picks the table and the stream id the object in it. Two of the five packets
    // have ids nobody registered.
    receive(radioPacket(3, 0x8003, 0x4000004A, QByteArray(8, '\0')));
    receive(radioPacket(3, 0x8003, 0x4000004B, QByteArray(8, '\0'))); // nobody's: dropped
    receive(radioPacket(3, 0x8004, 0x4200004A, QByteArray(8, '\0')));
    receive(radioPacket(3, 0x03E3, 0x04000008, QByteArray(8, '\0')));
    receive(radioPacket(3, 0x8005, 0x04000009, QByteArray(8, '\0'))); // no stream of that id
    // Counts of exactly one also show that the unregistered ids did not reach a neighbouring
    // object.
    EXPECT_EQ(panadapter->packetsHandled(), 1);
    EXPECT_EQ(waterfall->packetsHandled(), 1);
    EXPECT_EQ(dax->packetsHandled(), 1);
}

TEST(VitaManagerNames, ClassCodesHaveTheirLogNames)
{
    // Needs no endpoint, as the lookup is static. The last pair checks the fallback text for an
    // unlisted code.
    for (const auto &[code, name] : {std::pair{0x8002, "VS_Meter"}, {0x8003, "VS_PAN_FFT"}, {0x8004, "VS_Waterfall"},
                                      {0x8005, "VS_Opus"}, {0x03E3, "VS_DAX_Audio"}, {0x00E3, "DAX_IQ_24Khz"},
                                      {0x00E6, "DAX_IQ_192KHz"}, {0xFFFF, "VS_Discovery"},
                                      {0x1234, "Unknown Class Code"}})
        EXPECT_EQ(VitaManager::vitaClassCodeToString(std::uint16_t(code)), QString::fromLatin1(name));
}
