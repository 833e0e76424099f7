/*
 * Exports logged contacts to ADIF files and checks the file, the database and the messages
 * afterwards. An export is started by a call and finished by the queued jobs, so drainJobs has to
 * run before the file or the stamps are looked at. The direct entry point takes the list of
 * contacts and options; the scripted one works on the host's selection or a date range, can stamp
 * the contacts as sent, and refuses unsuitable targets at once. The last test covers the text form
 * of the scripted call's parameters.
 */
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifSettings.h"
#include "log/store/NullLogStatusHost.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QTimeZone>
#include <atomic>
#include <sys/stat.h>
#include "tests/log/exchange/AdifJobFixture.h"

namespace {

class AdifExportTest : public AdifJobFixture
{
protected:
    // Logs the records through the import, in this order.
    void logRecords(const QStringList &records)
    {
        importFile(writeAdif(QStringLiteral("seed.adi"), records), false);
        // Makes sure that the import dropped or merged nothing, since the tests count on exact
        // numbers.
        ASSERT_EQ(rowsInFile(), records.size());
    }

    // Counts only pieces that contain a CALL field in capitals, so a piece without a contact does
    // not add to the number. A file that cannot be read counts as 0.
    static int recordsIn(const QString &path)
    {
        const std::optional<AdifFileRecords> file = AdifRecordSplitter::adifRecordsInFile(path);
        if (!file)
            return 0;
        int count = 0;
        for (const QByteArrayView &record : file->records())
            count += record.contains("<CALL:") ? 1 : 0;
        return count;
    }

    static QString fileText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Hands back the log's own entry, so a status set through it is what the next export sees. An
    // unknown call gives an empty record, which must not be dereferenced.
    QSORecord logged(const QString &call) const
    {
        for (const QSORecord &qso : source->getFullLogArrayPointer())
            if (qso->call() == call)
                return qso;
        return {};
    }
};

TEST_F(AdifExportTest, SkipIgnoreLeavesOutContactsMarkedIgnore)
{
    logRecords({record("W1AW", "20240101 120000", "14.074", "FT8", QStringLiteral("<QSL_SENT:1>i")),
                record("DL1ABC", "20240101 130000", "7.074", "CW", QStringLiteral("<QSL_SENT:1>Y<QSL_RCVD:1>I")),
                record("G4XYZ", "20240102 080000", "28.074")});
    // The reader may map the statuses: set them as the test means them.
    logged(QStringLiteral("W1AW"))->setQsl_sent(QStringLiteral("i"));
    // DL1ABC is marked only in its received status and W1AW only in its sent status, in lower
    // case. Either one is enough to be left out, so G4XYZ alone remains.
    logged(QStringLiteral("DL1ABC"))->setQsl_sent(QStringLiteral("Y"));
    logged(QStringLiteral("DL1ABC"))->setQsl_received(QStringLiteral("I"));
    const QSOList shown = source->getQualifiedLogArrayPointer();

    const QString skipped = folder + QStringLiteral("/skipped.adi");
    AdifExport::Options options;
    options.skipIgnore = true;
    ASSERT_TRUE(adifExport->exportAdifFile(skipped, options, shown));
    drainJobs();
    EXPECT_EQ(recordsIn(skipped), 1);
    EXPECT_TRUE(host.statusTexts().contains(QStringLiteral("1 Records Exported from Vellumar.sql")));

    const QString all = folder + QStringLiteral("/all.adi");
    options.skipIgnore = false;
    ASSERT_TRUE(adifExport->exportAdifFile(all, options, shown));
    drainJobs();
    EXPECT_EQ(recordsIn(all), 3);
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("3 Records Exported from Vellumar.sql"));
    // Skipping has to be asked for: settings without changes leave it off.
    EXPECT_FALSE(AdifExport::Options::fromSettings(AdifSettings()).skipIgnore);
}

TEST_F(AdifExportTest, StampMarksExportedContactsSentOncePerMinute)
{
    // The clock is not passed to anything; while it exists it sets the time that the stamp shows,
    // so it has to outlive both exports.
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(18, 30, 12), QTimeZone::utc()));
    logRecords({record("W1AW", "20240101 120000", "14.074"), record("DL1ABC", "20240101 130000", "7.074", "CW")});
    // One contact has a status and the other has none, to show both forms: the stamp is added
    // after "Y, " or stands alone.
    logged(QStringLiteral("W1AW"))->setQsl_sent(QStringLiteral("Y"));
    logged(QStringLiteral("DL1ABC"))->setQsl_sent(QString());
    jobHost.selected = source->getQualifiedLogArrayPointer();

    const QString path = folder + QStringLiteral("/stamped.adi");
    // Without dates the export takes the host's selection. The last argument asks for the stamp.
    adifExport->exportADIFTo(path, {}, {}, true);
    drainJobs();
    const QString stamp = QStringLiteral("Script:2026-03-01 18:30 UTC");
    const QString query = QStringLiteral("SELECT call, qsl_sent FROM %1 ORDER BY call;").arg(table());
    const QString expected = QStringLiteral("'DL1ABC','%1'\n'W1AW','Y, %1'").arg(stamp);
    EXPECT_EQ(sql(query), expected);
    EXPECT_EQ(recordsIn(path), 2);

    // This is 38 seconds later but still 18:30, so the stamp would read the same and is not added
    // a second time.
    clock.set(QDateTime(QDate(2026, 3, 1), QTime(18, 30, 50), QTimeZone::utc()));
    adifExport->exportADIFTo(path, {}, {}, true);
    drainJobs();
    EXPECT_EQ(sql(query), expected);
    EXPECT_FALSE(source->dataBaseBusy());
}

// The quit stops an export mid-way: no file cut short is left behind to pass
// for the whole selection, and no contact is stamped as sent.
TEST_F(AdifExportTest, AnExportStoppedByTheQuitLeavesNoFileAndNoStamps)
{
    logRecords({record("K1AA", "20240101 100000", "14.074"), record("K2BB", "20240102 100000", "14.074"),
                record("K3CC", "20240103 100000", "14.074")});
    jobHost.selected = source->getQualifiedLogArrayPointer();
    // The program's end asked for: the job's checks answer stop from then on.
    struct EndingStatusHost : NullLogStatusHost
    {
        // Atomic because the hook that sets it and the job that reads it need not share a thread.
        std::atomic<bool> ending{false};
        bool shuttingDown() const override { return ending.load(); }
    } statusHost;
    source->setStatusHost(&statusHost);
    jobHost.onCheck = [&statusHost] { statusHost.ending = true; };
    // The stop comes at the first check, with three contacts selected and the export under way.
    jobHost.pressEscapeAtCheck(1);
    const QString path = folder + QStringLiteral("/ended.adi");
    adifExport->exportADIFTo(path, {}, {}, true);
    drainJobs();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM %1 WHERE qsl_sent LIKE '%Script%';").arg(table())),
              QStringLiteral("0"));
    // The contacts in memory are checked as well as the rows, since a stamp left there could be
    // saved later.
    for (const QSORecord &qso : source->getFullLogArrayPointer())
        EXPECT_FALSE(qso->qsl_sent().contains(QStringLiteral("Script"))) << qPrintable(qso->call());
    EXPECT_FALSE(source->dataBaseBusy());
    // The hook and the source both refer to statusHost, a local that ends with this test, while
    // jobHost and the source belong to the fixture. Both have to be released here.
    jobHost.onCheck = nullptr;
    source->setStatusHost(nullptr);
}

TEST_F(AdifExportTest, ScriptedExportOfADateRange)
{
    logRecords({record("K1AA", "20240101 100000", "14.074"), record("K2BB", "20240102 100000", "14.074"),
                record("K3CC", "20240103 100000", "14.074"), record("K4DD", "20240104 100000", "14.074"),
                record("K5EE", "20240105 100000", "14.074")});
    const QString path = folder + QStringLiteral("/range.adi");
    // The start equal to K2BB's start takes it; the end equal to K4DD's does not.
    adifExport->exportADIFTo(path, QDateTime(QDate(2024, 1, 2), QTime(10, 0), QTimeZone::utc()),
                             QDateTime(QDate(2024, 1, 4), QTime(10, 0), QTimeZone::utc()), false);
    // The count is told before the jobs run: the range is picked within the call, and only the
    // writing is queued.
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("5 of 5 Records Checked 2 qualified."));
    drainJobs();
    EXPECT_EQ(recordsIn(path), 2);
    const QString text = fileText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("<CALL:4>K2BB")));
    EXPECT_TRUE(text.contains(QStringLiteral("<CALL:4>K3CC")));
    EXPECT_FALSE(text.contains(QStringLiteral("K4DD")));
    // The scripted export also makes the qualified contacts the host's selection, in log order.
    ASSERT_EQ(jobHost.selected.size(), 2);
    EXPECT_EQ(jobHost.selected.first()->call(), QStringLiteral("K2BB"));
}

TEST_F(AdifExportTest, ScriptedExportRefusesBadTargetsAndEmptySelections)
{
    logRecords({record("K1AA", "20240101 100000", "14.074")});
    // Holds the row count and the list of calls, to be compared after an export has been aimed at
    // the database file itself.
    const QString hashBefore = sql(QStringLiteral("SELECT count(*), group_concat(call) FROM %1;").arg(table()));

    // Nothing selected: no file.
    const QString nothing = folder + QStringLiteral("/nothing.adi");
    // The host's selection is still empty here, and without dates there is nothing else to export.
    adifExport->exportADIFTo(nothing, {}, {}, false);
    drainJobs();
    EXPECT_FALSE(QFile::exists(nothing));
    EXPECT_EQ(host.notifications().last(), QStringLiteral("Vellumar ADIF Export | No QSOs selected for export"));

    // A FIFO would hold the export until a reader came.
    const QString fifo = folder + QStringLiteral("/pipe.adi");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Refused at once, before any selection, and the caller told why.
    for (const auto &[target, reason] : {std::pair{folder, QStringLiteral("%1 is a folder, not a file.").arg(folder)},
                                         std::pair{fifo, QStringLiteral("%1 is a pipe or socket, not a file.").arg(fifo)},
                                         std::pair{QStringLiteral("/dev/zero"), QStringLiteral("/dev/zero is not a regular file.")}}) {
        QString refusal;
        EXPECT_FALSE(adifExport->exportADIFTo(target, {}, {}, true, &refusal));
        EXPECT_EQ(refusal, reason);
    }

    // With a contact selected, the refusals below can only come from the target.
    jobHost.selected = source->getQualifiedLogArrayPointer();
    // A device takes every byte: the export would pass for done.
    for (const QString &target :
         {logPath, folder, folder + QStringLiteral("/no/such/folder/x.adi"), fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(target.toStdString());
        QString refusal;
        EXPECT_FALSE(adifExport->exportADIFTo(target, {}, {}, true, &refusal));
        EXPECT_FALSE(refusal.isEmpty());
        // Runs anything the call might have queued, so that the checks below would also catch a
        // late write.
        drainJobs();
        EXPECT_TRUE(host.notifications().last().startsWith(QStringLiteral("Vellumar Export Error | Open File Failed:[%1]").arg(target)));
        EXPECT_EQ(host.statusTexts().last(), QStringLiteral("Could not open %1").arg(target));
    }
    // The log's own file was among the targets. Both queries show that it is still a sound
    // database with the same contacts.
    EXPECT_EQ(sql(QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("'ok'"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*), group_concat(call) FROM %1;").arg(table())), hashBefore);
}

TEST_F(AdifExportTest, FailedWritesAreToldWithTheFile)
{
    // On Linux this device accepts an open and fails each write for lack of space. Where it does
    // not exist the test cannot be run.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        GTEST_SKIP() << "no /dev/full";
    QStringList records;
    // Gives 50 different calls at 50 different minutes, so that none is taken for a duplicate:
    // minute 7 becomes K7AA at 120700.
    for (int minute = 0; minute < 50; ++minute)
        records.append(record(QStringLiteral("K%1AA").arg(minute), QStringLiteral("20240101 12%1").arg(minute, 2, 10, QLatin1Char('0')) + QStringLiteral("00"), "14.074"));
    logRecords(records);
    // Unlike the scripted call, this one accepts a device as target, which lets the test reach the
    // failure during writing.
    ASSERT_TRUE(adifExport->exportAdifFile(QStringLiteral("/dev/full"), {}, source->getQualifiedLogArrayPointer()));
    drainJobs();
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last().message, QStringLiteral("ADIF Export Failed"));
    EXPECT_TRUE(alerts.last().informativeText.contains(QStringLiteral("/dev/full")));
    EXPECT_TRUE(host.statusTexts().last().startsWith(QStringLiteral("ADIF export to /dev/full failed")));
    EXPECT_EQ(jobHost.dings, 1); // the import's only
}

TEST_F(AdifExportTest, ScriptParameterForms)
{
    struct Case
    {
        QString text;
        QString path;
        bool dated;
        bool stamp;
    };
    const QString home = QDir::homePath();
    // The number of comma-separated parts decides their meaning: two are path and stamp flag,
    // three are path, start and end, and four add the flag to those. A leading ~ stands for the
    // home folder, and a flag of 0 is the same as none.
    const QList<Case> cases = {
        {QStringLiteral("/tmp/a.adi"), QStringLiteral("/tmp/a.adi"), false, false},
        {QStringLiteral("~/a.adi,1"), home + QStringLiteral("/a.adi"), false, true},
        {QStringLiteral("/tmp/a.adi,2024-01-02 10:00:00,2024-01-04 10:00:00"), QStringLiteral("/tmp/a.adi"), true, false},
        {QStringLiteral("/tmp/a.adi,2024-01-02 10:00:00,2024-01-04 10:00:00,1"), QStringLiteral("/tmp/a.adi"), true, true},
        {QStringLiteral("/tmp/a.adi,0"), QStringLiteral("/tmp/a.adi"), false, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        const std::optional<AdifExport::ScriptParameter> parameter = AdifExport::ScriptParameter::parse(test.text);
        ASSERT_TRUE(parameter);
        EXPECT_EQ(parameter->path, test.path);
        // Both dates are either given or missing together.
        EXPECT_EQ(parameter->startDate.isValid(), test.dated);
        EXPECT_EQ(parameter->endDate.isValid(), test.dated);
        EXPECT_EQ(parameter->stampQSLSent, test.stamp);
    }
    // A date in the parameter carries no time zone and is read as UTC.
    EXPECT_EQ(AdifExport::ScriptParameter::parse(QStringLiteral("/tmp/a.adi,2024-01-02 10:00:00,2024-01-04 10:00:00,1"))
                  ->startDate,
              QDateTime(QDate(2024, 1, 2), QTime(10, 0), QTimeZone::utc()));
    // An empty parameter has no path, and five parts fit none of the forms.
    EXPECT_FALSE(AdifExport::ScriptParameter::parse(QString()));
    EXPECT_FALSE(AdifExport::ScriptParameter::parse(QStringLiteral("a,b,c,d,e")));
}

} // namespace
