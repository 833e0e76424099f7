// A waterfall's status, commands and width against the recording radio
// link, and its tile packets.
#include "sdr/display/Panafall.h"
#include "sdr/display/Waterfall.h"
#include "tests/sdr/display/DisplayTestSupport.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

// Each test gets a fresh waterfall that sends into a recording link and delivers its tiles to a
// sink. The two helpers drain the waterfall's run queue before they read a result, so tests can
// compare whole lists straight away.
class WaterfallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The identifier given here comes back in the queue's label and in each command the tests
        // expect.
        waterfall->attachedRadio(link, QStringLiteral("0x42000000"));
        waterfall->setDelegate(sink);
    }
    QStringList sentCommands()
    {
        // Draining first lets work already queued finish, so no command still under way is missed.
        // EXPECT_TRUE is used because the ASSERT macros cannot stand in a function that returns a
        // value; after a failed drain the list is still returned.
        EXPECT_TRUE(waterfall->runQueue()->drain());
        return link->commands();
    }
    std::vector<std::shared_ptr<const WaterfallTile>> hand(const TilePacket &tile, double fversion = 3.3)
    {
        // The result is all the sink has recorded since the fixture was built, not just this tile,
        // so a test that hands over several must count them together.
        waterfall->streamHandler(tile.packet(fversion));
        EXPECT_TRUE(waterfall->runQueue()->drain());
        return sink->records();
    }

    std::shared_ptr<RecordingRadioLink> link = std::make_shared<RecordingRadioLink>();
    std::shared_ptr<Waterfall> waterfall = Waterfall::create();
    // The fixture keeps its own shared pointer, so the sink can still be read after the waterfall
    // has let go of it.
    std::shared_ptr<TileSink> sink = std::make_shared<TileSink>();
};

TEST_F(WaterfallTest, StartsWithItsQueueAndSendsNothing)
{
    EXPECT_EQ(waterfall->xPixels(), 100);
    EXPECT_EQ(Waterfall::waterfallTokens().size(), 25);
    EXPECT_EQ(waterfall->runQueue()->label(), QStringLiteral("com.quenbrysoftware.qbsdr.waterfallQueue-0x42000000"));
    EXPECT_TRUE(sentCommands().isEmpty());
}

TEST_F(WaterfallTest, ImmediateStatusIsStoredAtOnceAndAnnouncedAMillisecondLater)
{
    DisplayAnnouncements announcements(waterfall.get());
    waterfall->statusParser(QStringLiteral(" line_duration=100 auto_black=1 gradient_index=2"), true);
    EXPECT_EQ(waterfall->lineDuration(), 100);
    EXPECT_TRUE(waterfall->autoBlack());
    EXPECT_EQ(waterfall->gradientIndex(), 2);
    EXPECT_TRUE(announcements.events.isEmpty());
    // Three keys with two events each make 6. The filter below keeps the "did:" half, which must
    // follow the order of the keys in the status.
    ASSERT_TRUE(TestWait::until([&] { return announcements.events.size() == 6; }));
    EXPECT_EQ(announcements.events.filter(QStringLiteral("did:")),
              (QStringList{QStringLiteral("did:lineDuration"), QStringLiteral("did:autoBlack"),
                           QStringLiteral("did:gradientIndex")}));

    // With false, the values are set on the main queue, so the gain still reads 0 until that queue
    // is drained. The text "x" is not a number, and the black level reads 0 afterwards.
    waterfall->statusParser(QStringLiteral(" color_gain=40 black_level=x"), false);
    EXPECT_EQ(waterfall->colorGain(), 0);
    ASSERT_TRUE(DispatchQueue::main()->drain());
    EXPECT_EQ(waterfall->colorGain(), 40);
    EXPECT_EQ(waterfall->blackLevel(), 0);
    EXPECT_TRUE(sentCommands().isEmpty()) << "status never sends";
}

TEST_F(WaterfallTest, KeysWithoutEffectChangeNothingAndUnknownKeysAreLogged)
{
    LogCapture log;
    waterfall->statusParser(QStringLiteral(" center=14.1 bandwidth=0.2 foo=1 line_duration=80"), true);
    EXPECT_EQ(waterfall->lineDuration(), 80) << "the pair after an unknown key is read";
    EXPECT_TRUE(log.contains(QStringLiteral("Waterfall:statusParser:Unrecognized key:[foo] value:[1]")));
    // One line in all: center and bandwidth are accepted silently, and only foo is logged.
    EXPECT_EQ(log.count(QStringLiteral("Waterfall:statusParser")), 1);
}

TEST_F(WaterfallTest, ThePanadapterIdentifierGetsItsPrefixBeforeApiThree)
{
    waterfall->statusParser(QStringLiteral(" panadaptor=40000000"), true);
    EXPECT_EQ(waterfall->panadaptorId(), QStringLiteral("0x40000000"));
    EXPECT_EQ(waterfall->partnerStreamId(), QStringLiteral("0x40000000"));
    // The capability is switched between two statuses on the same waterfall, so it has to be
    // looked up for each one. If the prefix were still added, the next identifier would come out
    // as 0x0x40000001.
    link->capabilities.supportsV3_API = true;
    waterfall->statusParser(QStringLiteral(" panadaptor=0x40000001"), true);
    EXPECT_EQ(waterfall->panadaptorId(), QStringLiteral("0x40000001"));
}

TEST_F(WaterfallTest, CommandsGoOutUnderTheWaterfallsOwnIdentifier)
{
    DisplayAnnouncements announcements(waterfall.get());
    waterfall->setColorGain(50);
    waterfall->setAutoBlack(true);
    waterfall->setLineDuration(100);
    waterfall->setBlackLevel(15);
    waterfall->setGradientIndex(3);
    // Comparing the whole list checks the order of the commands as well as their text, and that no
    // setter sends twice.
    EXPECT_EQ(sentCommands(), (QStringList{QStringLiteral("display panafall set 0x42000000 color_gain=50"),
                                           QStringLiteral("display panafall set 0x42000000 auto_black=1"),
                                           QStringLiteral("display panafall set 0x42000000 line_duration=100"),
                                           QStringLiteral("display panafall set 0x42000000 black_level=15"),
                                           QStringLiteral("display panafall set 0x42000000 gradient_index=3")}));
    // Five setters with two events each make 10.
    EXPECT_EQ(announcements.events.size(), 10);
    EXPECT_EQ(waterfall->colorGain(), 50);
}

TEST_F(WaterfallTest, TheWidthIsStoredAtOnceAndAnnouncedLater)
{
    DisplayAnnouncements announcements(waterfall.get());
    waterfall->updateXPixelSize(1024);
    EXPECT_EQ(waterfall->xPixels(), 1024);
    EXPECT_TRUE(announcements.events.isEmpty());
    // A single width change gives two events, the "did:" one last.
    ASSERT_TRUE(TestWait::until([&] { return announcements.events.size() == 2; }));
    EXPECT_EQ(announcements.events.last(), QStringLiteral("did:xPixels"));
    EXPECT_TRUE(sentCommands().isEmpty());
}

TEST_F(WaterfallTest, ATileCarriesItsHeaderAndItsOwnCopyOfTheData)
{
    // Frequencies travel as whole numbers of 1/1048576 Hz, so one megahertz is 1048576 × 1000000
    // units. That is more than 32 bits hold, hence the ULL. A 100000th of it is 10485760 units, or
    // 10 Hz, which the tile reports as 0.00001 MHz.
    const quint64 unitsPerMegahertz = 1048576ULL * 1000000ULL;
    const auto tiles = hand({.firstPixel = 14 * unitsPerMegahertz, .binBandwidth = unitsPerMegahertz / 100000,
                             .lineDuration = 100, .width = 3, .height = 2, .timecode = 9, .autoBlack = 7,
                             .totalBins = 4096, .firstBinIndex = 1024});
    // The assertion ends the test here if no tile came, before tiles[0] would index an empty
    // vector.
    ASSERT_EQ(tiles.size(), 1u);
    const WaterfallTile &tile = *tiles[0];
    EXPECT_DOUBLE_EQ(tile.firstPixelFreq, 14.0);
    EXPECT_DOUBLE_EQ(tile.binBandwidth, 0.00001);
    EXPECT_EQ(tile.fversion, 3.3);
    EXPECT_EQ(tile.lineDuration, 100u);
    EXPECT_EQ(tile.width, 3);
    EXPECT_EQ(tile.height, 2);
    EXPECT_EQ(tile.timecode, 9u);
    EXPECT_EQ(tile.autoBlackLevel, 7u);
    EXPECT_EQ(tile.totalBinsInFrame, 4096);
    EXPECT_EQ(tile.firstBinIndex, 1024);
    // Width 3 times height 2 gives six values. A wrong data offset would change the first of them,
    // and a wrong length their number.
    EXPECT_EQ(valuesOf(tile), (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(waterfall->timecode(), 9u);
}

TEST_F(WaterfallTest, OlderFirmwareReadsTheDataAtThirtyTwo)
{
    // Both bin fields are set in the packet's description, yet at 3.2 the tile must report 0 for
    // them. Values that start at 1 show that the data was not read from the later offset of the
    // newer layout.
    const auto tiles = hand({.width = 2, .height = 1, .totalBins = 4096, .firstBinIndex = 1024}, 3.2);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0]->totalBinsInFrame, 0);
    EXPECT_EQ(tiles[0]->firstBinIndex, 0);
    EXPECT_EQ(valuesOf(*tiles[0]), (std::vector<std::uint16_t>{1, 2}));
}

TEST_F(WaterfallTest, EqualTimeCodesPassAndALowerOneIsCountedAndRefused)
{
    // Only a time code strictly below the last one is refused: the second 500 passes and 499 does
    // not, which leaves two tiles and one drop.
    hand({.timecode = 500});
    hand({.timecode = 500});
    hand({.timecode = 499});
    EXPECT_EQ(sink->records().size(), 2u);
    EXPECT_EQ(waterfall->droppedTiles(), 1u);

    // Without a sink the time code is still kept.
    waterfall->willRemoveStreamProcessor();
    hand({.timecode = 600});
    hand({.timecode = 400});
    EXPECT_EQ(waterfall->timecode(), 600u);
    // With the sink gone, 400 is still compared with the stored 600, so the count goes from 1 to 2
    // while the sink keeps its two earlier tiles.
    EXPECT_EQ(waterfall->droppedTiles(), 2u);
    EXPECT_EQ(sink->records().size(), 2u);
}

TEST_F(WaterfallTest, DataBeyondThePayloadIsLoggedAndDroppedWithoutMovingTheTimeCode)
{
    LogCapture log;
    // Each value takes two bytes, so the tile claims 1024 × 2 × 2 = 4096 bytes while 4000 are
    // there.
    hand({.width = 1024, .height = 2, .timecode = 70, .dataBytes = 4000});
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Waterfall:streamHandler:discard oversize tile: tile.timecode:[70] width:[1024] height:[2] tileBufferLength:[4096]")));
    // The size is counted in 64 bits: 65535 × 65535 × 2 would wrap in 32.
    hand({.width = 65535, .height = 65535, .timecode = 71, .dataBytes = 16});
    // Wrapped into a signed 32-bit number, this size would be -262142 and would pass a comparison
    // with the 16 bytes present.
    EXPECT_TRUE(log.contains(QStringLiteral("width:[65535] height:[65535] tileBufferLength:[8589672450]")));
    EXPECT_TRUE(sink->records().empty());
    // Neither 70 nor 71 was stored, so a tile refused for its size cannot make later ones with
    // lower time codes look out of date.
    EXPECT_EQ(waterfall->timecode(), 0u);
}

TEST_F(WaterfallTest, AnEmptyTileIsDeliveredAndAShortPayloadIsDroppedUnread)
{
    // Width 0 makes the data 0 × 5 × 2 = 0 bytes long, which fits in the payload, so the tile goes
    // out with no values and its time code is kept.
    const auto tiles = hand({.width = 0, .height = 5, .timecode = 3});
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_TRUE(tiles[0]->waterFallBinData.isEmpty());

    // Each payload is too short for the header of its version; at 3.2, for instance, the data
    // would begin at byte 32 and only 28 bytes exist. The 0xFF filling would show up as a huge
    // time code if a field were read all the same.
    for (const auto &[bytes, fversion] : {std::pair{32, 3.3}, std::pair{28, 3.2}}) {
        VITA packet(radioPacket(3, 0x8004, 0x42000000, QByteArray(bytes, '\xFF')));
        packet.fversion = fversion;
        waterfall->streamHandler(packet);
    }
    EXPECT_TRUE(waterfall->runQueue()->drain());
    EXPECT_EQ(sink->records().size(), 1u);
    EXPECT_EQ(waterfall->timecode(), 3u);
    // A short payload does not add to the count of dropped tiles.
    EXPECT_EQ(waterfall->droppedTiles(), 0u);
}

// The diagnostic dumps write a header's first bytes as positions, bytes and
// pair-swapped bytes, each no further than the payload goes.
TEST_F(WaterfallTest, TheHeaderDumpsShowPositionsBytesAndSwappedPairs)
{
    VITA packet(radioPacket(3, 0x8004, 0x42000000, QByteArray("\x01\x02\x03\x04", 4)));
    packet.fversion = 3.3;
    LogCapture log;
    Waterfall::dumpWFHead(packet);
    Panafall::dumpHeader(packet);
    // Both dumps must log the same three rows, each under its own method name, so a failure prints
    // the method it belongs to.
    for (const char *method : {"dumpWFHead", "dumpHeader"}) {
        const QString prefix = QString::fromLatin1(method) + QStringLiteral(": v3.3 message: [");
        EXPECT_TRUE(log.contains(prefix + QStringLiteral("00 01 02 03 ]"))) << method;
        EXPECT_TRUE(log.contains(prefix + QStringLiteral("01 02 03 04 ]"))) << method;
        EXPECT_TRUE(log.contains(prefix + QStringLiteral("02 01 04 03 ]"))) << method;
    }
}
