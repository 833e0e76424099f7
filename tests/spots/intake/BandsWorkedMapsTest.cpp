/*
 * Exercises the pass that compares the stored spots with the contact log and writes each spot's
 * worked and confirmed statuses and band maps into it. A fake host and store serve both lists from
 * memory and can act out a busy log, a pass already running or a lock that times out. The
 * fixture's run() makes the pass directly, so results can be read at once, while one test goes
 * through calculateWorked and waits for the redisplay. In the statuses 0 means not worked, 1
 * worked and 2 confirmed.
 */
#include "core/Bands.h"
#include "core/ModeAndBandTables.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "spots/intake/BandsWorkedMaps.h"
#include "spots/intake/BandsWorkedMapsHost.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QTimeZone>
#include <atomic>
#include <gtest/gtest.h>

namespace {

const QDateTime workedMapsStart(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());

struct WorkedMapsStore : NullSpotStoreControl
{
    SpotsArray spots;
    bool lockTimesOut = false;
    qsizetype getFullSpotsArrayCount() const override { return spots.size(); }
    std::optional<SpotsArray> getFullSpotsArraySnapShot() override { return spots; }
    // No real lock is taken: the work runs at once in the caller. A simulated time-out returns
    // false without running the work, so the caller must not count on it having happened.
    bool withSpotsArrayLock(std::chrono::milliseconds, const std::function<void()> &work) override
    {
        if (lockTimesOut)
            return false;
        work();
        return true;
    }
};

struct WorkedMapsHost : BandsWorkedMapsHost
{
    WorkedMapsStore store;
    QSOList log;
    bool logBusy = false;
    bool fuzzy = true;
    std::atomic_bool running{false};
    std::atomic_int displays{0};
    WorkedMapsTally::ContinentCounts counts;
    DispatchQueuePtr queue = DispatchQueue::createSerial(QStringLiteral("worked_maps_test_db_changed"));

    bool shuttingDown() const override { return false; }
    DispatchQueuePtr databaseChangedQueue() const override { return queue; }
    SpotStoreControl &spotStore() override { return store; }
    bool useFuzzyModes() const override { return fuzzy; }
    bool isLogBusyTimeout(double) override { return logBusy; }
    std::optional<QSOList> getFullLogSnapShot() override
    {
        // An empty log is answered as no snapshot at all, so a test that wants a pass over the log
        // must put at least one contact in it.
        return log.isEmpty() ? std::nullopt : std::optional<QSOList>(log);
    }
    QString getContinentForDXCC(qint32 number) override
    {
        // Just the three entities used by contacts whose continent matters are known; entity 227,
        // used in the fuzzy mode test, gets an empty continent.
        return number == 230 ? QStringLiteral("EU") : number == 291 || number == 1 ? QStringLiteral("NA") : QString();
    }
    void setContinentCounts(const WorkedMapsTally::ContinentCounts &tally) override { counts = tally; }
    bool bandMapCalculationRunning() const override { return running; }
    bool tryStartBandMapCalculation() override
    {
        // The exchange succeeds only when the flag was false, so testing and claiming are one
        // atomic step and a second pass is refused while one holds the flag.
        bool expected = false;
        return running.compare_exchange_strong(expected, true);
    }
    void finishBandMapCalculation() override { running = false; }
    void displayBandMapChanges() override { ++displays; }
};

// Text fields of a log contact, kept as literals so a test can list them in one brace; the
// received QSL mark and the state may be left off.
struct WorkedMapsQso
{
    const char *call;
    qint32 dxcc;
    const char *band;
    const char *mode;
    const char *qslReceived = "";
    const char *state = "";
};

// The start time is workedMapsStart plus the given minutes, so 5 gives 10:05, which lets tests
// tell contacts apart by their time.
QSORecord workedMapsContact(const WorkedMapsQso &fields, int minutes = 0)
{
    auto qso = std::make_shared<QSOObject>();
    qso->setCall(QString::fromLatin1(fields.call));
    qso->setDxcc_id(fields.dxcc);
    qso->setBand_rx(QString::fromLatin1(fields.band));
    qso->setMode(QString::fromLatin1(fields.mode));
    qso->setQsl_received(QString::fromLatin1(fields.qslReceived));
    qso->setState(QString::fromLatin1(fields.state));
    qso->setQso_start(workedMapsStart.addSecs(minutes * 60));
    return qso;
}

// Band and mode are stored both as text and as numbers, as the parser would leave them. The
// numbers come from the shared tables, which must be built first.
std::shared_ptr<DXSpotObject> workedMapsSpot(const QString &call, qint32 dxcc, const QString &band,
                                             const QString &mode)
{
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(call);
    spot->dxcc_id = dxcc;
    spot->band = band;
    spot->band_numeric = quint32(bandToInteger(band));
    spot->mode = mode;
    spot->mode_type = quint32(mappedModeType(mode));
    return spot;
}

class BandsWorkedMapsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { buildModeAndBandTables(); }

    std::shared_ptr<DXSpotObject> addSpot(const QString &call, qint32 dxcc = 230, const QString &band = "20M",
                                          const QString &mode = "CW")
    {
        // The store and the test share the same object, so statuses written by the pass show
        // through the returned pointer.
        host.store.spots.append(workedMapsSpot(call, dxcc, band, mode));
        return host.store.spots.last();
    }
    void run() { job.calculateAllBandsWorkedMaps(QStringLiteral("test")); }

    WorkedMapsHost host;
    BandsWorkedMaps job{host, nullptr};
};

TEST_F(BandsWorkedMapsTest, CallMapsAndStatusFollowTheLogWhateverItsOrder)
{
    const auto offTable = addSpot(QStringLiteral("DL1ABC"));
    const auto confirmedLater = addSpot(QStringLiteral("dl2xyz")); // calls kept as received
    confirmedLater->continent = QStringLiteral("EU");
    // The log is deliberately out of step with the statuses: the confirmed contact of DL2XYZ at
    // 10:05 comes before an unconfirmed one at 10:10, which must not lower the status from 2 to 1.
    host.log = {workedMapsContact({"DL1ABC", 230, "1.25M", "CW"}),
                workedMapsContact({"DL2XYZ", 230, "20M", "CW", "Y"}, 5),
                workedMapsContact({"DL2XYZ", 230, "20M", "CW"}, 10)};
    run();

    EXPECT_EQ(offTable->callStatus, 1u);
    // The contact on 1.25M has no bit in the map, so the call counts as worked with an empty map.
    EXPECT_EQ(offTable->bandWorkedMap, 0u);
    EXPECT_EQ(offTable->worked, workedMapsStart);
    const quint32 twenty = Bands::bitForBandName(QStringLiteral("20M"));
    ASSERT_NE(twenty, 0u);
    EXPECT_EQ(confirmedLater->callStatus, 2u);
    EXPECT_EQ(confirmedLater->bandWorkedMap, twenty);
    EXPECT_EQ(confirmedLater->bandConfirmedMap, twenty);
    // The time is that of the confirmed contact, 300 seconds in, not that of the later unconfirmed
    // one.
    EXPECT_EQ(confirmedLater->worked, workedMapsStart.addSecs(300));
    EXPECT_EQ(confirmedLater->dxccStatus, 2u);
    EXPECT_EQ(confirmedLater->dxccBandStatus, 2u);
    EXPECT_EQ(confirmedLater->continentStatus, 2u);
    // All three contacts are with entity 230 and count for the continent, even the one on a band
    // without a bit; one of them is confirmed.
    EXPECT_EQ(host.counts.worked[1], 3); // EU
    EXPECT_EQ(host.counts.confirmed[1], 1);
    EXPECT_FALSE(host.running);
}

TEST_F(BandsWorkedMapsTest, EntityModeStatusFollowsTheFuzzyModesSetting)
{
    for (const bool fuzzy : {true, false}) {
        host.store.spots.clear();
        // The contact is FT8 against JT65 and 20M against 40M: the entity matches and the band
        // never does, while the two modes count as the same only with fuzzy modes on.
        const auto spot = addSpot(QStringLiteral("F5AAA"), 227, QStringLiteral("20M"), QStringLiteral("FT8"));
        host.fuzzy = fuzzy;
        host.log = {workedMapsContact({"F6BBB", 227, "40M", "JT65"})};
        run();
        EXPECT_EQ(spot->dxccStatus, 1u) << fuzzy;
        EXPECT_EQ(spot->dxccModeStatus, fuzzy ? 1u : 0u) << fuzzy;
        EXPECT_EQ(spot->dxccBandStatus, 0u) << fuzzy;
        EXPECT_EQ(spot->callStatus, 0u) << fuzzy;
    }
}

TEST_F(BandsWorkedMapsTest, ReferencesStatesAndProvincesMatchWithoutCase)
{
    const auto park = addSpot(QStringLiteral("K1PARK"), 291);
    park->pota = QStringLiteral("k-0001");
    // The spot's six-character grid fn42ab must match the contact's FN42, so the comparison uses
    // the first four characters as well as ignoring case.
    park->grid = QStringLiteral("fn42ab");
    park->state = QStringLiteral("ma");
    const auto province = addSpot(QStringLiteral("VE3AAA"), 1);
    province->state = QStringLiteral("ON");
    province->continent = QStringLiteral("NA");
    auto parkContact = workedMapsContact({"W1XYZ", 291, "40M", "SSB", "", "MA"});
    parkContact->setPota(QStringLiteral("K-0001"));
    parkContact->setGrid(QStringLiteral("FN42"));
    // Each contact has another call than its spot, so the statuses can come only from the
    // reference, grid, state and continent.
    host.log = {parkContact, workedMapsContact({"VE3ZZZ", 1, "20M", "CW", "Y", "on"})};
    run();

    EXPECT_EQ(park->potaStatus, 1u);
    EXPECT_EQ(park->gridStatus, 1u);
    EXPECT_EQ(park->stateStatus, 1u);
    EXPECT_EQ(province->stateStatus, 2u);
    EXPECT_EQ(province->continentStatus, 2u);
}

TEST_F(BandsWorkedMapsTest, IgnoredContactsChangeNothingAndStaleStatusesAreCleared)
{
    const auto spot = addSpot(QStringLiteral("DL1ABC"));
    // Seeded with old results, so that zeros afterwards prove the pass cleared them.
    spot->callStatus = 2;
    spot->bandWorkedMap = 0xFF;
    host.log = {workedMapsContact({"DL1ABC", 230, "20M", "CW", "I"})};
    run();
    EXPECT_EQ(spot->callStatus, 0u);
    EXPECT_EQ(spot->bandWorkedMap, 0u);
    EXPECT_EQ(spot->dxccStatus, 0u);
}

TEST_F(BandsWorkedMapsTest, BusyLogRunningPassAndLockTimeOutKeepThePreviousStatuses)
{
    const auto spot = addSpot(QStringLiteral("DL1ABC"));
    // This contact would raise the status to 1, so a 0 below shows that the pass did not get
    // through.
    host.log = {workedMapsContact({"DL1ABC", 230, "20M", "CW"})};

    host.logBusy = true;
    run();
    EXPECT_EQ(spot->callStatus, 0u);
    EXPECT_FALSE(host.running);

    host.logBusy = false;
    // The flag now belongs to another pass; a refused run must leave it set, or that pass would
    // lose its claim.
    host.running = true;
    run();
    EXPECT_EQ(spot->callStatus, 0u);
    EXPECT_TRUE(host.running);

    host.running = false;
    // Here the pass has claimed the flag before the lock fails, so it has to release it on this
    // path too, or no later pass could start.
    host.store.lockTimesOut = true;
    LogCapture capture;
    run();
    EXPECT_EQ(spot->callStatus, 0u);
    EXPECT_TRUE(capture.contains(QStringLiteral("calculateAllBandsWorkedMaps: lock timeout")));
    EXPECT_FALSE(host.running);
}

TEST_F(BandsWorkedMapsTest, CalculateWorkedQueuesThePassAndTheViewsRedisplayOnMain)
{
    BandsWorkedMaps onMain(host, DispatchQueue::main());
    const auto spot = addSpot(QStringLiteral("DL1ABC"));
    host.log = {workedMapsContact({"DL1ABC", 230, "20M", "CW"})};
    onMain.calculateWorked();
    // The redisplay comes after the pass, so once it has been counted the spot's status can be
    // read.
    EXPECT_TRUE(TestWait::until([&] { return host.displays.load() == 1; }));
    EXPECT_EQ(spot->callStatus, 1u);
}

TEST(BandsWorkedMapsBandTest, OnlyTheFourteenKnownBandsAnswerFromTheCallsMaps)
{
    DXSpotObject spot;
    // The fourteen bands use bits 0 to 13; bit 14 is the first one beyond them and must not answer
    // for 23CM.
    spot.bandWorkedMap = 1u << 14;
    spot.band = QStringLiteral("23CM");
    EXPECT_FALSE(BandsWorkedMaps::bandInWorkedMap(spot));
    spot.band = QString();
    EXPECT_FALSE(BandsWorkedMaps::bandInWorkedMap(spot));
    // Bit 13 belongs to 70cm, written here in lower case; the confirmed map is still empty, so
    // only the worked question is answered yes.
    spot.bandWorkedMap = 1u << 13;
    spot.band = QStringLiteral("70cm");
    EXPECT_TRUE(BandsWorkedMaps::bandInWorkedMap(spot));
    EXPECT_FALSE(BandsWorkedMaps::bandInConfirmedMap(spot));
    spot.bandConfirmedMap = 1u;
    spot.band = QStringLiteral("160M");
    EXPECT_TRUE(BandsWorkedMaps::bandInConfirmedMap(spot));
}

} // namespace
