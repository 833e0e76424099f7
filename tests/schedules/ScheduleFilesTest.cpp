// The schedule record's time fields and archive, and the line rules of the
// factory, beacon and user files.

#include "schedules/ScheduleFiles.h"

#include "platform/Clock.h"
#include "platform/KeyedArchive.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"

#include <QCborArray>
#include <QDir>
#include <QTimeZone>
#include <QFile>
#include <gtest/gtest.h>

namespace {

schedule scheduleFilesAt(const QString &start, const QString &end = QString())
{
    schedule record;
    record.start_time = start;
    record.end_time = end;
    return record;
}

// Returns void because ASSERT_TRUE needs it. A failure ends only this helper, not the calling
// test; the file is flushed and closed on return.
void scheduleFilesWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ScheduleRecord, TimeFieldsReadTheLeadingNumbersOfLongEnoughTexts)
{
    struct Case
    {
        QString start;
        int hour, minute, beaconMinute, beaconSecond;
    };
    // The hour is read from the first two characters and the minute from the next two, so "09:30"
    // gives hour 9 but minute 0. The beacon fields need the five-character form and read the same
    // text as 9 minutes 30 seconds. "123" is too short for either, and "ab12" loses only its hour.
    const QList<Case> cases{
        {QStringLiteral("0930"), 9, 30, 0, 0},   {QStringLiteral("123"), 0, 0, 0, 0},
        {QStringLiteral("09:30"), 9, 0, 9, 30},  {QStringLiteral("01:30"), 1, 0, 1, 30},
        {QStringLiteral("ab12"), 0, 12, 0, 0},   {QString(), 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // The same text goes into both ends, so one row of the table checks the start and end
        // readers alike.
        const schedule record = scheduleFilesAt(c.start, c.start);
        EXPECT_EQ(record.startHour(), c.hour) << c.start.toStdString();
        EXPECT_EQ(record.startMinute(), c.minute) << c.start.toStdString();
        EXPECT_EQ(record.endHour(), c.hour) << c.start.toStdString();
        EXPECT_EQ(record.endMinute(), c.minute) << c.start.toStdString();
        EXPECT_EQ(record.beaconMinute(), c.beaconMinute) << c.start.toStdString();
        EXPECT_EQ(record.beaconSecond(), c.beaconSecond) << c.start.toStdString();
    }
}

TEST(ScheduleRecord, ArchiveKeepsEveryFieldAndAMissingTextStaysMissing)
{
    schedule record = scheduleFilesAt(QStringLiteral("0100"), QStringLiteral("0200"));
    record.station = QStringLiteral("Radio Sweden");
    record.enabled = 1;
    record.frequency = 9500.5;
    record.userModified = true;
    // Country and notes were never set. They have to come back null, not merely empty, since
    // sameEntryAs() depends on the difference.
    schedule back = schedule::decode(record.encode());
    EXPECT_EQ(back.start_time, record.start_time);
    EXPECT_EQ(back.station, record.station);
    EXPECT_TRUE(back.country.isNull());
    EXPECT_EQ(back.enabled, 1);
    EXPECT_EQ(back.frequency, 9500.5);
    EXPECT_TRUE(back.userModified);
    // A missing text never makes two entries the same.
    EXPECT_FALSE(back.sameEntryAs(record));
    // Filling the two missing texts in both records is all it takes to make them equal.
    record.country = back.country = record.notes = back.notes = QStringLiteral("x");
    EXPECT_TRUE(back.sameEntryAs(record));
}

TEST(ScheduleFiles, FactoryLinesGiveOneDisabledRecordPerFrequency)
{
    LogCapture log;
    // The first line has a quoted time, a CRLF ending and two frequencies, so it gives two
    // records. The last gives two more, 7100 and 7200: its bad frequencies are dropped one by one
    // and its seventh field does no harm.
    const QString text = QStringLiteral("\"0100\"\t0200\tSweden\tRadio Sweden\tnews\t6000,9500.5\r\n"
                                        "\n"
                                        "0300\t0400\tSweden\tRadio Sweden\tnews\n"            // five fields
                                        "0300\t0400\tSweden\tRadio Sweden\tnews\t\n"          // empty sixth
                                        "0500\t0600\t\tStation\t\t7100,abc,-5,nan,7200\textra\n");
    const QList<schedule> records = ScheduleFiles::parseFactoryTimetable(text, QStringLiteral("ptswtab"));
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records.at(0).start_time, QStringLiteral("0100"));
    EXPECT_EQ(records.at(0).frequency, 6000.0);
    EXPECT_EQ(records.at(1).frequency, 9500.5);
    EXPECT_EQ(records.at(1).notes, QStringLiteral("news"));
    for (const schedule &record : records) {
        EXPECT_EQ(record.enabled, 0);
        EXPECT_FALSE(record.userModified);
    }
    // An empty country field becomes a null text.
    EXPECT_TRUE(records.at(2).country.isNull());
    EXPECT_EQ(records.at(2).frequency, 7100.0);
    EXPECT_EQ(records.at(3).frequency, 7200.0);
    // The five are the two 0300 lines plus abc, -5 and nan; the blank line isn't counted.
    EXPECT_EQ(log.count(QStringLiteral("skipped")), 5);
}

TEST(ScheduleFiles, BeaconLinesNeedExactlyFiveFields)
{
    // Only the first and last lines have five fields. The four-field and six-field lines are
    // dropped whole, neither padded nor cut.
    const QString text = QStringLiteral("00:00\t14.100\tUnited Nations\t4U1UN\tNew York\r\n"
                                        "00:10\t14.100\tCanada\tVE8AT\n"                        // four
                                        "00:20\t14.100\tUSA\tW6WX\tsite\textra\n"              // six
                                        "00:30\t14.100\t\tKH6RS\tMaui\n");
    QStringList asked;
    const QList<schedule> records = ScheduleFiles::parseBeaconTimetable(
        text, QStringLiteral("beacons_20m"), [&asked](const QString &call) {
            asked << call;
            return QStringLiteral("Entity of ") + call;
        });
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).start_time, QStringLiteral("00:00"));
    EXPECT_EQ(records.at(0).frequency, 14.1);
    EXPECT_EQ(records.at(0).station, QStringLiteral("4U1UN"));
    // The country comes from the lookup of the call, not from the "United Nations" in the line.
    EXPECT_EQ(records.at(0).country, QStringLiteral("Entity of 4U1UN"));
    EXPECT_EQ(records.at(0).enabled, 1);
    EXPECT_TRUE(records.at(1).country.isNull());
    // KH6RS has an empty country field, so its country stays null and the lookup isn't even asked.
    EXPECT_EQ(asked, QStringList{QStringLiteral("4U1UN")});
    EXPECT_EQ(ScheduleFiles::beaconFileName(3), QStringLiteral("beacons_12m"));
    EXPECT_EQ(ScheduleFiles::beaconFileName(7), QStringLiteral("beacons_20m"));
    // An index outside the bands, too high or negative, falls back to the 20 m file.
    EXPECT_EQ(ScheduleFiles::beaconFileName(-1), QStringLiteral("beacons_20m"));
}

TEST(ScheduleFiles, ShippedBeaconTimetablesFollowTheCycle)
{
    const QString shipped = TestEnvironment::sourceDir() + QStringLiteral("/data_files");
    for (int band = 0; band < 5; ++band) {
        const QString path = shipped + QLatin1Char('/') + ScheduleFiles::beaconFileName(band) + QStringLiteral(".dat");
        const std::optional<QString> text = ScheduleFiles::readText(path);
        // Has to be fatal, because the text is dereferenced next.
        ASSERT_TRUE(text) << band;
        // An empty lookup function is accepted; the entries are then read without one.
        const QList<schedule> beaconSlots = ScheduleFiles::parseBeaconTimetable(*text, path, {});
        ASSERT_EQ(beaconSlots.size(), 18) << band;
        // 4U1UN opens the cycle on 20 m and comes one slot later on each higher band.
        EXPECT_EQ(beaconSlots.at(band).station, QStringLiteral("4U1UN")) << band;
        // Eighteen slots of ten seconds make a three-minute cycle, so the last opens at 17 x 10 =
        // 170 s, or 02:50.
        EXPECT_EQ(beaconSlots.at(17).start_time, QStringLiteral("02:50"));
    }
}

TEST(ScheduleFiles, TheUserFileRoundTripsAndADamagedOneReadsAsNone)
{
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("schedule-files-user"));
    const QString path = dir + QStringLiteral("/user_schedules_2.plist");
    // An absent file gives no value, which differs from a file holding an empty list.
    EXPECT_FALSE(ScheduleFiles::readUserSchedules(path));
    // The second record has no texts at all and must still be kept, hence the size of 2 below.
    QList<schedule> records{scheduleFilesAt(QStringLiteral("0100"), QStringLiteral("0200")), schedule()};
    records[0].frequency = 6000;
    ASSERT_TRUE(ScheduleFiles::writeUserSchedules(records, path));
    const std::optional<QList<schedule>> back = ScheduleFiles::readUserSchedules(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ(back->at(0).frequency, 6000.0);

    // Started after the good round trip, so the log holds only what the damaged reads write.
    LogCapture log;
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(8, 0), QTimeZone::utc()));
    scheduleFilesWrite(path, "garbage, not an archive");
    EXPECT_FALSE(ScheduleFiles::readUserSchedules(path));
    // The two damaged reads fall at 08:00:00 and 08:00:01, and the end of the test expects a
    // separate kept file for each.
    clock.advanceSeconds(1);
    // A class the file may not hold is refused as a whole.
    QCborArray foreign{KeyedArchive::newObject(QStringLiteral("QSOObject"))};
    scheduleFilesWrite(path, KeyedArchive::encode(foreign));
    EXPECT_FALSE(ScheduleFiles::readUserSchedules(path));
    EXPECT_TRUE(log.contains(QStringLiteral("holds no schedule list")));
    // Each damaged file is kept aside, not written over by the next save.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("user_schedules_2.plist.unusable-*")}).size(), 2);
}
