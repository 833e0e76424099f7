#include "log/entry/CallbookUpdate.h"
#include "log/entry/CallbookUpdateHost.h"
#include "platform/Clock.h"
#include "tests/log/store/QSODataSourceFixture.h"

#include <mutex>

namespace {

class FakeUpdateHost : public CallbookUpdateHost
{
public:
    enum class Answer { record, failure, never };

    CallbookUpdate *update = nullptr;
    QSOList selected;
    int service = 2;
    bool confirm = true;
    Answer answer = Answer::record;
    QString answeredGrid = QStringLiteral("FN31pr");
    int cancelAtLookup = -1;
    std::optional<Placemark> placemark;
    bool sigNames = true;

    // Written from several queues.
    std::mutex mutex;
    QList<qsizetype> confirmations;
    QStringList cannotUpdate;
    QList<bool> suspended;
    QStringList placemarkRequests;
    int lookups = 0;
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
        return ++cancelChecks == cancelAtLookup;
    }
    void startFollowUpLookup(const QSORecord &qso, int) override
    {
        {
            std::lock_guard guard(mutex);
            ++lookups;
        }
        if (answer == Answer::record) {
            QSOObject record;
            record.setCall(qso->call());
            record.setGrid(answeredGrid);
            update->asyncLookUpFollowUpBlockUpdateQSO(qso, record);
        } else if (answer == Answer::failure) {
            update->lookupEndedWithoutAnswer();
        }
    }
    bool updateQsoObject(QSOObject *target, const QSOObject *record) override
    {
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
        if (m_update)
            m_update->drain();
        m_update.reset();
        QSODataSourceFixture::TearDown();
    }
    CallbookUpdate &update()
    {
        if (!m_update) {
            m_update = std::make_unique<CallbookUpdate>(*source, host, loopQueue);
            m_update->setPacing(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
            m_update->setWatchdogPeriod(std::chrono::milliseconds(5));
            host.update = m_update.get();
        }
        return *m_update;
    }
    // Contacts made by the sqlite3 program and read back; complete ones lack nothing.
    QSOList stored(int count, bool complete)
    {
        const QString filled = complete ? QStringLiteral("'x'") : QStringLiteral("''");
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
        database->loadRecords([&records](QSOObject &&qso) { records.append(makeQSORecord(std::move(qso))); });
        return records;
    }
    // Starts an update and, when it is to end, waits for its end (its start
    // waits a second when placemarks were asked for).
    void runToEnd(bool ends = true)
    {
        const qsizetype before = endCount();
        update().updateSelectedQSOs();
        if (ends)
            EXPECT_TRUE(TestWait::until([this, before] { return endCount() > before; }));
        update().drain();
    }
    qsizetype endCount()
    {
        std::lock_guard guard(host.mutex);
        return host.ended.size();
    }

    FakeUpdateHost host;
    DispatchQueuePtr loopQueue = DispatchQueue::createSerial(QStringLiteral("lookup_update"));

private:
    std::unique_ptr<CallbookUpdate> m_update;
};

TEST_F(CallbookUpdateTest, CompleteContactsEndAtOnceAndResume)
{
    host.selected = stored(3, true);
    runToEnd();
    EXPECT_EQ(host.lookups, 0);
    EXPECT_EQ(host.ended, QStringList{QStringLiteral("000 of 000 Records Checked 0 Modified")});
    EXPECT_EQ(host.suspended, QList<bool>{true});
    EXPECT_FALSE(update().updateRunning());
}

TEST_F(CallbookUpdateTest, MoreThan250AskFirstAndSomeCallbooksCannotUpdate)
{
    host.selected = stored(251, true);
    host.confirm = false;
    runToEnd(false);
    EXPECT_EQ(host.confirmations, QList<qsizetype>{251});
    EXPECT_TRUE(host.ended.isEmpty());
    host.selected.removeLast();
    runToEnd();
    EXPECT_EQ(host.confirmations.size(), 1);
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
    drainAll();
    EXPECT_EQ(changes, 1);
    // Nothing new the second time: nothing written, no announcement.
    runToEnd();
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
    host.cancelAtLookup = 3;
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC));
    update().updateSelectedQSOs();
    EXPECT_TRUE(TestWait::until([this] {
        std::lock_guard guard(host.mutex);
        return host.lookups == 3;
    }));
    loopQueue->drain(TestWait::limit);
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
    loopQueue->drain(TestWait::limit);
    EXPECT_TRUE(update().updateRunning());
    clock.advanceSeconds(16);
    EXPECT_TRUE(TestWait::until([this] { return !update().updateRunning(); }));
    update().drain();
    EXPECT_EQ(host.ended, QStringList{QStringLiteral("000 of 002 Records Checked 0 Modified")});
}

} // namespace
