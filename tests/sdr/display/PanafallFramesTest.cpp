// A panadapter's FFT packets: records that share the datagram, their order,
// late, empty, oversize and short packets, both header layouts.
#include "sdr/display/Panafall.h"
#include "tests/sdr/display/DisplayTestSupport.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

// Feeds packets straight into one attached panadapter, with a recording link in place of the radio
// and no endpoint.
class PanafallFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panafall->attachedRadio(link, QStringLiteral("0x40000000"));
        panafall->setDelegate(sink);
    }
    // Hands the packet over as the endpoint does, and waits for its delivery.
    std::vector<std::shared_ptr<const PanafallFFTFrame>> hand(const FftPacket &fft, double fversion = 3.3)
    {
        // The temporary packet is handed over as the sole owner of its datagram. Delivery happens
        // on the panadapter's queue, so the queue is drained before the sink is read.
        panafall->takeStreamPacket(fft.packet(fversion));
        EXPECT_TRUE(panafall->runQueue()->drain());
        // These are the records since the start of the test, not just those of this packet.
        return sink->records();
    }

    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
    std::shared_ptr<Panafall> panafall = Panafall::create();
    std::shared_ptr<FrameSink> sink = std::make_shared<FrameSink>();
};

TEST_F(PanafallFramesTest, ThePacketsOfOneFrameBecomeOneRecordEachInOrder)
{
    // Each packet's first bin value equals its start index, so a bin's value tells its place in
    // the whole frame: bin 5 of the second packet must read 1029.
    for (std::uint16_t start : {0, 1024, 2048})
        hand({.startBin = start, .numBins = 1024, .totalBins = 3072, .frameIndex = 0, .firstBin = start});
    const auto frames = sink->records();
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const PanafallFFTFrame &frame = *frames[index];
        EXPECT_EQ(frame.startBinIndex, 1024u * index);
        EXPECT_EQ(frame.numBins, 1024u);
        EXPECT_EQ(frame.totalBinsInFrame, 3072u);
        EXPECT_EQ(frame.binSize, 2u);
        EXPECT_EQ(frame.frameIndex, 0u);
        // The bins are in host order, inside the record's own datagram.
        EXPECT_EQ(frame.bins[0], 1024u * index);
        EXPECT_EQ(frame.bins[1023], 1024u * index + 1023);
        const char *bins = reinterpret_cast<const char *>(frame.bins);
        // 1024 bins of two bytes are 2048 bytes, and the whole stretch must lie within the
        // record's buffer.
        EXPECT_TRUE(bins >= frame.buffer.constData() && bins + 2048 <= frame.buffer.constData() + frame.buffer.size());
    }
    EXPECT_FALSE(sink->allOnMainThread()) << "delivered on the panadapter's queue";
}

// An index equal to the last one is accepted, because several packets can make up one frame. After
// 42 and 42, the lower 41 is counted as dropped and leaves the index at 42.
TEST_F(PanafallFramesTest, ALateFrameIsCountedAndRefused)
{
    hand({.frameIndex = 42});
    hand({.frameIndex = 42});
    hand({.frameIndex = 41});
    EXPECT_EQ(sink->records().size(), 2u);
    EXPECT_EQ(panafall->droppedFrames(), 1u);
    EXPECT_EQ(panafall->lastFFTFrameIndex(), 42u);
}

TEST_F(PanafallFramesTest, BinCountsAndSizesOutsideTheLimitsAreDroppedWithoutMovingTheIndex)
{
    // 16384 bins is the largest count accepted. The last bin then holds 100 + 16383 = 16483.
    hand({.numBins = 16384, .frameIndex = 5});
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(sink->records().back()->bins[16383], std::uint16_t(100 + 16383));

    LogCapture log;
    // One bin over the limit, no bins and a bin size of zero. All three carry index 9, which would
    // show in the last index if one of them were taken.
    const FftPacket refused[] = {{.numBins = 16385, .frameIndex = 9}, {.numBins = 0, .frameIndex = 9},
                                 {.binSize = 0, .frameIndex = 9}};
    for (const FftPacket &packet : refused)
        hand(packet);
    EXPECT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(log.count(QStringLiteral("pan:streamHandler")), 0) << "dropped without a word";
    // A refused packet's high index would hold back every good packet after it.
    EXPECT_EQ(panafall->lastFFTFrameIndex(), 5u);
    // Index 6 is below the refused 9 but above the accepted 5, so it must pass.
    hand({.frameIndex = 6});
    EXPECT_EQ(sink->records().size(), 2u);
}

TEST_F(PanafallFramesTest, BinsBeyondThePayloadAreLoggedAndDropped)
{
    LogCapture log;
    // The header announces 1024 × 2 = 2048 bytes, but 2000 follow.
    hand({.numBins = 1024, .frameIndex = 8, .extraBytes = 2000 - 2048});
    EXPECT_TRUE(log.contains(
        QStringLiteral("pan:streamHandler:discard oversize frame: index:[8] numBins:[1024] binSize:[2] vitaBuffer:[2000]")));
    // The bin size counts in the test: 1024 bins of 4 bytes need 4096.
    hand({.numBins = 1024, .binSize = 4, .frameIndex = 8, .extraBytes = 1000});
    EXPECT_TRUE(log.contains(QStringLiteral("numBins:[1024] binSize:[4] vitaBuffer:[3048]")));
    EXPECT_TRUE(sink->records().empty());
    EXPECT_EQ(panafall->lastFFTFrameIndex(), 0u);
}

TEST_F(PanafallFramesTest, OlderFirmwareReadsTheSixteenByteHeader)
{
    // The old header keeps the frame index at byte 12. Its first two bytes there are 0x0010, and
    // the same two bytes are read as the total bin count.
    const auto frames = hand({.startBin = 7, .numBins = 3, .binSize = 2, .frameIndex = 0x00100002}, 3.2);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->startBinIndex, 7u);
    EXPECT_EQ(frames[0]->numBins, 3u);
    EXPECT_EQ(frames[0]->frameIndex, 0x00100002u);
    EXPECT_EQ(frames[0]->totalBinsInFrame, 0x0010u) << "the first half of the frame index";
    EXPECT_EQ(binsOf(*frames[0]), (std::vector<std::uint16_t>{100, 101, 102}));
}

TEST_F(PanafallFramesTest, PayloadsShorterThanTheHeaderAreDroppedUnread)
{
    // Eight bytes are short of the 12-byte header, and twelve are short of the 16-byte one. The
    // 0xFF filling would give huge counts and indexes if a header were read all the same.
    for (const auto &[bytes, fversion] : {std::pair{8, 3.3}, std::pair{12, 3.2}, std::pair{0, 3.3}}) {
        VITA packet(radioPacket(3, 0x8003, 0x40000000, QByteArray(bytes, '\xFF')));
        packet.fversion = fversion;
        panafall->takeStreamPacket(std::move(packet));
    }
    EXPECT_TRUE(panafall->runQueue()->drain());
    EXPECT_TRUE(sink->records().empty());
    EXPECT_EQ(panafall->droppedFrames(), 0u);
    EXPECT_EQ(panafall->lastFFTFrameIndex(), 0u);
}

TEST_F(PanafallFramesTest, WithoutASinkNothingIsReadOrCounted)
{
    panafall->setDelegate({});
    hand({.frameIndex = 42});
    // Had 42 been noted without a sink, 41 would count as late. Both numbers staying at zero shows
    // that the packets were left alone.
    hand({.frameIndex = 41});
    EXPECT_EQ(panafall->lastFFTFrameIndex(), 0u);
    EXPECT_EQ(panafall->droppedFrames(), 0u);
    // A sink set later gets the next packet; a removed panadapter lets go of it.
    panafall->setDelegate(sink);
    hand({.frameIndex = 3});
    EXPECT_EQ(sink->records().size(), 1u);
    // Removal clears the sink, so a removed panadapter no longer holds on to its receiver.
    panafall->willRemoveStreamProcessor();
    EXPECT_EQ(panafall->delegate(), nullptr);
}

TEST_F(PanafallFramesTest, APacketTheCallerKeepsIsLeftAsItCame)
{
    const VITA packet = FftPacket{.numBins = 2, .firstBin = 0x0102}.packet();
    const QByteArray before = packet.buffer;
    // The packet stays with the caller, so the datagram has a second owner and the change to host
    // order must not reach the caller's bytes. The value 0x0102 looks different in the two byte
    // orders, which makes a missing swap visible.
    panafall->streamHandler(packet);
    EXPECT_TRUE(panafall->runQueue()->drain());
    ASSERT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(binsOf(*sink->records()[0]), (std::vector<std::uint16_t>{0x0102, 0x0103}));
    EXPECT_EQ(packet.buffer, before);
}
