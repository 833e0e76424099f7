/*
 * Drives decoder and intake together with synthetic datagrams and inspects the spots that reach a
 * fake host. A test parses Status and Decode messages through the decoder, which keeps the state
 * of each sending instance; the resulting spots pass through a queue that has to be drained before
 * the host is asked for them. Delayed work is caught in a list and run by hand, so no test waits
 * for real seconds. Further tests cover the text parsing, comment and time helpers and the
 * call-to-grid cache with its limits and its file.
 */
#include "integration/wsjtx/WsjtDecodedText.h"
#include "integration/wsjtx/WsjtDecoder.h"
#include "integration/wsjtx/WsjtDecoderHost.h"
#include "integration/wsjtx/WsjtIntake.h"
#include "platform/Clock.h"
#include "tests/integration/wsjtx/FakeWsjtIntakeHost.h"
#include "tests/integration/wsjtx/WsjtDatagramBuilder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

class WsjtSpotsTestHeartbeats : public WsjtDecoderHost
{
public:
    void wsjtxHeartbeat() override {}
};

// Builds a whole Decode datagram, header included, with the time fixed at 45000000 ms, which is
// 12:30:00. The mode field is "~", so a readable mode such as FT8 in a spot must have come from
// the instance's Status.
QByteArray wsjtSpotsTestDecode(const QByteArray &message, qint32 snr = -12, quint32 deltaHz = 1500,
                               const QByteArray &id = "WSJT-X")
{
    return WsjtDatagramBuilder::header(2, id)
        .boolean(true)
        .u32(45000000)
        .i32(snr)
        .f64(0.3)
        .u32(deltaHz)
        .string("~")
        .string(message)
        .boolean(false)
        .boolean(false)
        .bytes();
}

// Builds a Status datagram that ends with the DX grid. With the two-character call "K1" its data
// is 71 bytes long, while WsjtStatus refuses 70 as too short, so shortening a string here can get
// the message dropped.
QByteArray wsjtSpotsTestStatus(const QByteArray &dxCall, quint64 dialHz = 14074000, const QByteArray &report = "-10",
                               const QByteArray &id = "WSJT-X", const QByteArray &mode = "FT8")
{
    WsjtDatagramBuilder b = WsjtDatagramBuilder::header(1, id);
    b.u64(dialHz).string(mode).string(dxCall).string(report).string(mode);
    b.boolean(true).boolean(false).boolean(true).u32(1200).u32(1500);
    b.string("K1ABC").string("FN42").string("JO22");
    return b.bytes();
}

} // namespace

// The members depend on their declaration order: the decoder is built on heartbeats, and the
// intake on both decoder and host, so those must come first.
class WsjtSpotsTest : public ::testing::Test
{
protected:
    WsjtSpotsTest()
    {
        // Takes the place of the real timer: the delay is recorded for checking, and the job stays
        // put until a test calls runScheduled.
        intake.spots().setScheduler([this](std::chrono::milliseconds delay, std::function<void()> job) {
            delays.append(delay);
            scheduled.append(std::move(job));
        });
    }

    // Every spot the intake has been handed so far.
    QList<QVariantMap> spots()
    {
        // Spots are handed over through this queue, so asking the host without draining it could
        // miss those of the last parsed message.
        decoder.spotQueue()->drain();
        return host.spotsNow();
    }
    void runScheduled()
    {
        // The list is emptied before the jobs run, so a job that schedules another adds to a fresh
        // list instead of the one being walked.
        const QList<std::function<void()>> jobs = std::exchange(scheduled, {});
        for (const auto &job : jobs)
            job();
    }

    WsjtSpotsTestHeartbeats heartbeats;
    FakeWsjtIntakeHost host;
    WsjtDecoder decoder{heartbeats};
    WsjtIntake intake{decoder, host};
    QList<std::chrono::milliseconds> delays;
    QList<std::function<void()>> scheduled;
};

TEST(WsjtDecodedTextTest, CallerGridAndTagOfEachMessageShape)
{
    FakeWsjtIntakeHost host;
    const auto valid = [&host](const QString &call) { return host.validDXCCCallSign(call); };
    struct Case
    {
        const char *text;
        const char *caller;
        const char *grid;
        const char *tag;
    };
    // Each row is a text with its expected caller, grid and tag. After CQ, a word in front of the
    // call may become part of the tag ("CQ DX") or replace it ("POTA"). In a directed message the
    // second call is the caller and the word after it the tag, or "?" if there is none. JJ00 has
    // the shape of a grid but is not taken as one.
    const Case cases[] = {
        {"CQ K1ABC FN42", "K1ABC", "FN42", "CQ"},
        {"CQ DX K1ABC FN42", "K1ABC", "FN42", "CQ DX"},
        {"CQ POTA K1ABC", "K1ABC", "", "POTA"},
        {"CQ K1ABC DX", "K1ABC", "", "DX"},
        {"QRZ K1ABC", "K1ABC", "", "QRZ"},
        {"DE <PJ4/K1ABC>", "PJ4/K1ABC", "", "DE"},
        {"W9XYZ K1ABC", "K1ABC", "", "?"},
        {"W9XYZ K1ABC -12", "K1ABC", "", "-12"},
        {"W9XYZ K1ABC RR73", "K1ABC", "", "RR73"},
        {"W9XYZ K1ABC EM48", "K1ABC", "EM48", "EM48"},
        {"CQ K1ABC JJ00", "K1ABC", "", "CQ"},
        {"W9XYZ TNX", "", "", "?"},
    };
    for (const Case &c : cases) {
        const WsjtDecodedText::Caller result =
            WsjtDecodedText::unpackDecodedArray(WsjtDecodedText::words(QString::fromLatin1(c.text)), valid);
        EXPECT_EQ(result.caller, QLatin1String(c.caller)) << c.text;
        EXPECT_EQ(result.callerGrid, QLatin1String(c.grid)) << c.text;
        EXPECT_EQ(result.tag, QLatin1String(c.tag)) << c.text;
    }
    // Both expectations pin a cut of exactly five characters from the end: 18 become 13 here, and
    // 17 become 12 below, where only one space precedes the suffix.
    EXPECT_EQ(WsjtDecodedText::withoutAveragingSuffix(QStringLiteral("CQ K1ABC FN42   a1")), QStringLiteral("CQ K1ABC FN42"));
    EXPECT_EQ(WsjtDecodedText::withoutAveragingSuffix(QStringLiteral("CQ K1ABC FN42 a35")), QStringLiteral("CQ K1ABC FN4"));
}

TEST(WsjtDecodedTextTest, CqCommentCarriesTheSignedReport)
{
    // The report is appended with a sign and two digits, zero counting as positive. Only tags
    // starting with CQ get it here; RR73 stays as it is.
    EXPECT_EQ(WsjtSpots::decodeComment(QStringLiteral("CQ"), 7), QStringLiteral("CQ +07"));
    EXPECT_EQ(WsjtSpots::decodeComment(QStringLiteral("CQ"), 0), QStringLiteral("CQ +00"));
    EXPECT_EQ(WsjtSpots::decodeComment(QStringLiteral("CQ"), -15), QStringLiteral("CQ -15"));
    EXPECT_EQ(WsjtSpots::decodeComment(QStringLiteral("CQ DX"), -7), QStringLiteral("CQ DX -07"));
    EXPECT_EQ(WsjtSpots::decodeComment(QStringLiteral("RR73"), -7), QStringLiteral("RR73"));
}

TEST(WsjtDecodedTextTest, DecodeAheadOfNowBelongsToThePreviousDay)
{
    const QDateTime justAfterMidnight(QDate(2026, 3, 2), QTime(0, 0, 10), QTimeZone::utc());
    // A decode carries only its time of day. 23:59:45 would lie ahead of a clock at 00:00:10, so
    // it must be from the day before; 12:00:15 seen at 12:00:30 keeps its date.
    const QDateTime late = WsjtSpots::decodeTime((23 * 3600 + 59 * 60 + 45) * 1000, justAfterMidnight);
    EXPECT_EQ(late.date(), QDate(2026, 3, 1));
    const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0, 30), QTimeZone::utc());
    const QDateTime recent = WsjtSpots::decodeTime(12 * 3600 * 1000 + 15000, noon);
    EXPECT_EQ(recent, QDateTime(QDate(2026, 3, 2), QTime(12, 0, 15, 300), QTimeZone::utc()));
}

TEST_F(WsjtSpotsTest, DecodeIsSpottedAtItsInstancesDialFrequencyAndMode)
{
    // Both Status messages come before either Decode. If the state were not kept per id, the later
    // JTDX one would put the WSJT-X decode on 7 MHz with mode FT4.
    decoder.parseMessage(wsjtSpotsTestStatus("W9XYZ", 14074000, "-10", "WSJT-X"));
    decoder.parseMessage(wsjtSpotsTestStatus("W9XYZ", 7074000, "-10", "JTDX", "FT4"));
    decoder.parseMessage(wsjtSpotsTestDecode("CQ K1ABC FN42", 7, 1500, "WSJT-X"));
    decoder.parseMessage(wsjtSpotsTestDecode("CQ W9XYZ EM48", -15, 500, "JTDX"));
    const QList<QVariantMap> made = spots();
    ASSERT_EQ(made.size(), 2);
    // Dial plus audio offset: 14074000 + 1500 Hz is 14.0755 MHz, and for the other instance
    // 7074000 + 500 Hz is 7.0745 MHz.
    EXPECT_DOUBLE_EQ(made[0].value("megahertz").toDouble(), 14.0755);
    EXPECT_EQ(made[0].value("mode").toString(), QStringLiteral("FT8"));
    EXPECT_EQ(made[0].value("comments").toString(), QStringLiteral("CQ +07"));
    EXPECT_EQ(made[0].value("grid").toString(), QStringLiteral("FN42"));
    EXPECT_EQ(made[0].value("source").toString(), QStringLiteral("WSJT-UDP"));
    EXPECT_EQ(made[0].value("dxde_call").toString(), QStringLiteral("W1AW"));
    EXPECT_EQ(made[0].value("dxde_grid").toString(), QStringLiteral("FN42")) << "the instance's own grid comes first";
    EXPECT_TRUE(made[0].value("wsjt_spot").toBool());
    EXPECT_EQ(made[0].value("deltahz").toInt(), 1500);
    EXPECT_FALSE(made[0].value("reply").toByteArray().isEmpty());
    EXPECT_DOUBLE_EQ(made[1].value("megahertz").toDouble(), 7.0745);
    EXPECT_EQ(made[1].value("mode").toString(), QStringLiteral("FT4"));
    EXPECT_EQ(made[1].value("comments").toString(), QStringLiteral("CQ -15"));
}

TEST_F(WsjtSpotsTest, DecodeBeforeAnyStatusCarriesOnlyItsAudioOffset)
{
    decoder.parseMessage(wsjtSpotsTestDecode("CQ K1ABC FN42"));
    // With this option on, the audio offset is no longer added. As no Status has given a dial
    // frequency, the second spot is at 0.0 instead of 0.0015 MHz.
    decoder.setWsjtSpotDialFreq(true);
    decoder.parseMessage(wsjtSpotsTestDecode("CQ K2ABC FN42"));
    const QList<QVariantMap> made = spots();
    ASSERT_EQ(made.size(), 2);
    EXPECT_DOUBLE_EQ(made[0].value("megahertz").toDouble(), 0.0015);
    EXPECT_FALSE(made[0].contains("mode"));
    EXPECT_EQ(made[0].value("dxde_grid").toString(), QStringLiteral("FN31")) << "the station's grid without a Status";
    EXPECT_DOUBLE_EQ(made[1].value("megahertz").toDouble(), 0.0);
}

TEST_F(WsjtSpotsTest, MessagesWithoutAUsableCallerMakeNoSpot)
{
    LogCapture log;
    decoder.setDebug(true);
    // Only this first message makes a spot, since its second word is a valid call; having no third
    // word, it gets the tag "?". The number in the log lines checked below is the count of words.
    decoder.parseMessage(wsjtSpotsTestDecode("W9XYZ K1ABC"));
    decoder.parseMessage(wsjtSpotsTestDecode("W9XYZ rr73"));
    decoder.parseMessage(wsjtSpotsTestDecode("TNX"));
    decoder.parseMessage(wsjtSpotsTestDecode("W9XYZ ..."));
    decoder.parseMessage(wsjtSpotsTestDecode(""));
    const QList<QVariantMap> made = spots();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].value("combinedCallsign").toString(), QStringLiteral("K1ABC"));
    EXPECT_EQ(made[0].value("comments").toString(), QStringLiteral("?"));
    EXPECT_TRUE(made[0].contains("reply"));
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtMessage:decode: no caller:[2] decoded_msg:[W9XYZ rr73]")));
    EXPECT_TRUE(log.contains(QStringLiteral("wsjtMessage:decode: not enough components:[1]")));
}

TEST_F(WsjtSpotsTest, GridHeardOnceIsSpottedLaterAndPlaceholdersLeaveTheCache)
{
    decoder.parseMessage(wsjtSpotsTestDecode("CQ K1ABC FN42"));
    decoder.parseMessage(wsjtSpotsTestDecode("W9XYZ K1ABC -12"));
    // Put straight into the cache, because a placeholder such as AA00 has to be there already for
    // the next decode to find it, drop it and spot without a grid.
    intake.spots().cache().insert(QStringLiteral("K2ZZZ"), QStringLiteral("AA00"));
    decoder.parseMessage(wsjtSpotsTestDecode("W9XYZ K2ZZZ -12"));
    const QList<QVariantMap> made = spots();
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[1].value("grid").toString(), QStringLiteral("FN42"));
    EXPECT_FALSE(made[2].contains("grid"));
    const WsjtCallGridCache &cache = intake.spots().cache();
    EXPECT_EQ(cache.foundCalls(), 1u);
    // The first decode brings its own grid and is not counted as a lookup. The other two are, and
    // only K1ABC's gives a usable grid.
    EXPECT_EQ(cache.totalLookups(), 2u);
    EXPECT_FALSE(cache.contains(QStringLiteral("K2ZZZ")));
}

TEST_F(WsjtSpotsTest, DxCallChangesWithinThreeSecondsGiveOneSpotForTheLast)
{
    decoder.parseMessage(wsjtSpotsTestStatus("K1ABC", 14074000, "-12"));
    decoder.parseMessage(wsjtSpotsTestStatus("K2ABC", 14074000, "-12"));
    decoder.parseMessage(wsjtSpotsTestStatus("K3ABC", 14074000, "-12"));
    decoder.parseMessage(wsjtSpotsTestStatus("K3ABC", 14074000, "-12"));
    // Three changes of call and one repeat leave a single pending job. It reports the call that is
    // current when it runs, not the one that started the wait.
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(delays.value(0), std::chrono::milliseconds(3000));
    runScheduled();
    QList<QVariantMap> made = spots();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].value("combinedCallsign").toString(), QStringLiteral("K3ABC"));
    EXPECT_EQ(made[0].value("comments").toString(), QStringLiteral("DXS -12"));
    EXPECT_TRUE(made[0].value("lookup").toBool());
    EXPECT_EQ(made[0].size(), 11);

    // runScheduled has emptied the list, so anything found in it after these two messages would
    // come from them.
    decoder.parseMessage(wsjtSpotsTestStatus("K1"));
    decoder.parseMessage(wsjtSpotsTestStatus("K1"));
    EXPECT_TRUE(scheduled.isEmpty()) << "a two-character call is stored, not spotted";
    EXPECT_EQ(decoder.instance(QStringLiteral("WSJT-X")).dxCall, QStringLiteral("K1"));
}

TEST(WsjtCallGridCacheTest, MaintenanceCutsAboveFiftyThousandToForty)
{
    // The limit itself is still allowed: 50000 entries stay untouched, and one more brings the
    // cache down to 40000, not merely back to the limit.
    for (const qsizetype size : {qsizetype(50000), qsizetype(50001)}) {
        WsjtCallGridCache cache;
        for (qsizetype i = 0; i < size; ++i)
            cache.insert(QStringLiteral("K%1").arg(i), QStringLiteral("FN42"));
        cache.pruneCalls();
        EXPECT_EQ(cache.size(), size == 50000 ? 50000 : 40000);
    }
}

TEST_F(WsjtSpotsTest, CacheIsReadAtStartAndWrittenAtStopAndUnreadableFilesAreLeftAlone)
{
    QTemporaryDir folder;
    host.cacheFolder = folder.path();
    intake.spots().cache().insert(QStringLiteral("K1ABC"), QStringLiteral("FN42"));
    intake.listeningStopped();
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("wsjt_calls.plist"))));

    // A second host, decoder and intake share nothing with the first but the folder, so the grid
    // found below can only have come from the file.
    FakeWsjtIntakeHost otherHost;
    otherHost.cacheFolder = folder.path();
    WsjtDecoder otherDecoder{heartbeats};
    WsjtIntake reader{otherDecoder, otherHost};
    reader.listeningStarted();
    EXPECT_EQ(reader.spots().cache().grid(QStringLiteral("K1ABC")), QStringLiteral("FN42"));

    // Opening for writing truncates the file, so nothing of the valid cache remains in it. The
    // second start must then keep the one entry already in memory.
    QFile damaged(folder.filePath(QStringLiteral("wsjt_calls.plist")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not an archive");
    damaged.close();
    LogCapture log;
    reader.listeningStarted();
    EXPECT_EQ(reader.spots().cache().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("unreadable, cache left as it was")));
}

TEST_F(WsjtSpotsTest, SampleGivesSpotsPerSecondAndStartsAgain)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc()));
    WsjtSpots spots(host, DispatchQueue::createSerial(QStringLiteral("test.wsjt.sample")));
    spots.sampleSpotProcessingBlock(false);
    for (int i = 0; i < 3; ++i)
        spots.queueClusterSpot({{QStringLiteral("combinedCallsign"), QStringLiteral("K1ABC")}});
    // Spots are counted on the serial queue, so all three must have arrived before the clock moves
    // and the sample is taken. 3 spots in 30 seconds give 0.1 per second, and the count then
    // returns to zero.
    ASSERT_TRUE(TestWait::until([&] { return spots.spotsReceived() == 3; }));
    clock.advanceSeconds(30);
    spots.sampleSpotProcessingBlock(true);
    EXPECT_DOUBLE_EQ(spots.spotsPerSecond(), 0.1);
    EXPECT_EQ(spots.spotsReceived(), 0u);
}

// Grids heard cut the cache back at once, not only at the next maintenance.
TEST_F(WsjtSpotsTest, AFloodOfCallsWithGridsIsCutBackAtOnce)
{
    WsjtCallGridCache &cache = intake.spots().cache();
    // insert does not prune by itself, so this fills the cache exactly to its limit. The call to
    // cachedCallGrid below adds one more and triggers the cut, yet still returns the grid it was
    // given.
    for (qsizetype i = 0; i < WsjtCallGridCache::maximumSize; ++i)
        cache.insert(QStringLiteral("K%1").arg(i), QStringLiteral("FN42"));
    EXPECT_EQ(cache.cachedCallGrid(QStringLiteral("W1NEW"), QStringLiteral("FN31")), QStringLiteral("FN31"));
    EXPECT_EQ(cache.size(), WsjtCallGridCache::prunedSize);
}
