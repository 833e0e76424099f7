/*
 * Exercises the confirming of logged contacts from a CSV of island credits, from the splitting of
 * one line up to the database rows, the error report and the status text. Tests seed the log
 * through logRecords and then go one of two ways: confirm() validates a file and runs the pass
 * directly to get its Outcome, while confirmWithIotaFile queues the pass. What a pass did is read
 * back after drainJobs. The validated lines live in the iota object, and a later validation
 * replaces them.
 */
#include "log/exchange/IotaConfirmation.h"
#include "tests/log/exchange/AdifJobFixture.h"
#include "tests/support/LogCapture.h"

#include <QTimeZone>
#include <future>

namespace {

const QByteArray kHeader = QByteArrayLiteral("Ref. No.,Callsign,Date/Time,Count For,Status,Status\n");

class IotaConfirmationTest : public AdifJobFixture
{
protected:
    void SetUp() override
    {
        AdifJobFixture::SetUp();
        IotaConfirmation::Services services;
        services.entityOfCall = [this](const QString &call) { return adifHost.getDXCCFromCombinedCall(call); };
        // G4ABC and IO91wm turn up as my_call and my_grid of the contacts a pass adds.
        services.stationCallSign = [] { return QStringLiteral("G4ABC"); };
        services.stationGridSquare = [] { return QStringLiteral("IO91wm"); };
        iota = std::make_unique<IotaConfirmation>(*source, adifHost, jobHost, services);
    }

    void TearDown() override
    {
        // Queued jobs may still use iota, so they run out before it is destroyed. It goes before
        // the base is torn down because it was built on the fixture's source and hosts.
        drainJobs();
        iota.reset();
        AdifJobFixture::TearDown();
    }

    // The row count shows that no record was dropped or merged on import. ASSERT_EQ leaves only
    // this helper, so the calling test runs on after a failure.
    void logRecords(const QStringList &records)
    {
        importFile(writeAdif(QStringLiteral("seed.adi"), records), false);
        ASSERT_EQ(rowsInFile(), records.size());
    }

    IotaConfirmation::Outcome confirm(const QByteArray &lines, bool logMissing = false)
    {
        const QString path = writeFile(QStringLiteral("myqsos.csv"), kHeader + lines);
        EXPECT_TRUE(iota->validIotaFile(path));
        const IotaConfirmation::Outcome outcome = iota->confirmWithIotaThread(iota->iota_lines(), path, logMissing);
        drainJobs();
        return outcome;
    }

    // The result is in the notation of sql(), with texts in single quotes, so an unconfirmed
    // contact reads '' and not an empty string. A call logged more than once needs start, in epoch
    // seconds, to pick one row.
    QString received(const QString &call, const QString &start = QString()) const
    {
        QString where = QStringLiteral("call = '%1'").arg(call);
        if (!start.isEmpty())
            where += QStringLiteral(" AND CAST(qso_start AS INTEGER) = %1").arg(start);
        return sql(QStringLiteral("SELECT qsl_received FROM %1 WHERE %2;").arg(table(), where));
    }

    static qint64 epoch(int hour, int minute)
    {
        return QDateTime(QDate(2024, 1, 1), QTime(hour, minute), QTimeZone::utc()).toSecsSinceEpoch();
    }

    // The number is padded to three digits: 1 gives -001.txt.
    QString reportPath(int number) const
    {
        return QStringLiteral("%1/IOTA Confirmation Errors-%2.txt")
            .arg(jobHost.confirmationsPath)
            .arg(number, 3, 10, QLatin1Char('0'));
    }

    std::unique_ptr<IotaConfirmation> iota;
};


// Half an hour exactly matches, a second more does not; of two contacts the
// nearer is confirmed; band and mode are not compared.
TEST_F(IotaConfirmationTest, NearestContactWithinHalfAnHourIsConfirmed)
{
    logRecords({record("W1AW", "20240101 120000", "14.074", "FT8"), record("K1AA", "20240101 120000", "14.074", "FT8"),
                record("DL1ABC", "20240101 131000", "14.074", "FT8"),
                record("DL1ABC", "20240101 131500", "14.074", "FT8")});
    // W1AW lies 1800 seconds from its line and K1AA 1801. The DL1ABC line is 10 minutes from the
    // 13:10 contact and 5 from the 13:15 one, and it names SSB on 7.1 against FT8 on 14.074. Lower
    // case and quotes around a call do not hinder the match.
    const IotaConfirmation::Outcome outcome =
        confirm("EU-005,w1aw,24-01-01 12:30:00,EU-005,Accepted,Y\n"
                "NA-001,K1AA,24-01-01 12:30:01,NA-001,Accepted,Y\n"
                "EU-129,\"DL1ABC\",24-01-01 13:20:00,EU-129,SSB,7.1,Accepted,Y\n");
    EXPECT_EQ(outcome.processed, 3);
    EXPECT_EQ(outcome.confirmed, 2);
    EXPECT_EQ(outcome.errors, 1);
    // The stored text joins IOTA: and the reference with the fourth and the last two fields; mode
    // and MHz of an eight-field line are left out.
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("'IOTA:EU-005 EU-005 Accepted Y'"));
    EXPECT_EQ(received(QStringLiteral("K1AA")), QStringLiteral("''"));
    EXPECT_EQ(received(QStringLiteral("DL1ABC"), QString::number(epoch(13, 15))),
              QStringLiteral("'IOTA:EU-129 EU-129 Accepted Y'"));
    EXPECT_EQ(received(QStringLiteral("DL1ABC"), QString::number(epoch(13, 10))), QStringLiteral("''"));

    ASSERT_EQ(outcome.errorReportPath, reportPath(1));
    EXPECT_EQ(jobHost.openedFiles, QStringList{reportPath(1)});
    QFile report(reportPath(1));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'));
    const QString rule(89, QLatin1Char('-'));
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines.at(0), rule);
    EXPECT_EQ(lines.at(1), QStringLiteral("Vellumar IOTA Confirmation Errors"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Database File:     %1").arg(logPath));
    EXPECT_EQ(lines.at(5), QStringLiteral("Error File:        %1").arg(reportPath(1)));
    // The report shows minutes only, so the 12:30:01 that missed by a second reads 12:30.
    EXPECT_EQ(lines.at(8),
              QStringLiteral("Failed to Confirm QSO with: K1AA       at: 2024-01-01 12:30 IOTA:NA-001 NA-001 Accepted Y"));
    EXPECT_EQ(lines.at(10), QStringLiteral("2 QSOs correctly confirmed out of 3 in confirmation file"));
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("Confirmed 2 Records, 0 added, 1 errors from IOTA Confirmation "
                                                        "File DB: Vellumar.sql, DB Size: 4 Records."));
    QFile confirmationsLog(jobHost.confirmationsPath + QStringLiteral("/IOTA confirmations_log.txt"));
    ASSERT_TRUE(confirmationsLog.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(confirmationsLog.readAll()).count(QStringLiteral("confirmIotaQSO: ")), 3);

    // The same file again confirms the same lines and changes nothing.
    const IotaConfirmation::Outcome again =
        confirm("EU-005,W1AW,24-01-01 12:30:00,EU-005,Accepted,Y\n");
    EXPECT_EQ(again.confirmed, 1);
    // The credit is not appended a second time to the equal text already there.
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("'IOTA:EU-005 EU-005 Accepted Y'"));
}

// Lines of neither 6 nor 8 fields are logged and skipped; lines without a
// call, a readable time or a credit are skipped without being counted.
TEST_F(IotaConfirmationTest, IncompleteAndUnusableLinesAreSkipped)
{
    logRecords({record("W1AW", "20240101 120000", "14.074", "FT8")});
    LogCapture log;
    const IotaConfirmation::Outcome outcome = confirm("EU-005,W1AW,24-01-01 12:00:00,EU-005,SSB,Accepted,Y\n"
                                                      "EU-005,W1AW,24-01-01 12:00:00,EU-005,SSB,14,Accepted,Y,extra\n"
                                                      "EU-005,W1AW,yesterday,EU-005,Accepted,Y\n"
                                                      "EU-005,,24-01-01 12:00:00,EU-005,Accepted,Y\n");
    EXPECT_TRUE(log.contains(QStringLiteral("confirmWithIotaThread:incomplete line:[7]")));
    EXPECT_TRUE(log.contains(QStringLiteral("confirmWithIotaThread:incomplete line:[9]")));
    // Two of these are the yesterday line and the one without a call. The third is the header,
    // which stays among the lines and has six fields but no readable time.
    EXPECT_EQ(log.count(QStringLiteral("confirmIotaQSO:zero length call sign, dateAndTime or confirmationString")), 3);
    EXPECT_EQ(outcome.processed, 0);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_TRUE(outcome.errorReportPath.isEmpty());
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("''"));
}

TEST_F(IotaConfirmationTest, TimesAndFrequenciesOfALine)
{
    // Quotes, the blanks inside them and lower case are gone from the call, and the bare 10
    // becomes 10.1 in both the text and the number.
    const iota_qso line = iota_qso::fromFields(
        iota_qso::iotaFields(QStringLiteral("OC-001,\" vk9/w1aw \",24-03-05 09:07:00,OC-001,CW,10,Accepted,Y")));
    EXPECT_EQ(line.callsign, QStringLiteral("VK9/W1AW"));
    EXPECT_EQ(line.dateAndTime, QDateTime(QDate(2024, 3, 5), QTime(9, 7), QTimeZone::utc()));
    EXPECT_EQ(line.mhzStr, QStringLiteral("10.1"));
    EXPECT_DOUBLE_EQ(line.mhz, 10.1);
    EXPECT_EQ(line.confirm, QStringLiteral("IOTA:OC-001 OC-001 Accepted Y"));
    // The expected century moves with the clock, with a bound 80 years back. In 2030 the bound is
    // 1950, so 99 means 1999; from 2080 on it is at least 2000 and 99 means 2099.
    const int century = QDateTime::currentDateTimeUtc().date().year() - 80;
    EXPECT_EQ(iota_qso::iotaTime(QStringLiteral("99-12-31 23:59:59")).date().year(), century <= 1999 ? 1999 : 2099);
    EXPECT_EQ(iota_qso::iotaTime(QStringLiteral("2024-03-05 09:07:00")).date(), QDate(2024, 3, 5));
    EXPECT_FALSE(iota_qso::iotaTime(QStringLiteral("24-13-05 09:07:00")).isValid());
    EXPECT_FALSE(iota_qso::iotaTime(QStringLiteral("24-03-05")).isValid());
    for (const auto &[written, read] : {std::pair{"18", 18.1}, std::pair{"24", 24.9}, std::pair{"14", 14.0}}) {
        const iota_qso other = iota_qso::fromFields(iota_qso::iotaFields(
            QStringLiteral("EU-005,W1AW,24-01-01 12:00:00,EU-005,CW,%1,Accepted,Y").arg(QLatin1String(written))));
        EXPECT_DOUBLE_EQ(other.mhz, read) << written;
    }
}

// With the option on, every unmatched line becomes a contact of the log:
// 10 MHz is logged at 10.1, and the final count shows no errors.
TEST_F(IotaConfirmationTest, MissingContactsAreAddedWhenAsked)
{
    // The log starts empty, so no line finds a contact. The third has six fields and so neither
    // mode nor frequency, yet it is added like the others.
    const IotaConfirmation::Outcome outcome = confirm("EU-005,G3XYZ,24-01-01 12:00:00,EU-005,CW,14,Accepted,Y\n"
                                                      "EU-005,DL1ABC,24-01-01 13:00:00,EU-005,CW,10,Accepted,Y\n"
                                                      "EU-005,JA1XX,24-01-01 14:00:00,EU-005,Accepted,Y\n",
                                                      true);
    EXPECT_EQ(outcome.processed, 3);
    EXPECT_EQ(outcome.added, 3);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_EQ(rowsInFile(), 3);
    // The file names no band and no country: 14.0 sits on the inclusive lower edge of 20M in
    // FakeAdifHost, and the prefix G leads to England, 223. Four fixed decimals keep the
    // comparison independent of how a real number is printed.
    EXPECT_EQ(sql(QStringLiteral("SELECT printf('%.4f', rx_frequency), printf('%.4f', tx_frequency), band_rx, band_tx, mode, iota, my_call, my_grid, "
                                 "dxcc_country, dxcc_id, qsl_received FROM %1 WHERE call = 'G3XYZ';")
                      .arg(table())),
              QStringLiteral("'14.0000','14.0000','20M','20M','CW','EU-005','G4ABC','IO91wm','England',223,'IOTA:EU-005 "
                             "EU-005 Accepted Y'"));
    EXPECT_EQ(sql(QStringLiteral("SELECT printf('%.4f', rx_frequency), printf('%.4f', tx_frequency) FROM %1 WHERE call = 'DL1ABC';").arg(table())),
              QStringLiteral("'10.1000','10.1000'"));
    EXPECT_TRUE(host.statusTexts().last().startsWith(QStringLiteral("Confirmed 0 Records, 3 added, 0 errors")));
    // A report is written although errors is 0, because additions are listed in it too.
    QFile report(outcome.errorReportPath);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Added QSO with G3XYZ on 2024-01-01 12:00:00 +0000 to log")));
    EXPECT_TRUE(text.contains(QStringLiteral("0 QSOs confirmed, 3 QSOs added to log, out of 3 in confirmation file")));
}

TEST_F(IotaConfirmationTest, InvalidFilesAreToldAndStartNoPass)
{
    // Each case overwrites the same myqsos.csv and starts with the alerts cleared, so the single
    // alert expected belongs to that case alone.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"no reference column", QByteArrayLiteral("Ref,Callsign,Date\nEU-005,W1AW,24-01-01 12:00:00,EU-005,A,Y\n")},
        {"header only", kHeader},
        {"not ASCII", kHeader + QByteArrayLiteral("EU-005,W\xc3\xbc,24-01-01 12:00:00,EU-005,A,Y\n")},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        alerts.clear();
        const QString path = writeFile(QStringLiteral("myqsos.csv"), c.bytes);
        EXPECT_FALSE(iota->confirmWithIotaFile(path, false)) << c.name;
        drainJobs();
        ASSERT_EQ(alerts.size(), 1) << c.name;
        EXPECT_EQ(alerts.first().message, QStringLiteral("Confirm with IOTA File"));
        EXPECT_EQ(alerts.first().informativeText, QStringLiteral("Invalid or Empty myqsos.csv file: %1").arg(path));
    }
    alerts.clear();
    EXPECT_FALSE(iota->confirmWithIotaFile(folder + QStringLiteral("/missing.csv"), false));
    drainJobs();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(host.statusTexts().isEmpty() || !host.statusTexts().last().startsWith(QStringLiteral("Confirmed")));
}

// A pass applies the lines it was queued with, even when another file is
// validated before it runs.
TEST_F(IotaConfirmationTest, PassKeepsItsOwnCopyOfTheLines)
{
    logRecords({record("W1AW", "20240101 120000", "14.074", "FT8")});
    // This job holds the confirm queue, so the pass queued after it stays waiting while the second
    // file is validated. The release has to come before drainJobs, or the drain would wait without
    // end. Should an ASSERT return early, destroying the promise also ends the wait, and TearDown
    // can drain the queue.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    source->queues().confirm->async([released] { released.wait(); });
    const QString first = writeFile(QStringLiteral("first.csv"), kHeader + "EU-005,W1AW,24-01-01 12:00:00,EU-005,A,Y\n");
    ASSERT_TRUE(iota->confirmWithIotaFile(first, false));
    const QString second = writeFile(QStringLiteral("second.csv"), QByteArrayLiteral("nothing here\n"));
    // This validation fails and still replaces iota_lines().
    EXPECT_FALSE(iota->validIotaFile(second));
    release.set_value();
    drainJobs();
    EXPECT_EQ(iota->iota_lines(), QStringList{QStringLiteral("nothing here")});
    EXPECT_EQ(received(QStringLiteral("W1AW")), QStringLiteral("'IOTA:EU-005 EU-005 A Y'"));
}

// With every numbered report taken, the unmatched lines are told to the user.
TEST_F(IotaConfirmationTest, AllErrorReportsTakenIsTold)
{
    QDir().mkpath(jobHost.confirmationsPath);
    // An empty file is enough to take a number. W1AW is not logged here, so the line below stays
    // unmatched and asks for a report.
    for (int number = 1; number <= 999; ++number) {
        QFile taken(reportPath(number));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    const IotaConfirmation::Outcome outcome = confirm("EU-005,W1AW,24-01-01 12:00:00,EU-005,A,Y\n");
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_TRUE(outcome.errorReportPath.isEmpty());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().informativeText.contains(QStringLiteral("All 999 numbered error reports")));
    // Zero bytes show that the last report was not written over for want of a free number.
    QFile last(reportPath(999));
    EXPECT_EQ(last.size(), 0);
}

} // namespace
