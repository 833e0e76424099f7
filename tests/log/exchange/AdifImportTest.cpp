/*
 * Runs whole ADIF imports against a test log and checks three things after each: the rows in the
 * log file, the records in memory and what the user is told. A file is split into records, read,
 * reviewed for duplicates if asked, and then loaded. Work goes through queued jobs, so tests that
 * start an import directly drain the jobs before they look at results. The fixture's fake hosts
 * record status texts, alerts, beeps and cancel messages, and can press Escape at a chosen check.
 */
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifSettings.h"
#include "log/exchange/LoggedQSOIndex.h"
#include "tests/log/exchange/AdifJobFixture.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <random>

namespace {

// Empty on purpose: TEST_F names the suite after its fixture class, and this gives the import
// tests a suite of their own on the shared fixture.
class AdifImportTest : public AdifJobFixture
{
};

// Taking the last entry of an empty list is not allowed in Qt, so a host without any status text
// gives an empty string.
QString lastStatus(const FakeLogStoreHost &host)
{
    const QStringList texts = host.statusTexts();
    return texts.isEmpty() ? QString() : texts.last();
}

TEST_F(AdifImportTest, DuplicatesWithinTheFileAreRejected)
{
    struct Case
    {
        const char *name;
        QStringList records;
        int added;
    };
    // The review treats contacts with the same call as twins when they are on the same band and 30
    // s apart, even if the frequency differs slightly. Another band or a full minute between them
    // makes two contacts.
    const QList<Case> cases = {
        {"identical records", {record("W1AW", "20240101 120000", "14.074"), record("W1AW", "20240101 120000", "14.074")}, 1},
        {"30 s apart, 0.00000001 MHz apart",
         {record("W1AW", "20240101 120000", "14.074"), record("W1AW", "20240101 120030", "14.07400001")}, 1},
        {"30 s apart on two bands",
         {record("W1AW", "20240101 120000", "14.074"), record("W1AW", "20240101 120030", "7.074")}, 2},
        {"a minute apart", {record("W1AW", "20240101 120000", "14.074"), record("W1AW", "20240101 120100", "14.074")}, 2},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const int before = rowsInFile();
        importFile(writeAdif(QStringLiteral("dupes.adi"), test.records), true);
        EXPECT_EQ(rowsInFile() - before, test.added);
        // This empties only the file. If the log in memory kept its W1AW, the next case would find
        // a twin there and add fewer rows than expected.
        sql(QStringLiteral("DELETE FROM %1;").arg(table()));
        // The in-memory log follows the file again for the next case.
        source->replaceLog({}, {});
    }
}

TEST_F(AdifImportTest, FileWhollyLoggedAddsNothing)
{
    const QStringList records = {record("W1AW", "20240101 120000", "14.074"), record("DL1ABC", "20240101 130000", "7.074", "CW"),
                                 record("G4XYZ", "20240102 080000", "28.074")};
    const QString path = writeAdif(QStringLiteral("log.adi"), records);
    importFile(path, true);
    ASSERT_EQ(rowsInFile(), 3);
    EXPECT_EQ(lastStatus(host), QStringLiteral("Read 3/3 Records from ADIF File, into Vellumar.sql, DB Size: 3 Records."));

    // All three contacts now have a twin in the log. The first number of the status counts the
    // records added, not those parsed, hence 0/3.
    importFile(path, true);
    EXPECT_EQ(rowsInFile(), 3);
    EXPECT_EQ(lastStatus(host), QStringLiteral("Read 0/3 Records from ADIF File, into Vellumar.sql, DB Size: 3 Records."));
    EXPECT_TRUE(host.changes().contains(QStringLiteral("importAdifThread")));
    // Without the review every record goes in again.
    importFile(path, false);
    // Three rows from the first import and three more, as the switch turns off the comparison with
    // the log too.
    EXPECT_EQ(rowsInFile(), 6);
}

// The review's index of the log is kept from one import to the next: each
// import's additions count for the next review, and an edit made between
// two imports counts too.
TEST_F(AdifImportTest, ReviewOfTheNextImportSeesTheLastImportAndLaterEdits)
{
    importFile(writeAdif(QStringLiteral("first.adi"), {record("W1AW", "20240101 120000", "14.074"),
                                                       record("DL1ABC", "20240101 130000", "7.074", "CW")}),
               true);
    ASSERT_EQ(rowsInFile(), 2);

    // W1AW is 30 s from the contact of the first import and is rejected, G4XYZ is new: 2 + 1 = 3
    // rows.
    importFile(writeAdif(QStringLiteral("second.adi"), {record("W1AW", "20240101 120030", "14.074"),
                                                        record("G4XYZ", "20240102 080000", "28.074")}),
               true);
    EXPECT_EQ(rowsInFile(), 3) << "the first import's W1AW is a twin";

    QSOList edited;
    for (const QSORecord &qso : source->getFullLogArrayPointer())
        if (qso->call() == QStringLiteral("DL1ABC"))
            edited.append(qso);
    ASSERT_EQ(edited.size(), 1);
    // The list holds the log's own record, so this changes the contact in memory, and the write
    // below brings the file into line.
    edited.first()->setCall(QStringLiteral("DL2XYZ"));
    ASSERT_EQ(source->writeQSOsToDisk(edited, QStringLiteral("test")), 1);

    // The edit swaps the roles: no contact is left under DL1ABC, so that record is added, while
    // DL2XYZ now meets its twin. That makes 3 + 1 = 4 rows. An index still holding the old call
    // would also give 4, which is why each call is counted separately.
    importFile(writeAdif(QStringLiteral("third.adi"), {record("DL1ABC", "20240101 130000", "7.074", "CW"),
                                                       record("DL2XYZ", "20240101 130000", "7.074", "CW")}),
               true);
    EXPECT_EQ(rowsInFile(), 4);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM %1 WHERE call='DL1ABC';").arg(table())).toInt(), 1)
        << "the contact edited away is no twin any more";
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM %1 WHERE call='DL2XYZ';").arg(table())).toInt(), 1)
        << "the edited contact is one";
}

TEST_F(AdifImportTest, EmptyLogRunsOnlyTheInFileReview)
{
    // With no logged contacts there is nothing to compare the file with, so the status of that
    // pass must not appear, while the file is still compared with itself.
    importFile(writeAdif(QStringLiteral("one.adi"), {record("W1AW", "20240101 120000", "14.074")}), true);
    EXPECT_FALSE(host.statusTexts().contains(QStringLiteral("Checking for duplicate QSOs in LOG")));
    EXPECT_TRUE(host.statusTexts().contains(QStringLiteral("Checking for duplicate QSOs in ADIF file")));
}

// The review puts the file in the order a stable sort by
// compareTimesDescending gives (newest first, contacts without a start last,
// equal starts as in the file): which twin it rejects and the order the
// contacts are added in follow from it.
TEST_F(AdifImportTest, ReviewOrdersTheFileNewestFirstKeepingEqualStartsAsGiven)
{
    // A fixed seed gives the same 300 contacts on every run, so a failure can be repeated.
    std::mt19937 random(11);
    QSOList candidates;
    for (int index = 0; index < 300; ++index) {
        // Each contact has a call of its own, so none can be a duplicate and the review only has
        // its ordering to show.
        QSOObject qso;
        qso.setCall(QStringLiteral("K%1AA").arg(index));
        // About one contact in seven gets no start. The other 257 or so share 20 possible starts
        // ten minutes apart, about 13 on each, so an unstable sort would almost surely show.
        if (random() % 7 != 0) // a few without a start
            qso.setQso_start(QDateTime::fromSecsSinceEpoch(1700000000 + qint64(random() % 20) * 600, Qt::UTC));
        candidates.append(makeQSORecord(std::move(qso)));
    }
    // The copy has to be taken before the review, which reorders the list it is given.
    QSOList expected = candidates;
    std::stable_sort(expected.begin(), expected.end(), [](const QSORecord &a, const QSORecord &b) {
        return a->compareTimesDescending(*b) < 0;
    });
    bool cancelled = false;
    // The index of an empty log leaves only the comparison within the file.
    const QSOList rejected = adifImport->rejectedDupesInQSOArray(candidates, cancelled, LoggedQSOIndex(QSOList()));
    EXPECT_TRUE(rejected.isEmpty());
    EXPECT_TRUE(candidates == expected);
}

// The mark is held through every pass, so no other job (nor a single record
// from another program) comes between the review and the additions.
TEST_F(AdifImportTest, ImportHoldsTheLogBusyFromStartToEnd)
{
    QStringList records;
    // The minute is padded to two digits to keep the time at six: 7 gives 120700. Every record has
    // its own call and minute, so the review rejects none.
    for (int minute = 0; minute < 20; ++minute)
        records.append(record(QStringLiteral("K%1AA").arg(minute), QStringLiteral("20240101 12%1").arg(minute, 2, 10, QLatin1Char('0')) + QStringLiteral("00"), "14.074"));
    // Atomic, so that the counts hold whichever thread makes the checks.
    std::atomic_int checks{0};
    std::atomic_int idleChecks{0};
    jobHost.onCheck = [&] {
        ++checks;
        if (!source->dataBaseBusy())
            ++idleChecks;
    };
    importFile(writeAdif(QStringLiteral("busy.adi"), records), true);
    // The lower bound shows that the checks really ran; without it, zero idle checks would prove
    // nothing.
    EXPECT_GE(checks.load(), 60); // read, review (twice) and load of 20 records
    EXPECT_EQ(idleChecks.load(), 0);
    // The mark must also be gone at the end, or the log would stay closed to the next job.
    EXPECT_FALSE(source->dataBaseBusy());
    EXPECT_EQ(rowsInFile(), 20);
}

TEST_F(AdifImportTest, EscapeDuringTheLoadKeepsWhatWasAdded)
{
    QStringList records;
    for (int minute = 0; minute < 10; ++minute)
        records.append(record(QStringLiteral("K%1AA").arg(minute), QStringLiteral("20240101 12%1").arg(minute, 2, 10, QLatin1Char('0')) + QStringLiteral("00"), "14.074"));
    // Ten checks in the read pass, then the third addition.
    jobHost.pressEscapeAtCheck(12);
    // With the review off, the checks come from reading and loading only, so check 12 lies past
    // the ten of the read pass and falls into the load.
    importFile(writeAdif(QStringLiteral("escape.adi"), records), false);
    EXPECT_EQ(rowsInFile(), 3);
    EXPECT_EQ(jobHost.cancelMessages, QStringList{QStringLiteral("Stopped Loading the ADIF File")});
    EXPECT_EQ(lastStatus(host), QStringLiteral("Read 3/10 Records from ADIF File, into Vellumar.sql, DB Size: 3 Records."));
    // What was added before the stop stays both in memory and in the file, so the two still agree.
    EXPECT_EQ(source->getFullLogArrayPointer().size(), 3);

    // Escape while reading: nothing is added.
    jobHost.pressEscapeAtCheck(4);
    // Check 4 lies within the read pass. The review is off here as well, so any record that did
    // reach the load would raise the count above 3, twin or not.
    importFile(writeAdif(QStringLiteral("escape.adi"), records), false);
    EXPECT_EQ(rowsInFile(), 3);
}

// An Escape pressed before a job started (closing a menu) stops none of the
// jobs that come after it; the reading and loading checks above still stop.
TEST_F(AdifImportTest, EscapePressedBeforeAJobStopsNoneOfTheJobs)
{
    QStringList records;
    for (int minute = 0; minute < 10; ++minute)
        records.append(record(QStringLiteral("K%1AA").arg(minute), QStringLiteral("20240101 12%1").arg(minute, 2, 10, QLatin1Char('0')) + QStringLiteral("00"), "14.074"));
    // Escape is pressed anew before each of the three jobs, import, export and confirmation, so
    // that each one starts with a stale key press.
    jobHost.pressEscapeBeforeTheJob();
    importFile(writeAdif(QStringLiteral("in.adi"), records), true);
    EXPECT_EQ(rowsInFile(), 10);

    jobHost.pressEscapeBeforeTheJob();
    const QString out = folder + QStringLiteral("/out.adi");
    ASSERT_TRUE(adifExport->exportAdifFile(out, {}, source->getQualifiedLogArrayPointer()));
    // The export is a job too; its file is read only after the jobs are drained.
    drainJobs();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count("<EOR>"), 10);

    jobHost.pressEscapeBeforeTheJob();
    const QString lotw = writeAdif(QStringLiteral("lotw.adi"), records, QStringLiteral("<PROGRAMID:4>LoTW<EOH>\n"));
    const std::optional<AdifFileRecords> file = AdifRecordSplitter::adifRecordsInFile(lotw);
    ASSERT_TRUE(file);
    EXPECT_FALSE(confirmation->confirmWithAdifThread(*file, lotw).cancelled);
    drainJobs();
    // Checked once at the end, this covers all three jobs: none of them reported a stop.
    EXPECT_EQ(jobHost.cancelMessages, QStringList());
}

TEST_F(AdifImportTest, BadFilesAreToldAndAddNothing)
{
    // Three ways to have no usable record: no bytes at all, bytes that are not ADIF, and good
    // fields that no <EOR> closes. The user gets the same alert for each.
    const QList<std::pair<const char *, QByteArray>> files = {
        {"empty", QByteArray()},
        {"binary", QByteArray::fromHex("0001fffe7f20504b030400ff")},
        {"no end of record", QByteArray("<CALL:4>W1AW<QSO_DATE:8>20240101<TIME_ON:4>1200")},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        // The alerts are compared as a whole list, so those of the previous case must go first.
        alerts.clear();
        importFile(writeFile(QStringLiteral("bad.adi"), bytes), true);
        EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Import ADIF File | Invalid or Empty ADIF file")});
        EXPECT_EQ(lastStatus(host), QStringLiteral("Invalid or Empty ADIF file"));
    }
    // A file cut short in its second record: the whole first one is taken.
    const QByteArray truncated =
        (record("W1AW", "20240101 120000", "14.074") + QStringLiteral("<CALL:6>DL1A")).toUtf8();
    // The second record announces 6 bytes for its call but has only 4 and no <EOR>, so it is
    // dropped without spoiling the one before it.
    importFile(writeFile(QStringLiteral("truncated.adi"), truncated), true);
    EXPECT_EQ(rowsInFile(), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT call FROM %1;").arg(table())), QStringLiteral("'W1AW'"));
    EXPECT_EQ(rowsInFile(), 0 + 1);
}

// A log that does not become ready is told to the user, not ended silently.
TEST_F(AdifImportTest, LogNotReadyIsTold)
{
    // The log is closed before the import starts, so the import has to give up before it adds
    // anything.
    source->setDataBaseOpen(false);
    const std::optional<AdifFileRecords> file =
        AdifRecordSplitter::adifRecordsInData(record("W1AW", "20240101 120000", "14.074").toUtf8());
    ASSERT_TRUE(file);
    const AdifImport::Outcome outcome = adifImport->importAdifThread(*file, false, true);
    drainJobs();
    EXPECT_FALSE(outcome.ran);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Import ADIF File"));
    EXPECT_TRUE(alerts.first().informativeText.contains(QStringLiteral("Nothing was imported")));
    // Giving up early must not leave the busy mark behind, or later jobs would find the log taken.
    EXPECT_FALSE(source->dataBaseBusy());
    EXPECT_EQ(rowsInFile(), 0);
}

// Additions that do not reach the file are not counted as loaded.
TEST_F(AdifImportTest, FailedAdditionsAreNotCounted)
{
    // With its table renamed, the log is still open but every insert fails, so the failure comes
    // at the addition and not at the readiness check.
    sql(QStringLiteral("ALTER TABLE %1 RENAME TO moved_away;").arg(table()));
    const std::optional<AdifFileRecords> file = AdifRecordSplitter::adifRecordsInData(
        (record("W1AW", "20240101 120000", "14.074") + record("DL1ABC", "20240101 130000", "7.074")).toUtf8());
    ASSERT_TRUE(file);
    const AdifImport::Outcome outcome = adifImport->importAdifThread(*file, false, false);
    drainJobs();
    // Both records were parsed, so they count as read. They must not count as loaded, nor stay in
    // memory, where they would look logged and act as twins in later reviews.
    EXPECT_EQ(outcome.readCount, 2);
    EXPECT_EQ(outcome.loadedCount, 0);
    EXPECT_TRUE(source->getFullLogArrayPointer().isEmpty());
    EXPECT_EQ(lastStatus(host), QStringLiteral("Read 0/2 Records from ADIF File, into Vellumar.sql, DB Size: 0 Records."));
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_TRUE(alerts.last().informativeText.contains(logPath));

    // The single record is not handed back as logged either.
    EXPECT_FALSE(adifImport->importOneADIFRecord(record("G4XYZ", "20240102 080000", "28.074"), false, true));
}

// A single record is held to a much narrower rule than a file: the file review rejects a contact
// 30 s away, while here one second is enough to make it a new contact.
TEST_F(AdifImportTest, SingleRecordIsRefusedOnlyForAnExactTwin)
{
    ASSERT_TRUE(adifImport->importOneADIFRecord(record("W1AW", "20240101 120000", "14.074"), false, true));
    ASSERT_EQ(rowsInFile(), 1);

    // Logged 0.5 s before: the record's start is its twin's.
    QSORecord twin = source->getFullLogArrayPointer().first();
    // The shift is made in memory only and still decides the outcome, so the twin is sought in the
    // loaded log. The twin now starts at 11:59:59.5, half a second from the record, and the record
    // is refused.
    twin->setQso_start(twin->qso_start().addMSecs(-500));
    EXPECT_FALSE(adifImport->importOneADIFRecord(record("W1AW", "20240101 120000", "14.074"), false, true));
    EXPECT_EQ(rowsInFile(), 1);

    // The second shift brings the twin to 11:59:59.0, a full second away, and the same record is
    // accepted.
    twin->setQso_start(twin->qso_start().addMSecs(-500));
    const QSORecord added = adifImport->importOneADIFRecord(record("W1AW", "20240101 120000", "14.074"), false, true);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->call(), QStringLiteral("W1AW"));
    EXPECT_EQ(rowsInFile(), 2);

    // A record the reader refuses: a beep, nothing added.
    EXPECT_FALSE(adifImport->importOneADIFRecord(QStringLiteral("<CALL:4>W1AW<EOR>"), false, true));
    // The one beep is counted over the whole test, so the twin refused earlier made none: only a
    // record that cannot be read beeps.
    drainJobs();
    EXPECT_EQ(jobHost.beeps, 1);
    EXPECT_EQ(rowsInFile(), 2);
}

TEST_F(AdifImportTest, DesktopFileIsImportedOnlyWhenTheUserAgrees)
{
    // The same contact twice, so the row count after agreeing also shows that this way of
    // importing reviews for duplicates.
    const QString path = writeAdif(QStringLiteral("desk.adi"), {record("W1AW", "20240101 120000", "14.074"),
                                                                record("W1AW", "20240101 120000", "14.074")});
    // The answer is the position in the list of buttons, Import being 0 and Cancel 1, and has to
    // be set before the import asks.
    alertAnswer = 1; // Cancel
    adifImport->importADIFFromFinder(path);
    drainJobs();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Import ADIF file"));
    EXPECT_EQ(alerts.first().informativeText, QStringLiteral("ADIF file: %1").arg(path));
    EXPECT_EQ(alerts.first().buttons, (QStringList{QStringLiteral("Import"), QStringLiteral("Cancel")}));
    EXPECT_EQ(rowsInFile(), 0);

    alertAnswer = 0; // Import: duplicates rejected
    adifImport->importADIFFromFinder(path);
    drainJobs();
    EXPECT_EQ(rowsInFile(), 1);
}

TEST_F(AdifImportTest, ImportPanelOptionsAreKept)
{
    AdifImport::Options options;
    // The two switches get opposite values, so mixing them up when saving or loading would be
    // noticed.
    options.withAddress = true;
    options.rejectDupes = false;
    adifImport->importAdifFile(writeAdif(QStringLiteral("a.adi"), {record("W1AW", "20240101 120000", "14.074")}), options);
    drainJobs();
    // The options are read through new AdifSettings objects, so they must have been stored by the
    // import and not just kept in the struct.
    EXPECT_TRUE(AdifImport::Options::fromSettings(AdifSettings()).withAddress);
    EXPECT_FALSE(AdifImport::Options::fromSettings(AdifSettings()).rejectDupes);
}

} // namespace
