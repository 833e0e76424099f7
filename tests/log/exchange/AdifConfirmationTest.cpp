/*
 * Runs confirmation reports against a log database on disk. Each report is written as a file,
 * split into records and handed to the confirmation, and the result is checked through the
 * returned counts, the stored rows, the error report, the status texts and the alerts. Contacts
 * have to be logged first, since a report record only confirms a contact that is already there.
 * Further tests cover what stops a report early: an empty or missing file, a closed log, and paths
 * that must not be opened.
 */
#include "log/exchange/AdifRecordSplitter.h"
#include "tests/log/exchange/AdifJobFixture.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// The name in PROGRAMID is the one the tests expect in the stored mark, as in LoTW:Y.
const QString kLotwHeader = QStringLiteral("ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n<EOH>\n");

class AdifConfirmationTest : public AdifJobFixture
{
protected:
    // Returns nothing because the fatal assertion needs a void function. When it fails it leaves
    // only this helper, and the calling test runs on.
    void logRecords(const QStringList &records)
    {
        importFile(writeAdif(QStringLiteral("seed.adi"), records), false);
        ASSERT_EQ(rowsInFile(), records.size());
    }

    // Calls the pass directly to get its outcome, then runs the jobs still queued, so that a test
    // looks at alerts and rows only after everything has settled.
    AdifConfirmation::Outcome confirm(const QStringList &records, const QString &header = kLotwHeader)
    {
        const QString path = writeAdif(QStringLiteral("lotw.adi"), records, header);
        const std::optional<AdifFileRecords> file = AdifRecordSplitter::adifRecordsInFile(path);
        EXPECT_TRUE(file);
        const AdifConfirmation::Outcome outcome = confirmation->confirmWithAdifThread(*file, path);
        drainJobs();
        return outcome;
    }

    // Text comes back in SQL quotes, so an unconfirmed contact reads as '' and a confirmed one as
    // 'LoTW:Y'.
    QString received(const QString &call) const
    {
        return sql(QStringLiteral("SELECT qsl_received FROM %1 WHERE call = '%2';").arg(table(), call));
    }

    // The number is padded to three digits: 1 gives "Errors-001.txt".
    QString reportPath(int number) const
    {
        return QStringLiteral("%1/ADIF Confirmation Errors-%2.txt").arg(jobHost.confirmationsPath).arg(number, 3, 10, QLatin1Char('0'));
    }
};

const QString kConfirmed = QStringLiteral("<QSL_RCVD:1>Y");

TEST_F(AdifConfirmationTest, MatchesWithinHalfAnHourAndReportsTheRest)
{
    logRecords({record("W1AW", "20240101 120500", "14.074", "FT8"), record("DL1ABC", "20240101 130000", "7.074", "CW")});
    // W1AW is 25 minutes from its logged time, 12:05 against 12:30, and matches. DL1ABC is 35
    // minutes off, 13:00 against 13:35, and goes to the error report.
    const AdifConfirmation::Outcome outcome = confirm({record("W1AW", "20240101 123000", "14.074", "FT8", kConfirmed),
                                                       record("DL1ABC", "20240101 133500", "7.074", "CW", kConfirmed)});
    EXPECT_EQ(outcome.processed, 2);
    EXPECT_EQ(outcome.confirmed, 1);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("'LoTW:Y'"));
    EXPECT_EQ(received(QStringLiteral("DL1ABC")), QStringLiteral("''"));

    ASSERT_EQ(outcome.errorReportPath, reportPath(1));
    EXPECT_EQ(jobHost.openedFiles, QStringList{reportPath(1)});
    QFile report(reportPath(1));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
    const QString rule(109, QLatin1Char('-'));
    // Checked as a fatal assertion because at() needs an index that exists.
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines.at(0), rule);
    EXPECT_EQ(lines.at(1), QStringLiteral("Vellumar ADIF Confirmation Errors"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Database File:     %1").arg(logPath));
    EXPECT_EQ(lines.at(5), QStringLiteral("Error File:        %1").arg(reportPath(1)));
    EXPECT_TRUE(lines.at(6).endsWith(QStringLiteral("+0000, time span: 0.5 hours")));
    EXPECT_EQ(lines.at(7), rule);
    // The line shows the report's time, 13:35, not the logged 13:00, and gives 7.074 as its band.
    EXPECT_EQ(lines.at(8), QStringLiteral("Failed to Confirm QSO with: DL1ABC     on band: 40M  in mode: CW     at: 2024-01-01 13:35"));
    EXPECT_EQ(lines.at(10), QStringLiteral("1 QSOs correctly confirmed out of 2 in confirmation file"));

    QFile confirmationsLog(jobHost.confirmationsPath + QStringLiteral("/ADIF confirmations_log.txt"));
    ASSERT_TRUE(confirmationsLog.open(QIODevice::ReadOnly));
    // Both records leave a line in this log, the failed one included.
    EXPECT_EQ(QString::fromUtf8(confirmationsLog.readAll()).count(QStringLiteral("confirmAdifQSO:")), 2);
    EXPECT_EQ(host.statusTexts().last(),
              QStringLiteral("Confirmed 1 Records, 1 errors from ADIF Confirmation File DB: Vellumar.sql, DB Size: 2 Records."));
    // After the pass the selection holds just the confirmed contact.
    ASSERT_EQ(jobHost.selected.size(), 1);
    EXPECT_EQ(jobHost.selected.first()->call(), QStringLiteral("W1AW"));
    EXPECT_FALSE(confirmation->confirmWithAdifRunning());
}

// The save runs inside the pass, under its busy mark: it is in the file when
// the pass returns, and a second run of the report changes and saves nothing.
TEST_F(AdifConfirmationTest, SecondRunSavesNothing)
{
    logRecords({record("W1AW", "20240101 120000", "14.074", "FT8")});
    const QStringList report = {record("W1AW", "20240101 120000", "14.074", "FT8", kConfirmed)};
    // Counts the job's checks that find the log not busy. It is atomic so that the hook may run on
    // a thread other than the test's.
    std::atomic_int idleChecks{0};
    jobHost.onCheck = [&] {
        if (!source->dataBaseBusy())
            ++idleChecks;
    };
    AdifConfirmation::Outcome first = confirm(report);
    EXPECT_EQ(first.saved, 1);
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("'LoTW:Y'"));
    AdifConfirmation::Outcome second = confirm(report);
    // A match counts as confirmed even when the contact already carries the mark; only the saved
    // count shows that nothing changed.
    EXPECT_EQ(second.confirmed, 1);
    EXPECT_EQ(second.saved, 0);
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("'LoTW:Y'"));
    EXPECT_EQ(idleChecks.load(), 0);
    // No record failed in either run, so no error report is written.
    EXPECT_FALSE(QFile::exists(reportPath(1)));
}

TEST_F(AdifConfirmationTest, RecordWithoutTimeMatchesWithinADay)
{
    // The report gives both contacts the date 1 January and no time. W1AW at 20:00 lies within
    // that day, while K2BB on 3 January at 13:00 is 37 hours past its end, so it fails whatever
    // time of day is assumed.
    logRecords({record("W1AW", "20240101 200000", "14.074", "FT8"), record("K2BB", "20240103 130000", "14.074", "FT8")});
    const AdifConfirmation::Outcome outcome =
        confirm({QStringLiteral("<CALL:4>W1AW<QSO_DATE:8>20240101<FREQ:6>14.074<MODE:3>FT8<QSL_RCVD:1>Y<EOR>\n"),
                 QStringLiteral("<CALL:4>K2BB<QSO_DATE:8>20240101<FREQ:6>14.074<MODE:3>FT8<QSL_RCVD:1>Y<EOR>\n")});
    EXPECT_EQ(outcome.confirmed, 1);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("'LoTW:Y'"));
}

TEST_F(AdifConfirmationTest, LocationCorrections)
{
    logRecords({record("W1AW", "20240101 120000", "14.074", "FT8", QStringLiteral("<STATE:2>ON<GRIDSQUARE:4>FN31")),
                record("K2BB", "20240101 130000", "14.074", "FT8", QStringLiteral("<STATE:2>NY<GRIDSQUARE:4>FN30"))});
    // For W1AW the state "on" equals the stored ON apart from case, and JJ00 does not displace the
    // stored FN31. For K2BB both the state and the grid are replaced by the report's values.
    confirm({record("W1AW", "20240101 120000", "14.074", "FT8", kConfirmed + QStringLiteral("<STATE:2>on<GRIDSQUARE:4>JJ00")),
             record("K2BB", "20240101 130000", "14.074", "FT8", kConfirmed + QStringLiteral("<STATE:2>NJ<GRIDSQUARE:4>FN20"))});
    EXPECT_EQ(sql(QStringLiteral("SELECT call, state, grid FROM %1 ORDER BY call;").arg(table())),
              QStringLiteral("'K2BB','NJ','FN20'\n'W1AW','ON','FN31'"));
}

TEST_F(AdifConfirmationTest, RefusedRecordsAreNotProcessed)
{
    logRecords({record("W1AW", "20240101 120000", "14.074", "FT8")});
    const AdifConfirmation::Outcome outcome = confirm({record("W1AW", "20240101 120000", "14.074", "FT8", kConfirmed),
                                                       QStringLiteral("<CALL:4>W1AW<EOR>\n"),
                                                       record("K9ZZ", "20240101 120000", "14.074", "FT8", kConfirmed)});
    // The record with nothing but a call is refused and left out of the count. K9ZZ is complete,
    // so it counts as processed although no logged contact matches it.
    EXPECT_EQ(outcome.processed, 2);
    EXPECT_EQ(outcome.confirmed, 1);
}

TEST_F(AdifConfirmationTest, NoFreeReportNumberIsTold)
{
    logRecords({record("W1AW", "20240101 120000", "14.074", "FT8")});
    // Opening a file does not create its folder, so the folder has to exist before the loop takes
    // every number from 001 to 999.
    QDir().mkpath(jobHost.confirmationsPath);
    for (int number = 1; number <= 999; ++number) {
        QFile file(reportPath(number));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // K9ZZ matches nothing and so calls for an error report. W1AW shows that the confirmation is
    // still saved when that report finds no free name.
    const AdifConfirmation::Outcome outcome = confirm({record("W1AW", "20240101 120000", "14.074", "FT8", kConfirmed),
                                                       record("K9ZZ", "20240101 120000", "14.074", "FT8", kConfirmed)});
    EXPECT_EQ(outcome.confirmed, 1);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_TRUE(outcome.errorReportPath.isEmpty());
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("'LoTW:Y'"));
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_TRUE(alerts.last().informativeText.contains(QStringLiteral("999")));
}

TEST_F(AdifConfirmationTest, BadFilesAndAClosedLogAreTold)
{
    // Taken, read off the main thread, and found empty there.
    EXPECT_TRUE(confirmation->confirmWithAdifFile(writeFile(QStringLiteral("empty.adi"), QByteArray())));
    drainJobs();
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Confirm with ADIF File | Invalid or Empty ADIF file")});
    alerts.clear();
    // A missing file is refused by the call itself, whereas the empty file above was accepted and
    // reported later.
    EXPECT_FALSE(confirmation->confirmAdif(folder + QStringLiteral("/missing.adi")));
    drainJobs();
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("File does not exist | %1/missing.adi").arg(folder)});

    alerts.clear();
    source->setDataBaseOpen(false);
    const AdifConfirmation::Outcome outcome = confirm({record("W1AW", "20240101 120000", "14.074", "FT8", kConfirmed)});
    // With the log closed the pass does not run, and one alert says so.
    EXPECT_FALSE(outcome.ran);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Confirm with ADIF File"));
}

// A path a script names may be anything: what is no regular file or is too
// large is refused at once, before it is opened (a FIFO would wait for a
// writer, /dev/zero never ends), by the confirmation and the import alike.
TEST_F(AdifConfirmationTest, WhatIsNoRegularFileOrTooLargeIsRefusedUnopened)
{
    const QString fifo = folder + QStringLiteral("/pipe.adi");
    // The owner may read and write the pipe, so the refusal comes from its kind and not from its
    // permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = writeFile(QStringLiteral("huge.adi"), QByteArray());
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The size is 2147483648 bytes, one more than a 32-bit int holds, hence the LL. It is
        // eight times the 256 MB limit.
        ASSERT_TRUE(file.resize(2LL * 1024 * 1024 * 1024)); // sparse: no disk space taken
    }
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        {QStringLiteral("/dev/zero"), QStringLiteral("/dev/zero is not a regular file and was not read.")},
        {fifo, QStringLiteral("%1 is not a regular file and was not read.").arg(fifo)},
        {folder, QStringLiteral("%1 is not a regular file and was not read.").arg(folder)},
        {huge, QStringLiteral("%1 is larger than 256 MB and was not read.").arg(huge)},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(qPrintable(test.path));
        alerts.clear();
        QString told;
        EXPECT_FALSE(confirmation->confirmAdif(test.path, {}, &told));
        EXPECT_EQ(told, test.reason) << "the scripted caller is told why";
        EXPECT_FALSE(confirmation->confirmWithAdifFile(test.path));
        drainJobs();
        // The two entry points raise one alert each, with the same reason.
        EXPECT_EQ(alertTexts(), QStringList(2, QStringLiteral("Confirm with ADIF File | ") + test.reason));
        QString refusal;
        // The splitter gives the same reason when it is called on its own.
        EXPECT_FALSE(AdifRecordSplitter::adifRecordsInFile(test.path, &refusal));
        EXPECT_EQ(refusal, test.reason);
    }
    // A refusal must not leave the running mark set, or the confirmation would look busy from then
    // on.
    EXPECT_FALSE(confirmation->confirmWithAdifRunning());
}

} // namespace
