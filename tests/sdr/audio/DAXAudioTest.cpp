/*
 * Runs a DAX audio stream against a recording radio link: packets go in through streamHandler and
 * come out as frames at a consumer, samples go in through streamSend and come out as datagrams at
 * the link. Received frames pass over the stream's run queue, and the channel, transmit flag and
 * slice from a status line over the main queue, so the helpers drain these before a test looks.
 * Outside the timer's own test, ticks are taken by calling rateCalculator, which keeps the counts
 * repeatable. Sending needs transmitting on, a slice and a transmit id; until then samples are
 * dropped.
 */
#include "sdr/audio/DAXAudio.h"

#include "platform/DispatchQueue.h"
#include "tests/sdr/audio/AudioTestPackets.h"
#include "tests/sdr/audio/RecordingFrameConsumer.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

namespace {

class TestSlice : public RadioLinkSlice
{
};

// A stream endpoint that has not heard from the radio yet: nothing goes out.
class UnsentLink : public RecordingRadioLink
{
public:
    // A refusal here must keep the packet out of the transmit counters.
    bool txStreamPacket(const QByteArray &) override { return false; }
};

} // namespace

class DAXAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dax->stopRateTimer(); // ticks are taken by hand
        ASSERT_TRUE(dax->runQueue()->drain()); // the first tick, queued at once, runs before any packet
        dax->attachedRadio(link, QStringLiteral("0x04000008"));
        dax->setDelegate(consumer);
    }
    void receive(std::initializer_list<int> counts, const QByteArray &payload = QByteArray(8, '\1'))
    {
        for (const int count : counts)
            dax->streamHandler(audioPacket(DAXAudio::packetClass, count, payload));
        ASSERT_TRUE(dax->runQueue()->drain());
    }
    void status(const QString &rest)
    {
        dax->statusParser(rest, false);
        ASSERT_TRUE(DispatchQueue::main()->drain());
    }
    // Transmitting on, a slice in slot 0 and the transmit id known.
    void readyToSend()
    {
        link->setSliceAt(0, slice);
        status(QStringLiteral("dax=1 dax_tx=1 slice=0 tx_stream=84000001"));
    }

    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
    std::shared_ptr<DAXAudio> dax = DAXAudio::create();
    std::shared_ptr<RecordingFrameConsumer> consumer = std::make_shared<RecordingFrameConsumer>();
    std::shared_ptr<TestSlice> slice = std::make_shared<TestSlice>();
};

TEST_F(DAXAudioTest, PacketCountsAreFollowedModuloSixteen)
{
    // What decides is (count - expected) modulo 16: 0 continues the run, 1 to 7 is a jump that is
    // taken, 8 to 15 is late and dropped. After 9, 10 the expected count is 11, so 3 gives 8 and
    // is dropped, while 2 gives 7 and is taken. A jump leaves rxSeq at -1, meaning that no
    // particular count is expected next.
    const struct
    {
        std::initializer_list<int> counts;
        int accepted;
        int breaks;
        qint64 rxSeq;
    } cases[] = {
        {{3, 4, 5}, 3, 0, 5},
        {{3, 6}, 2, 1, -1},
        {{3, 6, 11}, 3, 1, 11}, // after a break anything is taken
        {{15, 0}, 2, 0, 0},
        {{14, 2}, 2, 1, -1},    // two ahead of the expected 15: taken
        {{5, 6, 4, 7}, 3, 1, 7}, // a late 4 is dropped, the run goes on
        {{9, 10, 3}, 2, 1, 10},  // 8 behind the expected 11: late
        {{9, 10, 2}, 3, 1, -1},  // 9 behind: a jump, taken
    };
    for (const auto &c : cases) {
        // Each case needs a stream with no history, and SetUp must run again to stop the new
        // stream's timer and to attach the link and consumer.
        dax = DAXAudio::create();
        SetUp();
        receive(c.counts);
        EXPECT_EQ(qsizetype(consumer->frames().size()), c.accepted) << c.counts.begin()[0];
        EXPECT_EQ(dax->rcRxPackets(), c.accepted);
        EXPECT_EQ(dax->rcLostPacketCount(), c.breaks);
        EXPECT_EQ(dax->rxSeq(), c.rxSeq);
        consumer = std::make_shared<RecordingFrameConsumer>();
    }
}

TEST_F(DAXAudioTest, FramesCarryWholeSamplesInHostOrder)
{
    QByteArray payload(20, '\0');
    for (int word = 0; word < 5; ++word)
        qToBigEndian<quint32>(0x01020300u + quint32(word), payload.data() + word * 4);
    receive({0}, payload);
    const auto frames = consumer->frames();
    ASSERT_EQ(frames.size(), 1u);
    // A sample is a pair of floats, 8 bytes, so 20 bytes hold two whole ones and a half;
    // sizeofSample is the size of one float.
    EXPECT_EQ(frames[0].numSamples, 2);
    EXPECT_EQ(frames[0].sizeofSample, 4);
    for (int word = 0; word < 4; ++word)
        EXPECT_EQ(qFromUnaligned<quint32>(frames[0].samples.constData() + word * 4), 0x01020300u + quint32(word));
    EXPECT_EQ(wordAt(frames[0].samples, 4), 0x01020304u); // the part sample is left as it came
}

TEST_F(DAXAudioTest, WithoutAConsumerNothingIsCountedAndRatesFollowOnlyCountedBytes)
{
    // Without a consumer the packets still move the sequence on, so rxSeq reaches 2 and the later
    // 3 is no break.
    dax->setDelegate(std::weak_ptr<StreamFrameHandler>());
    receive({0, 1, 2});
    dax->rateCalculator();
    EXPECT_EQ(dax->rxPackets(), 0);
    EXPECT_EQ(dax->rxRate(), 0);
    EXPECT_EQ(dax->rxSeq(), 2);

    dax->setDelegate(consumer);
    // Only the tick taken below may close the interval; a timer tick in between would take some of
    // the bytes into its own rate.
    dax->stopRateTimer();
    const QByteArray payload(1052 - 28, '\0');
    receive({3, 4, 5}, payload);
    dax->rateCalculator();
    EXPECT_EQ(dax->rxPackets(), 3);
    // Three datagrams of 1052 bytes, header included, make 3156. The next tick finds no new bytes
    // and gives a rate of 0, while the packet total stays.
    EXPECT_EQ(dax->rxRate(), 3156);
    EXPECT_EQ(dax->rxBytes(), 3156);
    dax->rateCalculator();
    EXPECT_EQ(dax->rxRate(), 0);
    EXPECT_EQ(dax->rxPackets(), 3);
}

TEST_F(DAXAudioTest, ShortAndHeaderlessDatagramsAreDroppedUncounted)
{
    // Both are shorter than the 28-byte header and count neither as received nor as a break.
    dax->streamHandler(VITA(QByteArray(10, '\x18')));
    dax->streamHandler(VITA(QByteArray()));
    receive({});
    EXPECT_EQ(dax->rcRxPackets(), 0);
    EXPECT_EQ(dax->rcLostPacketCount(), 0);
    EXPECT_TRUE(consumer->frames().empty());
}

TEST_F(DAXAudioTest, StatusAppliesChannelTransmitAndSliceAndResendsTheGain)
{
    link->setSliceAt(0, slice);
    dax->statusParser(QStringLiteral("dax=2 dax_tx=1 slice=0 tx_stream=84000001"), false);
    EXPECT_EQ(dax->txStreamId(), QStringLiteral("84000001")); // at once
    EXPECT_EQ(link->commands(), QStringList{QStringLiteral("audio stream 0x04000008 slice 0 gain 0")});
    EXPECT_EQ(dax->daxChannel(), 0); // the rest waits for the main queue
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(dax->daxChannel(), 2);
    EXPECT_TRUE(dax->transmitEnabled());
    EXPECT_EQ(dax->slice(), slice);
    EXPECT_EQ(dax->sliceNumber(), 0);

    LogCapture log;
    // Slice -1 clears the slice without a log entry, and 3 is a valid number whose slot is empty,
    // so it too gives no slice. Only 9 and -7 are logged.
    status(QStringLiteral("slice=-1"));
    EXPECT_EQ(dax->slice(), nullptr);
    status(QStringLiteral("slice=3"));
    EXPECT_EQ(dax->slice(), nullptr);
    status(QStringLiteral("slice=9"));
    status(QStringLiteral("slice=-7"));
    EXPECT_EQ(link->commands().size(), 1);
    EXPECT_EQ(log.count(QStringLiteral("is no slice number")), 2);

    // foo=1 and a=b=c are logged under their keys; the bare foo is skipped, and the last four keys
    // are known and pass in silence.
    status(QStringLiteral("foo=1 foo a=b=c in_use=1 ip=10.0.0.1 port=4991 dax_clients=1"));
    EXPECT_TRUE(log.contains(QStringLiteral("AudioStream statusParser: Unrecognized key foo")));
    EXPECT_TRUE(log.contains(QStringLiteral("AudioStream statusParser: Unrecognized key a")));
    EXPECT_EQ(log.count(QStringLiteral("Unrecognized key")), 2);
}

TEST_F(DAXAudioTest, SettingsGoToTheRadioFromTheRunQueue)
{
    status(QStringLiteral("dax=1"));
    dax->setTransmitEnabled(true);
    dax->setRxGain(40); // no slice: stored, nothing to address
    dax->setTxGain(7);
    ASSERT_TRUE(dax->runQueue()->drain());
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(dax->rxGain(), 40);
    EXPECT_EQ(dax->txGain(), 7);
    EXPECT_EQ(link->commands(), QStringList{QStringLiteral("dax audio set 1 tx=1")});

    link->setSliceAt(2, slice);
    status(QStringLiteral("slice=2")); // the stored gain follows the slice
    dax->setRxGain(50);
    ASSERT_TRUE(dax->runQueue()->drain());
    EXPECT_EQ(link->commands().mid(1), (QStringList{QStringLiteral("audio stream 0x04000008 slice 2 gain 40"),
                                                    QStringLiteral("audio stream 0x04000008 slice 2 gain 50")}));
}

TEST_F(DAXAudioTest, SentPacketsCarryTheHeaderAndBigEndianFloatsAndCountOnAcrossCalls)
{
    const float none[2] = {0.0f, 0.0f};
    dax->streamSend(none, 1); // nothing is ready yet
    link->setSliceAt(0, slice);
    status(QStringLiteral("dax_tx=1 slice=0"));
    dax->streamSend(none, 1); // no transmit id yet
    EXPECT_TRUE(link->packets().isEmpty());
    status(QStringLiteral("tx_stream=84000001"));

    std::vector<float> samples(2 * 300);
    for (size_t value = 0; value < samples.size(); ++value)
        samples[value] = float(value) / 4;
    // 300 samples exceed the 256 of one packet and leave as 256 and 44; the 15 single ones bring
    // the total to 17, and the empty call adds none.
    dax->streamSend(samples.data(), 300);
    for (int call = 0; call < 15; ++call)
        dax->streamSend(samples.data(), 1);
    dax->streamSend(samples.data(), 0);
    const QByteArrayList packets = link->packets();
    ASSERT_EQ(packets.size(), 17);
    EXPECT_EQ(packets[0].size(), 28 + 256 * 8);
    // The upper half holds the packet type, flags and, in its low four bits, the packet count; the
    // lower half is the length in 32-bit words, here 2076 / 4 = 519.
    EXPECT_EQ(wordAt(packets[0], 0), 0x18D00000u | (28 + 256 * 8) / 4);
    EXPECT_EQ(wordAt(packets[0], 1), 0x84000001u);
    EXPECT_EQ(wordAt(packets[0], 2), 0x00001C2Du);
    EXPECT_EQ(wordAt(packets[0], 3), 0x543C03E3u);
    EXPECT_EQ(wordAt(packets[0], 4) | wordAt(packets[0], 5) | wordAt(packets[0], 6), 0u);
    EXPECT_EQ(qFromBigEndian<float>(packets[0].constData() + 28 + 4 * 3), 0.75f);
    EXPECT_EQ(packets[1].size(), 28 + 44 * 8);
    EXPECT_EQ(wordAt(packets[1], 0), 0x18D10000u | (28 + 44 * 8) / 4);
    // The second packet starts at sample 256, which is float 512, and 512 / 4 is 128.
    EXPECT_EQ(qFromBigEndian<float>(packets[1].constData() + 28), 128.0f);
    // 17 packets take the four-bit count from 0 through 15 and back to 0.
    for (int packet = 0; packet < packets.size(); ++packet)
        EXPECT_EQ((wordAt(packets[packet], 0) >> 16) & 0xF, quint32(packet % 16));
    EXPECT_EQ(dax->rcTxPackets(), 17);
    EXPECT_EQ(dax->rcTxBytes(), 28 * 17 + 8 * (300 + 15));
}

TEST_F(DAXAudioTest, PacketsTheEndpointDidNotSendAreNotCounted)
{
    auto unsent = std::make_shared<UnsentLink>();
    dax->attachedRadio(unsent, QStringLiteral("0x04000008"));
    unsent->setSliceAt(0, slice);
    status(QStringLiteral("dax_tx=1 slice=0 tx_stream=84000001"));
    const float sample[2] = {1.0f, -1.0f};
    dax->streamSend(sample, 1);
    EXPECT_EQ(dax->rcTxPackets(), 0);
    EXPECT_EQ(dax->rcTxBytes(), 0);
}

TEST_F(DAXAudioTest, ATornDownStreamAsksTheRadioToRemoveIt)
{
    // The fixture holds the only strong reference, so reset destroys the stream, and its teardown
    // sends the remove command.
    dax.reset();
    EXPECT_EQ(link->commands(), QStringList{QStringLiteral("stream remove 0x04000008")});

    auto requester = DAXAudio::create(link, 3); // asks, and never gets an id
    requester.reset();
    EXPECT_EQ(link->commands().mid(1), QStringList{QStringLiteral("stream create dax=3")});
    link->capabilities.supportsV3_API = true;
    DAXAudio::create(link, 4).reset();
    EXPECT_EQ(link->commands().last(), QStringLiteral("stream create type=dax_rx dax_channel=4"));
}

TEST_F(DAXAudioTest, TheRateTimerTicksOnTheRunQueueAndStopsWithTheStream)
{
    dax->startRateTimer(); // the first tick comes at once
    receive({0});
    const std::weak_ptr<DAXAudio> weak = dax;
    // The packet is counted by now, so the next tick shows it in rxPackets.
    dax->startRateTimer();
    EXPECT_TRUE(TestWait::until([&] { return dax->rxPackets() == 1; }));
    dax.reset();
    // The timer holds it weakly: once a tick running on the run queue this
    // moment has returned, nothing keeps it.
    EXPECT_TRUE(TestWait::until([&] { return weak.expired(); }));
}
