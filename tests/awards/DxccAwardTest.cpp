/*
 * Checks the DXCC award from its list file to the screen: reading list lines, counting an
 * in-memory log into one row per entity plus totals, and showing these in the table model, the
 * panel and the report. A typical test fills host.log, builds a source on the host, loads the list
 * with loadDXCCAwardsNow and then counts with pass(). The order matters, because a count asked for
 * before the load is refused. Options and stored totals live in Preferences, which outlast a
 * single source, so the fixture clears them and tests set an option before they build the source
 * that should obey it.
 */
#include "awards/AwardsDXCCDataSource.h"
#include "awards/AwardTableModel.h"
#include "tests/awards/FakeAwardsHost.h"
#include "awards/DxccAwardPanel.h"
#include "awards/DxccListFile.h"
#include "core/ModeAndBandTables.h"
#include "platform/Preferences.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <QFile>
#include <QTimeZone>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Midnight at the start of the day, fixed to UTC so that comparisons with an entity's validity
// bounds give the same answer in any local time zone.
QDateTime utc(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0), QTimeZone::utc()); }

// The call is made from the entity number, so all contacts with one entity share one call:
// qso(291, "20M") is with K291. The default start in 2020 lies after the list's deleted entity
// ended, so contacts meant to count for that one must pass their own start.
QSORecord qso(int dxcc, const QString &band, const QString &mode = QStringLiteral("CW"),
              const QString &received = QString(), const QDateTime &start = utc(2020, 5, 1))
{
    QSOObject record;
    record.initStrings();
    record.setCall(QStringLiteral("K%1").arg(dxcc));
    record.setDxcc_id(dxcc);
    record.setBand_rx(band);
    record.setMode(mode);
    record.setQsl_received(received);
    record.setQso_start(start);
    return makeQSORecord(std::move(record));
}

// A host whose prefix-list look-up (asked by the list load for each full
// line, on the load's worker) holds the load until the test lets it go.
class HeldLoadHost : public FakeAwardsHost
{
public:
    // Counts the look-up and wakes waitUntilAsked before it blocks, so the test learns that the
    // worker has arrived. Once released is true it stays true, and later look-ups pass straight
    // through.
    QString getDXCCPrefixList(int) const override
    {
        std::unique_lock lock(mutex);
        ++asked;
        changed.notify_all();
        // Both sides wait on the same condition variable, so a wake-up may be meant for the other
        // one. The predicate sends this thread back to sleep until released is really set.
        changed.wait(lock, [this] { return released; });
        return QStringLiteral("K");
    }
    // On return the worker is inside a look-up, or has passed one, so the load is known to have
    // started.
    void waitUntilAsked()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return asked > 0; });
    }
    // Opens the host for good; there is no way back to holding, so one call is enough for a list
    // of any length.
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Mutable because the look-up is const but has to lock, count and wait. The mutex guards asked
    // and released, which the worker and the test's threads share.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable int asked = 0;
    bool released = false;
};

// Sources are locals of the test bodies, so they end before the host they were built on.
class DxccAwardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        Preferences prefs;
        // Preferences carry over from test to test. A total left behind would turn into a false
        // gain or hide a real one, and an option left on would change which bands and entities
        // count.
        for (const char *key : {"awards_dxcc_worked", "awards_dxcc_confirmed", "awards_all_bands_valid",
                                   "awards_dxcc_ignore_deleted_entities", "awards_current_dxccs_only"})
            prefs.remove(QString::fromLatin1(key));
        host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("dxcc"));
        // Fields are separated by tabs: name, number, kind, first day, last day, flag code. The
        // four lines give two plain entities, one deleted with a limited period and one
        // provisional; several tests rely on there being four rows.
        writeList("Canada\t1\nUnited States\t291\nOld One\t2\tDeleted\t19450101\t19991231\tKP\n"
                  "New One\t3\tProvisional\n");
    }
    // Replaces the whole list. A source sees the new text only when it loads afterwards. The
    // return type is void because ASSERT_TRUE leaves the function with a plain return.
    void writeList(const QByteArray &text)
    {
        QFile file(host.dataFolder + QStringLiteral("/dxccnumeric_1.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The result points into the table snapshot, so the snapshot is kept in the fixture to hold it
    // alive. The next call may swap it, so finish with one reference before asking for another
    // row. The number must be in the list, since the look-up result is dereferenced unchecked.
    const dxcc_award &row(AwardsDXCCDataSource &source, int dxcc)
    {
        table = source.table();
        return *table->forNumber(dxcc);
    }
    // The list must be loaded first. One round of the event loop follows the count, so that
    // whatever it queued for this thread has been delivered before the test looks at the outcome.
    void pass(AwardsDXCCDataSource &source)
    {
        source.fillInDXCCStats(nullptr);
        QCoreApplication::processEvents();
    }

    FakeAwardsHost host;
    std::shared_ptr<const DxccTable> table;
};

TEST_F(DxccAwardTest, ListLineReadsDeletedEntityWithStrictValidityAndFlag)
{
    // The line has its name in capitals and its kind in quotes; the row gets "Old One" and is
    // still recognised as deleted.
    const dxcc_award row = *DxccListFile::parseLine(QStringLiteral("OLD ONE\t2\t\"Deleted\"\t19450101\t19991231\tKP"));
    EXPECT_EQ(row.dxcc_name, QStringLiteral("Old One"));
    EXPECT_TRUE(row.deleted);
    // The start is exclusive: midnight of 1945-01-01 is refused and one second later is accepted.
    EXPECT_FALSE(row.validForDate(utc(1945, 1, 1)));
    EXPECT_TRUE(row.validForDate(utc(1945, 1, 1).addSecs(1)));
    // The last day counts in full. 86399 seconds after midnight is 23:59:59 on 1999-12-31; the row
    // stores the following midnight as its end and refuses that instant itself.
    EXPECT_TRUE(row.validForDate(utc(1999, 12, 31).addSecs(86399)));
    EXPECT_FALSE(row.validForDate(utc(2000, 1, 1)));
    EXPECT_EQ(row.end_date, utc(2000, 1, 1));
    EXPECT_EQ(row.iso, QStringLiteral("KP"));
    // A line with too few fields, or none, gives no row at all instead of a half-filled one.
    EXPECT_FALSE(DxccListFile::parseLine(QStringLiteral("short")));
    EXPECT_FALSE(DxccListFile::parseLine(QString()));
    // A bad date leaves its bound open.
    EXPECT_FALSE(DxccListFile::parseLine(QStringLiteral("X\t9\t\tbad\t0"))->start_date.isValid());
}

TEST_F(DxccAwardTest, LookupsBeforeAndAfterTheLoad)
{
    AwardsDXCCDataSource source(host);
    // Without a table the look-ups still answer, with status 0 and the same name that a number
    // missing from the list gets after the load.
    EXPECT_EQ(source.getFastDxccStatus(1), 0);
    EXPECT_EQ(source.getDXCCName(1), QStringLiteral("Unknown DXCC"));
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    EXPECT_EQ(source.getDXCCName(1), QStringLiteral("Canada"));
    EXPECT_EQ(source.getDXCCName(999), QStringLiteral("Unknown DXCC"));
    // A number without a row has no period to break, so even 1900 is accepted. Entity 2 has a row
    // that ended with 1999, so 2001 is refused.
    EXPECT_TRUE(source.dxccValidForDate(999, utc(1900, 1, 1)));
    EXPECT_FALSE(source.dxccValidForDate(2, utc(2001, 1, 1)));
    // The fake host only returns null flag images, so a flag that is not null here has to come
    // from the source itself.
    EXPECT_FALSE(source.flagForISO(QStringLiteral("Old One")).isNull());
}

// The table ends on the main thread while its list load may still run on a
// worker: the end waits for the load, which never works on a table that is gone.
TEST_F(DxccAwardTest, EndingTheTableWaitsForTheListLoadOnItsWorker)
{
    HeldLoadHost held;
    held.dataFolder = host.dataFolder;
    // Both lines are full, so each causes one look-up. A load that runs to its end therefore
    // leaves asked at 2, and one cut off after the first line leaves it at 1.
    writeList("Old One\t2\tDeleted\t19450101\t19991231\tKP\nOther One\t5\tDeleted\t19450101\t19991231\tKX\n");
    auto source = std::make_unique<AwardsDXCCDataSource>(held);
    source->loadDXCCAwards();
    // Without this wait the source could end before the worker had begun, and the test would prove
    // nothing about a load in progress.
    held.waitUntilAsked();

    std::mutex mutex;
    std::condition_variable ending;
    bool endBegun = false;
    // The release has to come from a second thread, because this one is about to block in
    // source.reset() until the held load finishes.
    std::thread releaser([&] {
        std::unique_lock lock(mutex);
        ending.wait(lock, [&] { return endBegun; });
        held.release();
    });
    {
        std::lock_guard lock(mutex);
        // Set directly before the end begins, so the load stays held until the main thread is on
        // its way into the destructor.
        endBegun = true;
    }
    ending.notify_all();
    // Blocks until the worker has read both lines.
    source.reset();
    // The count is taken right after the end and before the join, so look-ups made later by a load
    // left running would show up as a number below 2.
    int askedWhenEnded = 0;
    {
        std::lock_guard lock(held.mutex);
        askedWhenEnded = held.asked;
    }
    // Joined before the check, while the mutex, the condition variable and the flag that the
    // thread uses by reference still exist.
    releaser.join();
    EXPECT_EQ(askedWhenEnded, 2) << "the table ended before its load had read every line";
}

TEST_F(DxccAwardTest, BandRulesAndChallenge)
{
    host.log = {qso(1, "60M"), qso(1, "4M"), qso(1, "2M"), qso(1, "23CM"), qso(291, "20M")};
    host.log.append(qso(291, "2M"));
    // A contact by satellite with no band set at all, to show that it can still fill a place in
    // the challenge count.
    QSOObject sat;
    sat.initStrings();
    sat.setDxcc_id(291);
    sat.setSatellite(QStringLiteral("AO-91"));
    sat.setQso_start(utc(2020, 1, 1));
    host.log.append(makeQSORecord(std::move(sat)));
    AwardsDXCCDataSource source(host);
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    pass(source);
    EXPECT_EQ(row(source, 1).worked, 2); // 2M and 23CM; 60M and 4M refused
    EXPECT_EQ(row(source, 1).numBandsWorked, 2);
    EXPECT_EQ(row(source, 1).countChallengeBandsWorked(), 1);
    EXPECT_EQ(row(source, 291).countChallengeBandsWorked(), 2); // 20M and SAT
    // The sum over entities: 1 for Canada and 2 for the United States. The table read here is the
    // snapshot that the last row() call kept.
    EXPECT_EQ(table->challengeWorked, 3);
    // An unworked entity lists every award band as unconfirmed.
    EXPECT_EQ(row(source, 1).bands_unconfirmed, QStringLiteral("160M, 80M, 40M, 30M, 20M, 17M, 15M, 12M, 10M, 6M"));

    // The same log is counted again by a new source with the option on. The 60M and 4M contacts
    // now count too, which takes Canada from 2 to 4, and 60M joins the bands still wanted.
    Preferences().setBool(QStringLiteral("awards_all_bands_valid"), true);
    AwardsDXCCDataSource allBands(host);
    ASSERT_TRUE(allBands.loadDXCCAwardsNow());
    pass(allBands);
    EXPECT_EQ(row(allBands, 1).worked, 4);
    EXPECT_TRUE(row(allBands, 291).bands_unconfirmed.contains(QStringLiteral("60M")));
}

TEST_F(DxccAwardTest, ModesConfirmationsCallsAndDeletedEntities)
{
    // The third contact has its mode in small letters; it must merge with "CW", so the row lists
    // two modes and not three.
    host.log = {qso(1, "20M", "CW", "L"), qso(1, "20M", "SSB"), qso(1, "40M", "cw")};
    // Both sources of confirmation are set as bits on one contact, and the row spells them out in
    // a fixed order.
    host.log[0]->setConfirmed_by(QSOObject::ConfirmedByLotw | QSOObject::ConfirmedByCard);
    for (int i = 0; i < 60; ++i) {
        // qso() would give all sixty contacts the call K291, so each gets its own, W0 to W59, to
        // fill the row's list of calls.
        QSORecord record = qso(291, "20M");
        record->setCall(QStringLiteral("W%1").arg(i));
        host.log.append(record);
    }
    // Entity 2 is worked twice, once exactly at its exclusive start and once inside its period, so
    // one contact should remain.
    host.log.append(qso(2, "20M", "CW", QString(), utc(1945, 1, 1)));
    host.log.append(qso(2, "20M", "CW", QString(), utc(1990, 1, 1)));
    host.log.append(qso(3, "20M"));
    AwardsDXCCDataSource source(host);
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    pass(source);
    EXPECT_EQ(row(source, 1).modes_worked, QStringLiteral("CW, SSB"));
    EXPECT_EQ(row(source, 1).confirmed_by, QStringLiteral("LoTW, CardC"));
    // The status is 0 for not worked, 1 for worked and 2 for confirmed.
    EXPECT_EQ(row(source, 1).dxcc_status, 2);
    // The list of calls is capped: sixty different calls were worked and 49 are kept.
    EXPECT_EQ(row(source, 291).calls.size(), 49);
    EXPECT_EQ(row(source, 2).worked, 1); // the start instant itself does not count
    // A contact with the provisional entity leaves its status at 0.
    EXPECT_EQ(row(source, 3).dxcc_status, 0);
}

TEST_F(DxccAwardTest, GainsNotifyOnceAndStoreTotals)
{
    host.log = {qso(1, "20M")};
    AwardsDXCCDataSource source(host);
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    pass(source); // first pass: stores, tells nothing
    EXPECT_TRUE(host.notifications.isEmpty());
    Preferences prefs;
    // The first pass stored a worked total of 1. Putting it back to 0 makes the next full pass
    // find a gain from 0 to 1.
    prefs.setInt(QStringLiteral("awards_dxcc_worked"), 0);
    // A search counts only part of the log, so its totals must be neither compared with the stored
    // ones nor saved over them.
    source.searchCriteriaChanged(QStringLiteral("40"), QString(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.notifications.isEmpty()); // a search reports nothing
    // Empty criteria bring back the full count, and this one finds the gain. The confirmed total
    // stays at 0, so there is one notification and not two.
    source.searchCriteriaChanged(QString(), QString(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(host.notifications.size(), 1);
    EXPECT_EQ(host.notifications.at(0).second,
              QStringLiteral("Congratulations! your DXCC worked count has increased from 0 to 1"));
    // The new total is stored after the report, so a later pass compares with 1 and does not
    // announce the same gain again.
    EXPECT_EQ(prefs.intValue(QStringLiteral("awards_dxcc_worked"), -1), 1);
    EXPECT_EQ(prefs.intValue(QStringLiteral("awards_dxcc_confirmed"), -1), 0);
}

TEST_F(DxccAwardTest, ReportOfANeverWorkedEntityInBothForms)
{
    AwardsDXCCDataSource source(host);
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    // The fake host gives no snapshot for an empty log. A contact with another entity gives the
    // pass something to count while Canada stays unworked.
    host.log = {qso(291, "20M")};
    pass(source);
    const dxcc_award &canada = row(source, 1);
    // Both forms carry the same eleven fields. Empty texts keep their place, and the comma form
    // puts quotes around texts but not around numbers.
    EXPECT_EQ(DxccReport::line(canada, DxccReport::Form::TabSeparated),
              QStringLiteral("1\tCanada\t0\t0\t0\t\t\t160M, 80M, 40M, 30M, 20M, 17M, 15M, 12M, 10M, 6M\t\t\t"));
    EXPECT_EQ(DxccReport::line(canada, DxccReport::Form::CommaSeparated),
              QStringLiteral("1,\"Canada\",0,0,0,\"\",\"\",\"160M, 80M, 40M, 30M, 20M, 17M, 15M, 12M, 10M, 6M\",\"\",\"\",\"\""));
    // A copy, because the row belongs to the shared snapshot. In the comma form a quote inside a
    // text is doubled and a tab becomes a space, so the name A "B", tab, C is written as "A ""B""
    // C".
    dxcc_award odd = canada;
    odd.dxcc_name = QStringLiteral("A \"B\"\tC");
    EXPECT_TRUE(DxccReport::line(odd, DxccReport::Form::CommaSeparated).startsWith(QStringLiteral("1,\"A \"\"B\"\" C\",")));
    EXPECT_EQ(DxccReport::header(DxccReport::Form::TabSeparated).size(), 142);
    EXPECT_EQ(DxccReport::header(DxccReport::Form::CommaSeparated).size(), 148);
    // The return value is the error text and empty means success, so a folder that does not exist
    // has to give some text.
    EXPECT_FALSE(AwardsDXCCDataSource::writeReport(*table, QStringLiteral("/nonexistent/dir/r.txt"),
                                                   DxccReport::Form::TabSeparated)
                     .isEmpty());
}

TEST_F(DxccAwardTest, DeletedEntitiesWithTheHideAndCurrentOptions)
{
    host.log = {qso(2, "20M", "CW", QString(), utc(1990, 1, 1)), qso(1, "20M")};
    Preferences().setBool(QStringLiteral("awards_dxcc_ignore_deleted_entities"), true);
    AwardsDXCCDataSource hiding(host);
    ASSERT_TRUE(hiding.loadDXCCAwardsNow());
    pass(hiding);
    table = hiding.table();
    // Two of the four rows stay shown, and the totals text counts against those two. Entity 2 was
    // worked as well, but being hidden it does not add to the "1 out of 2".
    EXPECT_EQ(table->shown.size(), 2);
    EXPECT_EQ(table->forNumber(2)->dxcc_status, 1); // hidden, yet its status is set
    EXPECT_TRUE(hiding.totalsText().startsWith(QStringLiteral("1 out of 2 worked, 0 confirmed. DXCC Challenge: 001/000")));

    // The other option works the opposite way: the deleted entity keeps its row, so four are
    // shown, but its contact from 1990 no longer counts.
    Preferences().setBool(QStringLiteral("awards_dxcc_ignore_deleted_entities"), false);
    Preferences().setBool(QStringLiteral("awards_current_dxccs_only"), true);
    AwardsDXCCDataSource current(host);
    ASSERT_TRUE(current.loadDXCCAwardsNow());
    pass(current);
    EXPECT_EQ(row(current, 2).worked, 0);
    EXPECT_EQ(table->shown.size(), 4);
}

TEST_F(DxccAwardTest, PassCutShortOrRefusedStoresNoTotals)
{
    host.log = {qso(1, "20M"), qso(291, "20M"), qso(1, "40M")};
    AwardsDXCCDataSource source(host);
    source.fillInDXCCStats(nullptr); // before the load: still busy
    EXPECT_EQ(source.table()->rows.size(), 0);
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    // The host counts down on each question: with 2 it answers "not busy" twice, "busy" to the
    // third, and then its normal answer again. The pass thus stops before the third contact, and
    // Canada keeps the count from its first one.
    host.busyAfterAsks = 2; // the refusal test and the first contact, then busy
    pass(source);
    EXPECT_EQ(row(source, 291).worked, 1); // the contact in hand still counts
    EXPECT_EQ(row(source, 1).worked, 1);
    // Totals of a partial count would be too low, and the next full pass would announce old
    // contacts as gains.
    EXPECT_FALSE(Preferences().contains(QStringLiteral("awards_dxcc_worked")));
    // A pass that stops early must still give up its claim, or no later load or pass could start.
    EXPECT_TRUE(source.idle());
}

TEST_F(DxccAwardTest, TableColoursSortingAndSelectInLog)
{
    host.log = {qso(1, "20M", "CW", "L"), qso(291, "20M")};
    // The second contact is worked but not confirmed, so the two rows take the host's two
    // different colours, green and red.
    host.log[1]->setQsl_sent(QStringLiteral("Y"));
    AwardsDXCCDataSource source(host);
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    pass(source);
    AwardTableModel &model = source.model();
    ASSERT_EQ(model.rowCount(), 4);
    const int id = model.columnOf(QStringLiteral("dxcc_id"));
    const int name = model.columnOf(QStringLiteral("dxcc_name"));
    EXPECT_EQ(model.index(0, id).data().toString(), QStringLiteral("001"));
    EXPECT_EQ(model.index(0, name).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));
    // Descending order is 291, 3, 2, 1. The row numbers used from here on follow this sorted view
    // and not the list file.
    model.sort(model.columnOf(QStringLiteral("dxcc_id")), Qt::DescendingOrder);
    EXPECT_EQ(model.index(0, id).data().toString(), QStringLiteral("291"));
    EXPECT_EQ(model.index(0, name).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Row 2 is now the deleted entity. The column shows the stored exclusive end, the midnight
    // after 1999-12-31.
    EXPECT_EQ(model.index(2, model.columnOf(QStringLiteral("end_date"))).data().toString(), QStringLiteral("2000-01-01"));
    EXPECT_EQ(model.headerData(model.columnOf(QStringLiteral("bands_worked")), Qt::Horizontal, Qt::ToolTipRole),
              QStringLiteral("Challenge Bands Worked"));

    // With no rows chosen nothing happens, and the selection already in the log must stay as it
    // is.
    EXPECT_FALSE(source.selectInLog({}));
    EXPECT_EQ(host.deselections, 0);
    EXPECT_TRUE(source.selectInLogEnabled(0));
    // Row 1 is entity 3, which has no contacts to select.
    EXPECT_FALSE(source.selectInLogEnabled(1));
    // The old selection is cleared once before the row's calls are selected, so the log shows this
    // entity's contacts alone.
    EXPECT_TRUE(source.selectInLog({0}));
    EXPECT_EQ(host.deselections, 1);
    ASSERT_EQ(host.selectedCalls.size(), 1);
    EXPECT_EQ(host.selectedCalls.at(0), QSet<QString>{QStringLiteral("K291")});
    EXPECT_EQ(host.mainTab, 9);
}

TEST_F(DxccAwardTest, PanelShowsOptionsAndWritesTheReport)
{
    host.log = {qso(1, "20M")};
    // Set before the panel is built, so the box has to take its first state from the stored
    // option.
    Preferences().setBool(QStringLiteral("awards_all_bands_valid"), true);
    AwardsDXCCDataSource source(host);
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    DxccAwardPanel panel(source);
    QCheckBox *allBands = panel.optionBox(QStringLiteral("allBandsButton"));
    ASSERT_TRUE(allBands);
    EXPECT_TRUE(allBands->isChecked());
    EXPECT_EQ(allBands->toolTip(), QStringLiteral("Show all bands, not just valid DXCC bands"));
    ASSERT_TRUE(panel.reportButton());
    // Unticking the box stores the option and counts again.
    allBands->setChecked(false);
    QCoreApplication::processEvents();
    // The default passed here is true, so false can only come from a value that was really stored.
    EXPECT_FALSE(Preferences().boolValue(QStringLiteral("awards_all_bands_valid"), true));
    EXPECT_EQ(allBands->toolTip(), QStringLiteral("Only 160, 80, 40, 30, 20, 17, 15, 12, 10 and 6 meter bands qualify"));
    EXPECT_EQ(panel.totalsField()->text(), QStringLiteral("1 out of 4 worked, 0 confirmed. DXCC Challenge: 001/000"));
    EXPECT_EQ(panel.table()->model()->rowCount(), 4);

    const QString path = host.dataFolder + QStringLiteral("/report.csv");
    // Empty text means success, so the variable starts with a marker that tells "no answer yet"
    // apart from "no error".
    QString error = QStringLiteral("not called");
    // The answer comes through the callback, possibly after this call has returned, so the test
    // waits for the marker to change before it reads the file.
    source.dxccReport(path, DxccReport::Form::CommaSeparated, [&error](const QString &text) { error = text; });
    ASSERT_TRUE(TestWait::until([&error] { return error != QStringLiteral("not called"); }));
    EXPECT_TRUE(error.isEmpty());
    QFile report(path);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6); // header, four entities, the final line end
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("1,\"Canada\",1,0,0,\"20M\"")));

    // The marker is set again; otherwise the empty text from the first report would end the second
    // wait at once.
    error = QStringLiteral("not called");
    source.dxccReport(QStringLiteral("/nonexistent/dir/report.csv"), DxccReport::Form::CommaSeparated,
                      [&error](const QString &text) { error = text; });
    ASSERT_TRUE(TestWait::until([&error] { return error != QStringLiteral("not called"); }));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DxccAwardTest, IdleIsClaimedOnce)
{
    AwardsDXCCDataSource source(host);
    ASSERT_TRUE(source.loadDXCCAwardsNow());
    // The first claim succeeds and makes the source busy in the same step, so a second one is
    // refused and two jobs cannot both take the table.
    EXPECT_TRUE(source.claimIdle());
    EXPECT_FALSE(source.claimIdle());
    // No load or pass is running that would end this claim, so the test gives it back itself.
    source.setIdle(true);
}

} // namespace
