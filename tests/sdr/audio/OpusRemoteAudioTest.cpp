/*
 * Covers two streams that pass encoded audio along as plain bytes, OpusAudio and RemoteAudio:
 * received payloads reach a consumer unchanged, and a block to send becomes one datagram with a
 * 28-byte header. They differ in what sending needs: OpusAudio wants its transmit flag on,
 * RemoteAudio a transmit id. Both start their count over after a break. Received frames pass over
 * the run queue and status notices over the main queue, so a test drains the queue concerned
 * before it compares.
 */
#include "sdr/audio/OpusAudio.h"
#include "sdr/audio/RemoteAudio.h"

#include "platform/DispatchQueue.h"
#include "tests/sdr/audio/AudioTestPackets.h"
#include "tests/sdr/audio/RecordingFrameConsumer.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

class OpusAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timer's first tick is queued at once; let it finish before any
        // packet is counted, or it would take part of this test's second.
        opus->stopRateTimer();
        ASSERT_TRUE(opus->runQueue()->drain());
        opus->attachedRadio(link, QStringLiteral("0x4B000010"));
    }
    void receive(std::initializer_list<int> counts, const QByteArray &payload = QByteArray(8, '\1'))
    {
        for (const int count : counts)
            opus->streamHandler(audioPacket(0x8005, count, payload));
        ASSERT_TRUE(opus->runQueue()->drain());
    }

    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
    std::shared_ptr<OpusAudio> opus = OpusAudio::create();
    std::shared_ptr<RecordingFrameConsumer> consumer = std::make_shared<RecordingFrameConsumer>();
};

TEST_F(OpusAudioTest, ABreakStartsTheCountOverAndDropsOnlyPacketsBelowTheExpectedOne)
{
    // The check is a plain comparison, not a distance modulo 16: after 14 the expected count is
    // 15, so 2 is below it and dropped, and the run starts over, which lets the 0 in. After 3 the
    // 6 is above the expected 4 and is taken, but rxSeq goes to -1. Wrapping from 15 to 0 is no
    // break.
    const struct
    {
        std::initializer_list<int> counts;
        int accepted;
        int breaks;
        qint64 rxSeq;
    } cases[] = {
        {{14, 2, 0}, 2, 1, 0}, // the 2 is dropped; the next is taken whatever its count
        {{3, 6}, 2, 1, -1},
        {{15, 0, 1}, 3, 0, 1},
    };
    for (const auto &c : cases) {
        opus = OpusAudio::create();
        SetUp();
        receive(c.counts);
        EXPECT_EQ(opus->rcRxPackets(), c.accepted); // counted without a consumer
        EXPECT_EQ(opus->rcLostPacketCount(), c.breaks);
        EXPECT_EQ(opus->rxSeq(), c.rxSeq);
    }
    // Only the last case's stream is left here: three packets of 28 + 8 bytes, so the rate is 108.
    opus->rateCalculator();
    EXPECT_EQ(opus->rxPackets(), 3);
    EXPECT_EQ(opus->rxRate(), 3 * (28 + 8));
}

TEST_F(OpusAudioTest, FramesHandOnTheBytesAsReceived)
{
    opus->setDelegate(consumer);
    QByteArray payload(57, '\0');
    // 7 has no factor in common with 256, so all 57 bytes differ and a swap or shift would show.
    for (int at = 0; at < payload.size(); ++at)
        payload[at] = char(at * 7);
    receive({0}, payload);
    const auto frames = consumer->frames();
    ASSERT_EQ(frames.size(), 1u);
    // The datagram of 85 bytes is not a whole number of words; audioDatagram sets 85 / 4 = 21
    // words, yet the frame must keep all 57 bytes.
    EXPECT_EQ(frames[0].numSamples, 57);
    EXPECT_EQ(frames[0].sizeofSample, 1);
    EXPECT_EQ(frames[0].samples, payload);
}

TEST_F(OpusAudioTest, BlocksGoOutOnePacketEachWhileTransmittingIsOn)
{
    LogCapture log;
    // A block offered while the flag is off is dropped without a log entry and takes no packet
    // number.
    opus->streamSend(QByteArray(5, 'x')); // transmitting off
    EXPECT_TRUE(link->packets().isEmpty());
    EXPECT_EQ(opus->txSeq(), 0);
    opus->setTxOn(true);
    opus->streamSend(QByteArray(5, 'x'));
    opus->streamSend(QByteArray(1000, 'y'));
    // The empty block is dropped silently, while the one a byte over the limit is logged; neither
    // leaves a packet.
    opus->streamSend(QByteArray());
    opus->streamSend(QByteArray(AudioStream::largestBlock + 1, 'z'));
    opus->streamSend(QByteArray(AudioStream::largestBlock, 'z'));
    const QByteArrayList packets = link->packets();
    ASSERT_EQ(packets.size(), 3);
    EXPECT_EQ(packets[0].size(), 33);
    // 33 bytes need 9 words, so the length is rounded up while the datagram itself stays unpadded.
    EXPECT_EQ(wordAt(packets[0], 0), 0x38D00000u | 9);
    // The id on the wire is 0x4B000000, not the 0x4B000010 that the stream was attached under.
    EXPECT_EQ(wordAt(packets[0], 1), 0x4B000000u);
    EXPECT_EQ(wordAt(packets[0], 2), 0x00001C2Du);
    EXPECT_EQ(wordAt(packets[0], 3), 0x543C03E3u);
    EXPECT_EQ(packets[0].mid(28), QByteArray(5, 'x'));
    EXPECT_EQ(packets[1].size(), 1028);
    EXPECT_EQ(wordAt(packets[1], 0), 0x38D10000u | 257);
    EXPECT_EQ(packets[2].size(), AudioStream::largestDatagram);
    EXPECT_EQ(opus->rcTxPackets(), 3);
    EXPECT_EQ(opus->rcTxBytes(), 33 + 1028 + AudioStream::largestDatagram);
    EXPECT_EQ(log.count(QStringLiteral("not sent")), 1);
}

TEST_F(OpusAudioTest, StatusSetsItsFlagsInTokenOrderAndSkipsTheRestSilently)
{
    QObject context;
    QStringList heard;
    QObject::connect(opus.get(), &AudioStream::propertyDidChange, &context, [&](const QString &name) { heard << name; });
    LogCapture log;
    // The leading blank, a=b=c, foo, ip and the bare word change nothing and are not logged. txOn
    // is announced although transmitting was off before.
    opus->statusParser(QStringLiteral(" rx_on=1 tx_on=0 opus_rx_stream_stopped=1 a=b=c foo=1 ip=1.2.3.4 bare"), true);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("rxOn"), QStringLiteral("txOn"), QStringLiteral("opusRxStreamStopped")}));
    EXPECT_TRUE(opus->rxOn());
    EXPECT_FALSE(opus->txOn());
    EXPECT_TRUE(opus->opusRxStreamStopped());
    EXPECT_TRUE(log.lines().isEmpty());

    opus->setRxOn(false);
    ASSERT_TRUE(opus->runQueue()->drain());
    // Exactly one command: setRxOn sends it from the run queue, and the status line before it sent
    // none.
    EXPECT_EQ(link->commands(), QStringList{QStringLiteral("remote_audio rx_on 0")});
}

class RemoteAudioTest : public ::testing::Test
{
protected:
    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
};

TEST_F(RemoteAudioTest, ATransmitStreamSendsUnderItsIdWhatEverTheTransmitFlag)
{
    const auto tx = RemoteAudio::create(RemoteAudio::transmitType, QStringLiteral("10.0.0.2"), QStringLiteral("none"));
    tx->attachedRadio(link, QStringLiteral("0x84000007"));
    EXPECT_EQ(tx->streamIdTX(), QStringLiteral("0x84000007"));
    EXPECT_TRUE(tx->streamIdRX().isEmpty());
    EXPECT_FALSE(tx->txOn());
    // The transmit flag is off here; the id given by attachedRadio is what lets the block out.
    tx->streamSend(QByteArray(40, 'a'));
    ASSERT_EQ(link->packets().size(), 1);
    const QByteArray packet = link->packets().first();
    EXPECT_EQ(packet.size(), 68);
    EXPECT_EQ(wordAt(packet, 0), 0x38D00000u | 17);
    EXPECT_EQ(wordAt(packet, 1), 0x84000007u);
    EXPECT_EQ(wordAt(packet, 3), 0x534C8005u);

    const auto rx = RemoteAudio::create(RemoteAudio::receiveType, QString(), QStringLiteral("opus"));
    rx->attachedRadio(link, QStringLiteral("0x04000009"));
    EXPECT_EQ(rx->streamIdRX(), QStringLiteral("0x04000009"));
    rx->streamSend(QByteArray(40, 'a')); // a receive stream has no id to send under
    EXPECT_EQ(link->packets().size(), 1);
}

TEST_F(RemoteAudioTest, StatusStoresItsTextsInOrderAndLogsKeysItDoesNotKnow)
{
    const auto stream = RemoteAudio::create();
    stream->attachedRadio(link, QStringLiteral("0x04000009"));
    QObject context;
    QStringList heard;
    QObject::connect(stream.get(), &AudioStream::propertyDidChange, &context,
                     [&](const QString &name) { heard << name; });
    LogCapture log;
    // The stream id in front is skipped, type is stored as streamType, and only rate is logged;
    // a=b=c is passed over without an entry.
    stream->statusParser(QStringLiteral("0x04000009 type=remote_audio_rx compression=OPUS ip=10.0.0.3 rate=24000 a=b=c "
                                        "client_handle=0x1234"),
                         true);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(heard, (QStringList{QStringLiteral("streamType"), QStringLiteral("compression"), QStringLiteral("ip"),
                                  QStringLiteral("clientHandle")}));
    EXPECT_EQ(stream->compression(), QStringLiteral("OPUS"));
    EXPECT_EQ(stream->ip(), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(stream->clientHandle(), QStringLiteral("0x1234"));
    EXPECT_TRUE(log.contains(QStringLiteral("RemoteStream statusParser: Unrecognized key:rate v:[24000]")));
    EXPECT_EQ(log.count(QStringLiteral("Unrecognized")), 1);

    // A whole status line is read from its "|stream ".
    stream->statusParser(QStringLiteral("S0x1234|stream 0x04000009 compression=NONE"), true);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(stream->compression(), QStringLiteral("NONE"));
}

TEST_F(RemoteAudioTest, BothAudioClassesArriveAsByteFramesAndBreaksResynchronise)
{
    const auto stream = RemoteAudio::create(RemoteAudio::receiveType, QString(), QStringLiteral("opus"));
    stream->attachedRadio(link, QStringLiteral("0x04000009"));
    const auto consumer = std::make_shared<RecordingFrameConsumer>();
    stream->setDelegate(consumer);
    // Both classes share one count: 5 follows 4 though the class changes. The 1 is below the
    // expected 6 and is dropped, and the 9 is taken because the count has started over, which
    // makes three frames and one break.
    stream->streamHandler(audioPacket(0x03E3, 4, QByteArray(12, 'd')));
    stream->streamHandler(audioPacket(0x8005, 5, QByteArray(9, 'o')));
    stream->streamHandler(audioPacket(0x8005, 1));
    EXPECT_EQ(stream->rxSeq(), -1);
    stream->streamHandler(audioPacket(0x8005, 9));
    ASSERT_TRUE(stream->runQueue()->drain());
    const auto frames = consumer->frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].samples, QByteArray(12, 'd'));
    EXPECT_EQ(frames[1].samples, QByteArray(9, 'o'));
    EXPECT_EQ(frames[1].sizeofSample, 1);
    EXPECT_EQ(stream->rcLostPacketCount(), 1);
}
