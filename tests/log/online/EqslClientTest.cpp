#include "core/DateTimeHelpers.h"
#include "log/online/EqslClient.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "platform/Clock.h"
#include "platform/URLSession.h"
#include "tests/updates/FakeUpdateServer.h"
#include "tests/log/exchange/AdifJobFixture.h"
#include "tests/log/online/FakeOnlineLogbookHost.h"
#include "tests/log/online/ScriptedServiceFake.h"
#include "tests/support/LogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// Holds characters that have a meaning inside a query. A raw "&" would end the password field
// after "p", so the tests expect p%26ss%3Dw%2Bo/r?d on the wire and this exact text again once the
// server has decoded the field.
const QString kPassword = QStringLiteral("p&ss=w+o/r?d");

// The python stand-in of the eQSL service's three places over TLS.
class FakeEqsl : public ScriptedServiceFake
{
public:
    explicit FakeEqsl(const TestCertificates &tls)
        : ScriptedServiceFake(tls, QStringLiteral("fake_scripted_service.py"), QStringLiteral("eqsl-server"),
                              {QStringLiteral("/qslcard/importADIF.cfm"), QStringLiteral("/qslcard/DownloadInBox.cfm"),
                               QStringLiteral("/downloadedfiles/")})
    {
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }
    // Answers are used up in the order they were appended, so a download that gets as far as its
    // file needs two: the inbox page first, then the file.
    void answer(const QJsonObject &one) const { appendAnswer(one); }
    void answerBody(const QString &body) const { appendAnswer(QJsonObject{{"body", body}}); }
    // Gives a field after the server has decoded it. A request that never came, or a field that
    // was not sent, reads as an empty string, because each lookup falls back to a default value.
    QString field(int request, const char *name) const
    {
        return requests().value(request).value(QStringLiteral("fields")).toObject().value(QLatin1String(name)).toString();
    }
    // Tells a field that is absent from one sent empty, which field() cannot do as both read as an
    // empty string.
    bool hasField(int request, const char *name) const
    {
        return requests().value(request).value(QStringLiteral("fields")).toObject().contains(QLatin1String(name));
    }
    // Reads the top level of a recorded request, such as "method", "path" or "query". The query is
    // still percent-encoded here, so encoding is checked through this method and content through
    // field().
    QString value(int request, const char *key) const
    {
        return requests().value(request).value(QLatin1String(key)).toString();
    }
};

class EqslClientTest : public AdifJobFixture
{
protected:
    // Made once for the whole suite and reused by each test's server; SetUp() checks that the
    // making succeeded before it uses the files.
    static void SetUpTestSuite() { tls = std::make_unique<TestCertificates>(TestCertificates::make()); }
    static void TearDownTestSuite() { tls.reset(); }

    void SetUp() override
    {
        // The base goes first because the lines below use what it provides: the folder, the log
        // source, the ADIF host and the confirmation pass.
        AdifJobFixture::SetUp();
        // A failed assertion in SetUp() skips the test body but still runs TearDown(), which copes
        // because resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(tls->ok);
        server = std::make_unique<FakeEqsl>(*tls);
        ASSERT_TRUE(server->isRunning());
        settings.eqslServerUrl.set(server->url());
        fake.eqslPassword = kPassword;
        // Blanks are the default nickname for these tests and must count as none. Tests that need
        // a nickname set their own.
        fake.eqslNickname = QStringLiteral("   ");
        fake.reportsPath = folder + QStringLiteral("/reports");
        fake.debugFolder = folder;
        fake.adif = &adifHost;
        // The fake has no default for this callback, and calling an empty std::function throws, so
        // it must be set before a download hands a file over. The lambda reaches the confirmation
        // pass through the fixture and therefore must not outlive it.
        fake.confirm = [this](const QString &path, std::function<void(bool)> finished) {
            return confirmation->confirmAdif(path, std::move(finished));
        };
        fake.adifRunning = [this] { return confirmation->confirmWithAdifRunning(); };
        URLSession::Configuration long_;
        // Generous limits, so that a slow machine does not turn a scripted answer into a timeout.
        // The case without any reply is scripted as a closed connection and does not wait for
        // these to run out.
        long_.requestTimeout = std::chrono::seconds(60);
        long_.resourceTimeout = std::chrono::seconds(90);
        session = std::make_unique<URLSession>(QStringLiteral("test.eqsl"), long_);
        logbooks = std::make_unique<OnlineLogbooks>(fake, *source);
        EqslClient::Transport transport;
        // A plain pointer: the fixture keeps ownership, so the session has to live longer than the
        // client.
        transport.session = session.get();
        transport.uploadQueue = DispatchQueue::createSerial(QStringLiteral("test.eqsl.upload.queue"));
        transport.downloadQueue = DispatchQueue::createSerial(QStringLiteral("test.eqsl.download.queue"));
        // The server's certificate comes from the suite's own authority, which the system does not
        // know. Without this the TLS handshake would be refused and no request would be recorded.
        transport.extraCaCertificates = QSslCertificate::fromPath(tls->caFile, QSsl::Pem);
        EqslClient::Waits waits;
        // Both waits shrink to one millisecond so that the download and batch tests do not sit
        // through the client's own pauses.
        waits.beforeFile = waits.batchSpacing = std::chrono::milliseconds(1);
        client = std::make_unique<EqslClient>(*logbooks, settings, transport, waits);
    }

    void TearDown() override
    {
        // Takes things down from the top: the client uses the session and the logbooks, and the
        // logbooks were built on the source that the base releases last. Another order would leave
        // the client pointing at something already destroyed.
        client.reset();
        session.reset();
        logbooks.reset();
        server.reset();
        AdifJobFixture::TearDown();
    }

    // Puts one contact into the log by importing a small ADIF file, then finds it by its call. The
    // result is null when the import left no such contact, and the first match when a call occurs
    // twice. The record starts with QSL_SENT "Y", the value that an upload stamp is later added to
    // and that a failed upload must leave alone.
    QSORecord logContact(const QString &call = QStringLiteral("K1AB"), const QString &start = QStringLiteral("20240101 120000"))
    {
        importFile(writeAdif(QStringLiteral("seed-%1.adi").arg(call),
                             {record(call, start, "14.074", "FT8", QStringLiteral("<STATION_CALLSIGN:4>W1AW<QSL_SENT:1>Y"))}),
                   false);
        for (const QSORecord &qso : source->getFullLogArrayPointer())
            if (qso->call() == call)
                return qso;
        return nullptr;
    }

    // True as soon as the server has recorded the requests, which is before the client has handled
    // the replies. Tests that check the outcome therefore wait for a status or a notification as
    // well.
    bool waitForRequests(int count) const
    {
        return TestWait::until([&] { return server->requests().size() >= count; });
    }

    // Runs a download from the menu to its end.
    void download()
    {
        // The wait relies on downloadRunning() already being true when this call returns;
        // otherwise it would end at once. The jobs are drained afterwards so that work still
        // queued by the download is finished before the caller checks anything.
        client->eqslConfirmations();
        ASSERT_TRUE(TestWait::until([&] { return !client->downloadRunning(); }));
        drainJobs();
    }

    // Builds a file as the service would return it: header, end-of-header mark, then the records.
    // An empty list gives a valid file without contacts, which the client reports as no new
    // confirmations.
    static QString confirmedFile(const QStringList &records)
    {
        return QStringLiteral("ADIF 3 Export from eQSL.cc\nReceived eQSLs for W1AW\n<PROGRAMID:4>eQSL<EOH>\n")
            + records.join(QString());
    }

    // A folder that does not exist yet gives an empty list, so counts taken before the first
    // report is written are 0.
    QStringList reportFiles() const
    {
        return QDir(fake.reportsPath).entryList({QStringLiteral("eQSL_*.adi")}, QDir::Files);
    }

    // Static, as it belongs to the suite. The members below belong to one test; settings and fake
    // are declared before the pointers and so are destroyed after them, which keeps them valid for
    // the client and the logbooks.
    static inline std::unique_ptr<TestCertificates> tls;
    std::unique_ptr<FakeEqsl> server;
    OnlineLogbookSettings settings;
    FakeOnlineLogbookHost fake;
    std::unique_ptr<URLSession> session;
    std::unique_ptr<OnlineLogbooks> logbooks;
    std::unique_ptr<EqslClient> client;
};

// Three states are walked through: no user, a user without password, then both. Only
// eQSLPrefsHaveBeenSet() speaks up; the eqslInUse() call between its two failures adds no alert,
// hence exactly two alerts, two statuses and two openings of tab 6.
TEST_F(EqslClientTest, CredentialCheckNamesTheMissingFieldAndOpensTheEqslPane)
{
    fake.eqslUser.clear();
    EXPECT_FALSE(logbooks->eQSLPrefsHaveBeenSet(1));
    fake.eqslUser = QStringLiteral("W1AW");
    fake.eqslPassword.clear();
    EXPECT_FALSE(logbooks->eqslInUse());
    EXPECT_FALSE(logbooks->eQSLPrefsHaveBeenSet(1));
    drainAll();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.at(0).message, QStringLiteral("eQSL Username Missing"));
    EXPECT_EQ(alerts.at(0).informativeText, QStringLiteral("Please enter your eQSL Username in the Lookup Preferences/eQSL"));
    EXPECT_EQ(alerts.at(1).message, QStringLiteral("eQSL Password Missing"));
    EXPECT_EQ(fake.eqslStatus, (QStringList{QStringLiteral("Missing eQSL Username"), QStringLiteral("Missing Password")}));
    EXPECT_EQ(fake.prefsTabs, (QList<int>{6, 6}));
    fake.eqslPassword = kPassword;
    EXPECT_TRUE(logbooks->eqslInUse());
    EXPECT_TRUE(logbooks->eQSLPrefsHaveBeenSet(1));
    // Credentials alone are not enough: without a station call sign the service does not count as
    // in use.
    fake.station.clear();
    EXPECT_FALSE(logbooks->eqslInUse());
}

TEST_F(EqslClientTest, StatusLineIsTheFirstLineNamingAResult)
{
    struct Case
    {
        QByteArray reply;
        QString status;
    };
    // The expected text has its tags, line ends and outer blanks removed. In the third reply both
    // a Warning and a Result line are present and the earlier one wins. An empty reply and a page
    // without a known word both give an empty status, which the upload treats as a failure.
    const QList<Case> cases{
        {QByteArray(), QString()},
        {"<HTML>\r\n<BODY>\r\n  <b>Result:</b> 1 out of 1 records added<BR>\r\n</BODY>",
         QStringLiteral("Result: 1 out of 1 records added")},
        {"\n Warning: Y=2024 M=1 D=1 K1AB Bad record: Duplicate\r\nResult: 0 out of 1 records added\n",
         QStringLiteral("Warning: Y=2024 M=1 D=1 K1AB Bad record: Duplicate")},
        {"Error: No match on eQSL_User/eQSL_Pswd\n", QStringLiteral("Error: No match on eQSL_User/eQSL_Pswd")},
        {"<HTML>nothing known</HTML>\n", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EqslClient::parseeQSLReturn(c.reply), c.status) << c.reply.toStdString();
}

// The password's "&", "=" and "+" travel percent-encoded, "/" and "?" as
// they are; a nickname of blanks adds no field and empty parentheses.
TEST_F(EqslClientTest, UploadSendsTheRecordAndCredentialsInTheQueryAndStampsTheContact)
{
    // The clock stands at 05:06:30 and the stamp expected below reads 05:06, so seconds are
    // dropped rather than rounded.
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 30), QTimeZone::utc()));
    const QSORecord qso = logContact();
    ASSERT_TRUE(qso);
    server->answerBody(QStringLiteral("<HTML><BODY>Result: 1 out of 1 records added<BR></BODY></HTML>\n"));
    LogCapture log;
    client->postNewQSOToeQSLRealTime(qso, false, true, 1);
    // Read without waiting: the first status has to be set before the upload call returns. The
    // second one arrives with the reply, which is what the next line waits for.
    EXPECT_EQ(fake.eqslStatus.first(), QStringLiteral("Uploading K1AB to eQSL"));
    ASSERT_TRUE(TestWait::until([&] { return fake.eqslStatus.size() == 2; }));
    drainAll();
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->value(0, "method"), QStringLiteral("GET"));
    EXPECT_EQ(server->value(0, "path"), QStringLiteral("/qslcard/importADIF.cfm"));
    EXPECT_TRUE(server->value(0, "query").contains(QStringLiteral("&EQSL_USER=W1AW&EQSL_PSWD=p%26ss%3Dw%2Bo/r?d")))
        << server->value(0, "query").toStdString();
    // The record leads the query and the credentials follow it; %3C is the encoded "<" that opens
    // the CALL field.
    EXPECT_TRUE(server->value(0, "query").startsWith(QStringLiteral("ADIFData=%3CCALL")));
    EXPECT_EQ(server->field(0, "EQSL_PSWD"), kPassword);
    const QString adif = server->field(0, "ADIFData");
    EXPECT_TRUE(adif.endsWith(QStringLiteral("<EOR>\n")));
    EXPECT_FALSE(adif.contains(QStringLiteral("APP_EQSL_QTH_NICKNAME")));
    EXPECT_EQ(fake.eqslStatus.last(), QStringLiteral("K1AB Uploaded to eQSL() Result: 1 out of 1 records added"));
    EXPECT_TRUE(fake.eqslStatus.last().contains(QStringLiteral("eQSL()")));
    // The stamp is joined to the "Y" the contact was imported with instead of replacing it.
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Y, Uploaded to eQSL 2026-03-04 05:06"));
    // Checks the database too, since a stamp held only in memory would be lost when the log is
    // reopened. The inner quotes in the expected text are part of what sql() returns.
    EXPECT_EQ(sql(QStringLiteral("SELECT qsl_sent FROM %1 WHERE call = 'K1AB';").arg(table())),
              QStringLiteral("'Y, Uploaded to eQSL 2026-03-04 05:06'"));
    EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("ok")});
    ASSERT_EQ(fake.notifications.size(), 1);
    EXPECT_EQ(fake.notifications.first(), (QStringList{QStringLiteral("K1AB Uploaded to eQSL"),
                                                       QStringLiteral("QSO with K1AB uploaded to eQSL"),
                                                       QStringLiteral("/thumbs/K1AB")}));
    // The log must hold the password neither in its encoded form nor as typed, so both spellings
    // are looked for.
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("p%26ss")));
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(kPassword));

    // A nickname goes as typed, as a field of the record.
    fake.eqslNickname = QStringLiteral(" Home QTH");
    // The first upload ran with comments on and stamped the contact. This one runs with them off,
    // and qsl_sent is expected to read as before.
    fake.eqslComments = false;
    server->answerBody(QStringLiteral("Result: 1 out of 1 records added\n"));
    client->postNewQSOToeQSLRealTime(qso, false, false, 1);
    // Waiting for the request comes first because the last status may still be that of the earlier
    // upload, which begins with the same words. By the time the second request arrives, "Uploading
    // K1AB to eQSL" has taken its place.
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(TestWait::until([&] { return fake.eqslStatus.last().startsWith(QStringLiteral("K1AB Uploaded")); }));
    // The length 9 counts the leading blank: one blank, "Home", one blank and "QTH" make 1 + 4 + 1
    // + 3.
    EXPECT_TRUE(server->field(1, "ADIFData").contains(QStringLiteral("<APP_EQSL_QTH_NICKNAME:9> Home QTH")));
    EXPECT_EQ(fake.eqslStatus.last(), QStringLiteral("K1AB Uploaded to eQSL( Home QTH) Result: 1 out of 1 records added"));
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Y, Uploaded to eQSL 2026-03-04 05:06"));
}

TEST_F(EqslClientTest, UploadWithoutAResultLineFailsShowingTheStatusAfterTheErrorText)
{
    const QSORecord qso = logContact();
    struct Case
    {
        QJsonObject answer;
        QString shown; // the alert's text
    };
    // Ends in a blank that stays when there is no status to add, so a reply without a known line
    // shows exactly this text.
    const QString head = QStringLiteral("Error Uploading K1AB and W1AW to eQSL() ");
    // The first case has a Result line as well, but the Warning before it decides and the upload
    // fails. In the last one the body reads like a success, yet the HTTP 500 outranks it and is
    // what gets shown.
    const QList<Case> cases{
        {QJsonObject{{"body", "Warning: Y=2024 M=1 D=1 K1AB Bad record: Duplicate<BR>\nResult: 0 out of 1\n"}},
         head + QStringLiteral("Warning: Y=2024 M=1 D=1 K1AB Bad record: Duplicate")},
        {QJsonObject{{"body", "<HTML>maintenance</HTML>"}}, head},
        {QJsonObject{{"body", ""}}, head},
        {QJsonObject{{"status", 500}, {"body", "Result: 1 out of 1"}}, head + QStringLiteral("HTTP 500")},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that the wait below ends on this case's alert and not on an
        // earlier one. The statuses keep growing, which is why only the last is compared.
        alerts.clear();
        fake.soundsPlayed.clear();
        server->answer(c.answer);
        client->postNewQSOToeQSLRealTime(qso, false, true, 1);
        ASSERT_TRUE(TestWait::until([&] { return !alerts.isEmpty(); })) << c.shown.toStdString();
        EXPECT_EQ(alerts.first().message, QStringLiteral("eQSL Upload Error"));
        EXPECT_EQ(alerts.first().informativeText, c.shown.trimmed() == head.trimmed() ? head : c.shown);
        EXPECT_EQ(fake.eqslStatus.last(), c.shown);
        EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("error")});
    }
    // After four failures the contact is unstamped and no success has been announced.
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Y"));
    EXPECT_TRUE(fake.notifications.isEmpty());
}

// Credentials travel in the address: a server that is not https gets nothing.
TEST_F(EqslClientTest, AddressThatIsNotHttpsIsRefusedBeforeAnythingIsSent)
{
    const QSORecord qso = logContact();
    // Changed after the client was built, so this also needs the client to read the address when a
    // command starts and not once at construction.
    settings.eqslServerUrl.set(QStringLiteral("http://127.0.0.1:%1").arg(server->port()));
    client->postNewQSOToeQSLRealTime(qso, false, false, 1);
    client->eqslConfirmations();
    drainAll();
    EXPECT_TRUE(server->requests().isEmpty());
    // An upload and a download are both refused, yet a single alert is expected for the two.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().informativeText, QStringLiteral("The eQSL address must be an https address"));
    EXPECT_EQ(fake.eqslStatus.last(), QStringLiteral("The eQSL address must be an https address"));
    EXPECT_FALSE(client->downloadRunning());
}

// The inbox prepares a file; the file named in its reply is fetched, written
// to the reports folder and applied; the last report moves then, to the
// time the inbox was asked.
TEST_F(EqslClientTest, DownloadFetchesTheNamedFileAppliesItAndMovesTheLastReport)
{
    // One second before midnight, and moved past it once the inbox has been asked. The stored
    // report must be 202605062359; taking the time at the end would give 202605070001, and
    // confirmations that arrived in between would be left out of the next request.
    ManualClock clock(QDateTime(QDate(2026, 5, 6), QTime(23, 59, 59), QTimeZone::utc()));
    logContact();
    server->answerBody(QStringLiteral("<HTML>Your ADIF log file has been built. <A HREF=\"../downloadedfiles/x.adi\">"
                                      ".ADI file</A></HTML>"));
    server->answerBody(confirmedFile({record("K1AB", "20240101 120000", "14.074", "FT8",
                                             QStringLiteral("<QSL_SENT:1>Y<QSL_RCVD:1>Y"))}));
    // The test sets the mark itself, so that finding it false at the end proves that the download
    // cleared it.
    logbooks->eqslConfirmationsRunning() = true;
    LogCapture log;
    client->eqslConfirmations();
    EXPECT_EQ(fake.prepared, 1);
    clock.set(QDateTime(QDate(2026, 5, 7), QTime(0, 1), QTimeZone::utc()));
    ASSERT_TRUE(TestWait::until([&] { return !client->downloadRunning(); }));
    drainJobs();
    ASSERT_EQ(server->requests().size(), 2);
    EXPECT_EQ(server->value(0, "path"), QStringLiteral("/qslcard/DownloadInBox.cfm"));
    // RcvdSince is the last report the fake starts with, year to minute without separators, the
    // same form in which the new one is stored.
    EXPECT_EQ(server->value(0, "query"), QStringLiteral("UserName=W1AW&Password=p%26ss%3Dw%2Bo/r?d&ConfirmedOnly=1"
                                                        "&RcvdSince=202601010000"));
    EXPECT_FALSE(server->hasField(0, "QTHNickname"));
    // The link in the reply is relative, "../downloadedfiles/x.adi", and has to be asked for at
    // the server's root. The credentials are sent again with this second request.
    EXPECT_EQ(server->value(1, "path"), QStringLiteral("/downloadedfiles/x.adi"));
    EXPECT_EQ(server->value(1, "query"), QStringLiteral("UserName=W1AW&Password=p%26ss%3Dw%2Bo/r?d"));
    EXPECT_EQ(reportFiles().size(), 1);
    EXPECT_EQ(fake.storedEqslReports, QStringList{QStringLiteral("202605062359")});
    EXPECT_EQ(fake.eqslStatus.last(), QStringLiteral("Confirmations Done"));
    EXPECT_TRUE(fake.eqslStatus.contains(QStringLiteral("Requesting eQSL file:downloadedfiles/x.adi")));
    // The contact was imported without any received mark, so a value here can only come from the
    // downloaded file.
    EXPECT_FALSE(source->getFullLogArrayPointer().first()->qsl_received().isEmpty());
    EXPECT_FALSE(logbooks->eqslConfirmationsRunning());
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("p%26ss")));

    // A nickname of its own asks for that location's inbox.
    fake.eqslNickname = QStringLiteral("Home");
    server->answerBody(QStringLiteral("You have no log entries"));
    download();
    EXPECT_EQ(server->field(2, "QTHNickname"), QStringLiteral("Home"));
}

// Each reply that ends a download shows why, clears the running mark and
// keeps the last report; nothing logged carries the credentials.
TEST_F(EqslClientTest, InboxRepliesThatEndTheDownload)
{
    logContact();
    struct Case
    {
        QJsonObject answer;
        QString status;
        int requests; // in this case
    };
    // Stops right after the folder so that each case can append its own file name.
    const QString built = QStringLiteral("Your ADIF log file has been built <A HREF=\"../downloadedfiles");
    // The first four cases end because no usable name arrives, the last three because the name
    // found is refused. The expected status keeps those two apart.
    const QList<Case> cases{
        {QJsonObject{{"body", ""}}, QStringLiteral("Error:No data received"), 1},
        {QJsonObject{{"close", true}}, QStringLiteral("Error:No data received"), 1},
        {QJsonObject{{"body", "<HTML>You have no log entries</HTML>"}},
         QStringLiteral("No new eQSL confirmed QSOs since last report"), 1},
        {QJsonObject{{"body", "Your ADIF log file has been built, somewhere"}},
         QStringLiteral("Could not parse download file name"), 1},
        {QJsonObject{{"body", built + "/../../etc/passwd.adi\">"}}, QStringLiteral("Refused download file name"), 1},
        {QJsonObject{{"body", built + "/x.adi?a=b.adi\">"}}, QStringLiteral("Refused download file name"), 1},
        {QJsonObject{{"body", built + "/x@evil.example/y.adi\">"}}, QStringLiteral("Refused download file name"), 1},
    };
    LogCapture log;
    for (const Case &c : cases) {
        // The server's list grows over the whole test, so each case counts from where the previous
        // one stopped.
        const int before = int(server->requests().size());
        server->answer(c.answer);
        logbooks->eqslConfirmationsRunning() = true;
        download();
        const QString label = QJsonDocument(c.answer).toJson(QJsonDocument::Compact);
        EXPECT_GE(server->requests().size(), before + c.requests) << label.toStdString();
        EXPECT_EQ(fake.eqslStatus.last(), c.status) << label.toStdString();
        EXPECT_FALSE(logbooks->eqslConfirmationsRunning()) << label.toStdString();
    }
    // The logged address ends at ".cfm" without its query, because the query is where the user
    // name and password are.
    EXPECT_TRUE(log.contains(QStringLiteral("downloadeQSLReport:nothing returned by urlString:[https://127.0.0.1:%1"
                                            "/qslcard/DownloadInBox.cfm]")
                                 .arg(server->port())));
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Password=")));
    EXPECT_TRUE(fake.htmlWindows.isEmpty());
    // Neither a stored nor a merely displayed change is allowed: a moved report would make the
    // next download skip confirmations that were never applied.
    EXPECT_TRUE(fake.storedEqslReports.isEmpty());
    EXPECT_EQ(fake.eqslReport, QStringLiteral("202601010000"));
    EXPECT_TRUE(alerts.isEmpty());

    // A page of no known kind (a refused login) opens the display-only window.
    server->answerBody(QStringLiteral("<HTML>Error: No such Username/Password found</HTML>"));
    download();
    EXPECT_EQ(fake.htmlWindows, QStringList{QStringLiteral("eQSL Download Confirmation Report Error")});
    EXPECT_EQ(fake.eqslStatus.last(), QStringLiteral("Error:No Status Report received"));
}

// The name is what lies between "downloadedfiles" and the closing .adi", so it keeps its leading
// slash and loses its extension: "/ab_1-2". It is empty when the two marks come in the wrong order
// or the quote after the extension is missing.
TEST_F(EqslClientTest, DownloadFileNameIsTakenBetweenTheFolderAndTheQuotedExtension)
{
    EXPECT_EQ(EqslClient::downloadFileName(QStringLiteral("<a href=\"../downloadedfiles/ab_1-2.adi\">")),
              QStringLiteral("/ab_1-2"));
    EXPECT_TRUE(EqslClient::downloadFileName(QStringLiteral("x.adi\" then downloadedfiles/y")).isEmpty());
    EXPECT_TRUE(EqslClient::downloadFileName(QStringLiteral("downloadedfiles/y.adi")).isEmpty());
    // Dots inside a name and a further folder are fine; what is refused below is an empty name, a
    // step up by "..", blanks, and characters that change how an address is read, such as "?"
    // starting a query, "#" a fragment and "%" an encoded character.
    for (const QString &name : {QStringLiteral("/ab_1-2"), QStringLiteral("/a.b/c")})
        EXPECT_TRUE(EqslClient::safeDownloadFileName(name)) << name.toStdString();
    for (const QString &name : {QString(), QStringLiteral("/../x"), QStringLiteral("/x?y"), QStringLiteral("/x@y"),
                                QStringLiteral("/x y"), QStringLiteral("/x%2e%2e"), QStringLiteral("/x#y")})
        EXPECT_FALSE(EqslClient::safeDownloadFileName(name)) << name.toStdString();
}

TEST_F(EqslClientTest, PreparedFilesThatAreNotAppliedKeepTheLastReport)
{
    logContact();
    const QString built =
        QStringLiteral("Your ADIF log file has been built <A HREF=\"../downloadedfiles/f.adi\">");
    struct Case
    {
        QJsonObject file;
        QString status;
        bool reportWritten;
    };
    // Only the file with a header and no contacts is kept on disk, though it too is not handed on.
    // A page, bytes that are not text and a 404 all count as no ADIF file and leave nothing in the
    // folder.
    const QList<Case> cases{
        {QJsonObject{{"body", "<HTML>no file</HTML>"}}, QStringLiteral("Error:No ADIF file received"), false},
        {QJsonObject{{"body", confirmedFile({})}}, QStringLiteral("No new eQSL confirmed QSOs since last report"), true},
        {QJsonObject{{"hex", "fffefd"}}, QStringLiteral("Error:No ADIF file received"), false},
        {QJsonObject{{"status", 404}}, QStringLiteral("Error:No ADIF file received"), false},
    };
    for (const Case &c : cases) {
        const qsizetype filesBefore = reportFiles().size();
        // The inbox page has to be queued before the file, since the client asks for them in that
        // order.
        server->answerBody(built);
        server->answer(c.file);
        download();
        const QString label = QJsonDocument(c.file).toJson(QJsonDocument::Compact);
        EXPECT_EQ(fake.eqslStatus.last(), c.status) << label.toStdString();
        EXPECT_EQ(reportFiles().size(), filesBefore + (c.reportWritten ? 1 : 0)) << label.toStdString();
    }
    EXPECT_TRUE(fake.handedOver.isEmpty());

    // An unwritable reports folder is told, and nothing is handed over.
    QFile blocker(folder + QStringLiteral("/blocked"));
    // Creates an ordinary file and then uses it as the parent of the reports folder. No folder can
    // be created below a file, whatever rights the test runs with, so writing the report is sure
    // to fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fake.reportsPath = blocker.fileName() + QStringLiteral("/reports");
    server->answerBody(built);
    server->answerBody(confirmedFile({record("K1AB", "20240101 120000", "14.074", "FT8", QStringLiteral("<QSL_RCVD:1>Y"))}));
    download();
    EXPECT_EQ(fake.eqslStatus.last(), QStringLiteral("Error writing file"));
    EXPECT_TRUE(fake.handedOver.isEmpty());
    EXPECT_TRUE(fake.storedEqslReports.isEmpty());
    EXPECT_EQ(fake.eqslReport, QStringLiteral("202601010000"));
}

TEST_F(EqslClientTest, CancelledPassKeepsTheLastReport)
{
    logContact();
    server->answerBody(QStringLiteral("Your ADIF log file has been built <A HREF=\"../downloadedfiles/f.adi\">"));
    server->answerBody(confirmedFile({record("K1AB", "20240101 120000", "14.074", "FT8", QStringLiteral("<QSL_RCVD:1>Y"))}));
    // Cancels the confirmation pass at its first check. The file has been fetched and handed over
    // by then, so this covers the step after writing: the last report waits for the pass to
    // succeed, not just for the file to arrive.
    jobHost.pressEscapeAtCheck(0);
    download();
    EXPECT_EQ(fake.handedOver.size(), 1);
    EXPECT_TRUE(fake.storedEqslReports.isEmpty());
    EXPECT_EQ(fake.eqslStatus.last(), QStringLiteral("eQSL confirmations were not applied"));
}

TEST_F(EqslClientTest, SelectionCommandChecksTheCountAndSendsTheContactsTakenAtTheStart)
{
    const QSORecord first = logContact(QStringLiteral("K1AB"));
    const QSORecord second = logContact(QStringLiteral("K2CD"));
    QSOList tooMany;
    // One more than the 100 allowed. Repeating the same contact is enough, as the refusal depends
    // on the number alone.
    for (int i = 0; i < 101; ++i)
        tooMany.append(first);
    client->uploadSelectedQSOToeQSL({});
    client->uploadSelectedQSOToeQSL(tooMany);
    drainAll();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.at(0).message, QStringLiteral("Nothing Selected"));
    EXPECT_EQ(alerts.at(0).informativeText, QStringLiteral("Please select the QSOs you want to upload in the Log Panel"));
    EXPECT_EQ(alerts.at(1).message, QStringLiteral("Too Many Selected"));
    EXPECT_EQ(alerts.at(1).informativeText,
              QStringLiteral("Please select 100 or fewer QSOs to upload in the Log Panel or export to ADIF and upload"));
    EXPECT_TRUE(server->requests().isEmpty());

    alerts.clear();
    server->answerBody(QStringLiteral("Error: bad\n"));
    server->answerBody(QStringLiteral("Error: bad\n"));
    client->uploadSelectedQSOToeQSL({first, second});
    ASSERT_TRUE(waitForRequests(2));
    // Waiting for the requests alone would be too early: the notifications, one for each failed
    // contact, follow the replies.
    ASSERT_TRUE(TestWait::until([&] { return fake.notifications.size() == 2; }));
    drainAll();
    // Joins both records so that the check does not depend on which contact was sent first.
    const QString sent = server->field(0, "ADIFData") + server->field(1, "ADIFData");
    EXPECT_TRUE(sent.contains(QStringLiteral("<CALL:4>K1AB")) && sent.contains(QStringLiteral("<CALL:4>K2CD")));
    EXPECT_TRUE(alerts.isEmpty()); // a batch's failures are notifications
}

TEST_F(EqslClientTest, ResetStoresAtOnceAndProposesTheOldestContactWithAlt)
{
    // The proposed time 202605011234 lies 30 days before this clock; a calendar month back from 31
    // May would have been 30 April.
    ManualClock clock(QDateTime(QDate(2026, 5, 31), QTime(12, 34), QTimeZone::utc()));
    logContact(QStringLiteral("K1AB"), QStringLiteral("20230405 061500"));
    // The question is answered through this value: 1 leaves the last report alone, 0 further down
    // accepts the proposed time and stores it.
    alertAnswer = 1; // Cancel
    client->eqslResetLastReport();
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Are you sure you want to reset your last report time ?"));
    EXPECT_EQ(alerts.first().informativeText,
              QStringLiteral("Your next report will only contain your QSO confirmations since 202605011234"));
    EXPECT_TRUE(fake.storedEqslReports.isEmpty());

    alertAnswer = 0;
    client->eqslResetLastReport();
    drainAll();
    EXPECT_EQ(fake.storedEqslReports, QStringList{QStringLiteral("202605011234")});

    // Alt held: the oldest contact of the log as it was opened.
    source->openDBSync(logPath);
    drainJobs();
    // The oldest contact is determined when the log is opened, so the contact imported above
    // counts only after the reopening. Its start, 2023-04-05 06:15:00, becomes 202304050615 in the
    // alert.
    ASSERT_TRUE(source->oldestQSOInLog().isValid());
    fake.option = true;
    client->eqslResetLastReport();
    drainAll();
    EXPECT_EQ(alerts.last().informativeText,
              QStringLiteral("Your next report will only contain your QSO confirmations since 202304050615"));
    EXPECT_EQ(fake.storedEqslReports.last(), QStringLiteral("202304050615"));
}

} // namespace
