#include "tests/log/store/HeldLock.h"
#include "tests/log/store/LogStatusTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <atomic>
#include <future>
#include <latch>
#include <thread>

namespace {

using QSODataSourceSpotStatusTest = LogStatusFixture;

SpotWorkedStatus spotOf(const QString &call, int dxcc = 0)
{
    SpotWorkedStatus spot;
    spot.combinedCallsign = call;
    spot.dxcc_id = dxcc;
    return spot;
}

TEST_F(QSODataSourceSpotStatusTest, BandMapsOfTheCallWhateverTheOrder)
{
    for (bool confirmedFirst : {true, false}) {
        SCOPED_TRACE(confirmedFirst);
        const QString call = confirmedFirst ? QStringLiteral("W1AW") : QStringLiteral("K1ABC");
        const Contact confirmed{call, QStringLiteral("20M"), QStringLiteral("CW"), 291, true, 1700000000};
        const Contact unconfirmed{call.toLower(), QStringLiteral("40m"), QStringLiteral("CW"), 291, false, 1690000000};
        add(confirmedFirst ? confirmed : unconfirmed);
        add(confirmedFirst ? unconfirmed : confirmed);

        SpotWorkedStatus spot = spotOf(call, 291);
        spot.callStatus = 1; // an earlier pass's answer is replaced
        source->processSpotBandMapsAndStatusBlock(&spot);
        EXPECT_TRUE(spot.processedSync);
        EXPECT_EQ(spot.bandWorkedMap, 0x28u);
        EXPECT_EQ(spot.bandConfirmedMap, 0x20u);
        EXPECT_EQ(spot.callStatus, 2u);
        // The first contact in log order gives the worked date.
        EXPECT_EQ(spot.worked, QDateTime::fromSecsSinceEpoch(confirmedFirst ? 1700000000 : 1690000000, Qt::UTC));
    }
}

TEST_F(QSODataSourceSpotStatusTest, EntityWithoutTheCall)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true});
    add({QStringLiteral("K1ABC"), QStringLiteral("40M"), QStringLiteral("USB"), 291, false});
    add({QStringLiteral("NOENT"), QStringLiteral("10M"), QStringLiteral("CW"), 0, true});

    SpotWorkedStatus spot = spotOf(QStringLiteral("N1NEW"), 291);
    spot.mode = QStringLiteral("LSB");
    spot.mode_type = 2;
    spot.band_numeric = 9; // 40M
    source->processSpotBandMapsAndStatusBlock(&spot);
    EXPECT_EQ(spot.callStatus, 0u);
    EXPECT_FALSE(spot.worked.isValid());
    EXPECT_EQ(spot.dxccWorkedMap, 0x28u);
    EXPECT_EQ(spot.dxccConfirmedMap, 0x20u);
    EXPECT_EQ(spot.dxccStatus, 2u);
    EXPECT_EQ(spot.dxccModeStatus, 1u); // phone, by mode type
    EXPECT_EQ(spot.dxccBandStatus, 1u);

    source->setUseFuzzyModes(false); // by name: LSB was never logged
    source->processSpotBandMapsAndStatusBlock(&spot);
    EXPECT_EQ(spot.dxccModeStatus, 0u);

    // Entity 0 is no entity, however many such contacts there are.
    SpotWorkedStatus noEntity = spotOf(QStringLiteral("N2NEW"), 0);
    source->processSpotBandMapsAndStatusBlock(&noEntity);
    EXPECT_TRUE(noEntity.processedSync);
    EXPECT_EQ(noEntity.dxccStatus, 0u);
    EXPECT_EQ(noEntity.dxccWorkedMap, 0u);
}

TEST_F(QSODataSourceSpotStatusTest, LoTWHintInTheQslRoute)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true});
    const struct
    {
        bool lotw;
        const char *before;
        const char *after;
    } cases[] = {
        {true, "", "LoTW"},
        {true, "W3HNK", "LoTW, W3HNK"},
        {true, "Direct, LoTW", "Direct, LoTW"},
        {true, "LOTW", "LoTW, LOTW"}, // case matters
        {false, "W3HNK", "W3HNK"},
    };
    for (const auto &c : cases) {
        SpotWorkedStatus spot = spotOf(QStringLiteral("K9NEW"));
        spot.lotw = c.lotw;
        spot.qsl_via = QString::fromLatin1(c.before);
        source->processSpotBandMapsAndStatusBlock(&spot);
        EXPECT_EQ(spot.qsl_via, QString::fromLatin1(c.after)) << c.before;
    }
}

TEST_F(QSODataSourceSpotStatusTest, FirstNameFromTheLogUnlessOptionIsHeld)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, false, 1600000000},
        [](QSOObject &q) { q.setFirst_name(QStringLiteral("Hiram")); });
    add({QStringLiteral("W1AW"), QStringLiteral("40M"), QStringLiteral("CW"), 291, false, 1700000000},
        [](QSOObject &q) { q.setFirst_name(QStringLiteral("Percy")); });

    SpotWorkedStatus spot = spotOf(QStringLiteral("W1AW"), 291);
    spot.first_name = QStringLiteral("Callbook");
    host.alternateKey = true;
    source->processSpotBandMapsAndStatusBlock(&spot);
    EXPECT_EQ(spot.first_name, QStringLiteral("Callbook"));
    EXPECT_FALSE(spot.log_first_name_override);

    host.alternateKey = false;
    source->processSpotBandMapsAndStatusBlock(&spot);
    EXPECT_EQ(spot.first_name, QStringLiteral("Percy")); // the last match with a name
    EXPECT_TRUE(spot.log_first_name_override);
}

TEST_F(QSODataSourceSpotStatusTest, BandsWithoutABitAndStatesAndGrids)
{
    add({QStringLiteral("W1AW"), QStringLiteral("1.25M"), QStringLiteral("FM"), 291, true});
    add({QStringLiteral("VE3XYZ"), QStringLiteral("20M"), QStringLiteral("CW"), 1, false},
        [](QSOObject &q) { q.setState(QStringLiteral("on")); });
    add({QStringLiteral("VE3ABC"), QStringLiteral("20M"), QStringLiteral("CW"), 1, true}, [](QSOObject &q) {
        q.setState(QStringLiteral("ON"));
        q.setGrid(QStringLiteral("fn03ab"));
    });

    SpotWorkedStatus spot = spotOf(QStringLiteral("W1AW"), 291);
    source->processSpotBandMapsAndStatusBlock(&spot);
    EXPECT_EQ(spot.callStatus, 2u);
    EXPECT_EQ(spot.bandWorkedMap, 0u);

    SpotWorkedStatus canadian = spotOf(QStringLiteral("VA3NEW"), 1);
    canadian.state = QStringLiteral("On");
    canadian.grid = QStringLiteral("FN03");
    host.continentStatus = 2;
    source->processSpotBandMapsAndStatusBlock(&canadian);
    EXPECT_EQ(canadian.stateStatus, 2u);
    EXPECT_EQ(canadian.gridStatus, 2u);
    EXPECT_EQ(canadian.continentStatus, 2u);
    EXPECT_EQ(canadian.callStatus, 0u);
}

TEST_F(QSODataSourceSpotStatusTest, APassStartedWhileAnotherRunsReturnsAtOnce)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true});
    // The first pass waits for the held lock as long as the test holds it.
    source->setLockDeadline(TestWait::limit);
    HeldLock holder(source->log_sets_lock());

    SpotWorkedStatus first = spotOf(QStringLiteral("W1AW"), 291);
    std::thread firstPass([&] { source->processSpotBandMapsAndStatusBlock(&first); });
    while (!source->processingSpotBandMapsAndStatus())
        std::this_thread::yield();

    SpotWorkedStatus second = spotOf(QStringLiteral("W1AW"), 291);
    second.lotw = true;
    source->processSpotBandMapsAndStatusBlock(&second);
    EXPECT_FALSE(second.processedSync);
    EXPECT_EQ(second.callStatus, 0u);
    EXPECT_EQ(second.qsl_via, QString());

    holder.release();
    firstPass.join();
    EXPECT_TRUE(first.processedSync);
    EXPECT_EQ(first.callStatus, 2u);
    EXPECT_FALSE(source->processingSpotBandMapsAndStatus());
}

TEST_F(QSODataSourceSpotStatusTest, OfPassesStartedTogetherExactlyOneRuns)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true});
    source->setLockDeadline(TestWait::limit);
    HeldLock holder(source->log_sets_lock());

    // The winner waits for the held lock; every other pass must have given
    // up at once, so all but one come back while the lock is still held.
    constexpr int passes = 8;
    std::vector<SpotWorkedStatus> spots(passes, spotOf(QStringLiteral("W1AW"), 291));
    std::latch start(passes);
    std::atomic_int returned{0};
    std::vector<std::thread> threads;
    for (SpotWorkedStatus &spot : spots) {
        threads.emplace_back([&, spot = &spot] {
            start.arrive_and_wait();
            source->processSpotBandMapsAndStatusBlock(spot);
            ++returned;
        });
    }
    TestWait::until([&] { return returned.load() >= passes - 1; });
    EXPECT_EQ(returned.load(), passes - 1);
    holder.release();
    for (std::thread &thread : threads)
        thread.join();

    const auto processed = std::count_if(spots.cbegin(), spots.cend(),
                                         [](const SpotWorkedStatus &spot) { return spot.processedSync; });
    EXPECT_EQ(processed, 1);
    EXPECT_FALSE(source->processingSpotBandMapsAndStatus());
}

TEST_F(QSODataSourceSpotStatusTest, LockTimeOutKeepsTheEarlierAnswers)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true});
    source->setLockDeadline(std::chrono::milliseconds(100));
    HeldLock holder(source->log_sets_lock());

    LogCapture log;
    SpotWorkedStatus spot = spotOf(QStringLiteral("W1AW"), 291);
    spot.callStatus = 1;
    source->processSpotBandMapsAndStatusBlock(&spot);
    holder.release();
    EXPECT_TRUE(log.contains(QStringLiteral("processSpotBandMapsAndStatusBlock:timed out waiting for log_sets_lock")));
    EXPECT_EQ(spot.callStatus, 1u);
    EXPECT_FALSE(spot.processedSync);
    EXPECT_FALSE(source->processingSpotBandMapsAndStatus());
}

TEST_F(QSODataSourceSpotStatusTest, ManySpotsAtOnceThroughTheQueue)
{
    add({QStringLiteral("W1AW"), QStringLiteral("20M"), QStringLiteral("CW"), 291, true});
    std::vector<SpotWorkedStatus> spots(16, spotOf(QStringLiteral("W1AW"), 291));
    std::vector<std::thread> threads;
    for (SpotWorkedStatus &spot : spots)
        threads.emplace_back([this, &spot] { source->processSpotBandMapsAndStatusOnQueue(&spot); });
    for (std::thread &thread : threads)
        thread.join();
    for (const SpotWorkedStatus &spot : spots) {
        EXPECT_TRUE(spot.processedSync);
        EXPECT_EQ(spot.callStatus, 2u);
    }
}

TEST_F(QSODataSourceSpotStatusTest, ClosedOrEmptyLogLeavesTheSpotUnprocessed)
{
    SpotWorkedStatus spot = spotOf(QStringLiteral("W1AW"), 291);
    source->processSpotBandMapsAndStatusBlock(&spot); // the log is empty
    EXPECT_FALSE(spot.processedSync);
    source->processSpotBandMapsAndStatusBlock(nullptr);
    EXPECT_FALSE(source->processingSpotBandMapsAndStatus());
}

} // namespace
