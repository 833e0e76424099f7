// The delegate's facade to the log and the reference data: the wait for the
// log, the busy mark, the continent counts, the call and ZIP tests and the
// scripting keys.

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "awards/NullAwardsControl.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "platform/Preferences.h"
#include "records/SpotWorkedStatus.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"
#include "platform/NamedLock.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Builds a CW contact on 14.025 MHz that lasts 60 seconds. The start counts from a fixed instant
// and not from the wall clock, so startSecs of 0 and 600 give two contacts exactly ten minutes
// apart on every run.
QSORecord contact(const QString &call, qint64 startSecs)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setQso_start(QDateTime::fromSecsSinceEpoch(1700000000 + startSecs, Qt::UTC));
    qso.setQso_done(QDateTime::fromSecsSinceEpoch(1700000000 + startSecs + 60, Qt::UTC));
    qso.setRx_frequency(14.025);
    qso.setMode(QStringLiteral("CW"));
    qso.setBand_rx(QStringLiteral("20M"));
    return makeQSORecord(std::move(qso));
}

// Award sources that stay busy until told otherwise.
struct BusyAwards : NullAwardsControl
{
    // Starts false, so idle() answers true until a test sets it. It is atomic, so idle() may be
    // asked on another thread than the one that changes it.
    std::atomic<bool> computing{false};
    bool idle() const override { return !computing.load(); }
};

// Runs a real controller on an emptied preference store and a fresh folder, with the award sources
// replaced. The controller is given a plain pointer to awards, and awards is declared after app
// and so destroyed before it. TearDown therefore resets app by hand while awards still exists.
struct DelegateLogFacadeTest : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> app;
    BusyAwards awards;
    QString folder;

    void SetUp() override
    {
        // Cleared before the controller is constructed, so that it can't start from settings an
        // earlier test stored.
        clearPreferenceStore();
        app = std::make_unique<AppController>();
        app->setTerminateHandler([](int) {});
        app->controllers().awards = &awards;
        folder = TestEnvironment::makeTempDir(QStringLiteral("delegate_log_facade"));
    }

    void TearDown() override
    {
        // The pause callbacks capture locals of the test body by reference, and those are gone
        // once TearDown runs. The callback is dropped first, so that no wait during the shutdown
        // can call it.
        app->setLogWaitPause({});
        app->qsoDataSource()->closeDB();
        // Jobs still on the main queue run here, while the controller they may refer to exists.
        // Draining after the reset would be too late for them.
        DispatchQueue::main()->drain();
        app.reset();
        clearPreferenceStore();
    }

    QSODataSource &log() const { return *app->qsoDataSource(); }

    // A failed ASSERT leaves just this helper and not the test that called it, so the test goes on
    // with the failure recorded. The drain comes before the check so that main-queue jobs posted
    // by the opening have run.
    void openLog()
    {
        log().openDBSync(folder + QStringLiteral("/Delegate.sql"));
        DispatchQueue::main()->drain();
        ASSERT_TRUE(log().dataBaseOpen());
    }
};

TEST_F(DelegateLogFacadeTest, AnOpenFreeLogIsAnsweredAtOnceEvenWhileAwardsRun)
{
    openLog();
    awards.computing = true;
    app->setAwardsCalculationRunning(true);
    int polls = 0;
    app->setLogWaitPause([&] { ++polls; });
    LogCapture captured;

    // The log is open and nobody holds the busy mark, so the answer comes without a single pause:
    // polls stays 0 and nothing is added to the total wait, even with both award signs set to
    // busy.
    EXPECT_FALSE(app->isLogBusyTimeout(5.0));
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(app->log_array_wait_seconds(), 0.0);
    EXPECT_TRUE(app->awardsCalculating());
    EXPECT_FALSE(captured.contains(QStringLiteral("isLogBusyTimeout")));
}

TEST_F(DelegateLogFacadeTest, ALogBusyForTheWholeWaitAnswersYesAfterFiveSeconds)
{
    openLog();
    // The token is held through both waits, so the log can't become free in between.
    const LogBusyToken job = app->lockDatabase();
    ASSERT_TRUE(job);
    ManualClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    const QDateTime start = clock.now();
    // Each poll moves the manual clock by 1 ms, so the five seconds pass in about 5000 polls
    // without any real sleeping.
    app->setLogWaitPause([&] { clock.advanceMSecs(1); });
    LogCapture captured;

    EXPECT_TRUE(app->isLogBusyTimeout(5.0));
    // The wait ends once more than the limit has passed, so 5001 ms is the earliest end. The upper
    // bound allows one further poll.
    EXPECT_GT(start.msecsTo(clock.now()), 5000);
    EXPECT_LE(start.msecsTo(clock.now()), 5002);
    EXPECT_NEAR(app->log_array_wait_seconds(), 5.0, 0.01);
    EXPECT_TRUE(captured.contains(QStringLiteral("isLogBusyTimeout:timed out after 5 seconds")));

    // The total adds up over calls.
    EXPECT_TRUE(app->isLogBusyTimeout(1.0));
    EXPECT_NEAR(app->log_array_wait_seconds(), 6.0, 0.01);
    // The token still gives the mark back after two timeouts: a wait that runs out leaves the mark
    // with its holder.
    EXPECT_TRUE(app->unlockDatabase(job));
}

TEST_F(DelegateLogFacadeTest, ALogFreedWhileAwardsStillRunIsAnsweredFreeAfterTheFullWait)
{
    openLog();
    // Not const, because the pause below gives the mark back in the middle of the wait and empties
    // the token.
    LogBusyToken job = app->lockDatabase();
    ASSERT_TRUE(job);
    awards.computing = true;
    ManualClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    const QDateTime start = clock.now();
    app->setLogWaitPause([&] {
        clock.advanceMSecs(1);
        // The test of job makes the release happen once. At 2000 ms the mark is given back and the
        // token emptied, and the later polls just move the clock.
        if (job && start.msecsTo(clock.now()) >= 2000) {
            app->unlockDatabase(job);
            job = LogBusyToken();
        }
    });

    // The busy awards keep the wait going to its limit although the log was free from 2000 ms on.
    // The answer then depends on the log alone, so it is false.
    EXPECT_FALSE(app->isLogBusyTimeout(5.0));
    EXPECT_FALSE(job);
    EXPECT_GT(start.msecsTo(clock.now()), 5000);

    // Once the awards are done, a freed log ends the wait at once.
    job = app->lockDatabase();
    ASSERT_TRUE(job);
    awards.computing = false;
    const QDateTime second = clock.now();
    // The first callback measures from start, which is already more than 5000 ms back, so it would
    // free the log on the first poll. This one measures from second and again holds the log for
    // 2000 ms.
    app->setLogWaitPause([&] {
        clock.advanceMSecs(1);
        if (job && second.msecsTo(clock.now()) >= 2000) {
            app->unlockDatabase(job);
            job = LogBusyToken();
        }
    });
    EXPECT_FALSE(app->isLogBusyTimeout(5.0));
    // The release comes at 2000 ms and the awards are idle, so the wait ends there. The bound of
    // 2100 leaves room for some polls after it and stays far below the full 5000.
    EXPECT_LT(second.msecsTo(clock.now()), 2100);
}

TEST_F(DelegateLogFacadeTest, SnapshotsOfAnEmptyOrClosedLogAreNothing)
{
    int polls = 0;
    app->setLogWaitPause([&] { ++polls; });
    // openLog() has not run yet, so these two calls meet a log that is both closed and empty.
    EXPECT_FALSE(app->getFullLogSnapShot());
    EXPECT_FALSE(app->getFindLogSnapShot());
    EXPECT_EQ(polls, 0) << "an empty log is not waited for";

    openLog();
    ASSERT_TRUE(app->addRecord(contact(QStringLiteral("K1ABC"), 0), false));
    DispatchQueue::main()->drain();
    const std::optional<QSOList> snapshot = app->getFullLogSnapShot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->size(), 1);

    const LogBusyToken job = app->lockDatabase();
    ManualClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    app->setLogWaitPause([&] { clock.advanceMSecs(1); });
    // The log holds a contact here, so the empty result comes from the busy mark and not from a
    // lack of records.
    EXPECT_FALSE(app->getFullLogSnapShot()) << "a log busy for 5 s gives nothing";
    app->unlockDatabase(job);
}

TEST_F(DelegateLogFacadeTest, TheBusyMarkIsTakenByExactlyOneOfManyJobs)
{
    openLog();
    const LogBusyToken first = app->lockDatabase();
    EXPECT_TRUE(first);
    // The mark is not recursive: a second request gets an empty token, even on the thread that
    // holds the first.
    EXPECT_FALSE(app->lockDatabase());
    EXPECT_TRUE(app->unlockDatabase(first));
    const LogBusyToken again = app->lockDatabase();
    EXPECT_TRUE(again);
    app->unlockDatabase(again);

    // Jobs on several threads asking at the same moment: one wins.
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> winners{0};
        std::atomic<bool> go{false};
        // Sized before the threads start, so each thread writes its own element and the vector
        // never reallocates under them.
        std::vector<LogBusyToken> tokens(6);
        std::vector<std::thread> jobs;
        for (size_t i = 0; i < tokens.size(); ++i) {
            jobs.emplace_back([&, i] {
                // The threads spin here until go is set, so that their requests fall as close
                // together as possible.
                while (!go.load()) {
                }
                // The winner keeps its token. If it unlocked here, a thread that came late could
                // win as well and the count would no longer prove anything.
                tokens[i] = app->lockDatabase();
                if (tokens[i])
                    ++winners;
            });
        }
        go = true;
        for (std::thread &job : jobs)
            job.join();
        // Checked after the joins, since an ASSERT that returned with threads still running would
        // destroy joinable std::thread objects and end the process.
        ASSERT_EQ(winners.load(), 1);
        for (const LogBusyToken &token : tokens) {
            // Gives the winner's mark back, so that the next round starts with a free log.
            if (token) {
                EXPECT_TRUE(app->unlockDatabase(token));
            }
        }
    }
}

TEST_F(DelegateLogFacadeTest, ContinentStatusFollowsTheCountsSwappedInWhole)
{
    SpotWorkedStatus spot;
    spot.dxcc_id = 291;
    spot.continent = QStringLiteral("NA");
    DelegateState::ContinentCounts counts;
    const int na = DelegateState::ContinentCounts::indexOf(QStringLiteral("NA"));
    // A negative index cast to size_t would point far outside the arrays below, so the test stops
    // here if NA is not found.
    ASSERT_GE(na, 0);

    counts.worked[size_t(na)] = 3;
    app->setContinentCounts(counts);
    // Three worked and none confirmed gives 1. One confirmed contact raises the answer to 2,
    // whatever the worked count.
    EXPECT_EQ(app->fastContinentStatus(spot), 1u);
    counts.confirmed[size_t(na)] = 1;
    app->setContinentCounts(counts);
    EXPECT_EQ(app->fastContinentStatus(spot), 2u);
    EXPECT_EQ(app->workedContinents().value(QStringLiteral("NA")), 3);

    SpotWorkedStatus noEntity = spot;
    // Without an entity the answer is 0, although the continent is still NA and has counts.
    noEntity.dxcc_id = 0;
    EXPECT_EQ(app->fastContinentStatus(noEntity), 0u);
    SpotWorkedStatus elsewhere = spot;
    elsewhere.continent = QStringLiteral("EU");
    EXPECT_EQ(app->fastContinentStatus(elsewhere), 0u);

    app->zeroContinents();
    EXPECT_EQ(app->fastContinentStatus(spot), 0u);
    // Zeroing leaves an entry for each of the seven continents and does not empty the map.
    EXPECT_EQ(app->confirmedContinents().size(), 7);
}

TEST_F(DelegateLogFacadeTest, ReadersNeverSeeHalfRebuiltContinentCounts)
{
    // The writer swaps in counts whose worked and confirmed values agree; a
    // reader on another queue must never see them disagree.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            // Both arrays are read through one pointer. Fetching the counts twice could straddle a
            // swap and report a difference that is no torn state.
            const DelegateState::ContinentCountsPtr counts = app->continentCounts();
            if (counts->worked != counts->confirmed)
                ++torn;
        }
    });
    for (int value = 0; value < 2000; ++value) {
        DelegateState::ContinentCounts counts;
        counts.worked.fill(value);
        counts.confirmed.fill(value);
        app->setContinentCounts(counts);
    }
    // Must be set before the join, or the reader would loop forever.
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(DelegateLogFacadeTest, ZipCodesAndTooShortCalls)
{
    // Four digits pass as well as five, three do not, and a letter anywhere in these samples
    // refuses the text.
    const struct
    {
        const char *text;
        bool zip;
    } cases[] = {{"123", false},  {"AB12", false},       {"12AB34", false}, {"02134", true},
                 {"12345", true}, {"12345-6789", true}, {"1234", true},    {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(AppController::isZipCode(QString::fromLatin1(c.text)), c.zip) << c.text;

    EXPECT_FALSE(app->validDXCCCallSign(QStringLiteral("K1")));
    EXPECT_FALSE(app->validDXCCCallSign(QStringLiteral("LID")));
}

TEST_F(DelegateLogFacadeTest, ScriptingKeysRefreshTheShownArray)
{
    openLog();
    ASSERT_TRUE(app->addRecord(contact(QStringLiteral("K1ABC"), 0), false));
    ASSERT_TRUE(app->addRecord(contact(QStringLiteral("W2XYZ"), 600), false));
    DispatchQueue::main()->drain();
    // The log already holds two contacts, but the shown array stays empty until a scripting key is
    // asked for.
    EXPECT_TRUE(app->qso_array().isEmpty());

    EXPECT_TRUE(app->delegateHandlesKey(QStringLiteral("currentFrequency")));
    EXPECT_EQ(app->qso_array(), log().getQualifiedLogArrayPointer());
    EXPECT_EQ(app->qso_array().size(), 2);
    // Scripts get each contact's fields, copied under the log's lock.
    const QList<QVariantMap> maps = app->qsoArrayFieldMaps();
    ASSERT_EQ(maps.size(), 2);
    QStringList calls;
    for (const QVariantMap &map : maps) {
        calls.append(map.value(QStringLiteral("call")).toString());
        EXPECT_TRUE(map.contains(QStringLiteral("qso_start")));
    }
    // Sorted so that the comparison does not depend on the order in which the maps arrive.
    calls.sort();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("K1ABC"), QStringLiteral("W2XYZ")}));
    {
        NamedLockGuard held(log().qso_array_lock(), "test");
        // The optional tells a call that has not returned from one that returned an empty list.
        std::optional<QList<QVariantMap>> whileHeld;
        std::thread reader([&] { whileHeld = app->qsoArrayFieldMaps(); });
        EXPECT_FALSE(whileHeld.has_value()) << "waits for writers to finish";
        // The lock has to go before the join: the reader waits for the lock, and joining it first
        // would wait forever.
        held.unlock();
        reader.join();
        EXPECT_EQ(whileHeld->size(), 2);
    }

    log().setFindArray({log().getFullLogArrayPointer().first()});
    // This key is refused, yet afterwards the array holds the one contact of the search instead of
    // the two from before.
    EXPECT_FALSE(app->delegateHandlesKey(QStringLiteral("stationCallSign")));
    EXPECT_EQ(app->qso_array().size(), 1) << "the search result the table shows";
    EXPECT_EQ(AppController::scriptingKeys().size(), 10);
    for (const QString &key : AppController::scriptingKeys())
        EXPECT_TRUE(app->delegateHandlesKey(key)) << key.toStdString();

    // Cancelling the search shows the whole log again.
    app->cancelSearchAndDeselect();
    EXPECT_FALSE(app->dataFromFindArray());
}

TEST_F(DelegateLogFacadeTest, AShownContactHoldsOffTheRadioReportForItsTime)
{
    AppControllerTimings timings = app->timings();
    timings.screenDisplayingQSOTime = std::chrono::milliseconds(50);
    app->setTimings(timings);
    app->displayQSO(contact(QStringLiteral("K1ABC"), 0));
    EXPECT_TRUE(app->screenDisplayingQSO());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The main queue is run in steps of 10 ms while waiting, so jobs that end the display can be
    // carried out. The 30 second deadline is there to stop a hang; the display itself is set to 50
    // ms.
    while (app->screenDisplayingQSO() && std::chrono::steady_clock::now() < deadline)
        DispatchQueue::main()->drain(std::chrono::milliseconds(10));
    EXPECT_FALSE(app->screenDisplayingQSO());
    // The contact itself stays available after its display time has run out.
    EXPECT_TRUE(app->logQSO());
}

// The spot intake asks the delegate whether lookups fetch the local time:
// the answer follows the entry panel's time-service choice.
TEST_F(DelegateLogFacadeTest, LookupsFetchTheLocalTimeAsThePanelsTimeServiceSays)
{
    EntryPanelPreferences &prefs = app->entryPanel()->lookupController()->prefs();
    struct Case
    {
        int timeService;
        bool fetchesTime;
    };
    // 1 "Local Time Zone" and 3 "Sunrise/Sunset" of the panel's pop-up.
    for (const Case &c : {Case{1, true}, Case{3, false}}) {
        // The choice is stored before applyWeatherService() and the answer read after it. Any
        // value other than 0.0 counts as yes: index 1 gives one, index 3 gives 0.0.
        Preferences().setInt(QStringLiteral("time_zone_popup_index"), c.timeService);
        prefs.applyWeatherService(false);
        EXPECT_EQ(app->autoLookupTime() != 0.0, c.fetchesTime) << c.timeService;
    }
}

} // namespace
