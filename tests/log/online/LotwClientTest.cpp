/*
 * Checks LotwClient from both sides: uploads run a shell script in place of tqsl, downloads ask a
 * local HTTPS service for the report. An upload test sets what the script prints, posts, waits
 * until no upload is pending, and then reads the files the script left beside itself. A download
 * test calls startServer first, queues an answer and waits until the download has ended. A test
 * that changes the limits or the transport must call makeClient afterwards, since the client is
 * given both when it is built.
 */
#include "core/DateTimeHelpers.h"
#include "log/online/LotwClient.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "platform/Clock.h"
#include "platform/URLSession.h"
#include "tests/updates/FakeUpdateServer.h"
#include "tests/log/exchange/AdifJobFixture.h"
#include "tests/log/online/FakeOnlineLogbookHost.h"
#include "tests/log/online/ScriptedServiceFake.h"
#include "tests/support/LogCapture.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimeZone>
#include <csignal>

namespace {

// A tqsl stand-in: records each run's arguments and file, counts the version
// probes, and prints the chosen output ("output" file) or hangs ("hang").
const char *const fakeTqslScript = R"(#!/bin/sh
dir=$(dirname "$0")
if [ "$1" = "-v" ]; then
  echo probe >> "$dir/probes"
  echo "TQSL Version 9.9 [fake]"
  exit 0
fi
n=$(cat "$dir/count" 2>/dev/null || echo 0)
n=$((n+1))
echo $n > "$dir/count"
printf '%s\n' "$@" > "$dir/args.$n"
for last in "$@"; do :; done
cp "$last" "$dir/adif.$n"
if [ -f "$dir/hang" ]; then
  echo $$ > "$dir/pid"
  exec sleep 600
fi
cat "$dir/output"
exit 3
)";

// Two kinds of status are kept apart: statusLines holds what the log source announces,
// fake.lotwStatus what the host is told to show for LoTW. Both lists grow through a test, so
// checks use the last entry or contains.
class LotwClientTest : public AdifJobFixture
{
protected:
    // Made once for the suite, though just the download tests need them, by way of startServer.
    static void SetUpTestSuite() { tls = std::make_unique<TestCertificates>(TestCertificates::make()); }
    static void TearDownTestSuite() { tls.reset(); }

    void SetUp() override
    {
        AdifJobFixture::SetUp();
        // The script keeps its counter and its records in the folder it lies in, so runs() starts
        // at 0 as long as the test's folder is new.
        tqslFolder = folder + QStringLiteral("/tqsl");
        QDir().mkpath(tqslFolder);
        fakeTqsl = tqslFolder + QStringLiteral("/tqsl");
        writeExecutable(fakeTqsl, fakeTqslScript);
        fake.tqslSaved = fakeTqsl;
        fake.reportsPath = folder + QStringLiteral("/reports");
        fake.debugFolder = folder;
        fake.adif = &adifHost;
        // Hands a downloaded report to the fixture's real confirmation job, so that the test sees
        // it applied to the log. The callback is moved on and tells the client whether that
        // worked.
        fake.confirm = [this](const QString &path, std::function<void(bool)> finished) {
            return confirmation->confirmAdif(path, std::move(finished));
        };
        fake.adifRunning = [this] { return confirmation->confirmWithAdifRunning(); };
        // The source is sender and context at once, so the connection ends together with it.
        QObject::connect(source.get(), &QSODataSource::statusChanged, source.get(),
                         [this](const QString &text) { statusLines.append(text); });
        logbooks = std::make_unique<OnlineLogbooks>(fake, *source);
        limits.batchSpacing = std::chrono::milliseconds(1);
        makeClient();
    }

    // Uploads and downloads finish in the background and report through the client, so they are
    // waited for while it still exists. The client may be null if SetUp stopped early. Afterwards
    // things go in the order of dependence: the client, the session and logbooks it was built on,
    // the server, and the base fixture with the log.
    void TearDown() override
    {
        if (client)
            TestWait::until([&] { return client->uploadsPending() == 0 && !client->downloadRunning(); });
        // The version probe runs on this queue too, so the count of pending uploads alone doesn't
        // show that the queue is idle.
        if (transport.uploadQueue)
            transport.uploadQueue->drain(TestWait::limit);
        client.reset();
        session.reset();
        logbooks.reset();
        server.reset();
        AdifJobFixture::TearDown();
    }

    // Drops the old client before its queues are replaced, then builds one from the present
    // transport and limits.
    void makeClient()
    {
        client.reset();
        // A serial queue runs one upload at a time. The script relies on that: it reads, raises
        // and rewrites its counter without a lock, so overlapping runs could get the same number.
        transport.uploadQueue = DispatchQueue::createSerial(QStringLiteral("test.lotw.upload.queue"));
        transport.downloadQueue = DispatchQueue::createSerial(QStringLiteral("test.lotw.download.queue"));
        client = std::make_unique<LotwClient>(*logbooks, settings, transport, limits);
    }

    // The python stand-in of the report address, for the download tests.
    void startServer()
    {
        // An ASSERT in a helper returns from the helper only; the calling test goes on with its
        // next line.
        ASSERT_TRUE(tls->ok);
        server = std::make_unique<ScriptedServiceFake>(*tls, QStringLiteral("fake_scripted_service.py"),
                                                       QStringLiteral("lotw-server"),
                                                       QStringList{QStringLiteral("/lotwuser/lotwreport.adi")});
        ASSERT_TRUE(server->isRunning());
        settings.lotwServerUrl.set(QStringLiteral("https://127.0.0.1:%1").arg(server->port()));
        // Wide limits, so that a slow machine isn't mistaken for a server that doesn't answer.
        URLSession::Configuration long_;
        long_.requestTimeout = std::chrono::seconds(60);
        long_.resourceTimeout = std::chrono::seconds(90);
        session = std::make_unique<URLSession>(QStringLiteral("test.lotw"), long_);
        transport.session = session.get();
        transport.extraCaCertificates = QSslCertificate::fromPath(tls->caFile, QSsl::Pem);
        // The client from SetUp was built before there was a session, so it is replaced by one
        // that has the session and the test authority.
        makeClient();
    }

    // The file is closed before anyone runs it, because Linux refuses to execute a file that is
    // still open for writing. The mode gives rights to the owner alone, among them the execute bit
    // that makes it count as a program.
    static void writeExecutable(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The text stays in place for later runs until it is overwritten, so one call can serve
    // several uploads. The script ends with exit status 3 whatever it prints, so a success in
    // these tests can come only from the output.
    void tqslPrints(const QByteArray &output) const
    {
        QFile file(tqslFolder + QStringLiteral("/output"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(output);
    }

    // A file that doesn't exist reads as empty text, which makes runs() give 0 before the first
    // run.
    QString tqslFile(const QString &name) const
    {
        QFile file(tqslFolder + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    int runs() const { return tqslFile(QStringLiteral("count")).trimmed().toInt(); }
    // The script writes one argument per line, so one with blanks, such as "cert secret", is still
    // a single entry. The newline after the last argument leaves an empty piece at the end of the
    // split, which is removed.
    QStringList runArguments(int run) const
    {
        QStringList lines = tqslFile(QStringLiteral("args.%1").arg(run)).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

    // Imports a one-record file and returns the record held by the log, so that stamps can be read
    // from it, or null if the call isn't found. The start time can be chosen for the test that
    // looks for the oldest contact.
    QSORecord logContact(const QString &call = QStringLiteral("K1AB"),
                         const QString &start = QStringLiteral("20240101 120000"))
    {
        importFile(writeAdif(QStringLiteral("seed-%1.adi").arg(call),
                             {record(call, start, "14.074", "FT8", QStringLiteral("<STATION_CALLSIGN:4>W1AW"))}),
                   false);
        for (const QSORecord &qso : source->getFullLogArrayPointer())
            if (qso->call() == call)
                return qso;
        return nullptr;
    }

    // Waits until the client counts no upload any more, then lets the jobs run that the results
    // have set off, such as saving the stamp.
    void waitForUploads()
    {
        ASSERT_TRUE(TestWait::until([&] { return client->uploadsPending() == 0; }));
        drainJobs();
    }

    static inline std::unique_ptr<TestCertificates> tls;
    std::unique_ptr<ScriptedServiceFake> server;
    OnlineLogbookSettings settings;
    FakeOnlineLogbookHost fake;
    std::unique_ptr<URLSession> session;
    std::unique_ptr<OnlineLogbooks> logbooks;
    LotwClient::Transport transport;
    LotwClient::Limits limits;
    std::unique_ptr<LotwClient> client;
    QString tqslFolder, fakeTqsl;
    QStringList statusLines;
};

// ---- Arguments and output ----

TEST_F(LotwClientTest, ArgumentsAreWordsWithoutAShell)
{
    // The blank in the path shows that the file remains one argument.
    const QString file = QStringLiteral("/tmp/a b.adi");
    // These are the switches used when the operator has saved none, followed by the station call.
    // A certificate password of nothing but blanks counts as none, so -p is left out, as is -l for
    // an empty location.
    const QStringList defaults{"-d", "-u", "-a", "all", "-x", "-c", "W1AW"};
    EXPECT_EQ(client->lotwArguments(file, QStringLiteral("W1AW"), QStringLiteral("   "), QString()),
              defaults + QStringList{file});
    // Quotes, semicolons and $( ) arrive unchanged. They are harmless because the arguments are
    // passed as a list that no shell interprets.
    EXPECT_EQ(client->lotwArguments(file, QStringLiteral("W1AW"), QStringLiteral("p\"w; rm -rf ~"),
                                    QStringLiteral("Home $(QTH)")),
              (defaults + QStringList{"-p", "p\"w; rm -rf ~", "-l", "Home $(QTH)", file}));
    // Saved switches replace the default ones as a whole. Quotes group a word and are dropped, so
    // "compliant" arrives without them, and the call and the file are still added at the end.
    fake.tqslSwitches = QStringLiteral("-x -a \"compliant\" -q");
    EXPECT_EQ(client->lotwArguments(file, QStringLiteral("W1AW"), QString(), QString()),
              (QStringList{"-x", "-a", "compliant", "-q", "-c", "W1AW", file}));
    // The text for display replaces the word after -p with stars and leaves the rest readable.
    const QString shown = LotwClient::shownCommand(QStringLiteral("/usr/bin/tqsl"),
                                                   {"-c", "W1AW", "-p", "secret", "-l", "Home", file});
    EXPECT_FALSE(shown.contains(QStringLiteral("secret")));
    EXPECT_TRUE(shown.contains(QStringLiteral("-p ********")));
}

// A run succeeds only when the last line carries code 0 and the program ended normally. The exit
// status isn't a part of this: the function gets the text and whether the end was normal.
TEST_F(LotwClientTest, OutputIsJudgedByTheLastLinesCode)
{
    struct Case
    {
        QString output;
        bool endedNormally;
        bool success;
        int code;
        QString errorLine;
    };
    // The same bracketed code in full-width brackets, U+FF08 and U+FF09, must be read like one in
    // plain brackets.
    const QString fullWidth = QStringLiteral("Final Status: duplicates") + QChar(0xFF08) + QStringLiteral("8")
                              + QChar(0xFF09);
    // The code is the number in brackets on the last line, or -1 if there is none, as in "(ok)".
    // The error line is the one before the final status; a lone line without a status is its own
    // error line. Empty output, or lines holding no more than a dot, give NA. A sign is accepted,
    // so +0 is 0 and -2 stays -2. An abnormal end turns code 0 into a failure and puts a prefix
    // before the line.
    const Case cases[] = {
        {QStringLiteral("Signing\nFinal Status: Success(0)\n"), true, true, 0, QString()},
        {QStringLiteral("All QSOs are duplicates\n") + fullWidth, true, false, 8,
         QStringLiteral("All QSOs are duplicates")},
        {QStringLiteral("Something went wrong"), true, false, -1, QStringLiteral("Something went wrong")},
        {QString(), true, false, -1, QStringLiteral("NA")},
        {QStringLiteral("\n.\n\n"), true, false, -1, QStringLiteral("NA")},
        {QStringLiteral("Checked\nFinal Status: (ok)"), true, false, -1, QStringLiteral("Checked")},
        {QStringLiteral("Signing\nFinal Status: Success(+0)"), true, true, 0, QString()},
        {QStringLiteral("Signing\nFinal Status: Success(0)"), false, false, 0,
         QStringLiteral("tqsl did not end normally: Signing")},
        {QStringLiteral("Rejected\nFinal Status: (-2)"), true, false, -2, QStringLiteral("Rejected")},
    };
    for (const Case &c : cases) {
        const LotwClient::TqslOutcome outcome = LotwClient::interpretTqslOutput(c.output, c.endedNormally);
        EXPECT_EQ(outcome.success, c.success) << c.output.toStdString();
        EXPECT_EQ(outcome.code, c.code) << c.output.toStdString();
        EXPECT_EQ(outcome.errorLine, c.errorLine) << c.output.toStdString();
    }
    // Codes without an entry, below the range or above it, share one fallback text, so any number
    // may be passed.
    EXPECT_EQ(LotwClient::tqslResultCodeDescription(9), QStringLiteral("some QSOs were duplicates or out of date range"));
    EXPECT_EQ(LotwClient::tqslResultCodeDescription(-1), QStringLiteral("Unknown result code"));
    EXPECT_EQ(LotwClient::tqslResultCodeDescription(12), QStringLiteral("Unknown result code"));
}

// ---- Finding tqsl and the settings check ----

TEST_F(LotwClientTest, MissingTqslAsksTheOperatorAndSavesOnlyAProgram)
{
    // The search path is pointed at a folder that doesn't exist, so a tqsl installed on the
    // machine can't be found. The old value is kept because the environment belongs to the whole
    // process and later tests need it.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.toUtf8() + "/nowhere");
    // This file exists but loses its execute bit two lines on, so it is refused for not being a
    // program and not for being absent.
    fake.tqslSaved = folder + QStringLiteral("/not-a-program");
    writeExecutable(fake.tqslSaved, "x");
    QFile::setPermissions(fake.tqslSaved, QFileDevice::ReadOwner);
    // An empty choice stands for an operator who picks nothing in the chooser, which leads to the
    // alert and the preferences tab.
    fake.tqslChosen.clear();
    EXPECT_FALSE(client->lotwPrefsHaveBeenSet(1));
    drainAll();
    EXPECT_EQ(fake.tqslChooserShown, 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("tqsl Application"));
    EXPECT_EQ(alerts.first().informativeText, QStringLiteral("Please download and install the tqsl application"));
    EXPECT_EQ(fake.lotwStatus.last(), QStringLiteral("Missing tqsl App"));
    EXPECT_EQ(fake.prefsTabs, QList<int>{7});

    // Now the choice is a real program: the check passes at once, and the saved path is replaced
    // by the chosen one.
    fake.tqslChosen = fakeTqsl;
    EXPECT_TRUE(client->lotwPrefsHaveBeenSet(1));
    EXPECT_EQ(fake.tqslSaved, fakeTqsl);
    qputenv("PATH", path);
}

TEST_F(LotwClientTest, SettingsCheckNamesTheGapAndProbesTheVersionOnce)
{
    // The gaps come up in a fixed order, station call, web username, web password, so each is
    // filled before the next can be seen. The argument 2 is the batch size, which turns the
    // reports into notifications.
    fake.station.clear();
    EXPECT_FALSE(client->lotwPrefsHaveBeenSet(2));
    EXPECT_EQ(fake.lotwStatus.last(), QStringLiteral("Missing Call Sign"));
    EXPECT_EQ(fake.mainTabs, QList<int>{0});
    fake.station = QStringLiteral("W1AW");
    fake.lotwUser.clear();
    EXPECT_FALSE(client->lotwPrefsHaveBeenSet(2));
    EXPECT_EQ(fake.lotwStatus.last(), QStringLiteral("Missing LoTW Web Username"));
    fake.lotwUser = QStringLiteral("w1aw");
    fake.lotwWebPassword.clear();
    EXPECT_FALSE(client->lotwInUse());
    EXPECT_FALSE(client->lotwPrefsHaveBeenSet(2));
    EXPECT_EQ(fake.lotwStatus.last(), QStringLiteral("Missing LoTW Web Password"));
    drainAll();
    EXPECT_TRUE(alerts.isEmpty()); // batch of 2: notifications only
    EXPECT_EQ(fake.notifications.size(), 3);

    fake.lotwWebPassword = QStringLiteral("pw");
    EXPECT_TRUE(client->lotwInUse());
    // Asked twice on purpose: the first check starts the version probe in the background, and the
    // second must not start another.
    EXPECT_TRUE(client->lotwPrefsHaveBeenSet(1));
    EXPECT_TRUE(client->lotwPrefsHaveBeenSet(1));
    ASSERT_TRUE(TestWait::until([&] { return !client->tqslVersion().isEmpty(); }));
    EXPECT_TRUE(client->tqslVersion().contains(QStringLiteral("TQSL Version 9.9")));
    // Without this a second probe could still be waiting in the queue and be missed by the count
    // below.
    transport.uploadQueue->drain(TestWait::limit);
    // The script adds a line for each probe, so a single line means a single probe.
    EXPECT_EQ(tqslFile(QStringLiteral("probes")), QStringLiteral("probe\n"));
}

// ---- Uploads with the stand-in ----

TEST_F(LotwClientTest, GoodSingleUploadStampsTheContactAndNotifies)
{
    // The stamp is cut to the minute, so 07:08:09 must appear as 07:08.
    ManualClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), QTimeZone::utc()));
    const QSORecord qso = logContact();
    fake.lotwPassword = QStringLiteral("cert secret");
    fake.lotwLocation = QStringLiteral("Home QTH");
    tqslPrints("Signing using Callsign W1AW\nFinal Status: Success(0)\n");
    LogCapture log;
    client->postNewQSOToLoTWRealTime(qso, true, 1);
    waitForUploads();
    ASSERT_EQ(runs(), 1);
    const QStringList arguments = runArguments(1);
    // The first eleven words are known beforehand. The last one is the path of the file written
    // for this upload, which is checked by what became of it.
    EXPECT_EQ(arguments.mid(0, 11), (QStringList{"-d", "-u", "-a", "all", "-x", "-c", "W1AW", "-p", "cert secret",
                                                "-l", "Home QTH"}));
    EXPECT_TRUE(tqslFile(QStringLiteral("adif.1")).contains(QStringLiteral("<CALL:4>K1AB")));
    // tqsl's copy keeps the file's mode: the owner's only. The file itself
    // is gone once the upload is judged.
    EXPECT_FALSE(QFile::permissions(tqslFolder + QStringLiteral("/adif.1"))
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The script made its own copy while it ran, so the contents can still be examined although
    // the client has removed the file.
    EXPECT_FALSE(QFile::exists(arguments.last()));
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Uploaded to LoTW 2026-05-06 07:08"));
    EXPECT_EQ(fake.lotwStatus.last(), QStringLiteral("K1AB Uploaded to LoTW"));
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Uploading K1AB to LoTW")));
    ASSERT_EQ(fake.notifications.size(), 1);
    EXPECT_EQ(fake.notifications.first(),
              (QStringList{"K1AB Uploaded to LoTW", "QSO with K1AB uploaded to LoTW", "/thumbs/K1AB"}));
    EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("ok")});
    // The password has to reach tqsl as an argument, but the captured log must not hold it.
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("cert secret")));
}

TEST_F(LotwClientTest, FailedUploadShowsTqslsLineAndNeverLogsThePassword)
{
    // The failing line holds the single byte C4 before an r, which isn't valid UTF-8. Decoded as
    // Latin-1 it becomes U+00C4, and that is what the expected line is built with.
    const QSORecord qso = logContact();
    fake.lotwPassword = QStringLiteral("cert secret");
    // Output in Latin-1, not UTF-8: nothing of it is lost.
    tqslPrints("Signing\nStation location \xc4rger not found\nFinal Status: Command Syntax Error(10)\n");
    LogCapture log;
    client->postNewQSOToLoTWRealTime(qso, false, 1);
    waitForUploads();
    const QString line = QStringLiteral("Station location ") + QChar(0xC4) + QStringLiteral("rger not found");
    // The line before the final status is shown by itself here, while the source announces it
    // inside a full sentence with both calls.
    EXPECT_EQ(fake.lotwStatus.last(), line);
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Error Uploading K1AB and W1AW to LoTW: ") + line));
    // With one contact in the batch the failure is an alert, and the contact keeps its empty
    // stamp.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("LoTW Upload Error"));
    EXPECT_TRUE(qso->qsl_sent().isEmpty());
    EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("error")});
    const QString logged = log.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("Did Not upload QSO with K1AB")));
    // What was sent is read back for the log before the file goes.
    EXPECT_TRUE(logged.contains(QStringLiteral("<CALL:4>K1AB")));
    EXPECT_FALSE(QFile::exists(runArguments(1).last()));
    // The command is logged with stars in place of the password, so the log still shows that one
    // was given.
    EXPECT_TRUE(logged.contains(QStringLiteral("-p ********")));
    EXPECT_FALSE(logged.contains(QStringLiteral("cert secret")));
}

TEST_F(LotwClientTest, HangingTqslIsEndedAtItsLimitAndFails)
{
    // The script would sleep for 600 seconds, so an end after about one second can come only from
    // the client stopping it. The limit is changed before makeClient, as the running client was
    // built with the old one.
    limits.uploadSeconds = 1.0;
    makeClient();
    const QSORecord qso = logContact();
    // The script looks only for the existence of this file, so opening and closing an empty one is
    // enough.
    QFile(tqslFolder + QStringLiteral("/hang")).open(QIODevice::WriteOnly);
    client->postNewQSOToLoTWRealTime(qso, false, 1);
    waitForUploads();
    ASSERT_FALSE(fake.lotwStatus.isEmpty());
    EXPECT_TRUE(fake.lotwStatus.last().startsWith(QStringLiteral("runAsCommand timed out after")));
    // The script notes its process number and then replaces itself with sleep by exec, so this
    // number is also that of the sleeping process.
    const pid_t pid = tqslFile(QStringLiteral("pid")).trimmed().toInt();
    // A missing pid file would give 0, and kill with 0 addresses the test's own process group,
    // which always exists.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and just asks whether the process exists. A child that has ended but
    // hasn't been reaped still exists in this sense, so the client must also collect it.
    EXPECT_TRUE(TestWait::until([&] { return ::kill(pid, 0) != 0; }));
    EXPECT_TRUE(qso->qsl_sent().isEmpty());
    EXPECT_FALSE(QFile::exists(runArguments(1).last()));
}

// Up to 100 contacts are sent one run each and stamped. Above that the operator is asked first,
// and one run takes all of them without stamps.
TEST_F(LotwClientTest, ThreeSelectedGetThreeRunsAndStampsAHundredAndOneOneBulkRun)
{
    QSOList three{logContact(QStringLiteral("K1AB")), logContact(QStringLiteral("K2CD")),
                  logContact(QStringLiteral("K3EF"))};
    tqslPrints("Final Status: Success(0)\n");
    client->uploadSelectedQSOToLoTW(three);
    ASSERT_TRUE(TestWait::until([&] { return fake.notifications.size() == 3; }));
    waitForUploads();
    EXPECT_EQ(runs(), 3);
    for (const QSORecord &qso : three)
        EXPECT_TRUE(qso->qsl_sent().startsWith(QStringLiteral("Uploaded to LoTW "))) << qso->call().toStdString();
    EXPECT_TRUE(alerts.isEmpty());

    QSOList many;
    // The three contacts are repeated in turn to reach 101, the first size above the limit.
    // Repeats are not merged, as the file must hold 101 records.
    for (int i = 0; i < 101; ++i)
        many.append(three.at(i % 3));
    // The stamps of the first uploads are cleared, or those missing after the bulk run couldn't be
    // told from old ones.
    for (const QSORecord &qso : three)
        qso->setQsl_sent(QString());
    // Answer 0 lets the bulk upload go ahead.
    alertAnswer = 0;
    client->uploadSelectedQSOToLoTW(many);
    // Three notifications came from the single uploads and one comes for the whole bulk run, not
    // one for each of its contacts.
    ASSERT_TRUE(TestWait::until([&] { return fake.notifications.size() == 4; }));
    waitForUploads();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("101 QSOs Selected"));
    EXPECT_EQ(alerts.first().informativeText,
              QStringLiteral("If more than 100 QSOs are uploaded at a time, QSL Sent fields will not be updated"));
    // Three runs before and one now: the bulk upload starts tqsl once, with a single file.
    EXPECT_EQ(runs(), 4);
    EXPECT_EQ(tqslFile(QStringLiteral("adif.4")).count(QStringLiteral("<EOR>"), Qt::CaseInsensitive), 101);
    for (int run = 1; run <= 4; ++run)
        EXPECT_FALSE(QFile::exists(runArguments(run).last())) << run;
    EXPECT_EQ(fake.notifications.last(), (QStringList{"QSOs Uploaded to LoTW", "101 QSOs uploaded to LoTW", ""}));
    EXPECT_EQ(fake.lotwStatus.last(), QStringLiteral("101 QSOs Uploaded to LoTW"));
    for (const QSORecord &qso : three)
        EXPECT_TRUE(qso->qsl_sent().isEmpty());

    alerts.clear();
    client->uploadSelectedQSOToLoTW({});
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Nothing Selected"));
}

// ---- The real tqsl ----

TEST_F(LotwClientTest, RealTqslAnswersTheProbeAndNamesAMissingStationLocation)
{
    const QString tqsl = QStringLiteral("/usr/bin/tqsl");
    // tqsl opens windows, so it can't be tried on a machine without a display unless xvfb-run
    // supplies one. If either program is missing the test is skipped, not failed.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!QFileInfo(tqsl).isExecutable() || xvfb.isEmpty())
        GTEST_SKIP() << "tqsl or xvfb-run is not installed";
    // tqsl is a desktop program: it runs on a virtual display with a home of its own.
    const QString home = folder + QStringLiteral("/tqsl-home");
    QDir().mkpath(home);
    const QString wrapper = folder + QStringLiteral("/real-tqsl");
    // HOME is set for this command alone, so the operator's own tqsl data isn't touched. The
    // switch -a makes xvfb-run look for a free display number, and "$@" passes the client's
    // arguments on with their blanks intact.
    writeExecutable(wrapper, QStringLiteral("#!/bin/sh\nHOME='%1' exec '%2' -a '%3' \"$@\"\n")
                                 .arg(home, xvfb, tqsl)
                                 .toUtf8());
    fake.tqslSaved = wrapper;
    // The virtual display and the program both have to start within these limits, so they are far
    // wider than the script needs.
    limits.versionProbeSeconds = 120;
    limits.uploadSeconds = 120;
    makeClient();
    ASSERT_TRUE(client->lotwPrefsHaveBeenSet(1));
    ASSERT_TRUE(TestWait::until([&] { return !client->tqslVersion().isEmpty(); }));
    EXPECT_TRUE(client->tqslVersion().contains(QStringLiteral("TQSL"))) << client->tqslVersion().toStdString();

    const QSORecord qso = logContact();
    // No such location exists in the new home folder, so tqsl must refuse. The check looks for the
    // phrase in any case and doesn't depend on the exact sentence.
    fake.lotwLocation = QStringLiteral("No Such Station Location");
    client->postNewQSOToLoTWRealTime(qso, false, 1);
    waitForUploads();
    ASSERT_FALSE(fake.lotwStatus.isEmpty());
    EXPECT_TRUE(fake.lotwStatus.last().contains(QStringLiteral("station location"), Qt::CaseInsensitive))
        << fake.lotwStatus.last().toStdString();
    EXPECT_TRUE(qso->qsl_sent().isEmpty());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("LoTW Upload Error"));
}

// ---- Confirmation download ----

QString lotwReport(const QStringList &records, const QString &count)
{
    // The tag's number is the length of the count as text, so a count of "1" gives
    // <APP_LoTW_NUMREC:1>1 and "12" gives <APP_LoTW_NUMREC:2>12. The lines end in CR and LF, which
    // the reading side has to cope with.
    return QStringLiteral("ARRL Logbook of the World Status Report\r\nGenerated at 2026-05-06\r\n"
                          "<PROGRAMID:4>LoTW\r\n<APP_LoTW_NUMREC:%1>%2\r\n<eoh>\r\n")
               .arg(count.size())
               .arg(count)
        + records.join(QString());
}

TEST_F(LotwClientTest, DownloadAsksSinceTheLastReportAndMovesItOnceApplied)
{
    startServer();
    // Two seconds before midnight, so that the start of the download and its end fall on different
    // days.
    ManualClock clock(QDateTime(QDate(2026, 5, 6), QTime(23, 59, 58), QTimeZone::utc()));
    const QSORecord qso = logContact();
    server->appendAnswer(QJsonObject{
        {"body", lotwReport({record("K1AB", "20240101 120000", "14.074", "FT8",
                                    QStringLiteral("<QSL_RCVD:1>Y<QSLRDATE:8>20260501<APP_LoTW_QSLMODE:3>FT8"))},
                            QStringLiteral("1"))}});
    // The accessor returns a reference, and the mark is set here before the call, as the caller's
    // part. The client has to clear it when the download is over.
    logbooks->lotwConfirmationsRunning() = true;
    LogCapture log;
    client->lotwConfirmations();
    EXPECT_EQ(fake.prepared, 1);
    // Moves the clock while the download is under way. The stored time must still be that of the
    // request, 23:59:58: with the time of the end, confirmations that arrived in between would
    // fall outside the next query.
    clock.set(QDateTime(QDate(2026, 5, 7), QTime(0, 1), QTimeZone::utc()));
    ASSERT_TRUE(TestWait::until([&] { return !client->downloadRunning(); }));
    drainJobs();
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests().first().value(QStringLiteral("path")).toString(),
              QStringLiteral("/lotwuser/lotwreport.adi"));
    // The values are percent-encoded: a blank becomes %20, & becomes %26 and a colon %3A. An
    // unencoded & would end the password early and begin a new parameter.
    EXPECT_EQ(server->requests().first().value(QStringLiteral("query")).toString(),
              QStringLiteral("login=w1aw&password=web%20pass%26word&qso_query=1"
                             "&qso_qslsince=2024-03-01%2012%3A00%3A00&qso_qsldetail=yes"));
    EXPECT_EQ(fake.storedLotwReports, QStringList{QStringLiteral("2026-05-06 23:59:58")});
    EXPECT_EQ(fake.lotwStatus.last(), QStringLiteral("APP_LoTW_NUMREC:1>1"));
    EXPECT_TRUE(statusLines.contains(QStringLiteral("Requesting QSL report from LoTW")));
    // The report remains on disk as a file after it has been applied.
    EXPECT_EQ(QDir(fake.reportsPath).entryList({QStringLiteral("LoTW_*.adi")}, QDir::Files).size(), 1);
    EXPECT_FALSE(qso->qsl_received().isEmpty());
    EXPECT_FALSE(logbooks->lotwConfirmationsRunning());
    // The encoded form is searched for, since that is how the password would appear if the
    // request's address were logged.
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("pass%26word")));
}

// Each reply that ends a download shows why, clears the running mark and
// keeps the last report.
TEST_F(LotwClientTest, RepliesThatEndTheDownloadKeepTheLastReport)
{
    startServer();
    logContact();
    struct Case
    {
        QJsonObject answer;
        QString status;
        // Set for the case in which the reply is good but can't be saved.
        bool blockReports;
    };
    // Just the last case holds a usable report. A page without the report's header, a count of 0,
    // an empty body and a closed connection all end earlier, and the last two share one message.
    const Case cases[] = {
        {QJsonObject{{"body", "<html>Username/password incorrect</html>"}}, "Error:No Status Report received", false},
        {QJsonObject{{"body", lotwReport({}, QStringLiteral("0"))}}, "No new LoTW confirmed QSOs since last report",
         false},
        {QJsonObject{{"body", ""}}, "Error:No data received", false},
        {QJsonObject{{"close", true}}, "Error:No data received", false},
        {QJsonObject{{"body", lotwReport({record("K1AB", "20240101 120000", "14.074")}, QStringLiteral("1"))}},
         "Error writing file", true},
    };
    for (const Case &c : cases) {
        fake.reportsPath = folder + (c.blockReports ? QStringLiteral("/blocked/reports") : QStringLiteral("/reports"));
        // An ordinary file takes the name of the parent folder, so the reports folder below it
        // can't be created and writing must fail.
        if (c.blockReports)
            QFile(folder + QStringLiteral("/blocked")).open(QIODevice::WriteOnly);
        server->appendAnswer(c.answer);
        // Set again in each round, because the round before should have cleared it.
        logbooks->lotwConfirmationsRunning() = true;
        client->downloadLoTWReport();
        ASSERT_TRUE(TestWait::until([&] { return !client->downloadRunning(); }));
        drainJobs();
        EXPECT_EQ(fake.lotwStatus.last(), c.status);
        EXPECT_TRUE(statusLines.contains(c.status)) << c.status.toStdString();
        EXPECT_FALSE(logbooks->lotwConfirmationsRunning());
    }
    // The list covers all five rounds, so only the page that wasn't a report was opened in a
    // window.
    EXPECT_EQ(fake.htmlWindows, QStringList{QStringLiteral("LoTW Error: No Status Report received")});
    // The last report time must not move after a failure, or the next query would leave out what
    // was never received. Nothing was handed over for import either.
    EXPECT_TRUE(fake.storedLotwReports.isEmpty());
    EXPECT_TRUE(fake.handedOver.isEmpty());

    // Without a last report time there is no date to ask from, so the call refuses before it
    // returns and needs no waiting.
    fake.lotwReport.clear();
    client->downloadLoTWReport();
    EXPECT_EQ(fake.lotwStatus.last(), QStringLiteral("Missing Prefs"));
    EXPECT_FALSE(client->downloadRunning());
}

// The result starts after the tag's opening bracket and runs to the end of the line, or to the end
// of the text if no line break follows. A carriage return before the break is dropped. A report
// without the tag gives a readable message and not an empty string.
TEST_F(LotwClientTest, RecordCountIsTheTagsLineWithoutItsCarriageReturn)
{
    EXPECT_EQ(LotwClient::recordCountText(QStringLiteral("x\n<APP_LoTW_NUMREC:2>12\r\n<eoh>")),
              QStringLiteral("APP_LoTW_NUMREC:2>12"));
    EXPECT_EQ(LotwClient::recordCountText(QStringLiteral("<APP_LoTW_NUMREC:2>12\n")),
              QStringLiteral("APP_LoTW_NUMREC:2>12"));
    EXPECT_EQ(LotwClient::recordCountText(QStringLiteral("<APP_LoTW_NUMREC:1>3")), QStringLiteral("APP_LoTW_NUMREC:1>3"));
    EXPECT_EQ(LotwClient::recordCountText(QStringLiteral("none")), QStringLiteral("APP_LoTW_NUMREC tag not found"));
}

TEST_F(LotwClientTest, ResetProposesThirtyDaysBackOrTheOldestContactWithAlt)
{
    // Thirty days before 31 May is 1 May at the same time of day, which is the first value
    // expected below.
    ManualClock clock(QDateTime(QDate(2026, 5, 31), QTime(10, 0, 0), QTimeZone::utc()));
    // This contact is far older than thirty days, so the two proposals can't be mistaken for each
    // other.
    logContact(QStringLiteral("K1AB"), QStringLiteral("20230102 030405"));
    alertAnswer = 0;
    client->lotwResetLastReport();
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Are you sure you want to reset your last report time ?"));
    EXPECT_EQ(fake.storedLotwReports.last(), QStringLiteral("2026-05-01 10:00:00"));
    // Alt held: the oldest contact of the log as it was opened.
    source->openDBSync(logPath);
    drainJobs();
    // Checked first, so that a log without an oldest time fails here and not as a puzzling date
    // further down.
    ASSERT_TRUE(source->oldestQSOInLog().isValid());
    fake.option = true;
    client->lotwResetLastReport();
    drainAll();
    EXPECT_EQ(fake.storedLotwReports.last(), QStringLiteral("2023-01-02 03:04:05"));
    // Answer 1 declines, so the list must stay at the two times stored before.
    alertAnswer = 1;
    fake.option = false;
    client->lotwResetLastReport();
    drainAll();
    EXPECT_EQ(fake.storedLotwReports.size(), 2);
}

} // namespace
