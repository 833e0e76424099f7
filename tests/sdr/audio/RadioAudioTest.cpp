/*
 * Runs a real Radio against audio objects supplied by RadioStreamFactories, with no network
 * connection. SetUp installs the makers, picks local stream ports and creates the radio. The tests
 * then feed status lines and replies on the radio's queue and datagrams on the endpoint's queue.
 * Received data passes from the endpoint, by stream identifier, to the handler in the radio's
 * stream tables and on to its consumer. The makers and the first local port are program-wide
 * state, so TearDown puts them back for the next test.
 */
#include "sdr/audio/Cwx.h"
#include "sdr/audio/DAXAudio.h"
#include "sdr/audio/OpusAudio.h"
#include "sdr/audio/RemoteAudio.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/RadioStreamFactories.h"
#include "sdr/radio/VitaManager.h"

#include "platform/DispatchQueue.h"
#include "tests/sdr/audio/AudioTestPackets.h"
#include "tests/sdr/audio/RecordingFrameConsumer.h"
#include "tests/sdr/radio/SdrTestPorts.h"

#include <QTcpServer>
#include <gtest/gtest.h>

// A radio whose connection never comes up, with the audio makers installed
// as the program installs them; lines and datagrams are fed by hand.
class RadioAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RadioStreamFactories factories;
        factories.makeDaxAudio = [] { return DAXAudio::create(); };
        factories.makeOpusAudio = [] { return OpusAudio::create(); };
        factories.makeRemoteAudio = [](const QString &type, const QString &ip, const QString &compression) {
            return RemoteAudio::create(type, ip, compression);
        };
        RadioStreamFactories::install(factories);
        // A zero means no free range was found. The port must be set before an endpoint is
        // created, or it would try the ports a running program uses.
        first = HeldUdpPorts::freeRange(VitaManager::bindAttempts);
        ASSERT_NE(first, 0);
        VitaManager::setFirstLocalPortForTests(first);
        // Before the version-3 interface DAX audio goes to the DAX streams.
        auto record = std::make_shared<RadioInstance>(QStringLiteral("127.0.0.1"), 4992, QStringLiteral("FLEX-6500"),
                                                      QStringLiteral("A-B-C-D"), QStringLiteral("C-D"));
        record->applyVersion(QStringLiteral("2.4.9.0"));
        QTcpServer closed;
        // Listening on port 0 lets the system choose a free port. Once the server is closed
        // nothing answers there, so the radio's connection is refused.
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        radio = Radio::create(record, QStringLiteral("127.0.0.1"), port, {}, QStringLiteral("Vellumar"));
        ASSERT_TRUE(radio);
    }
    void TearDown() override
    {
        // An empty set of makers replaces the ones from SetUp, which would otherwise stay
        // installed for later tests.
        RadioStreamFactories::install({});
        VitaManager::setFirstLocalPortForTests(VitaManager::radioStreamPort);
        endpoint.reset();
        radio->close();
    }
    void onRadioQueue(const std::function<void()> &job)
    {
        // The job runs on the radio's queue, as its callers expect, and sync waits for it.
        // Draining the main queue afterwards completes any work the job posted there, so a test
        // can check the results directly.
        radio->radioRunQueue()->sync(job);
        ASSERT_TRUE(DispatchQueue::main()->drain());
    }

    quint16 first = 0;
    std::shared_ptr<Radio> radio;
    std::shared_ptr<VitaManager> endpoint;
};

TEST_F(RadioAudioTest, TheRadiosCwStatusReachesTheKeyerItMade)
{
    const std::shared_ptr<Cwx> cwx = radio->cwx();
    ASSERT_TRUE(cwx);
    EXPECT_EQ(cwx->radio().get(), static_cast<SdrRadioLink *>(radio.get()));
    onRadioQueue([&] {
        // The quoted macro holds a blank and an equals sign, so neither may end the value. Macros
        // count from 1 in the status and from 0 in the list: macro2 is read at index 1.
        radio->parseRadioStream(QStringLiteral("S0x00000001|cwx wpm=25 break_in_delay=40 macro2=\"TU 73=\""));
    });
    EXPECT_EQ(cwx->speed(), 25);
    EXPECT_EQ(cwx->delay(), 40);
    EXPECT_EQ(cwx->macros().at(1), QStringLiteral("TU 73="));
}

TEST_F(RadioAudioTest, StreamsMadeThroughTheInstalledMakersTakeTheirPackets)
{
    // The reply carries the identifier without 0x and without its leading zero. The table key is
    // the padded form, so 4000008 must be found as 0x04000008.
    onRadioQueue([&] { radio->audioStreamCreateCallback(QStringLiteral("R22|0|4000008")); });
    const auto dax = std::dynamic_pointer_cast<DAXAudio>(
        radio->streamTables()->daxAudioStreamToStreamHandler.find(QStringLiteral("0x04000008")));
    ASSERT_TRUE(dax);
    EXPECT_EQ(dax->streamId(), QStringLiteral("0x04000008"));
    const auto consumer = std::make_shared<RecordingFrameConsumer>();
    dax->setDelegate(consumer);

    // What the radio's "opus_stream" and "stream" status make.
    const auto opus = RadioStreamFactories::current().makeOpusAudio();
    opus->attachedRadio(radio, QStringLiteral("0x4B000010"));
    radio->streamTables()->opusAudioStreamHandlers.insert(QStringLiteral("0x4B000010"), opus);
    const auto remote = std::dynamic_pointer_cast<RemoteAudio>(RadioStreamFactories::current().makeRemoteAudio(
        RemoteAudio::transmitType, QStringLiteral("10.0.0.2"), QStringLiteral("none")));
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->compression(), QStringLiteral("none"));

    endpoint = VitaManager::create();
    ASSERT_TRUE(endpoint->handleRadio(*radio));
    // Packets are handed over on the endpoint's own queue. The two DAX packets carry the counts 0
    // and 1, the Opus packet has a different class code and stream identifier, and each must reach
    // its own handler.
    endpoint->vitaRunQueue()->sync([&] {
        endpoint->didReceiveData(audioDatagram(0x03E3, 0x04000008, 0, QByteArray(16, '\0')));
        endpoint->didReceiveData(audioDatagram(0x03E3, 0x04000008, 1, QByteArray(16, '\0')));
        endpoint->didReceiveData(audioDatagram(0x8005, 0x4B000010, 7, QByteArray(30, 'o')));
    });
    // The DAX stream delivers on its own queue, so the consumer's frames may be counted once that
    // queue has run dry.
    ASSERT_TRUE(dax->runQueue()->drain());
    EXPECT_EQ(consumer->frames().size(), 2u);
    EXPECT_EQ(dax->rcRxPackets(), 2);
    const auto opusStream = std::dynamic_pointer_cast<OpusAudio>(opus);
    ASSERT_TRUE(opusStream);
    EXPECT_EQ(opusStream->rcRxPackets(), 1);
}
