/*
 * Runs CallbookUpdate against a log database and a fake host, and checks which contacts are looked
 * up, what is filled in and written, and when an update ends. The update takes the host's selected
 * contacts and starts lookups for the incomplete ones; answers and failures come back through the
 * host's update pointer. Lookup counts and end texts can be written from several queues, so the
 * host keeps them under its mutex. Tests wait for a recorded end or count, drain the update and
 * then read the results. Where the watchdog matters, a ManualClock is put in place before the
 * update starts and advanced by hand.
 */
#include "log/entry/CallbookUpdate.h"
#include "log/entry/CallbookUpdateHost.h"
#include "core/UserAlert.h"
#include "platform/Clock.h"
#include "tests/log/store/QSODataSourceFixture.h"

#include <mutex>
#include <utility>

namespace {

// Answers from plain fields that a test sets and records what the update asks for. The settings
// have no lock, so change them before an update or after a drain.
class FakeUpdateHost : public CallbookUpdateHost
{
public:
    // With record the answer comes within the lookup call itself, failure reports an end without
    // data, and never leaves the lookup open, so that the watchdog has to end the update.
    enum class Answer { record, failure, never };

    // Not owned. The fixture's update() sets it, and startFollowUpLookup dereferences it unless
    // the answer is never.
    CallbookUpdate *update = nullptr;
    QSOList selected;
    int service = 2;
    bool confirm = true;
    Answer answer = Answer::record;
    QString answeredGrid = QStringLiteral("FN31pr");
    // Compared with the number of cancel checks, which starts at 1, so -1 matches none and 3
    // cancels at the third check.
    int cancelAtLookup = -1;
    bool earlierEscape = false; // pressed before the update, as closing a menu does
    std::optional<Placemark> placemark;
    bool sigNames = true;

    // Written from several queues.
    std::mutex mutex;
    QList<qsizetype> confirmations;
    QStringList cannotUpdate;
    QList<bool> suspended;
    QStringList placemarkRequests;
    int lookups = 0;
    std::optional<std::chrono::steady_clock::time_point> firstLookupAt;
    int cancelChecks = 0;
    QStringList ended;

    QSOList selectedQSOs() override { return selected; }
    int primaryLookupServiceIndex() override { return service; }
    void confirmLargeUpdate(qsizetype count, std::function<void(bool)> answer) override
    {
        confirmations.append(count);
        answer(confirm);
    }
    void cannotUpdateAlert(const QString &name) override { cannotUpdate.append(name); }
    void suspendAutomaticWork(bool on) override { suspended.append(on); }
    void requestNewPlacemark(const QString &call, double, double) override { placemarkRequests.append(call); }
    bool checkForCancelAlert(const QString &) override
    {
        std::lock_guard guard(mutex);
        // The exchange hands an earlier Escape out once and clears it, so it can cancel a single
        // check.
        return ++cancelChecks == cancelAtLookup || std::exchange(earlierEscape, false);
    }
    void forgetEarlierEscape() override
    {
        std::lock_guard guard(mutex);
        earlierEscape = false;
    }
    void startFollowUpLookup(const QSORecord &qso, int, int followUp) override
    {
        {
            // The inner block frees the mutex before the answer goes to the update. Calls back
            // into the host may follow from there, and one thread cannot lock a std::mutex twice.
            std::lock_guard guard(mutex);
            ++lookups;
            firstLookupAt.emplace(std::chrono::steady_clock::now());
        }
        const auto kind = CallbookUpdate::FollowUp(followUp);
        if (answer == Answer::record) {
            QSOObject record;
            record.setCall(qso->call());
            record.setGrid(answeredGrid);
            update->asyncLookUpFollowUpBlockUpdateQSO(qso, record, kind);
        } else if (answer == Answer::failure) {
            update->lookupEndedWithoutAnswer(kind);
        }
    }
    bool updateQsoObject(QSOObject *target, const QSOObject *record) override
    {
        // Fills an empty grid and nothing else. The result says whether the contact changed, so a
        // second answer for the same contact gives false and does not count as modified.
        if (!target->grid().isEmpty() || record->grid().isEmpty())
            return false;
        target->setGrid(record->grid());
        return true;
    }
    std::optional<Placemark> cachedPlacemark(const QString &) override { return placemark; }
    bool includeSigNames() override { return sigNames; }
    QString iotaName(const QString &reference) override
    {
        return reference == QLatin1String("NA-046") ? QStringLiteral("Long Island") : QString();
    }
    QString summitName(const QString &reference) override
    {
        return reference == QLatin1String("W2/GA-001") ? QStringLiteral("Slide Mountain") : QString();
    }
    QString parkName(const QString &reference) override
    {
        return reference == QLatin1String("K-1234") ? QStringLiteral("Jones Beach") : QString();
    }
    void showLogStatus(const QString &) override {}
    void updateEnded(const QString &status) override
    {
        std::lock_guard guard(mutex);
        ended.append(status);
    }
};

class CallbookUpdateTest : public QSODataSourceFixture
{
protected:
    void TearDown() override
    {
        // Queued work may still use the update, so it is drained before the object goes, and the
        // object goes before the base fixture is torn down.
        if (m_update)
            m_update->drain();
        m_update.reset();
        QSODataSourceFixture::TearDown();
    }
    CallbookUpdate &update()
    {
        if (!m_update) {
            // Built on the first call; later calls return the same object. A test that wants other
            // waits has to set them after calling update(), because building it sets them to zero.
            m_update = std::make_unique<CallbookUpdate>(*source, host, loopQueue);
            m_update->setPacing(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
            // This is how often the watchdog looks, in real time. The silence it measures follows
            // the program clock, so a ManualClock moved by 16 s is noticed soon after.
            m_update->setWatchdogPeriod(std::chrono::milliseconds(5));
            // Read before the next line overwrites it, so a test can still check the default.
            shippedPlacemarkWait = m_update->placemarkWait();
            m_update->setPlacemarkWait(std::chrono::milliseconds(0));
            host.update = m_update.get();
        }
        return *m_update;
    }
    // Contacts made by the sqlite3 program and read back; complete ones lack nothing.
    QSOList stored(int count, bool complete)
    {
        const QString filled = complete ? QStringLiteral("'x'") : QStringLiteral("''");
        // The recursive query counts i from 1 to count, so contact 1 is K1AB, starts at 1700000600
        // and ends 60 s later, and the next starts 600 s after it. A count of 0 would still give
        // one row, because the first SELECT has no condition. Position and dxcc_id are set in both
        // kinds, so an incomplete contact still has a place to ask a placemark for.
        cli(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO qso_table_v008 (call, qso_start, qso_done, first_name, last_name, street, "
                           "city, zip, state, county, postal_country, cq_zone, itu, iota, sota, grid, latitude, "
                           "longitude, dxcc_id, dxcc_country, email, url, qsl_via, comments, band_rx, band_tx) "
                           "SELECT 'K' || i || 'AB', 1700000000 + i * 600, 1700000060 + i * 600, "
                           "%2, %2, %2, %2, %2, %2, %2, %2, %2, %2, %2, %2, %2, 40.5, -73.5, 291, "
                           "%2, %2, %2, %2, %2, %2, %2 FROM n;")
                .arg(count)
                .arg(filled));
        QSOList records;
        // Loads the whole log, so a second call in one test also returns the contacts of the
        // first.
        database->loadRecords([&records](QSOObject &&qso) { records.append(makeQSORecord(std::move(qso))); });
        return records;
    }
    // Starts an update and, when it is to end, waits for its end (its start
    // waits for the placemark wait when placemarks were asked for).
    void runToEnd(bool ends = true)
    {
        // Counting the ends seen so far lets a test run several updates and wait for the new end
        // each time.
        const qsizetype before = endCount();
        update().updateSelectedQSOs();
        if (ends) {
            EXPECT_TRUE(TestWait::until([this, before] { return endCount() > before; }));
        }
        // Drained in both cases, so queued work is through before the test looks at the log. With
        // ends false this is the one wait.
        update().drain();
    }
    qsizetype endCount()
    {
        std::lock_guard guard(host.mutex);
        return host.ended.size();
    }

    FakeUpdateHost host;
    std::chrono::milliseconds shippedPlacemarkWait{};
    DispatchQueuePtr loopQueue = DispatchQueue::createSerial(QStringLiteral("lookup_update"));

private:
    std::unique_ptr<CallbookUpdate> m_update;
};

TEST_F(CallbookUpdateTest, CompleteContactsEndAtOnceAndResume)
{
    host.selected = stored(3, true);
    runToEnd();
    EXPECT_EQ(host.lookups, 0);
    // Contacts that lack nothing are left out of the total as well, hence 000 of 000 for three
    // selected ones.
    EXPECT_EQ(host.ended, QStringList{QStringLiteral("000 of 000 Records Checked 0 Modified")});
    EXPECT_EQ(host.suspended, QList<bool>{true});
    EXPECT_FALSE(update().updateRunning());
}

TEST_F(CallbookUpdateTest, MoreThan250AskFirstAndSomeCallbooksCannotUpdate)
{
    host.selected = stored(300, true);
    host.confirm = false;
    runToEnd(false);
    EXPECT_EQ(host.confirmations, QList<qsizetype>{300});
    // 251 contacts still ask. Removing one more below gives 250, which starts without a question
    // and so adds no third confirmation.
    host.selected = host.selected.mid(0, 251);
    runToEnd(false);
    EXPECT_EQ(host.confirmations, (QList<qsizetype>{300, 251}));
    EXPECT_TRUE(host.ended.isEmpty());
    host.selected.removeLast();
    runToEnd();
    EXPECT_EQ(host.confirmations.size(), 2);
    EXPECT_EQ(host.ended.size(), 1);
    for (const int service : {0, 6}) {
        host.service = service;
        runToEnd(false);
    }
    EXPECT_EQ(host.cannotUpdate, (QStringList{QStringLiteral("None"), QStringLiteral("QRZCD")}));
    EXPECT_EQ(host.ended.size(), 1);
}

TEST_F(CallbookUpdateTest, AnswersFillAndAreWrittenOnceWithOneChangeAnnouncement)
{
    host.selected = stored(4, false);
    int changes = 0;
    QObject::connect(source.get(), &QSODataSource::changed, source.get(), [&changes] { ++changes; });
    runToEnd();
    EXPECT_EQ(host.ended, QStringList{QStringLiteral("004 of 004 Records Checked 4 Modified")});
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE grid='FN31pr';")), QStringLiteral("4"));
    // Drains the queues before counting, so that a second signal still under way would show up.
    drainAll();
    EXPECT_EQ(changes, 1);
    // Nothing new the second time: nothing written, no announcement.
    runToEnd();
    // The contacts still lack names and addresses, so all four are looked up again, but their grid
    // is filled and the host reports no change.
    EXPECT_EQ(host.ended.last(), QStringLiteral("004 of 004 Records Checked 0 Modified"));
    drainAll();
    EXPECT_EQ(changes, 1);
}

TEST_F(CallbookUpdateTest, ReferenceNamesGoInFrontOnceAndDigitAreasAreNoState)
{
    host.selected = stored(1, false);
    const QSORecord qso = host.selected.first();
    qso->setIota(QStringLiteral("NA-046"));
    qso->setSota(QStringLiteral("W2/GA-001"));
    qso->setPota(QStringLiteral("K-1234"));
    qso->setComments(QStringLiteral("old"));
    qso->setState(QString(QLatin1String("")));
    qso->setExt_val_3(QString(QLatin1String("")));
    Placemark digits;
    digits.administrativeArea = QStringLiteral("12");
    digits.country = QStringLiteral("United States");
    host.placemark = digits;
    runToEnd();
    // Park comes first, then summit, then island, with the old text kept at the end. The second
    // run must find the names there and add none.
    EXPECT_EQ(qso->comments(), QStringLiteral("Jones Beach, Slide Mountain, Long Island, old"));
    EXPECT_TRUE(qso->state().isEmpty());
    EXPECT_TRUE(qso->ext_val_3().isEmpty());
    runToEnd();
    EXPECT_EQ(qso->comments(), QStringLiteral("Jones Beach, Slide Mountain, Long Island, old"));
    EXPECT_EQ(cli(QStringLiteral("SELECT comments FROM qso_table_v008;")),
              QStringLiteral("'Jones Beach, Slide Mountain, Long Island, old'"));
}

TEST_F(CallbookUpdateTest, FailedLookupsCountAsCheckedAndEscapeStopsTheLoop)
{
    host.selected = stored(10, false);
    host.answer = FakeUpdateHost::Answer::failure;
    // The cancel check follows the start of a lookup, so the third check comes when three lookups
    // are out, and the other seven are not started.
    host.cancelAtLookup = 3;
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC));
    update().updateSelectedQSOs();
    EXPECT_TRUE(TestWait::until([this] {
        std::lock_guard guard(host.mutex);
        return host.lookups == 3;
    }));
    // The loop and the three failures' reports are through before the clock moves.
    update().drain();
    EXPECT_EQ(host.lookups, 3);
    // The lookups not started never report: the watchdog ends the update
    // after 15 s of silence, and automatic work resumes with its end.
    clock.advanceSeconds(16);
    EXPECT_TRUE(TestWait::until([this] {
        std::lock_guard guard(host.mutex);
        return !host.ended.isEmpty();
    }));
    EXPECT_EQ(host.ended.first(), QStringLiteral("003 of 010 Records Checked 0 Modified"));
    EXPECT_FALSE(update().updateRunning());
}

TEST_F(CallbookUpdateTest, EscapePressedBeforeTheUpdateStopsNothing)
{
    host.selected = stored(5, false);
    host.answer = FakeUpdateHost::Answer::failure;
    // The update has to clear this flag before its loop. Left set, it would make the first cancel
    // check stop the loop after one lookup instead of five.
    host.earlierEscape = true;
    update().updateSelectedQSOs();
    EXPECT_TRUE(TestWait::until([this] {
        std::lock_guard guard(host.mutex);
        return !host.ended.isEmpty();
    }));
    EXPECT_EQ(host.lookups, 5);
    EXPECT_EQ(host.ended.first(), QStringLiteral("005 of 005 Records Checked 0 Modified"));
}

TEST_F(CallbookUpdateTest, LookupThatNeverAnswersIsEndedByTheWatchdog)
{
    host.selected = stored(2, false);
    host.answer = FakeUpdateHost::Answer::never;
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC));
    update().updateSelectedQSOs();
    EXPECT_TRUE(TestWait::until([this] {
        std::lock_guard guard(host.mutex);
        return host.lookups == 2;
    }));
    // The loop and the update's start are through before the clock moves.
    update().drain();
    EXPECT_TRUE(update().updateRunning());
    clock.advanceSeconds(16);
    EXPECT_TRUE(TestWait::until([this] { return !update().updateRunning(); }));
    update().drain();
    EXPECT_EQ(host.ended, QStringList{QStringLiteral("000 of 002 Records Checked 0 Modified")});
}

// The cached placemark fills state, postal state, county, country and ZIP
// that the contact lacks, and nothing it has.
TEST_F(CallbookUpdateTest, PlacemarkFillsTheEmptyAddressParts)
{
    host.selected = stored(2, false);
    // The contacts are told apart by call, not by load order. The query at the end sorts by call
    // and relies on K1AB being the one filled.
    const bool firstIsK1 = host.selected.at(0)->call() == QLatin1String("K1AB");
    const QSORecord filled = host.selected.at(firstIsK1 ? 0 : 1);
    const QSORecord kept = host.selected.at(firstIsK1 ? 1 : 0);
    // Set in memory after loading, so the query below also shows that the save writes these values
    // along with what the placemark filled.
    kept->setCounty(QStringLiteral("Kings"));
    kept->setZip(QStringLiteral("11201"));
    Placemark place;
    place.administrativeArea = QStringLiteral("Pennsylvania");
    place.subAdministrativeArea = QStringLiteral("Philadelphia");
    place.postalCode = QStringLiteral("19103");
    place.country = QStringLiteral("United States");
    host.placemark = place;
    runToEnd();
    EXPECT_EQ(filled->state(), QStringLiteral("Pennsylvania"));
    EXPECT_EQ(filled->ext_val_3(), QStringLiteral("Pennsylvania"));
    EXPECT_EQ(filled->county(), QStringLiteral("Philadelphia"));
    EXPECT_EQ(filled->zip(), QStringLiteral("19103"));
    EXPECT_EQ(filled->postal_country(), QStringLiteral("United States"));
    EXPECT_EQ(kept->county(), QStringLiteral("Kings"));
    EXPECT_EQ(kept->zip(), QStringLiteral("11201"));
    EXPECT_EQ(cli(QStringLiteral("SELECT county || '/' || zip FROM qso_table_v008 ORDER BY call;")),
              QStringLiteral("'Philadelphia/19103'\n'Kings/11201'"));
}

// An incomplete contact with a position and no county asks for its placemark
// and starts its lookups a second later, so the placemark can arrive first.
TEST_F(CallbookUpdateTest, PlacemarkRequestDelaysTheStartByOneSecond)
{
    host.selected = stored(1, false);
    // The program waits a second; a shorter wait shows the start is held for it.
    const std::chrono::milliseconds wait(50);
    update().setPlacemarkWait(wait);
    EXPECT_EQ(shippedPlacemarkWait, std::chrono::seconds(1));
    const auto started = std::chrono::steady_clock::now();
    runToEnd();
    EXPECT_EQ(host.placemarkRequests, QStringList{QStringLiteral("K1AB")});
    ASSERT_TRUE(host.firstLookupAt);
    EXPECT_GE(*host.firstLookupAt - started, wait);

    // Complete contacts and contacts without a position ask for none.
    host.placemarkRequests.clear();
    host.selected.clear();
    // stored returns the first contact again along with the three new ones. Its first name is
    // still empty, and the filter leaves it out by that.
    for (const QSORecord &qso : stored(3, true))
        if (!qso->first_name().isEmpty())
            host.selected.append(qso);
    ASSERT_EQ(host.selected.size(), 3);
    runToEnd();
    EXPECT_TRUE(host.placemarkRequests.isEmpty());
}

// A contact another program logged is completed by its own follow-up and
// saved when the delegate asks; its answer does not count in an update
// under way.
TEST_F(CallbookUpdateTest, ContactFromAnotherProgramIsCompletedAndSavedApart)
{
    host.selected = stored(2, false);
    host.answer = FakeUpdateHost::Answer::never;
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC));
    update().updateSelectedQSOs();
    EXPECT_TRUE(TestWait::until([this] {
        std::lock_guard guard(host.mutex);
        return host.lookups == 2;
    }));
    // The loop and the update's start are through before the clock moves.
    update().drain();

    const QSORecord incoming = host.selected.first();
    // The update's own two lookups stay open; switching the answer now affects the incoming
    // follow-up alone.
    host.answer = FakeUpdateHost::Answer::record;
    update().followUpIncomingQSO(incoming);
    EXPECT_EQ(incoming->grid(), QStringLiteral("FN31pr"));
    // A value of -1 tells a callback that has not run from a save that wrote nothing. It is atomic
    // because the callback may run on another queue.
    std::atomic<int> saved{-1};
    update().saveUpdatedQSOs(QStringLiteral("processIncomingLoggedQSO"), [&saved](int written) { saved = written; });
    update().drain();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE grid='FN31pr';")), QStringLiteral("1"));
    EXPECT_TRUE(update().updateRunning());

    // The update ends with none of its own contacts checked.
    clock.advanceSeconds(16);
    EXPECT_TRUE(TestWait::until([this] { return !update().updateRunning(); }));
    update().drain();
    // The saved contact is also one of the two selected, yet it counts neither as checked nor as
    // modified, because its answer belonged to a separate follow-up.
    EXPECT_EQ(host.ended, QStringList{QStringLiteral("000 of 002 Records Checked 0 Modified")});
}

// The delegate hears when each follow-up of a contact from another program
// ends, answered (with its contact) or not; a contact it completed itself is
// written by the same save.
TEST_F(CallbookUpdateTest, FollowUpOfAContactFromAnotherProgramReportsItsEnd)
{
    const QSOList records = stored(2, false);
    std::mutex endedMutex;
    QSOList ended;
    // The callback writes to locals by reference, so the update is drained before they go out of
    // scope. A failed follow-up arrives as a null record and still makes an entry.
    update().setIncomingFollowUpEnded([&](const QSORecord &answered) {
        std::lock_guard guard(endedMutex);
        ended.append(answered);
    });
    host.answer = FakeUpdateHost::Answer::record;
    update().followUpIncomingQSO(records.at(0));
    host.answer = FakeUpdateHost::Answer::failure;
    update().followUpIncomingQSO(records.at(1));
    update().drain();
    {
        std::lock_guard guard(endedMutex);
        ASSERT_EQ(ended.size(), 2);
        EXPECT_EQ(ended.at(0), records.at(0));
        EXPECT_EQ(ended.at(1), nullptr);
    }

    records.at(1)->setPota(QStringLiteral("K-1234"));
    // Adds a contact changed by hand to those waiting for the save; with the one the answer
    // filled, 2 are written.
    update().keepForSave(records.at(1));
    std::atomic<int> saved{-1};
    update().saveUpdatedQSOs(QStringLiteral("processIncomingLoggedQSO"), [&saved](int written) { saved = written; });
    update().drain();
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE pota='K-1234';")), QStringLiteral("1"));
}

// A log another job holds past the wait: the changes stay in memory, the
// operator is told, and the next run writes them.
TEST_F(CallbookUpdateTest, BusyLogAtTheEndKeepsTheChangesForTheNextRun)
{
    QStringList alerts;
    std::mutex alertsMutex;
    // The presenter is set for the whole program and captures locals of this test, so it has to be
    // cleared before the test returns.
    UserAlertPresenter::setPresenter([&](const UserAlert &alert) {
        std::lock_guard guard(alertsMutex);
        alerts.append(alert.message);
    });
    host.selected = stored(2, false);
    update().setLogWait(std::chrono::milliseconds(50));
    const LogBusyToken other = source->lockDatabase();
    ASSERT_TRUE(other);
    runToEnd();
    // Modified counts contacts written to the log, so it is 0 here although both have their new
    // grid in memory.
    EXPECT_EQ(host.ended.last(), QStringLiteral("002 of 002 Records Checked 0 Modified"));
    EXPECT_EQ(host.selected.first()->grid(), QStringLiteral("FN31pr"));
    EXPECT_TRUE(TestWait::until([&] {
        // The alert comes through the main queue, so the wait drains that queue itself.
        DispatchQueue::main()->drain(std::chrono::milliseconds(10));
        std::lock_guard guard(alertsMutex);
        return !alerts.isEmpty();
    }));
    EXPECT_EQ(alerts.first(), QStringLiteral("2 Changed Log Entries are not Saved"));
    source->unlockDatabase(other);
    runToEnd();
    // The grids are already filled and the host reports no change this time; the 2 come from the
    // changes kept from the first run.
    EXPECT_EQ(host.ended.last(), QStringLiteral("002 of 002 Records Checked 2 Modified"));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM qso_table_v008 WHERE grid='FN31pr';")), QStringLiteral("2"));
    UserAlertPresenter::setPresenter({});
}

} // namespace
