/*
 * Tests how SotaCsv writes and reads SOTA CSV logs, on a log built by the shared fixture. One
 * ready contact, made by chaser() and turned round by activator(), feeds the export cases, which
 * compare whole lines. Import cases hand single lines to readSotaString, and one test sends a
 * whole file through to the database. Whole-file jobs can leave work queued, so their tests call
 * drainJobs before they look at files, rows or status texts.
 */
#include "log/exchange/SotaCsv.h"
#include "tests/log/exchange/AdifJobFixture.h"

#include <QTimeZone>

namespace {

// Adds a SotaCsv and a summit table with one entry to the base fixture. The table stands behind
// the lookup given to SotaCsv, so G/LD-001 resolves and another code yields a default-built
// SummitPtr.
class SotaCsvTest : public AdifJobFixture
{
protected:
    void SetUp() override
    {
        AdifJobFixture::SetUp();
        auto summit = std::make_shared<Summit>();
        summit->summitCode = QStringLiteral("G/LD-001");
        summit->latitude = QStringLiteral("54.4542");
        summit->longitude = QStringLiteral("-3.2117");
        summit->grid = QStringLiteral("IO84HK");
        summits.insert(summit->summitCode, summit);
        sota = std::make_unique<SotaCsv>(*source, adifHost, jobHost, *adifImport, *adifExport,
                                         [this](const QString &code) { return summits.value(code); });
    }

    void TearDown() override
    {
        // Queued jobs may still use sota, so they finish before it is destroyed; sota in turn goes
        // before the base takes down the objects it was built on.
        drainJobs();
        sota.reset();
        AdifJobFixture::TearDown();
    }

    static QDateTime utc(int year, int month, int day, int hour, int minute)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    }

    // The chaser contact of the examples: own call N0CALL, no own summit,
    // N1CALL on G/LD-001, 14.062 MHz CW, ended 5 March 2024 09:07 UTC.
    static QSOObject chaser()
    {
        QSOObject qso;
        qso.setMy_call(QStringLiteral("N0CALL"));
        qso.setCall(QStringLiteral("N1CALL"));
        qso.setSota(QStringLiteral("G/LD-001"));
        // Start and end differ by two minutes, so a test can tell which of them went into the
        // line: 0905 or 0907.
        qso.setQso_start(utc(2024, 3, 5, 9, 5));
        qso.setQso_done(utc(2024, 3, 5, 9, 7));
        qso.setRx_frequency(14.062);
        qso.setMode(QStringLiteral("CW"));
        return qso;
    }

    static QSOObject activator(const QString &comment)
    {
        QSOObject qso = chaser();
        qso.setSota(QString());
        qso.setMy_sota(QStringLiteral("W1/HA-001"));
        qso.setComments(comment);
        return qso;
    }

    LineLogFormat::LineVerdict read(const QString &line, QSOObject *qso) const { return sota->readSotaString(line, qso); }

    // Members are destroyed in reverse order, so summits would go before sota, whose lookup reads
    // it. The reset in TearDown keeps that from mattering.
    std::unique_ptr<SotaCsv> sota;
    QHash<QString, SummitPtr> summits;
};

// Each case edits a fresh chaser contact and compares the exported line, line end included. The
// end time is used, with the start standing in for a missing end. An activator's comment follows
// an empty column for the other summit. A contact with no summit on either side, or with no time,
// gives no line.
TEST_F(SotaCsvTest, LinesFollowTheVersion2Form)
{
    using Edit = std::function<void(QSOObject &)>;
    const auto activatorWith = [](const QString &comment) -> Edit {
        return [comment](QSOObject &q) {
            q.setSota(QString());
            q.setMy_sota(QStringLiteral("W1/HA-001"));
            q.setComments(comment);
        };
    };
    struct Case
    {
        const char *name;
        Edit edit;
        std::optional<QByteArray> line;
    };
    // A comma, a quote or a tab puts the comment in quotes, with inner quotes doubled. CR and LF
    // each turn into a blank, so one CR LF pair leaves two blanks. In the own call a tab becomes a
    // blank as well.
    const QList<Case> cases = {
        {"chaser", {}, QByteArray("V2,N0CALL,,05/03/2024,0907,14.062MHz,CW,N1CALL,G/LD-001\r\n")},
        {"activator, no comment", activatorWith({}),
         QByteArray("V2,N0CALL,W1/HA-001,05/03/2024,0907,14.062MHz,CW,N1CALL\r\n")},
        {"activator, bare comment", activatorWith(QStringLiteral("tnx sota")),
         QByteArray("V2,N0CALL,W1/HA-001,05/03/2024,0907,14.062MHz,CW,N1CALL,,tnx sota\r\n")},
        {"comment with a comma", activatorWith(QStringLiteral("59, windy")),
         QByteArray("V2,N0CALL,W1/HA-001,05/03/2024,0907,14.062MHz,CW,N1CALL,,\"59, windy\"\r\n")},
        {"comment with a quote", activatorWith(QStringLiteral("the \"big\" one")),
         QByteArray("V2,N0CALL,W1/HA-001,05/03/2024,0907,14.062MHz,CW,N1CALL,,\"the \"\"big\"\" one\"\r\n")},
        {"comment with a tab", activatorWith(QStringLiteral("a\tb")),
         QByteArray("V2,N0CALL,W1/HA-001,05/03/2024,0907,14.062MHz,CW,N1CALL,,\"a\tb\"\r\n")},
        {"line ends in texts",
         [&](QSOObject &q) {
             activatorWith(QStringLiteral("line one\r\nline two"))(q);
             q.setMy_call(QStringLiteral("N0\tCALL"));
         },
         QByteArray("V2,N0 CALL,W1/HA-001,05/03/2024,0907,14.062MHz,CW,N1CALL,,line one  line two\r\n")},
        {"empty mode", [](QSOObject &q) { q.setMode(QString()); },
         QByteArray("V2,N0CALL,,05/03/2024,0907,14.062MHz,Other,N1CALL,G/LD-001\r\n")},
        {"start when no end",
         [](QSOObject &q) {
             // An invalid end makes the export fall back to the start, 0905. USB is written as
             // SSB, and 144.3 gets no padding zeros.
             q.setQso_done(QDateTime());
             q.setRx_frequency(144.3);
             q.setMode(QStringLiteral("USB"));
         },
         QByteArray("V2,N0CALL,,05/03/2024,0905,144.3MHz,SSB,N1CALL,G/LD-001\r\n")},
        {"no frequency", [](QSOObject &q) { q.setRx_frequency(0); },
         QByteArray("V2,N0CALL,,05/03/2024,0907,0MHz,CW,N1CALL,G/LD-001\r\n")},
        {"no summit", [](QSOObject &q) { q.setSota(QString()); }, std::nullopt},
        {"no time",
         [](QSOObject &q) {
             q.setQso_start(QDateTime());
             q.setQso_done(QDateTime());
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSOObject qso = chaser();
        // The first case has an empty edit, and calling an empty std::function throws
        // std::bad_function_call.
        if (c.edit)
            c.edit(qso);
        EXPECT_EQ(SotaCsv::exportQSO(qso), c.line);
    }
    EXPECT_EQ(SotaCsv::sotaModeText(QStringLiteral("FT8")), QStringLiteral("Data"));
    EXPECT_EQ(SotaCsv::sotaModeText(QStringLiteral("Olivia")), QStringLiteral("Olivia"));
}

// Reads one line per case, marked with V2 or unmarked. Unmarked columns run own call, date, time,
// own summit, frequency, mode, call, comment. A comment without quotes keeps its commas, so "59,
// windy, cold" comes back as one text.
TEST_F(SotaCsvTest, LinesAreReadInBothForms)
{
    const QDateTime noon = utc(2024, 1, 31, 12, 30);
    struct Case
    {
        const char *name;
        QString line;
        bool read;
        QString call;
        QDateTime start;
        QString comment;
        // A frequency also fills in the band, 14.062 giving 20M. A band in the frequency column is
        // kept as typed, 20m, and leaves the frequency at 0.
        QString bandRx;
        double rx;
    };
    // A marked line needs its eighth field, the call: it is read when N1CALL ends it and refused
    // when it stops after CW.
    const QList<Case> cases = {
        {"two-digit year", "V2,N0CALL,,31/01/24,1230,14.062MHz,CW,N1CALL,G/LD-001", true, "N1CALL", noon, {}, "20M",
         14.062},
        {"four-digit year, colon", "V2,N0CALL,,31/01/2024,12:30,14.062MHz,CW,N1CALL", true, "N1CALL", noon, {}, "20M",
         14.062},
        {"four-digit year, no colon", "v2,N0CALL,,31/01/2024,1230,7.032MHz,CW,N1CALL", true, "N1CALL", noon, {}, "40M",
         7.032},
        {"band", "V2,N0CALL,,31/01/24,1230,20m,CW,N1CALL", true, "N1CALL", noon, {}, "20m", 0},
        {"tabs", "V2\tN0CALL\t\t31/01/24\t1230\t14.062MHz\tCW\tN1CALL\tG/LD-001\tnice, thanks", true, "N1CALL", noon,
         "nice, thanks", "20M", 14.062},
        {"bare comment with commas", "V2,N0CALL,W1/HA-001,31/01/24,1230,14.062MHz,CW,N1CALL,,59, windy, cold", true,
         "N1CALL", noon, "59, windy, cold", "20M", 14.062},
        // The own call holds the other call's text: the comment is still
        // found in its own column.
        {"call inside the own call", "V2,N1CALLX,W1/HA-001,31/01/24,1230,14.062MHz,CW,N1CALL,,hello, world", true,
         "N1CALL", noon, "hello, world", "20M", 14.062},
        {"quoted comment", "V2,N0CALL,W1/HA-001,31/01/24,1230,14.062MHz,CW,N1CALL,,\"the \"\"big\"\", one\"", true,
         "N1CALL", noon, "the \"big\", one", "20M", 14.062},
        {"unmarked", "N0CALL,31/01/24,1230,W1/HA-001,14.062MHz,CW,N1CALL,first, second", true, "N1CALL", noon,
         "first, second", "20M", 14.062},
        {"unmarked, own call not legal", "N0_CALL,31/01/24,1230,W1/HA-001,14.062MHz,CW,N1CALL", false, {}, {}, {},
         {}, 0},
        {"seven fields", "V2,N0CALL,,31/01/24,1230,14.062MHz,CW", false, {}, {}, {}, {}, 0},
        {"six fields", "V2,N0CALL,,31/01/24,1230,14.062MHz", false, {}, {}, {}, {}, 0},
        {"bad time", "V2,N0CALL,,31/01/24,12h30,14.062MHz,CW,N1CALL", false, {}, {}, {}, {}, 0},
        {"empty first field", ",N0CALL,,31/01/24,1230,14.062MHz,CW,N1CALL", false, {}, {}, {}, {}, 0},
        {"NUL", QStringLiteral("V2,N0CALL,,31/01/24,1230,14.062MHz,CW,N1CALL,x") + QChar(u'\0'), false, {}, {}, {},
         {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSOObject qso;
        const LineLogFormat::LineVerdict verdict = read(c.line, &qso);
        EXPECT_EQ(verdict.kind == LineLogFormat::LineVerdict::Kind::Read, c.read) << verdict.why.toStdString();
        // A refused line must say why, since the import alert names a reason for each one. The
        // contents of qso are not checked then.
        if (!c.read) {
            EXPECT_FALSE(verdict.why.isEmpty());
            continue;
        }
        EXPECT_EQ(qso.call(), c.call);
        EXPECT_EQ(qso.qso_start(), c.start);
        // A line carries a single time, which serves as both start and end.
        EXPECT_EQ(qso.qso_done(), c.start);
        EXPECT_EQ(qso.comments(), c.comment);
        EXPECT_EQ(qso.band_rx(), c.bandRx);
        EXPECT_DOUBLE_EQ(qso.rx_frequency(), c.rx);
    }
}

// The line holds no entity, grid or position. The entity follows from the call, G4ABC giving
// England with id 223. Grid and position come from the summit that SetUp put in the table, whose
// latitude and longitude texts become numbers.
TEST_F(SotaCsvTest, ReadingCompletesEntityAndSummitPosition)
{
    QSOObject qso;
    ASSERT_EQ(read(QStringLiteral("V2,N0CALL,,31/01/24,1230,14.062MHz,CW,G4ABC,G/LD-001"), &qso).kind,
              LineLogFormat::LineVerdict::Kind::Read);
    EXPECT_EQ(qso.dxcc_id(), 223);
    EXPECT_EQ(qso.dxcc_country(), QStringLiteral("England"));
    EXPECT_EQ(qso.grid(), QStringLiteral("IO84HK"));
    EXPECT_DOUBLE_EQ(qso.latitude(), 54.4542);
    EXPECT_DOUBLE_EQ(qso.longitude(), -3.2117);
    EXPECT_EQ(qso.my_call(), QStringLiteral("N0CALL"));
}

// The second comment holds a comma, quotes and a tab at once, so it passes only when the writer's
// quoting and the reader's unquoting agree.
TEST_F(SotaCsvTest, ExportedLinesReadBackWhole)
{
    for (const QString &comment : {QString(), QStringLiteral("59, \"windy\"\tcold"), QStringLiteral("tnx")}) {
        SCOPED_TRACE(comment.toStdString());
        // Null, not merely empty, selects the chaser contact; the two literals are not null and go
        // to the activator.
        const QSOObject qso = comment.isNull() ? chaser() : activator(comment);
        const std::optional<QByteArray> line = SotaCsv::exportQSO(qso);
        ASSERT_TRUE(line);
        QSOObject back;
        ASSERT_EQ(read(QString::fromUtf8(line->chopped(2)), &back).kind, LineLogFormat::LineVerdict::Kind::Read)
            << line->constData();
        EXPECT_EQ(back.my_call(), qso.my_call());
        EXPECT_EQ(back.call(), qso.call());
        EXPECT_EQ(back.my_sota(), qso.my_sota());
        EXPECT_EQ(back.sota(), qso.sota());
        EXPECT_EQ(back.comments(), qso.comments());
        EXPECT_EQ(back.mode(), QStringLiteral("CW"));
        EXPECT_DOUBLE_EQ(back.rx_frequency(), 14.062);
        // The start does not survive: the line holds the end, 09:07, which comes back as both
        // times, and the 09:05 is lost.
        EXPECT_EQ(back.qso_start(), qso.qso_done());
        EXPECT_EQ(back.qso_done(), back.qso_start());
    }
}

TEST_F(SotaCsvTest, ExportWritesOldestFirstAndCountsEveryContact)
{
    const auto record = [](const QString &call, std::function<void(QSOObject &)> edit) {
        QSOObject qso = chaser();
        qso.setCall(call);
        edit(qso);
        return makeQSORecord(std::move(qso));
    };
    // Lines are ordered by end, or by start where there is no end: K1EARLY 5 March 09:07, K1MID 5
    // March 12:00, K1LATE 6 March 10:00. K1NONE has no summit and gives no line.
    const QSOList qsos = {
        record(QStringLiteral("K1LATE"), [](QSOObject &q) { q.setQso_done(utc(2024, 3, 6, 10, 0)); }),
        record(QStringLiteral("K1NONE"), [](QSOObject &q) { q.setSota(QString()); }),
        record(QStringLiteral("K1MID"),
               [](QSOObject &q) {
                   q.setQso_done(QDateTime());
                   q.setQso_start(utc(2024, 3, 5, 12, 0));
               }),
        record(QStringLiteral("K1EARLY"), [](QSOObject &) {}),
    };
    const QString path = folder + QStringLiteral("/vlmr_sota.csv");
    ASSERT_TRUE(sota->exportSotaFile(path, qsos));
    drainJobs();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Three lines, each ended by a line feed, split into four pieces, the last one empty.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains("K1EARLY"));
    EXPECT_TRUE(lines[1].contains("K1MID"));
    EXPECT_TRUE(lines[2].contains("K1LATE"));
    // The count covers the contacts handed over, not the lines written: four here, though K1NONE
    // wrote none.
    EXPECT_EQ(host.statusTexts().last(), QStringLiteral("4 Records Exported from Vellumar.sql"));
    // The list handed over keeps its order.
    EXPECT_EQ(qsos.first()->call(), QStringLiteral("K1LATE"));
}

TEST_F(SotaCsvTest, ImportAddsWhatItCanAndNamesTheRest)
{
    // Mac OS Roman "é" (0x8E) in a comment: the file is not UTF-8.
    const QByteArray bytes = "V2,N0CALL,,31/01/24,1230,14.062MHz,CW,N1CALL,G/LD-001,caf\x8e\r\n"
                             "V2,N0CALL,,31/01/24,1230,14.062MHz,CW\r\n"
                             "\r\n"
                             "N0CALL,31/01/24,1231,W1/HA-001,20m,SSB,N2CALL\r\n"
                             "V2,N0CALL,,31/01/24,99:99,14.062MHz,CW,N3CALL\r\n";
    const LineFileJob::ImportOutcome outcome = sota->importSotaThread(writeFile(QStringLiteral("in.csv"), bytes));
    drainJobs();
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(outcome.rejected, 2);
    EXPECT_EQ(rowsInFile(), 2);
    EXPECT_EQ(sql(QStringLiteral("SELECT comments FROM %1 WHERE call = 'N1CALL';").arg(table())),
              QStringLiteral("'café'"));
    EXPECT_EQ(host.statusTexts().last(),
              QStringLiteral("Read 2 Records from SOTA File, into Vellumar.sql, DB Size: 2 Records."));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Import SOTA CSV File"));
    EXPECT_TRUE(alerts.first().informativeText.contains(QStringLiteral("Line 2: no call sign")));
    EXPECT_TRUE(alerts.first().informativeText.contains(QStringLiteral("Line 5: no valid date and time")));
}

} // namespace
