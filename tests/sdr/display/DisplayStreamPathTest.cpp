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

#include <QTcpServer>
#include <gtest/gtest.h>

class DisplayStreamPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(first, 0);
        VitaManager::setFirstLocalPortForTests(first);
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 closedPort = closed.serverPort();
        closed.close();
        auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), 4992, QStringLiteral("FLEX-6600"),
                                                      QStringLiteral("A-B-C-D"), QStringLiteral("C-D"));
        record->applyVersion(QStringLiteral("3.3.28.0"));
        radio = Radio::create(record, QStringLiteral("127.0.0.1"), closedPort, {}, QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
        endpoint = VitaManager::create();
        ASSERT_TRUE(endpoint->handleRadio(*radio));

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
        if (radio)
            radio->close();
    }
    // The datagram arrives as the reader thread hands it on: moved, so the
    // endpoint holds the only reference.
    void receive(QByteArray datagram)
    {
        endpoint->vitaRunQueue()->sync([&] { endpoint->didReceiveData(std::move(datagram)); });
    }

    quint16 first = 0;
    std::shared_ptr<Radio> radio;
    std::shared_ptr<VitaManager> endpoint;
};

TEST_F(DisplayStreamPathTest, ACreatedPanafallIsLinkedAndFedByTheEndpointWithoutACopy)
{
    radio->radioRunQueue()->sync([&] { radio->panafallCreateCallback(QStringLiteral("R20|0|40000000,42000000")); });
    const auto panafall = std::dynamic_pointer_cast<Panafall>(radio->streamTables()->panafalls.find(QStringLiteral("0x40000000")));
    const auto waterfall = std::dynamic_pointer_cast<Waterfall>(radio->streamTables()->waterfalls.find(QStringLiteral("0x42000000")));
    ASSERT_TRUE(panafall && waterfall);
    EXPECT_EQ(panafall->waterfall(), waterfall);
    EXPECT_EQ(panafall->waterfallId(), QStringLiteral("0x42000000"));
    EXPECT_EQ(waterfall->panafall(), panafall);
    EXPECT_EQ(waterfall->panadaptorId(), QStringLiteral("0x40000000"));

    const auto frames = std::make_shared<FrameSink>();
    const auto tiles = std::make_shared<TileSink>();
    panafall->setDelegate(frames);
    waterfall->setDelegate(tiles);
    QByteArray fft = radioPacket(3, 0x8003, 0x40000000, FftPacket{.numBins = 3, .frameIndex = 1}.payload(true));
    const char *original = fft.constData();
    receive(std::move(fft));
    receive(radioPacket(3, 0x8004, 0x42000000, TilePacket{.width = 2, .height = 1, .timecode = 4}.payload(true)));
    ASSERT_TRUE(panafall->runQueue()->drain());
    ASSERT_TRUE(waterfall->runQueue()->drain());

    ASSERT_EQ(frames->records().size(), 1u);
    const PanafallFFTFrame &frame = *frames->records()[0];
    EXPECT_EQ(binsOf(frame), (std::vector<std::uint16_t>{100, 101, 102}));
    EXPECT_EQ(frame.buffer.constData(), original) << "the record shares the received datagram";
    ASSERT_EQ(tiles->records().size(), 1u);
    EXPECT_EQ(valuesOf(*tiles->records()[0]), (std::vector<std::uint16_t>{1, 2}));
}
