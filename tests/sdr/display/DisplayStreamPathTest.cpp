// The display objects in the radio: made by the radio's stream makers for a
// "display panafall create" reply, linked both ways, and fed by the stream
// endpoint with the datagram itself.
#include "sdr/display/Panafall.h"
#include "sdr/display/Waterfall.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/VitaManager.h"
#include "tests/sdr/display/DisplayTestSupport.h"
#include "tests/sdr/radio/SdrTestPorts.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QTcpServer>
#include <QUdpSocket>
#include <gtest/gtest.h>

// Works without a connection: the create reply is called by hand and datagrams go straight into
// the endpoint, so the path can be checked down to the address of the bytes.
class DisplayStreamPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The range has one port for each bind attempt of the endpoint. Zero means none was found
        // and ends the setup here.
        first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(first, 0);
        VitaManager::setFirstLocalPortForTests(first);
        QTcpServer closed;
        // The system picks a free port, and closing the server leaves it without a listener, so
        // the radio's connection attempt is refused.
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 closedPort = closed.serverPort();
        closed.close();
        auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), 4992, QStringLiteral("FLEX-6600"),
                                                      QStringLiteral("A-B-C-D"), QStringLiteral("C-D"));
        record->applyVersion(QStringLiteral("3.3.28.0"));
        radio = Radio::create(record, QStringLiteral("127.0.0.1"), closedPort, {}, QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        // The endpoint is made by the test and tied to the radio by hand, since no connection
        // comes up to do it.
        endpoint = VitaManager::create();
        ASSERT_TRUE(endpoint->handleRadio(*radio));

        // The makers may be installed after the radio exists, as they are looked up when a create
        // reply arrives. They must be in place before a test calls panafallCreateCallback.
        RadioStreamFactories makers;
        makers.makePanafall = [] { return std::shared_ptr<RadioStreamObject>(Panafall::create()); };
        makers.makeWaterfall = [] { return std::shared_ptr<RadioStreamObject>(Waterfall::create()); };
        RadioStreamFactories::install(makers);
    }
    void TearDown() override
    {
        RadioStreamFactories::install({});
        VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
        endpoint.reset();
        // TearDown also runs when an ASSERT in SetUp failed, and then there may be no radio to
        // close.
        if (!radio)
            return;
        radio->close();
        // The refused connection's events reach the radio queue a moment
        // later and hold the radio while they run: it must end here, not
        // at the program's exit when its socket thread no longer answers.
        const std::weak_ptr<Radio> closed = radio;
        // Gives up the fixture's reference. The weak pointer then expires as soon as the last
        // queued event has let go of the radio.
        radio.reset();
        EXPECT_TRUE(TestWait::until([&closed] { return closed.expired(); }));
    }
    // The datagram arrives as the reader thread hands it on: moved, so the
    // endpoint holds the only reference.
    void receive(QByteArray datagram)
    {
        // Sync returns after the endpoint has passed the packet on. The stream's own queue may
        // still be working, so callers drain that one before they look at a sink.
        endpoint->vitaRunQueue()->sync([&] { endpoint->didReceiveData(std::move(datagram)); });
    }

    quint16 first = 0;
    std::shared_ptr<Radio> radio;
    std::shared_ptr<VitaManager> endpoint;
};

TEST_F(DisplayStreamPathTest, ACreatedPanafallIsLinkedAndFedByTheEndpointWithoutACopy)
{
    // One reply names both streams, the panadapter first and the waterfall second. The identifiers
    // come without 0x and are looked up with it.
    radio->radioRunQueue()->sync([&] { radio->panafallCreateCallback(QStringLiteral("R20|0|40000000,42000000")); });
    const auto panafall = std::dynamic_pointer_cast<Panafall>(radio->streamTables()->panafalls.find(QStringLiteral("0x40000000")));
    const auto waterfall = std::dynamic_pointer_cast<Waterfall>(radio->streamTables()->waterfalls.find(QStringLiteral("0x42000000")));
    ASSERT_TRUE(panafall && waterfall);
    // The link must hold in both directions, as objects and as identifiers, because status for one
    // half can concern the other.
    EXPECT_EQ(panafall->waterfall(), waterfall);
    EXPECT_EQ(panafall->waterfallId(), QStringLiteral("0x42000000"));
    EXPECT_EQ(waterfall->panafall(), panafall);
    EXPECT_EQ(waterfall->panadaptorId(), QStringLiteral("0x40000000"));

    const auto frames = std::make_shared<FrameSink>();
    const auto tiles = std::make_shared<TileSink>();
    panafall->setDelegate(frames);
    waterfall->setDelegate(tiles);
    QByteArray fft = radioPacket(3, 0x8003, 0x40000000, FftPacket{.numBins = 3, .frameIndex = 1}.payload(true));
    // Moving a QByteArray keeps its storage, so this address stays valid for the comparison below.
    // A second reference to the datagram would make the first write detach into a copy at another
    // address.
    const char *original = fft.constData();
    receive(std::move(fft));
    // Width 2 and height 1 give two values counting up from 1, so the tile must read 1, 2.
    receive(radioPacket(3, 0x8004, 0x42000000, TilePacket{.width = 2, .height = 1, .timecode = 4}.payload(true)));
    // Panadapter and waterfall deliver on queues of their own, so both must run dry before the
    // sinks are read.
    ASSERT_TRUE(panafall->runQueue()->drain());
    ASSERT_TRUE(waterfall->runQueue()->drain());

    ASSERT_EQ(frames->records().size(), 1u);
    const PanafallFFTFrame &frame = *frames->records()[0];
    EXPECT_EQ(binsOf(frame), (std::vector<std::uint16_t>{100, 101, 102}));
    EXPECT_EQ(frame.buffer.constData(), original) << "the record shares the received datagram";
    ASSERT_EQ(tiles->records().size(), 1u);
    EXPECT_EQ(valuesOf(*tiles->records()[0]), (std::vector<std::uint16_t>{1, 2}));
}

// The same objects in a radio connected to the fake radio: the panadapter's
// preamplifier request crosses the command channel and its answer comes back
// to it; FFT and tile packets sent over UDP to the radio's stream port reach
// the sinks.
class DisplayWithFakeRadioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Unlike the fixture above, the radio makes its own endpoint here, so the port range has
        // to be set before the radio connects.
        const quint16 first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(first, 0);
        VitaManager::setFirstLocalPortForTests(first);
        // The fake radio writes what it receives to this file, which received() reads back.
        record = TestEnvironment::makeTempDir(QStringLiteral("display-fake-radio")) + QStringLiteral("/received.txt");
        // The --reply argument pairs a command with its answer, split at the equals sign: the
        // preamplifier request for 0x40000000 is answered with -8,32,8.
        fake = std::make_unique<PythonTestServer>(
            QStringLiteral("sdr/fakes/fake_flex_radio.py"),
            QStringList{QStringLiteral("--record"), record, QStringLiteral("--answer"), QStringLiteral("--silent-pings"),
                        QStringLiteral("--reply"), QStringLiteral("display pan rfgain_info 0x40000000=-8,32,8")});
        ASSERT_TRUE(fake->isRunning());
        auto instance = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), fake->port(), QStringLiteral("FLEX-6600"),
                                                        QStringLiteral("1234-5678-9ABC-DEF0"), QStringLiteral("Fake"));
        instance->applyVersion(QStringLiteral("3.3.28.0"));
        radio = Radio::create(instance, QStringLiteral("127.0.0.1"), quint16(fake->port()), {}, QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        // Seeing this command in the record proves that the command channel is up. Without the
        // wait a test could send its requests before the connection stands.
        ASSERT_TRUE(TestWait::until([&] { return received().contains(QStringLiteral("profile mic info")); }));

        RadioStreamFactories makers;
        makers.makePanafall = [] { return std::shared_ptr<RadioStreamObject>(Panafall::create()); };
        makers.makeWaterfall = [] { return std::shared_ptr<RadioStreamObject>(Waterfall::create()); };
        RadioStreamFactories::install(makers);
    }
    void TearDown() override
    {
        RadioStreamFactories::install({});
        // The setup can stop at an ASSERT before the radio is made, so the pointer is checked.
        if (radio)
            radio->close();
        VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
    }
    // The command texts the fake radio received.
    QStringList received() const
    {
        QFile file(record);
        // The fake may not have written its record yet. An empty list then lets the waiting caller
        // try again.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        // Drops what stands before the first bar, so a line such as C5|profile mic info gives
        // profile mic info. A line without a bar is kept whole, since indexOf gives -1 and the cut
        // starts at 0.
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts << line.mid(line.indexOf(QLatin1Char('|')) + 1);
        return texts;
    }

    QString record;
    std::unique_ptr<PythonTestServer> fake;
    std::shared_ptr<Radio> radio;
};

TEST_F(DisplayWithFakeRadioTest, ThePanadapterHearsItsPreamplifiersAndItsPacketsArriveOverUdp)
{
    // Creating the panadapter also sends its preamplifier request, which is why the test sends
    // none itself.
    radio->radioRunQueue()->sync([&] { radio->panafallCreateCallback(QStringLiteral("R20|0|40000000,42000000")); });
    const auto panafall = std::dynamic_pointer_cast<Panafall>(radio->streamTables()->panafalls.find(QStringLiteral("0x40000000")));
    const auto waterfall = std::dynamic_pointer_cast<Waterfall>(radio->streamTables()->waterfalls.find(QStringLiteral("0x42000000")));
    ASSERT_TRUE(panafall && waterfall);
    // The answer travels through another process and the radio's queue, so it is waited for
    // instead of drained.
    ASSERT_TRUE(TestWait::until([&] { return panafall->preAmpList().size() == 3; }));
    EXPECT_EQ(panafall->preAmpList(), (QStringList{QStringLiteral("-8"), QStringLiteral("32"), QStringLiteral("8")}));
    EXPECT_TRUE(received().contains(QStringLiteral("display pan rfgain_info 0x40000000")));

    const auto frames = std::make_shared<FrameSink>();
    const auto tiles = std::make_shared<TileSink>();
    panafall->setDelegate(frames);
    waterfall->setDelegate(tiles);
    // The endpoint belongs to the radio here and exists once the connection is up. Its port is the
    // one actually bound, which need not be the first of the range.
    const std::shared_ptr<VitaManager> endpoint = radio->vitaManager();
    ASSERT_TRUE(endpoint);
    QUdpSocket sender;
    const auto send = [&](const QByteArray &datagram) {
        sender.writeDatagram(datagram, QHostAddress::LocalHost, quint16(endpoint->vitaPort()));
    };
    send(radioPacket(3, 0x8003, 0x40000000, FftPacket{.numBins = 3, .frameIndex = 2}.payload(true)));
    send(radioPacket(3, 0x8004, 0x42000000, TilePacket{.width = 2, .height = 1, .timecode = 4}.payload(true)));
    // UDP delivery has no queue the test could drain, so it polls until both sinks hold their
    // record.
    ASSERT_TRUE(TestWait::until([&] { return frames->records().size() == 1 && tiles->records().size() == 1; }));
    EXPECT_EQ(binsOf(*frames->records()[0]), (std::vector<std::uint16_t>{100, 101, 102}));
    EXPECT_EQ(valuesOf(*tiles->records()[0]), (std::vector<std::uint16_t>{1, 2}));
    // Index and timecode are the values put into the packets above, so the stream objects remember
    // what they last took.
    EXPECT_EQ(panafall->lastFFTFrameIndex(), 2u);
    EXPECT_EQ(waterfall->timecode(), 4u);
}
