/*
 * Tests the export and import of the tab-separated log.dat form by TabSeparatedLog. Contacts from
 * tabContact() go out through exported(); lines put together by line() go in through imported()
 * or, one at a time, straight into readLogString. Both file helpers drain the job queue before
 * they return, so tests can check rows, alerts and status texts at once. Failures and stops are
 * seen in the job's outcome, in the alerts and in what jobHost recorded.
 */
#include "log/exchange/ExchangeTextFile.h"
#include "log/exchange/TabSeparatedLog.h"
#include "tests/log/exchange/AdifJobFixture.h"

#include <QLocale>
#include <QTimeZone>

namespace {

// The 36 titles explain the column numbers used in the tests: counting from 0, Call is 2, QSO
// Start 12, QSO Done 14, TX Freq 16, RX Freq 17 and Notes 19. Unlike a contact line, the header
// has no tab before its line end.
const QByteArray kHeader = QByteArrayLiteral(
    "QSL Via\tMy Grid\tCall\tFirst Name\tLast Name\tStreet\tCity\tState\tCountry\tzip\temail\tGrid\tQSO Start\t"
    "Postal Country\tQSO Done\tElevation\tTX Freq\tRX Freq\tMode\tNotes\tDXCC\tRST Sent\tRST Received\tPower\t"
    "QSL Sent\tQSL Received\tSRX\tSTX\tSRX_S\tSTX_S\tMyCall\tIOTA\tCQ Zone\tAzimuth\tSatellite\tCounty\n");

class TabSeparatedLogTest : public AdifJobFixture
{
protected:
    void SetUp() override
    {
        AdifJobFixture::SetUp();
        tabLog = std::make_unique<TabSeparatedLog>(*source, adifHost, jobHost, *adifImport, *adifExport);
    }

    void TearDown() override
    {
        drainJobs();
        tabLog.reset();
        AdifJobFixture::TearDown();
    }

    static QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    }

    // Has a start but no end, and a receive but no transmit frequency, so tests see how gaps are
    // written and read. The edit runs last and can override these defaults.
    static QSORecord tabContact(const QString &call, std::function<void(QSOObject &)> edit = {})
    {
        QSOObject qso;
        qso.setCall(call);
        qso.setQso_start(utc(2024, 3, 5, 9, 7, 12));
        qso.setRx_frequency(14.074);
        qso.setMode(QStringLiteral("FT8"));
        if (edit)
            edit(qso);
        return makeQSORecord(std::move(qso));
    }

    // A line of the 36 columns with the given ones set.
    static QString line(const QHash<int, QString> &values)
    {
        // One empty text per column. A key has to lie between 0 and 35, as it indexes this list
        // directly.
        QStringList fields(TabSeparatedLog::columnCount);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            fields[it.key()] = it.value();
        return fields.join(QLatin1Char('\t')) + QLatin1Char('\t');
    }

    // Uses EXPECT, because the fatal ASSERT form returns without a value and does not compile in a
    // function that has to return one.
    QByteArray exported(const QSOList &qsos)
    {
        const QString path = folder + QStringLiteral("/log.dat");
        EXPECT_TRUE(tabLog->exportOldLogFile(path, qsos));
        drainJobs();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    LineFileJob::ImportOutcome imported(const QByteArray &bytes)
    {
        const LineFileJob::ImportOutcome outcome = tabLog->importOldLogThread(writeFile(QStringLiteral("in.dat"), bytes));
        drainJobs();
        return outcome;
    }

    std::unique_ptr<TabSeparatedLog> tabLog;
};

// An empty list still gives a file, holding the header alone, and the job still ends with one
// ding.
TEST_F(TabSeparatedLogTest, HeaderIsWrittenEvenForNoContacts)
{
    EXPECT_EQ(TabSeparatedLog::headerLine(), kHeader);
    EXPECT_EQ(kHeader.size(), 274);
    EXPECT_EQ(exported({}), kHeader);
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("0 Records Exported from Vellumar.sql"));
    EXPECT_EQ(jobHost.dings, 1);
}

// Compares chosen columns of one exported line. Frequency and power get six decimals, and fields
// that were not set, such as the transmit frequency, stay empty, while -7 is written as it is. The
// tab, CR and LF in the comment each become a blank, so the text cannot add columns or lines.
TEST_F(TabSeparatedLogTest, LineWritesEveryColumnInItsForm)
{
    // Numbers keep their point whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QSORecord qso = tabContact(QStringLiteral("N0CALL"), [](QSOObject &q) {
        q.setQso_done(utc(2024, 3, 5, 9, 9, 0));
        q.setDxcc_id(291);
        q.setPower(100);
        q.setSrx_numeric(-7);
        q.setComments(QStringLiteral("tab\there\r\nnext line"));
        q.setCity(QStringLiteral("Zürich"));
        q.setCounty(QStringLiteral("Hartford"));
    });
    const QByteArray written = TabSeparatedLog::exportQSOtoOldLog(*qso);
    // Reset before the first check, because a failed ASSERT leaves the test at once and later
    // tests would run under the German locale.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(written.endsWith("\t\n"));
    EXPECT_EQ(written.count('\t'), 36);
    EXPECT_EQ(written.count('\n'), 1);
    const QList<QByteArray> fields = written.chopped(1).split('\t');
    struct Case
    {
        int column;
        QByteArray value;
    };
    const Case cases[] = {
        {2, "N0CALL"},          {6, "Z\xc3\xbcrich"},    {12, "20240305 090712"}, {14, "20240305 090900"},
        {15, ""},               {16, ""},                {17, "14.074000"},       {18, "FT8"},
        {19, "tab here  next line"}, {20, "291"},        {23, "100.000000"},      {26, "-7"},
        {27, ""},               {35, "Hartford"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fields.at(c.column), c.value) << "column " << c.column;
}

// A call and a usable start or end are enough for a line to be read. Later columns may be missing,
// numbers that cannot be parsed do not refuse the line, and a receive frequency fills an empty
// transmit one.
TEST_F(TabSeparatedLogTest, LineReaderCompletesOrRejects)
{
    struct Case
    {
        const char *name;
        QString text;
        bool read;
        QString call;
        QDateTime start;
        double rx;
        double tx;
    };
    const QDateTime midnight = utc(2024, 3, 5, 0, 0);
    // Blanks around the start are trimmed; a blank before the end refuses the line when there is
    // no start. A bare date means midnight. A frequency of 0.000014074 is scaled up by a million
    // to 14.074, " 7.1abc" gives 7.1, and "fast" counts as no value.
    const QList<Case> cases = {
        {"suffix cut", line({{2, "N0CALL-7"}, {12, "20240305 090712"}}), true, "N0CALL", utc(2024, 3, 5, 9, 7, 12), 0, 0},
        {"date alone", line({{2, "N0CALL"}, {12, "20240305"}}), true, "N0CALL", midnight, 0, 0},
        {"hour", line({{2, "N0CALL"}, {12, "20240305 09"}}), true, "N0CALL", utc(2024, 3, 5, 9, 0), 0, 0},
        {"hour and minute", line({{2, "N0CALL"}, {12, "20240305 0907"}}), true, "N0CALL", utc(2024, 3, 5, 9, 7), 0, 0},
        {"blanks around the start", line({{2, "N0CALL"}, {12, "  20240305 0907 "}}), true, "N0CALL",
         utc(2024, 3, 5, 9, 7), 0, 0},
        {"hyphenated date", line({{2, "N0CALL"}, {12, "2024-03-05"}}), false, {}, {}, 0, 0},
        {"blanks around the end", line({{2, "N0CALL"}, {14, " 20240305 0907"}}), false, {}, {}, 0, 0},
        {"end alone", line({{2, "N0CALL"}, {14, "20240305 0907"}}), true, "N0CALL", {}, 0, 0},
        {"receive only", line({{2, "N0CALL"}, {12, "20240305"}, {17, "14.074000"}}), true, "N0CALL", midnight,
         14.074, 14.074},
        {"hertz", line({{2, "N0CALL"}, {12, "20240305"}, {17, "0.000014074"}}), true, "N0CALL", midnight, 14.074,
         14.074},
        {"unparsable numbers", line({{2, "N0CALL"}, {12, "20240305"}, {16, "fast"}, {17, " 7.1abc"}}), true,
         "N0CALL", midnight, 7.1, 7.1},
        {"short line", QStringLiteral("\tFN31\tN0CALL"), false, {}, {}, 0, 0},
        {"early end", QStringLiteral("\t\tN0CALL\t\t\t\t\t\t\t\t\t\t20240305"), true, "N0CALL", midnight, 0, 0},
        {"two fields", QStringLiteral("a\tb"), false, {}, {}, 0, 0},
        {"no call", line({{12, "20240305"}}), false, {}, {}, 0, 0},
        {"NUL", line({{2, "N0CALL"}, {12, "20240305"}, {19, QString(QChar(u'\0'))}}), false, {}, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSOObject qso;
        const LineLogFormat::LineVerdict verdict = tabLog->readLogString(c.text, &qso);
        EXPECT_EQ(verdict.kind == LineLogFormat::LineVerdict::Kind::Read, c.read) << verdict.why.toStdString();
        if (!c.read) {
            EXPECT_FALSE(verdict.why.isEmpty());
            continue;
        }
        EXPECT_EQ(qso.call(), c.call);
        EXPECT_EQ(qso.qso_start(), c.start);
        // A tolerance, because scaling by a million can leave a rounding error in the last digits.
        EXPECT_NEAR(qso.rx_frequency(), c.rx, 1e-9);
        EXPECT_NEAR(qso.tx_frequency(), c.tx, 1e-9);
    }
    // The title line gets a verdict of its own, so an import does not count it as refused.
    QSOObject header;
    EXPECT_EQ(tabLog->readLogString(QString::fromLatin1(kHeader.chopped(1)), &header).kind,
              LineLogFormat::LineVerdict::Kind::Skipped);
}

TEST_F(TabSeparatedLogTest, ExportedContactsReadBackWhole)
{
    adifHost.setStationSettings({QStringLiteral("N0CALL"), QString(), QString(), QString(), QString(), 0});
    const QSORecord written = tabContact(QStringLiteral("DL1ABC"), [](QSOObject &q) {
        q.setQso_done(utc(2024, 3, 5, 9, 9, 0));
        q.setComments(QStringLiteral("Grüße aus Köln"));
        q.setFirst_name(QStringLiteral("Jürgen"));
        q.setDxcc_country(QStringLiteral("Fed. Rep. of Germany"));
        q.setDxcc_id(230);
        q.setPower(5.5);
        q.setAzimuth(47.25);
        q.setMy_call(QStringLiteral("N0CALL"));
    });
    const QByteArray file = exported({written});
    ASSERT_TRUE(file.startsWith(kHeader));
    const LineFileJob::ImportOutcome outcome = imported(file);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(outcome.rejected, 0) << outcome.namedRejections.join(QLatin1Char(';')).toStdString();
    EXPECT_TRUE(alerts.isEmpty());
    const QSOList log = source->getFullLogArrayPointer();
    ASSERT_EQ(log.size(), 1);
    const QSOObject &read = *log.first();
    EXPECT_EQ(read.call(), QStringLiteral("DL1ABC"));
    EXPECT_EQ(read.comments(), QStringLiteral("Grüße aus Köln"));
    EXPECT_EQ(read.first_name(), QStringLiteral("Jürgen"));
    EXPECT_EQ(read.qso_start(), written->qso_start());
    EXPECT_EQ(read.qso_done(), written->qso_done());
    EXPECT_DOUBLE_EQ(read.rx_frequency(), 14.074);
    // The contact had no transmit frequency: its column is written empty and the reader fills it
    // from the receive one. The band has no column either and follows from 14.074.
    EXPECT_DOUBLE_EQ(read.tx_frequency(), 14.074);
    EXPECT_EQ(read.band_rx(), QStringLiteral("20M"));
    EXPECT_EQ(read.dxcc_id(), 230);
    EXPECT_DOUBLE_EQ(read.power(), 5.5);
    EXPECT_DOUBLE_EQ(read.azimuth(), 47.25);
    EXPECT_EQ(host.statusTexts().last(),
              QStringLiteral("Read 1 Records from log.dat File, into Vellumar.sql, DB Size: 1 Records."));
    EXPECT_EQ(sql(QStringLiteral("SELECT call, comments FROM %1;").arg(table())),
              QStringLiteral("'DL1ABC','Grüße aus Köln'"));
}

// The same two lines must give the same rows under different line ends and encodings. The header
// is optional and the last line may lack its line end, as in the Mac OS Roman case. A file with no
// line end at all adds nothing, without a refusal or an alert.
TEST_F(TabSeparatedLogTest, LineEndsAndEncodingsImportAlike)
{
    const QByteArray first = line({{2, "K1ABC"}, {12, "20240305 0907"}, {19, "cafX"}}).toLatin1();
    const QByteArray second = line({{2, "W1AW"}, {12, "20240306 1000"}}).toLatin1();
    // 0x8E is é in Mac OS Roman; the same line in UTF-8 reads as UTF-8.
    const QByteArray utf8First = QByteArray(first).replace("cafX", "caf\xc3\xa9");
    const QByteArray macFirst = QByteArray(first).replace("cafX", "caf\x8e");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int added;
    };
    const QList<Case> cases = {
        {"LF", kHeader + utf8First + '\n' + second + '\n', 2},
        {"CR", QByteArray(kHeader).replace('\n', '\r') + utf8First + '\r' + second + '\r', 2},
        {"CR LF", QByteArray(kHeader).replace("\n", "\r\n") + utf8First + "\r\n" + second + "\r\n", 2},
        {"Mac OS Roman", macFirst + '\n' + second, 2},
        {"one line without a line end", utf8First, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        const int before = rowsInFile();
        const LineFileJob::ImportOutcome outcome = imported(c.bytes);
        EXPECT_EQ(outcome.added, c.added);
        EXPECT_EQ(outcome.rejected, 0);
        EXPECT_TRUE(alerts.isEmpty());
        EXPECT_EQ(rowsInFile(), before + c.added);
        if (c.added > 0) {
            // Earlier cases have added K1ABC too; the highest rowid picks the row of this case.
            EXPECT_EQ(sql(QStringLiteral("SELECT comments FROM %1 WHERE call = 'K1ABC' ORDER BY rowid DESC LIMIT 1;")
                              .arg(table())),
                      QStringLiteral("'café'"));
        }
    }
}

TEST_F(TabSeparatedLogTest, RejectedLinesAreNamedAndTheRestAdded)
{
    // The run of x follows the tab of the last column and so forms a 37th field. The line is still
    // added: neither the extra field nor its length refuses it.
    const QByteArray longLine = line({{2, "K1ABC"}, {12, "20240305 0907"}}).toLatin1()
                                + QByteArray(10 * 1024 * 1024, 'x');
    QByteArray file = kHeader;
    file += line({{2, "W1AW"}, {12, "20240305"}}).toLatin1() + '\n';
    file += line({{2, "W1AW"}, {12, "2024-03-05"}}).toLatin1() + '\n';
    // The length is given because the constructor would otherwise stop at the NUL: four
    // characters, a tab, the NUL and a tab make 7 bytes.
    file += QByteArray("W1AW\t\0\t", 7) + '\n';
    file += QByteArray("just text") + '\n';
    file += longLine + '\n';
    const LineFileJob::ImportOutcome outcome = imported(file);
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(outcome.rejected, 3);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Import log.dat File"));
    const QString text = alerts.first().informativeText;
    EXPECT_TRUE(text.startsWith(QStringLiteral("3 of 5 lines of "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Line 3: no valid QSO Start or QSO Done")));
    EXPECT_TRUE(text.contains(QStringLiteral("Line 4: holds NUL characters")));
    EXPECT_TRUE(text.contains(QStringLiteral("Line 5: too few fields (1)")));
    EXPECT_EQ(rowsInFile(), 2);

    // The same file again: no duplicate test, the log doubles.
    alerts.clear();
    EXPECT_EQ(imported(file).added, 2);
    EXPECT_EQ(rowsInFile(), 4);
}

TEST_F(TabSeparatedLogTest, UnreadableFilesAreToldAndLeaveTheLogFree)
{
    const QString huge = folder + QStringLiteral("/huge.dat");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit is enough to be refused. The length is set without writing the
        // data, and the end of the block closes the file before the import opens it.
        ASSERT_TRUE(file.resize(ExchangeTextFile::maxFileBytes + 1));
    }
    struct Case
    {
        QString path;
        QString reason;
    };
    const QList<Case> cases = {
        {folder + QStringLiteral("/missing.dat"), QStringLiteral("could not be read")},
        {huge, QStringLiteral("is larger than 256 MB")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        alerts.clear();
        const LineFileJob::ImportOutcome outcome = tabLog->importOldLogThread(c.path);
        drainJobs();
        EXPECT_EQ(outcome.added, 0);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first().message, QStringLiteral("Import log.dat File"));
        EXPECT_TRUE(alerts.first().informativeText.contains(c.reason)) << alerts.first().informativeText.toStdString();
        EXPECT_TRUE(host.statusTexts().last().startsWith(QStringLiteral("Read 0 Records from log.dat File")));
        // A valid token shows that the job gave its lock back. It has to be returned here, or the
        // next case could find the log locked.
        const LogBusyToken idle = source->lockDatabase();
        EXPECT_TRUE(idle);
        source->unlockDatabase(idle);
    }
}

// Escape arrives at a chosen check of the job. The export still finishes the contact in hand, the
// import drops it, and work done up to then is kept: two contacts in the file, one in the log.
TEST_F(TabSeparatedLogTest, EscapeEndsTheJobsWhereTheyStand)
{
    const QSOList qsos = {tabContact(QStringLiteral("K1A")), tabContact(QStringLiteral("K1B")),
                          tabContact(QStringLiteral("K1C"))};
    jobHost.pressEscapeAtCheck(1);
    const QByteArray file = exported(qsos);
    // The contact in hand when Escape came is the last one written.
    EXPECT_EQ(file.count('\n'), 3);
    EXPECT_TRUE(file.contains("K1B") && !file.contains("K1C"));
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("2 Records Exported from Vellumar.sql"));

    // The import stops before the line in hand and adds the ones before it.
    jobHost.pressEscapeAtCheck(2);
    const LineFileJob::ImportOutcome outcome = imported(kHeader + TabSeparatedLog::exportQSOtoOldLog(*qsos[0])
                                                        + TabSeparatedLog::exportQSOtoOldLog(*qsos[1])
                                                        + TabSeparatedLog::exportQSOtoOldLog(*qsos[2]));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(jobHost.cancelMessages.last(), QStringLiteral("Stopped Importing log.dat"));
}

// An Escape from before a job must not stop it, nor leave a cancel message. It is pressed again
// for the import, so that both kinds of job are tested.
TEST_F(TabSeparatedLogTest, EscapePressedBeforeAJobStopsNeitherExportNorImport)
{
    const QSOList qsos = {tabContact(QStringLiteral("K1A")), tabContact(QStringLiteral("K1B"))};
    jobHost.pressEscapeBeforeTheJob();
    const QByteArray file = exported(qsos);
    EXPECT_TRUE(file.contains("K1A") && file.contains("K1B"));

    jobHost.pressEscapeBeforeTheJob();
    const LineFileJob::ImportOutcome outcome = imported(file);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(jobHost.cancelMessages, QStringList());
}

TEST_F(TabSeparatedLogTest, WriteFailuresAreToldAndCountNothing)
{
    // On Linux /dev/full can be opened, but writes to it fail as if the disk were full, which
    // brings up the error path without filling a real one.
    const QFileInfo full(QStringLiteral("/dev/full"));
    if (!full.exists() || full.isFile())
        GTEST_SKIP() << "no /dev/full";
    // A device is written where it is; its full disk fails the export.
    ASSERT_TRUE(tabLog->exportOldLogFile(full.filePath(), {tabContact("K1A")}));
    drainJobs();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("log.dat Export Failed"));
    EXPECT_TRUE(host.statusTexts().last().startsWith(QStringLiteral("log.dat export to /dev/full failed")));
    EXPECT_EQ(jobHost.dings, 0);
    // A save that writes a temporary file and renames it would have put a regular file in place of
    // the device.
    EXPECT_FALSE(QFileInfo(full.filePath()).isFile());

    // The job's own check of every write, on a file it is handed.
    auto file = std::make_unique<QFile>(full.filePath());
    ASSERT_TRUE(file->open(QIODevice::WriteOnly));
    // The job takes over the open file and returns the failure in its outcome, with ran still
    // true.
    const LineFileJob::ExportOutcome outcome = tabLog->exportOldLogThread(std::move(file), {tabContact("K1A")});
    EXPECT_TRUE(outcome.ran);
    EXPECT_FALSE(outcome.failure.isEmpty());
    drainJobs();

    // The open log is no target; nothing is queued.
    alerts.clear();
    EXPECT_FALSE(tabLog->exportOldLogFile(logPath, {tabContact("K1A")}));
    drainJobs();
    EXPECT_EQ(alerts.size(), 1);
}

// The record is handed in empty and filled by importLogString, which also adds it to the log.
// W1AW-5 is stored without its suffix, and a line with a call but no time returns false.
TEST_F(TabSeparatedLogTest, OneLineFromAScriptEntersTheLog)
{
    const QSORecord qso = makeQSORecord(QSOObject());
    EXPECT_TRUE(tabLog->importLogString(line({{2, "W1AW-5"}, {12, "20240305 0907"}}), qso, true));
    drainJobs();
    EXPECT_EQ(qso->call(), QStringLiteral("W1AW"));
    EXPECT_EQ(rowsInFile(), 1);
    EXPECT_FALSE(tabLog->importLogString(line({{2, "W1AW"}}), makeQSORecord(QSOObject()), true));
    // The cut is made at the first hyphen, not the last.
    EXPECT_EQ(TabSeparatedLog::stripSuffix(QStringLiteral("AB-1-2")), QStringLiteral("AB"));
}

} // namespace
