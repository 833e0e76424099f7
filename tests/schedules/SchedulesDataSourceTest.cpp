// The schedules on the test clock: loading the user file or the factory
// timetables, the blinking clock, the once-a-second check in schedule and
// beacon mode, editing with its saves, and the switches' preferences.

#include "schedules/SchedulesDataSource.h"

#include "core/UserAlert.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "schedules/ScheduleFiles.h"
#include "schedules/SchedulesTableModel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QSettings>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace {

// All tests share one UTC day, so only the time of day differs between them.
QDateTime schedulesAt(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 15), QTime(hour, minute, second), QTimeZone::utc());
}

// Fills every text, because a record with a missing one never equals another and so would never be
// merged as a repeat.
schedule schedulesEntry(const QString &start, const QString &end, const QString &station, double kilohertz, int enabled)
{
    schedule record;
    record.start_time = start;
    record.end_time = end;
    record.country = QStringLiteral("Country");
    record.station = station;
    record.notes = QStringLiteral("note");
    record.frequency = kilohertz;
    record.enabled = enabled;
    return record;
}

// Runs a SchedulesDataSource against temporary folders, with its services replaced by lambdas that
// read or fill the members below. A test usually writes files, sets a ManualClock, calls make()
// and then startSchedulesController(), which loads the lists and runs the first check. After that
// the test moves the clock and calls checkSchedule() itself.
class Schedules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the switches and band stored by an earlier test. make() doesn't do this, so a
        // second make() within a test acts as a restart that finds the stored values.
        QSettings(QString::fromLatin1(Preferences::organisation), QString::fromLatin1(Preferences::application)).clear();
        dataDir = TestEnvironment::makeTempDir(QStringLiteral("schedules-data"));
        logDir = TestEnvironment::makeTempDir(QStringLiteral("schedules-log"));
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) { alerts.append(alert); });
    }
    void TearDown() override
    {
        // The source goes first, while the presenter and the members its callbacks use are still
        // in place.
        source.reset();
        UserAlertPresenter::setPresenter({});
    }

    // Destroys the previous source once the new one is built, so references obtained from the
    // earlier one, its model included, must not be used afterwards.
    SchedulesDataSource &make()
    {
        SchedulesDataSource::Services s;
        // The callbacks capture this and read the members when called, so a test can change rx or
        // lastTuned between two checks.
        s.dataPath = [this] { return dataDir; };
        s.shippedDataPath = TestEnvironment::sourceDir() + QStringLiteral("/data_files");
        s.logPath = [this] { return logDir; };
        s.countryOfCall = [](const QString &call) { return QStringLiteral("DXCC of ") + call; };
        s.getRxFrequency = [this] { return rx; };
        s.radioLastTuned = [this] { return lastTuned; };
        // Tunings are kept as text in megahertz with four decimals: an entry at 9500.5 kHz appears
        // as "9.5005". The variant with a mode adds it after a space, as in "14.1000 CW".
        s.queueTuneWithFrequency = [this](double megahertz) { tunes << QString::number(megahertz, 'f', 4); };
        s.queueFrequencyAndModeString = [this](double megahertz, const QString &mode) {
            tunes << QString::number(megahertz, 'f', 4) + QLatin1Char(' ') + mode;
        };
        s.requestLookup = [this](const std::shared_ptr<DXSpotObject> &spot) { lookups << spot; };
        s.showStatus = [this](const QString &text) { status = text; };
        s.setMainTab = [this](int page) { tabs << page; };
        s.beep = [this] { ++beeps; };
        source = std::make_unique<SchedulesDataSource>(std::move(s));
        return *source;
    }
    void writeData(const QString &name, const QByteArray &bytes)
    {
        QFile file(dataDir + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeUserFile(const QList<schedule> &records)
    {
        // The folder and name must be the ones the source reads, since the file is its only way to
        // receive these records.
        ASSERT_TRUE(ScheduleFiles::writeUserSchedules(records, logDir + QStringLiteral("/user_schedules_2.plist")));
    }
    // The schedule list of a new start, after the clock's check ran.
    SchedulesDataSource &startWith(const QList<schedule> &records)
    {
        // Written before the start, because the start is what loads it.
        writeUserFile(records);
        make().startSchedulesController();
        return *source;
    }
    QStringList stations() const
    {
        QStringList names;
        // Reads the current source, so after a second make() it shows the restarted list, in row
        // order.
        for (const schedule &record : source->schedules_array())
            names << record.station;
        return names;
    }
    // Waits for the alert, then takes it off the list before answering, so that the next call
    // can't answer the same one again. For the delete question, 0 confirms and 1 cancels.
    bool answerAlert(int button)
    {
        if (!TestWait::until([this] { return !alerts.isEmpty(); }))
            return false;
        alerts.takeFirst().onDismiss(button);
        return true;
    }

    QString dataDir;
    QString logDir;
    // Megahertz, while schedule entries hold kilohertz. At 0.0 the radio is on no entry's
    // frequency, so a due entry is really sent.
    double rx = 0.0;
    // Null means the operator has not tuned, and then nothing holds the schedule off.
    QDateTime lastTuned;
    QStringList tunes;
    QList<std::shared_ptr<DXSpotObject>> lookups;
    QString status;
    QList<int> tabs;
    int beeps = 0;
    QList<UserAlert> alerts;
    std::unique_ptr<SchedulesDataSource> source;
};

} // namespace

TEST_F(Schedules, WithoutAUserFileTheFactoryTimetablesLoadInOrder)
{
    // One line with two frequencies gives two entries; with the line in the second file that makes
    // three.
    writeData(QStringLiteral("ptswtab.dat"), "0100\t0200\tSweden\tRadio Sweden\tnews\t6000,9500.5\n");
    writeData(QStringLiteral("hamnets.dat"), "0000\t0100\tUSA\tNet\tnet\t7255\n");
    ManualClock clock(schedulesAt(12, 0, 0));
    SchedulesDataSource &schedules = make();
    schedules.startSchedulesController();
    ASSERT_EQ(schedules.schedules_array().size(), 3);
    // Sorted by start time at start.
    EXPECT_EQ(stations(), (QStringList{QStringLiteral("Net"), QStringLiteral("Radio Sweden"), QStringLiteral("Radio Sweden")}));
    // The two Radio Sweden entries start at the same time and keep their file order, 6000 before
    // 9500.5.
    EXPECT_EQ(schedules.schedules_array().at(2).frequency, 9500.5);
    EXPECT_TRUE(schedules.statusText().startsWith(QStringLiteral("ptswtab: ")));
    // Only the length is compared, 9 + 10 = 19 characters, so the test doesn't depend on which
    // date is shown.
    EXPECT_EQ(schedules.statusText().size(), QStringLiteral("ptswtab: yyyy/MM/dd").size());
    // No beacon file was written to the data folder, so these 18 slots come from the shipped copy.
    EXPECT_EQ(schedules.beacon_array().size(), 18);
    EXPECT_EQ(schedules.beacon_array().first().country, QStringLiteral("DXCC of 4U1UN"));
}

TEST_F(Schedules, AUserFileReplacesTheFactoryTimetablesAndMergesRepeats)
{
    writeData(QStringLiteral("ptswtab.dat"), "0100\t0200\tSweden\tRadio Sweden\tnews\t6000\n");
    // Differs from its repeat only in the enabled flag. The two merge into one entry that is
    // enabled and marked as modified by the user.
    schedule first = schedulesEntry(QStringLiteral("0300"), QStringLiteral("0400"), QStringLiteral("A"), 7000, 0);
    schedule again = first;
    again.enabled = 1;
    schedule missingText = schedulesEntry(QStringLiteral("0500"), QStringLiteral("0600"), QStringLiteral("B"), 7100, 0);
    // With its notes missing, this record equals nothing, itself included, so both copies stay:
    // four records become three.
    missingText.notes = QString();
    ManualClock clock(schedulesAt(12, 0, 0));
    SchedulesDataSource &schedules = startWith({first, again, missingText, missingText});
    EXPECT_EQ(stations(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B")}));
    EXPECT_EQ(schedules.schedules_array().at(0).enabled, 1);
    EXPECT_TRUE(schedules.schedules_array().at(0).userModified);
    EXPECT_EQ(schedules.statusText(), QStringLiteral("User Modified Schedule"));

    // A damaged user file: the factory timetables, and the file is left for the operator.
    QFile damaged(logDir + QStringLiteral("/user_schedules_2.plist"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not an archive");
    // Closed first, so that the refresh finds the bytes on disk.
    damaged.close();
    schedules.refreshSchedules();
    EXPECT_EQ(stations(), QStringList{QStringLiteral("Radio Sweden")});
}

TEST_F(Schedules, TheClockBlinksEvenWithTheBoxOffAndNothingIsTuned)
{
    // Enabled and on the air all day, so the switched-off box is the only thing that keeps it from
    // being tuned.
    schedule allDay = schedulesEntry(QStringLiteral("0000"), QStringLiteral("2400"), QStringLiteral("A"), 7000, 1);
    ManualClock clock(schedulesAt(10, 20, 30));
    SchedulesDataSource &schedules = startWith({allDay});
    ASSERT_FALSE(schedules.schedulesEnabled());
    schedules.checkSchedule();
    // Colons show on even seconds and spaces on odd ones, here 30 and 31.
    EXPECT_EQ(schedules.utcText(), QStringLiteral("10:20:30"));
    clock.advanceSeconds(1);
    schedules.checkSchedule();
    EXPECT_EQ(schedules.utcText(), QStringLiteral("10 20 31"));
    EXPECT_TRUE(tunes.isEmpty());
}

TEST_F(Schedules, TheLastEnabledEntryOnTheAirIsTuned)
{
    struct Case
    {
        const char *what;
        QList<schedule> list;
        QDateTime at;
        QString tuned; // empty: nothing
    };
    const auto entry = [](const char *start, const char *end, const char *station, double kilohertz, int on = 1) {
        return schedulesEntry(QLatin1String(start), QLatin1String(end), QLatin1String(station), kilohertz, on);
    };
    // A window that ends before it starts runs over midnight: 2200 to 0200 holds 0100 but not
    // 1200. The start belongs to the window and the end doesn't, so 0100 to 0200 is over at 0200
    // exactly. A start of three digits is never on the air. Where two windows overlap at 0200, the
    // later row wins.
    const QList<Case> cases{
        {"all day", {entry("0000", "2400", "A", 7000)}, schedulesAt(23, 59, 0), QStringLiteral("7.0000")},
        {"across midnight", {entry("2200", "0200", "A", 7000)}, schedulesAt(1, 0, 0), QStringLiteral("7.0000")},
        {"across midnight, outside", {entry("2200", "0200", "A", 7000)}, schedulesAt(12, 0, 0), QString()},
        {"end excluded", {entry("0100", "0200", "A", 7000)}, schedulesAt(2, 0, 0), QString()},
        {"disabled", {entry("0000", "2400", "A", 7000, 0)}, schedulesAt(1, 0, 0), QString()},
        {"short start", {entry("000", "2400", "A", 7000)}, schedulesAt(1, 0, 0), QString()},
        {"later of two", {entry("0000", "2400", "A", 7000), entry("0100", "0300", "B", 9500.5)}, schedulesAt(2, 0, 0),
         QStringLiteral("9.5005")},
    };
    for (const Case &c : cases) {
        // The list is shared by all the cases, so a tuning left from the one before would be read
        // as this one's.
        tunes.clear();
        ManualClock clock(c.at);
        SchedulesDataSource &schedules = startWith(c.list);
        schedules.schedulesChanged(true);
        schedules.checkSchedule();
        // value(0) is the first tuning, or a null text when there was none, which equals the
        // QString() of the rows that expect nothing.
        EXPECT_EQ(tunes.value(0), c.tuned) << c.what;
        if (!c.tuned.isEmpty()) {
            EXPECT_TRUE(status.startsWith(QStringLiteral("Schedules has tuned to "))) << c.what;
            EXPECT_EQ(schedules.selectedRows().size(), 1) << c.what;
        }
    }
}

TEST_F(Schedules, TheOperatorsOwnTuningHoldsTheScheduleOffForAMinute)
{
    ManualClock clock(schedulesAt(1, 0, 0));
    SchedulesDataSource &schedules =
        startWith({schedulesEntry(QStringLiteral("0000"), QStringLiteral("2400"), QStringLiteral("A"), 7000, 1)});
    schedules.schedulesChanged(true);
    // Set 30 s into the past, so the checks below fall 30, 60 and 61 s after the operator's
    // tuning; only the last one may tune.
    lastTuned = clock.now().addSecs(-30);
    schedules.checkSchedule();
    EXPECT_TRUE(tunes.isEmpty());
    clock.advanceSeconds(30); // 60 s after the operator's tuning, still held
    schedules.checkSchedule();
    EXPECT_TRUE(tunes.isEmpty());
    clock.advanceSeconds(1);
    schedules.checkSchedule();
    EXPECT_EQ(tunes, QStringList{QStringLiteral("7.0000")});
    // On the schedule's frequency nothing more is sent.
    rx = 7.0;
    schedules.checkSchedule();
    EXPECT_EQ(tunes.size(), 1);
}

TEST_F(Schedules, BeaconModeFollowsTheSlotsWithASpotAndALookupEach)
{
    // Both switches are stored before the source exists, so the start itself comes up in beacon
    // mode and tunes.
    Preferences().setBool(QStringLiteral("beacons_enabled"), true);
    Preferences().setBool(QStringLiteral("schedules_enabled"), true);
    // One minute and 15 seconds into the three-minute cycle lies in the slot that opened at 01:10,
    // row 7.
    ManualClock clock(schedulesAt(0, 1, 15));
    SchedulesDataSource &schedules = make();
    schedules.startSchedulesController();
    ASSERT_TRUE(schedules.beaconMode());
    // The start has already run a check, so the first lookup is there before the test calls one.
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(schedules.beacon_array().at(schedules.selectedRows().value(0)).start_time, QStringLiteral("01:10"));
    EXPECT_EQ(tunes, QStringList{QStringLiteral("14.1000 CW")});

    // The same slot again: nothing new.
    schedules.checkSchedule();
    EXPECT_EQ(lookups.size(), 1);

    clock.set(schedulesAt(0, 1, 20)); // the next slot
    // Puts the radio on the beacon frequency, to show that a new slot still gives a spot and a
    // lookup when no tuning is needed.
    rx = 14.1;
    schedules.checkSchedule();
    ASSERT_EQ(lookups.size(), 2);
    const schedule &slot = schedules.beacon_array().at(schedules.selectedRows().value(0));
    EXPECT_EQ(slot.start_time, QStringLiteral("01:20"));
    const DXSpotObject &spot = *lookups.last();
    EXPECT_EQ(spot.origin, DXSpotObject::OriginSchedule);
    EXPECT_EQ(spot.dxde, QStringLiteral("NCDXF/IARU Beacon"));
    EXPECT_EQ(spot.megahertz, 14.1);
    // The check's time is a millisecond into the second it reads.
    EXPECT_EQ(spot.timestamp, schedulesAt(0, 1, 20).addMSecs(1));
    EXPECT_EQ(status, QStringLiteral("Beacons has tuned to ") + slot.station);
    EXPECT_EQ(tunes.size(), 1); // already on the beacon frequency

    // A row the operator clicks is replaced at the next check.
    schedules.tableViewSelectionDidChange({0});
    schedules.checkSchedule();
    // 80 s into the cycle is row 80 / 10 = 8.
    EXPECT_EQ(schedules.selectedRows(), QList<int>{8});
    // In beacon mode the table can't be changed: no delete, no context menu, no edits.
    EXPECT_FALSE(schedules.deleteButtonEnabled());
    EXPECT_FALSE(schedules.menuWillOpen(3));
    EXPECT_FALSE(schedules.setObjectValue(0, QStringLiteral("station"), QStringLiteral("X")));
}

TEST_F(Schedules, TheSwitchesAreStoredAndTheBandChoosesTheBeaconFile)
{
    ManualClock clock(schedulesAt(12, 0, 0));
    SchedulesDataSource &schedules = make();
    schedules.startSchedulesController();
    // The new band's file is loaded at once, even though beacon mode is still off; index 3 is the
    // 12 m file.
    schedules.beaconBandChanged(3);
    EXPECT_EQ(Preferences().intValue(QStringLiteral("beacons_band"), -1), 3);
    EXPECT_EQ(schedules.beacon_array().first().frequency, 24.93);
    schedules.beaconsChanged(true);
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("beacons_enabled"), false));
    // With beacon mode on, the table model shows the 18 slots instead of the schedule list.
    EXPECT_EQ(schedules.model()->rowCount(), 18);
    schedules.schedulesToggled();
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("schedules_enabled"), false));
    // Switching on brings up the tab; switching off, below, leaves the tabs alone.
    EXPECT_EQ(tabs, QList<int>{4});
    schedules.schedulesToggled();
    EXPECT_EQ(tabs.size(), 1);

    // The next start reads the stored band.
    SchedulesDataSource &again = make();
    again.startSchedulesController();
    EXPECT_EQ(again.beaconBand(), 3);
    EXPECT_EQ(again.beacon_array().first().frequency, 24.93);
}

TEST_F(Schedules, EditsAddsAndDeletesAreSavedAtOnce)
{
    ManualClock clock(schedulesAt(12, 0, 0));
    SchedulesDataSource &schedules = startWith(
        {schedulesEntry(QStringLiteral("0100"), QStringLiteral("0200"), QStringLiteral("A"), 7000, 0),
         schedulesEntry(QStringLiteral("0300"), QStringLiteral("0400"), QStringLiteral("B"), 9500, 0),
         schedulesEntry(QStringLiteral("0500"), QStringLiteral("0600"), QStringLiteral("C"), 6000, 0)});
    SchedulesTableModel &model = *schedules.model();
    // Column 6 shows kilohertz with two decimals, padded with zeros to eight characters.
    EXPECT_EQ(model.index(1, 6).data().toString(), QStringLiteral("09500.00"));
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Enabling tunes at once, outside the entry's window.
    ASSERT_TRUE(model.setData(model.index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(tunes, QStringList{QStringLiteral("9.5000")});
    EXPECT_EQ(status, QStringLiteral("Schedules has tuned to B"));
    // A negative number and a text that is no number are both refused, each with one beep.
    EXPECT_FALSE(model.setData(model.index(1, 6), QStringLiteral("-3"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(1, 6), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(beeps, 2);
    ASSERT_TRUE(model.setData(model.index(2, 3), QStringLiteral("Norway"), Qt::EditRole));

    schedules.tableViewSelectionDidChange({0});
    EXPECT_TRUE(schedules.deleteButtonEnabled());
    schedules.deleteSchedule();
    ASSERT_TRUE(TestWait::until([this] { return !alerts.isEmpty(); }));
    // first() only looks at the alert; answerAlert() below takes it off the list and answers it.
    EXPECT_EQ(alerts.first().message, QStringLiteral("Are you sure you want to delete the 1 selected Schedules ?"));
    ASSERT_TRUE(answerAlert(1)); // Cancel
    EXPECT_EQ(stations().size(), 3);
    schedules.deleteSchedule();
    // Button 0 confirms: A is deleted, and the entry added next brings the count back to three.
    ASSERT_TRUE(answerAlert(0));
    schedules.addSchedule();
    EXPECT_EQ(stations().size(), 3);

    // A restart without another edit keeps all of it.
    SchedulesDataSource &again = make();
    again.startSchedulesController();
    // The added entry has no station and stands first, A is gone, and B and C keep their order.
    EXPECT_EQ(stations(), (QStringList{QString(), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(again.schedules_array().at(1).enabled, 1);
    EXPECT_EQ(again.schedules_array().at(2).country, QStringLiteral("Norway"));
    EXPECT_TRUE(again.schedules_array().at(2).userModified);

    // The context menu's "Tune to" works on the clicked row, else the selection.
    tunes.clear();
    EXPECT_FALSE(again.menuWillOpen(-1));
    // Nothing is selected in the restarted source, so -1 has no row to fall back on and nothing is
    // tuned. Row 2 is C at 6000 kHz, the only tuning expected.
    again.tuneTo(-1);
    again.tuneTo(2);
    EXPECT_EQ(tunes, QStringList{QStringLiteral("6.0000")});
}

TEST_F(Schedules, ScrollToNowFindsTheLastEntryStartingOrEndingThisHour)
{
    ManualClock clock(schedulesAt(3, 30, 0));
    SchedulesDataSource &schedules = startWith(
        {schedulesEntry(QStringLiteral("0100"), QStringLiteral("0300"), QStringLiteral("A"), 7000, 0),
         schedulesEntry(QStringLiteral("0300"), QStringLiteral("0400"), QStringLiteral("B"), 9500, 0),
         schedulesEntry(QStringLiteral("0500"), QStringLiteral("0600"), QStringLiteral("C"), 6000, 0)});
    QList<int> rows;
    QObject::connect(&schedules, &SchedulesDataSource::scrollToRow, [&rows](int row) { rows << row; });
    schedules.scrollToNow(false);
    clock.set(schedulesAt(12, 0, 0));
    schedules.scrollToNow(false);
    // At 03:30 both A, ending at 0300, and B, starting at 0300, match the hour, and the later row
    // 1 is chosen. At 12:00 no entry matches and row 0 is asked for.
    EXPECT_EQ(rows, (QList<int>{1, 0}));
}

// A damaged or cut-short timetable in the data folder gives way to the
// shipped copy, with the reason on the status line; a good one wins.
TEST_F(Schedules, ADamagedBeaconTimetableGivesWayToTheShippedOne)
{
    ManualClock clock(schedulesAt(12, 0, 0));
    QFile shipped(TestEnvironment::sourceDir() + QStringLiteral("/data_files/beacons_20m.dat"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // Both the cut and the renamed case are made from the shipped text, so they keep its line
    // format.
    const QByteArray shippedText = shipped.readAll();
    // The cut file keeps its first line, which is well formed but gives one slot instead of 18, so
    // the count has to be checked as well as the lines. The renamed file still has 18 slots and
    // must win over the shipped copy.
    const struct
    {
        const char *name;
        QByteArray text;
        bool shippedUsed;
    } cases[] = {
        {"junk", "<html><body>Service unavailable</body></html>\n", true},
        {"empty", "", true},
        {"cut short", shippedText.left(shippedText.indexOf("\n") + 1), true},
        {"good, one station renamed", QByteArray(shippedText).replace("4U1UN", "4U1XX"), false},
    };
    for (const auto &row : cases) {
        writeData(QStringLiteral("beacons_20m.dat"), row.text);
        // Otherwise the message of an earlier case would still stand when the good file is
        // checked.
        status.clear();
        SchedulesDataSource &schedules = make();
        schedules.startSchedulesController();
        ASSERT_EQ(schedules.beacon_array().size(), 18) << row.name;
        EXPECT_EQ(schedules.beacon_array().first().station,
                  row.shippedUsed ? QStringLiteral("4U1UN") : QStringLiteral("4U1XX")) << row.name;
        // Compares both ways: the message has to appear when the shipped copy steps in and be
        // absent when the folder's own file is used.
        EXPECT_EQ(status.startsWith(QStringLiteral("beacons_20m.dat: the shipped copy is in use")), row.shippedUsed)
            << row.name << status.toStdString();
    }
}
