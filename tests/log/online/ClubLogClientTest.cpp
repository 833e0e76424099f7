/*
 * Exercises ClubLogClient over real HTTPS against a local scripted server, with contacts imported
 * into a test log and a fake host that records status lines, notifications and sounds. A test
 * queues the server's answers, calls the client, waits for a visible sign that the reply has been
 * handled, and then compares the recorded requests with what was stamped on the contacts and in
 * the database. Credentials pass through OnlineLogbooks, whose check has to succeed before a
 * direct post. Replies are handled asynchronously, so results are read after a wait or after
 * draining the queues.
 */
#include "log/online/ClubLogClient.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "platform/Clock.h"
#include "platform/URLSession.h"
#include "tests/updates/FakeUpdateServer.h"
#include "tests/log/exchange/AdifJobFixture.h"
#include "tests/log/online/FakeOnlineLogbookHost.h"
#include "tests/log/online/ScriptedServiceFake.h"
#include "tests/support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTimeZone>

namespace {

// The value expected in the api field of the requests; the real-time test also checks that it
// stays out of the log.
const QString kApiKey = QStringLiteral("5c38699c1e2317714920553e827a16eccafa94c5");

// The python Club Log stand-in over TLS: answers from its script, records
// every request's raw body.
class FakeClubLog : public ScriptedServiceFake
{
public:
    explicit FakeClubLog(const TestCertificates &tls)
        : ScriptedServiceFake(tls, QStringLiteral("fake_club_log.py"), QStringLiteral("clublog-server"))
    {
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }

    // Queues one reply for a path. Several replies for the same path are used up in the order they
    // were added, which lets a test script a failure followed by another answer.
    void answer(const QString &path, const QJsonObject &reply) const
    {
        QJsonObject line = reply;
        line.insert(QStringLiteral("path"), path);
        appendAnswer(line);
    }
    void answerBody(const QString &path, const QString &body) const { answer(path, {{"body", body}}); }

    // The recorded body is stored as base64 inside JSON, so the bytes come back exactly as sent
    // and can be compared by length and content.
    static QByteArray raw(const QJsonObject &request)
    {
        return QByteArray::fromBase64(request.value(QStringLiteral("raw")).toString().toLatin1());
    }
    static QJsonObject fields(const QJsonObject &request) { return request.value(QStringLiteral("fields")).toObject(); }
};

// Joins the client, its two sessions, the fake host and the server for one test. The contacts live
// in the log store of AdifJobFixture, so a stamp can be checked both on the object and in its
// table row.
class ClubLogClientTest : public AdifJobFixture
{
protected:
    // The certificates are made once and shared by the tests of the suite; each test starts its
    // own server with them.
    static void SetUpTestSuite() { tls = std::make_unique<TestCertificates>(TestCertificates::make()); }
    static void TearDownTestSuite() { tls.reset(); }

    void SetUp() override
    {
        AdifJobFixture::SetUp();
        ASSERT_TRUE(tls->ok);
        server = std::make_unique<FakeClubLog>(*tls);
        ASSERT_TRUE(server->isRunning());
        // Set after the server is known to run, because the address contains its port.
        settings.clubLogServerUrl.set(server->url());
        fake.adif = &adifHost;
        URLSession::Configuration medium;
        // Both limits lie well above the 2.5 seconds by which one test delays an answer, so that
        // delay does not turn into a timeout.
        medium.requestTimeout = std::chrono::seconds(30);
        medium.resourceTimeout = std::chrono::seconds(45);
        fileSession = std::make_unique<URLSession>(QStringLiteral("test.clublog.file"), medium);
        realTimeSession = std::make_unique<URLSession>(QStringLiteral("test.clublog.realtime"), medium);
        logbooks = std::make_unique<OnlineLogbooks>(fake, *source);
        transport.fileSession = fileSession.get();
        transport.realTimeSession = realTimeSession.get();
        transport.queue = DispatchQueue::createSerial(QStringLiteral("test.clublog.queue"));
        // Adds the test authority for these transfers; without it the server's certificate would
        // not be accepted.
        transport.extraCaCertificates = QSslCertificate::fromPath(tls->caFile, QSsl::Pem);
        temporaryFolder = TestEnvironment::makeTempDir(QStringLiteral("clublog-tmp"));
        transport.temporaryFolder = temporaryFolder;
        // Last, because the client takes the transport filled in above.
        makeClient();
    }

    // Replaces the current client. A test that changes transport calls this again so that the
    // change reaches the client.
    void makeClient() { client = std::make_unique<ClubLogClient>(*logbooks, settings, transport); }

    void TearDown() override
    {
        // Work on the client's queue is finished first, then what it left on the main queue, while
        // the client still exists. The sessions go after the client that uses them, and the server
        // after the sessions.
        transport.queue->drain(TestWait::limit);
        drainAll();
        client.reset();
        fileSession.reset();
        realTimeSession.reset();
        logbooks.reset();
        server.reset();
        AdifJobFixture::TearDown();
    }

    // A logged contact of the station W1AW with the call on 20 m FT8.
    QSORecord logContact(const QString &call, const QString &comment = QString())
    {
        // ADIF fields carry their length: "nice signal" becomes <COMMENT:11>nice signal. Without a
        // comment the field is left out, so the contact starts with empty comments. QSL_SENT is Y
        // from the start, which lets tests see whether a stamp was added to it.
        const QString extra = QStringLiteral("<STATION_CALLSIGN:4>W1AW<QSL_SENT:1>Y")
            + (comment.isEmpty() ? QString() : QStringLiteral("<COMMENT:%1>%2").arg(comment.size()).arg(comment));
        // Goes through an import rather than building an object, so the contact also has a
        // database row that column() can read.
        importFile(writeAdif(QStringLiteral("seed-%1.adi").arg(call), {record(call, "20240101 120000", "14.074", "FT8", extra)}),
                   false);
        // Returns the first contact with this call, so a test should use each call once. A null
        // result means the import brought nothing in, which callers check before going on.
        for (const QSORecord &qso : source->getFullLogArrayPointer())
            if (qso->call() == call)
                return qso;
        return nullptr;
    }

    // The value comes back in quoted SQL form: a text is wrapped in single quotes, and an empty
    // one reads as two quotes.
    QString column(const QString &name, const QString &call) const
    {
        return sql(QStringLiteral("SELECT %1 FROM %2 WHERE call = '%3';").arg(name, table(), call));
    }

    // Matches a whole status line, not a part of one. Lines are kept from earlier steps, so
    // waiting for a text that was already reported ends at once; tests that repeat an upload count
    // sounds instead.
    bool waitForStatus(const QString &text) const
    {
        return TestWait::until([&] { return fake.clubLogStatus.contains(text); });
    }

    static inline std::unique_ptr<TestCertificates> tls;
    std::unique_ptr<FakeClubLog> server;
    OnlineLogbookSettings settings;
    FakeOnlineLogbookHost fake;
    std::unique_ptr<URLSession> fileSession;
    std::unique_ptr<URLSession> realTimeSession;
    std::unique_ptr<OnlineLogbooks> logbooks;
    // Holds plain pointers to the two sessions above, which the fixture owns and which have to
    // outlive the client.
    ClubLogClient::Transport transport;
    QString temporaryFolder;
    std::unique_ptr<ClubLogClient> client;
};

// ---- Credentials ----

TEST_F(ClubLogClientTest, CredentialCheckNamesWhatIsMissingAndKeepsWhatItTested)
{
    struct Case
    {
        // title is the heading of the alert or notification, status the shorter line for the
        // status display. The lists hold the tabs the host is asked to open: main tab 0 for a
        // missing call, preferences tab 5 for a missing password or email.
        QString station, password, email, title, status;
        QList<int> mainTabs, prefsTabs;
    };
    const QList<Case> cases{
        {QString(), QStringLiteral("pw"), QStringLiteral("a@b"), QStringLiteral("Call Sign Missing"),
         QStringLiteral("Missing Call Sign"), {0}, {}},
        {QStringLiteral("W1AW"), QString(), QStringLiteral("a@b"), QStringLiteral("Club Log Password Missing"),
         QStringLiteral("Missing Password"), {}, {5}},
        {QStringLiteral("W1AW"), QStringLiteral("pw"), QString(), QStringLiteral("Club Log Email Address Missing"),
         QStringLiteral("Missing Email Address"), {}, {5}},
    };
    for (const Case &c : cases) {
        alerts.clear();
        fake.mainTabs.clear();
        fake.prefsTabs.clear();
        fake.station = c.station;
        fake.clubPassword = c.password;
        fake.clubEmail = c.email;
        // clubLogInUse answers without reporting; the single alert counted below comes from
        // clubLogPrefsHaveBeenSet. Its argument is the number of contacts: 1 brings an alert, 2 a
        // notification.
        EXPECT_FALSE(logbooks->clubLogInUse());
        EXPECT_FALSE(logbooks->clubLogPrefsHaveBeenSet(1));
        // The alert is raised through a queue, so it can be counted only after draining.
        drainAll();
        ASSERT_EQ(alerts.size(), 1) << c.title.toStdString();
        EXPECT_EQ(alerts.first().message, c.title);
        EXPECT_EQ(fake.clubLogStatus.last(), c.status);
        // As vectors: comparing two empty lists trips the sanitizer in Qt's own code.
        const auto asVector = [](const QList<int> &list) { return std::vector<int>(list.begin(), list.end()); };
        EXPECT_EQ(asVector(fake.mainTabs), asVector(c.mainTabs));
        EXPECT_EQ(asVector(fake.prefsTabs), asVector(c.prefsTabs));
    }
    // In a batch the report is a notification.
    alerts.clear();
    // The last case is still in force, so it is again the email address that is missing.
    EXPECT_FALSE(logbooks->clubLogPrefsHaveBeenSet(2));
    drainAll();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(fake.notifications.last().first(), QStringLiteral("Club Log Email Address Missing"));

    fake.clubEmail = QStringLiteral("op@example.org");
    EXPECT_TRUE(logbooks->clubLogInUse());
    EXPECT_TRUE(logbooks->clubLogPrefsHaveBeenSet(1));
    // A check that succeeds leaves the tested values here, from where the uploads take them.
    EXPECT_EQ(logbooks->clubLogCredentials().stationCallSign, QStringLiteral("W1AW"));
    EXPECT_EQ(logbooks->clubLogCredentials().password, QStringLiteral("pw"));
    EXPECT_EQ(logbooks->clubLogCredentials().email, QStringLiteral("op@example.org"));
}

// ---- Requests ----

TEST_F(ClubLogClientTest, MultipartBodyIsByteForByteTheServicesLayout)
{
    QByteArray body;
    // The two helpers append to the same body, form fields first and then the file. The true
    // passed here yields the clear field 0; the call with false further down yields 1.
    ClubLogClient::addMultipartVarsToBody(body, "AaB03x", QStringLiteral("Vellumar.ADI"), true,
                                          {QStringLiteral("op@example.org"), QStringLiteral("p&ss=wörd"),
                                           QStringLiteral("W1AW"), kApiKey});
    QNetworkRequest request;
    const QByteArray file = "<CALL:4>K1AB<EOR>\n";
    ClubLogClient::addMultipartDataToBody(body, request, file, QStringLiteral("file"), QStringLiteral("Vellumar.ADI"),
                                          QStringLiteral("text/plain"), "AaB03x");
    // Spelled out by hand rather than built with the client's helpers. The boundary appears twice
    // in a row where the parts meet, since the fields end with one and the file part opens with
    // its own. The ö is written as its two UTF-8 bytes, and the file length is 18: 8 for the CALL
    // tag, 4 for K1AB, 5 for EOR and 1 for the newline.
    const QByteArray expected =
        "\r\n--AaB03x\r\n"
        "content-disposition: form-data; name=\"email\"\r\n\r\nop@example.org\r\n--AaB03x\r\n"
        "content-disposition: form-data; name=\"password\"\r\n\r\np&ss=w\xc3\xb6rd\r\n--AaB03x\r\n"
        "content-disposition: form-data; name=\"callsign\"\r\n\r\nW1AW\r\n--AaB03x\r\n"
        "content-disposition: form-data; name=\"api\"\r\n\r\n5c38699c1e2317714920553e827a16eccafa94c5\r\n--AaB03x\r\n"
        "content-disposition: form-data; name=\"file\"\r\n\r\nVellumar.ADI\r\n--AaB03x\r\n"
        "content-disposition: form-data; name=\"clear\"\r\n\r\n0\r\n--AaB03x\r\n"
        "--AaB03x\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"Vellumar.ADI\"\r\n"
        "Content-Length: 18\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Transfer-Encoding: binary\r\n"
        "\r\n"
        "<CALL:4>K1AB<EOR>\n"
        "\r\n"
        "--AaB03x--\r\n\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_EQ(request.rawHeader("Content-Type"), QByteArray("multipart/form-data; boundary=AaB03x"));
    // The header counts the whole body, fields included, so the file part has to be added after
    // them.
    EXPECT_EQ(request.rawHeader("Content-Length"), QByteArray::number(expected.size()));

    QByteArray replace;
    ClubLogClient::addMultipartVarsToBody(replace, "AaB03x", QStringLiteral("Vellumar.ADI"), false, {});
    EXPECT_TRUE(replace.endsWith("name=\"clear\"\r\n\r\n1\r\n--AaB03x\r\n"));

    // The id is the band name without its unit: 20M gives 20 and 70CM gives 70. An empty band
    // gives an empty id, which the delete test relies on for its contact without a band.
    for (const auto &[band, id] : {std::pair{"20M", "20"}, {"70CM", "70"}, {"2M", "2"}, {"", ""}})
        EXPECT_EQ(ClubLogClient::bandId(QLatin1String(band)), QLatin1String(id)) << band;
}

// ---- Real-time upload ----

TEST_F(ClubLogClientTest, RealTimeUploadPostsTheSixFieldsAndStampsTheComments)
{
    // Stops the clock at a known instant so the stamp can be compared literally. It shows minutes,
    // so the 20 seconds do not appear in it.
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 20), QTimeZone::utc()));
    const QSORecord qso = logContact(QStringLiteral("K1AB"), QStringLiteral("nice signal"));
    ASSERT_TRUE(qso);
    // Posting directly skips the check that the menu commands make themselves, so it is made here
    // to put the credentials in place.
    ASSERT_TRUE(logbooks->clubLogPrefsHaveBeenSet(1));
    server->answerBody(QStringLiteral("/realtime.php"), QStringLiteral("Upload OK, thank you"));
    LogCapture log;

    client->postOneQSOToClubLog(qso, false, true, 1);
    ASSERT_TRUE(waitForStatus(QStringLiteral("K1AB Uploaded to Club Log")));
    ASSERT_EQ(server->requests().size(), 1);
    const QJsonObject request = server->requests().first();
    EXPECT_EQ(request.value("path").toString(), QStringLiteral("/realtime.php"));
    EXPECT_EQ(request.value("content_type").toString(), QStringLiteral("application/x-www-form-urlencoded charset=utf-8"));
    EXPECT_EQ(request.value("length").toString().toInt(), FakeClubLog::raw(request).size());
    const QJsonObject fields = FakeClubLog::fields(request);
    // QJsonObject returns its keys sorted, so this proves which fields were sent, not their order
    // in the body.
    EXPECT_EQ(fields.keys(), (QStringList{"adif", "api", "callsign", "email", "password", "submit"}));
    EXPECT_EQ(fields.value("email").toString(), QStringLiteral("op@example.org"));
    // The password contains & and =, the two characters that separate form fields. It arrives in
    // one piece only if it was percent-encoded.
    EXPECT_EQ(fields.value("password").toString(), QStringLiteral("p&ss=word"));
    EXPECT_EQ(fields.value("callsign").toString(), QStringLiteral("W1AW"));
    EXPECT_EQ(fields.value("api").toString(), kApiKey);
    EXPECT_EQ(fields.value("submit").toString(), QStringLiteral("Submit"));
    EXPECT_TRUE(fields.value("adif").toString().contains(QStringLiteral("<CALL:4>K1AB")));
    EXPECT_TRUE(fields.value("adif").toString().endsWith(QStringLiteral("<EOR>\n")));
    drainAll();
    // The stamp is added to the existing comment after a comma. A contact without a comment gets
    // the stamp alone, as K2CD does in the file upload test.
    EXPECT_EQ(qso->comments(), QStringLiteral("nice signal, Uploaded to Club Log 2024-05-01 13:45"));
    // The stamp has to reach the stored row too, not just the object in memory.
    EXPECT_EQ(column(QStringLiteral("comments"), QStringLiteral("K1AB")),
              QStringLiteral("'nice signal, Uploaded to Club Log 2024-05-01 13:45'"));
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Y"));
    EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("ok")});
    ASSERT_EQ(fake.notifications.size(), 1);
    EXPECT_EQ(fake.notifications.first(),
              (QStringList{QStringLiteral("K1AB Uploaded to Club Log"), QStringLiteral("QSO with K1AB Uploaded to Club Log"),
                           QStringLiteral("/thumbs/K1AB")}));
    EXPECT_TRUE(alerts.isEmpty());
    // Neither the key nor the password reaches the log.
    const QString logged = log.lines().join(QLatin1Char('\n'));
    EXPECT_FALSE(logged.contains(kApiKey));
    EXPECT_FALSE(logged.contains(QStringLiteral("p&ss=word")));
    // In the encoded form & becomes %26, so this covers a log line that shows the request body as
    // sent.
    EXPECT_FALSE(logged.contains(QStringLiteral("p%26ss")));

    // Both switches off: the contact stays as it was.
    fake.clubComments = false;
    server->answerBody(QStringLiteral("/realtime.php"), QStringLiteral("OK"));
    client->postOneQSOToClubLog(qso, false, false, 1);
    // The status text would be the same as for the first upload and is already in the list, so the
    // wait counts sounds: one from before and one for this upload.
    ASSERT_TRUE(TestWait::until([&] { return fake.soundsPlayed.size() == 2; }));
    drainAll();
    EXPECT_EQ(qso->comments(), QStringLiteral("nice signal, Uploaded to Club Log 2024-05-01 13:45"));
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Y"));

    // The QSL switch alone stamps qsl_sent.
    fake.clubMarkQSL = true;
    server->answerBody(QStringLiteral("/realtime.php"), QStringLiteral("OK"));
    client->postOneQSOToClubLog(qso, false, false, 1);
    ASSERT_TRUE(TestWait::until([&] { return fake.soundsPlayed.size() == 3; }));
    drainAll();
    // Stamped in the same way as a comment: the old value Y stays in front.
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Y, Uploaded to Club Log 2024-05-01 13:45"));
}

// Whatever the text, a non-2xx answer is a failure; a refused transfer is
// reported as a refused reply is; nothing is stamped.
TEST_F(ClubLogClientTest, RefusedAndFailedRealTimeUploadsAreReportedAndStampNothing)
{
    const QSORecord qso = logContact(QStringLiteral("K1AB"));
    ASSERT_TRUE(logbooks->clubLogPrefsHaveBeenSet(1));
    struct Case
    {
        QJsonObject answer;
        QString shown; // what follows the error head
    };
    // In order: a refusal in words, an empty reply, bytes that are not valid UTF-8, an error
    // status with an accepting text, and a connection closed without a reply. In the third, ff and
    // fe each become a replacement character and 4e 6f reads as No. The last leaves shown empty,
    // so only the fixed head of the message is compared.
    const QList<Case> cases{
        {QJsonObject{{"body", "Invalid login"}}, QStringLiteral("Invalid login")},
        {QJsonObject{{"body", ""}}, QStringLiteral("empty reply")},
        {QJsonObject{{"hex", "ff fe 4e 6f"}}, QStringLiteral("\ufffd\ufffdNo")},
        {QJsonObject{{"status", 500}, {"body", "OK"}}, QStringLiteral("HTTP Error: 500 HTTP 500")},
        {QJsonObject{{"close", true}}, QString()},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the wait below cannot be met by the alert of the case before.
        alerts.clear();
        fake.soundsPlayed.clear();
        server->answer(QStringLiteral("/realtime.php"), c.answer);
        client->postOneQSOToClubLog(qso, false, false, 1);
        ASSERT_TRUE(TestWait::until([&] { return !alerts.isEmpty(); })) << c.shown.toStdString();
        EXPECT_EQ(alerts.first().message, QStringLiteral("Club Log Error"));
        EXPECT_TRUE(alerts.first().informativeText.startsWith(
            QStringLiteral("Error Uploading K1AB and W1AW to Club Log: ") + c.shown))
            << alerts.first().informativeText.toStdString();
        EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("error")});
    }
    // Checked once after all five failures: neither the object nor the row has gained a stamp.
    EXPECT_EQ(qso->comments(), QString());
    EXPECT_EQ(column(QStringLiteral("comments"), QStringLiteral("K1AB")), QStringLiteral("''"));
}

TEST_F(ClubLogClientTest, UnwritableTemporaryFolderIsReportedAndNothingIsSent)
{
    const QSORecord qso = logContact(QStringLiteral("K1AB"));
    ASSERT_TRUE(logbooks->clubLogPrefsHaveBeenSet(1));
    // The folder takes effect through a new client, since the one from SetUp was made with the
    // writable folder.
    transport.temporaryFolder = QStringLiteral("/nonexistent/vellumar-no-such-folder");
    makeClient();
    // This call writes a file even for one contact, so it meets the missing folder before anything
    // is sent.
    client->postQSOsToClubLog(QSOList{qso}, false, false);
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.at(0).message, QStringLiteral("Club Log Upload Error"));
    EXPECT_TRUE(fake.clubLogStatus.first().startsWith(QStringLiteral("Error opening: /nonexistent/")));
    EXPECT_TRUE(server->requests().isEmpty());
}

// ---- File upload ----

TEST_F(ClubLogClientTest, FileUploadSendsOneMultipartFileAndLeavesNoTemporaryFile)
{
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(13, 45), QTimeZone::utc()));
    const QSORecord first = logContact(QStringLiteral("K1AB"), QStringLiteral("nice signal"));
    const QSORecord second = logContact(QStringLiteral("K2CD"));
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(logbooks->clubLogPrefsHaveBeenSet(2));
    server->answerBody(QStringLiteral("/putlogs.php"), QStringLiteral("Upload accepted; processing"));

    client->postQSOsToClubLog(QSOList{first, second}, true, false);
    // A completed file upload plays ding, where a real-time upload plays ok.
    ASSERT_TRUE(TestWait::until([&] { return fake.soundsPlayed.contains(QStringLiteral("ding")); }));
    ASSERT_EQ(server->requests().size(), 1);
    const QJsonObject request = server->requests().first();
    EXPECT_EQ(request.value("path").toString(), QStringLiteral("/putlogs.php"));
    EXPECT_EQ(request.value("content_type").toString(), QStringLiteral("multipart/form-data; boundary=AaB03x"));
    const QByteArray raw = FakeClubLog::raw(request);
    EXPECT_EQ(request.value("length").toString().toInt(), raw.size());
    const QByteArray head = "\r\n--AaB03x\r\ncontent-disposition: form-data; name=\"email\"\r\n\r\nop@example.org\r\n--AaB03x\r\n"
                            "content-disposition: form-data; name=\"password\"\r\n\r\np&ss=word\r\n--AaB03x\r\n";
    EXPECT_TRUE(raw.startsWith(head));
    EXPECT_TRUE(raw.contains("name=\"clear\"\r\n\r\n0\r\n--AaB03x\r\n--AaB03x\r\nContent-Disposition: form-data; "
                             "name=\"file\"; filename=\"Vellumar.ADI\"\r\n"));
    // The marker searched for is 37 bytes long, including its two line ends, so fileStart is the
    // first byte of the file itself.
    const qsizetype fileStart = raw.indexOf("Content-Transfer-Encoding: binary\r\n\r\n") + 37;
    const QByteArray fileAndEnd = raw.mid(fileStart);
    ASSERT_TRUE(fileAndEnd.endsWith("\r\n--AaB03x--\r\n\r\n"));
    // The closing boundary with its line ends is 16 bytes: 2, then 10 for the boundary and its
    // dashes, then 4. The assertion above makes sure that these are the bytes cut off.
    const QByteArray file = fileAndEnd.chopped(16);
    EXPECT_TRUE(raw.contains("Content-Length: " + QByteArray::number(file.size()) + "\r\n"));
    EXPECT_EQ(file.count("<EOR>"), 2);
    // One ADIF header stands before the first record, and the contacts follow in the order of the
    // list.
    EXPECT_LT(file.indexOf("<EOH>"), file.indexOf("K1AB"));
    EXPECT_LT(file.indexOf("K1AB"), file.indexOf("K2CD"));
    drainAll();
    // The temporary file has to be gone after a success; the drain above lets the handling of the
    // reply finish first.
    EXPECT_TRUE(QDir(temporaryFolder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(first->comments(), QStringLiteral("nice signal, Uploaded to Club Log 2024-05-01 13:45"));
    EXPECT_EQ(column(QStringLiteral("comments"), QStringLiteral("K2CD")),
              QStringLiteral("'Uploaded to Club Log 2024-05-01 13:45'"));
    // The last entry is empty for a batch; a single contact has its thumbnail path there.
    EXPECT_EQ(fake.notifications.last(), (QStringList{QStringLiteral("2 QSOs Uploaded"),
                                                      QStringLiteral("2 QSOs were Uploaded to Club Log"), QString()}));

    // A refusal is reported; an error page is no acceptance.
    alerts.clear();
    server->answer(QStringLiteral("/putlogs.php"), {{"status", 403}, {"body", "Upload accepted"}});
    server->answerBody(QStringLiteral("/putlogs.php"), QStringLiteral("Invalid callsign"));
    client->postQSOsToClubLog(QSOList{first, second}, false, true);
    // Waiting for the first reply before posting again makes sure that each upload meets the
    // answer meant for it. The 403 counts as a failure although its text is one of acceptance.
    ASSERT_TRUE(waitForStatus(QStringLiteral("HTTP Error: 403 HTTP 403")));
    client->postQSOsToClubLog(QSOList{first, second}, false, true);
    ASSERT_TRUE(waitForStatus(QStringLiteral("Invalid callsign")));
    drainAll();
    EXPECT_TRUE(alerts.isEmpty()); // two contacts: a notification
    EXPECT_EQ(fake.notifications.last().first(), QStringLiteral("Club Log Error"));
    // Still the one stamp from the first upload; the two refused ones added nothing.
    EXPECT_EQ(first->comments(), QStringLiteral("nice signal, Uploaded to Club Log 2024-05-01 13:45"));
}

// ---- Delete and update ----

TEST_F(ClubLogClientTest, DeleteSendsEachContactsBandAndOnlyAWholeQsoDeletedCounts)
{
    const QSORecord a = logContact(QStringLiteral("K1AB"));
    const QSORecord b = logContact(QStringLiteral("K2CD"));
    const QSORecord c = logContact(QStringLiteral("K3EF"));
    const QSORecord none = logContact(QStringLiteral("K4GH"));
    ASSERT_TRUE(a && b && c && none);
    // The deletes take their band from band_rx, so it is set here to three known bands and, for
    // the last contact, to none.
    a->setBand_rx(QStringLiteral("20M"));
    b->setBand_rx(QStringLiteral("70CM"));
    c->setBand_rx(QStringLiteral("2M"));
    none->setBand_rx(QString());
    ASSERT_TRUE(logbooks->clubLogPrefsHaveBeenSet(3));
    // Three answers for four contacts, as the one without a band is never sent. The first ends in
    // a blank and so is not the exact text that counts as a deletion.
    server->answerBody(QStringLiteral("/delete.php"), QStringLiteral("QSO Deleted "));
    server->answerBody(QStringLiteral("/delete.php"), QStringLiteral("QSO Deleted"));
    server->answerBody(QStringLiteral("/delete.php"), QStringLiteral("QSO Deleted"));

    client->postDeleteClubLogQSOs(QSOList{none, a, b, c}, false);
    // Each contact gives one status line, including the one reported without a request: three
    // requests, four lines.
    ASSERT_TRUE(TestWait::until([&] { return server->requests().size() == 3 && fake.clubLogStatus.size() == 4; }));
    drainAll();
    QMap<QString, QString> bands;
    for (const QJsonObject &request : server->requests()) {
        const QJsonObject fields = FakeClubLog::fields(request);
        EXPECT_EQ(fields.value("submit").toString(), QStringLiteral("Delete QSO"));
        EXPECT_EQ(fields.value("api").toString(), kApiKey);
        EXPECT_EQ(fields.value("datetime").toString(), QStringLiteral("2024-01-01 12:00:00"));
        // Keyed by call because the requests may arrive in any order.
        bands.insert(fields.value("dxcall").toString(), fields.value("bandid").toString());
    }
    EXPECT_EQ(bands, (QMap<QString, QString>{{"K1AB", "20"}, {"K2CD", "70"}, {"K3EF", "2"}}));
    EXPECT_TRUE(fake.clubLogStatus.contains(QStringLiteral("Club Log Delete K4GH Error: the contact has no band")));
    // The blank-ended answer went to whichever request came first.
    EXPECT_EQ(fake.notifications.size(), 1);
    // The one notification is for the answer with the blank; the contact without a band is told in
    // the status lines alone.
    EXPECT_EQ(fake.notifications.first().first(), QStringLiteral("Club Log Delete Error"));
    EXPECT_EQ(fake.notifications.first().at(1), QStringLiteral("QSO Deleted "));
    // The success sound only for the list's last contact, if its answer was a success.
    const bool lastDeleted = fake.clubLogStatus.contains(QStringLiteral("K3EF Deleted from Club Log"));
    // Either count can be right: if K3EF received the answer with the blank, its deletion failed
    // and no sound is played; otherwise there is one.
    EXPECT_EQ(fake.soundsPlayed.count(QStringLiteral("ok")), lastDeleted ? 1 : 0);
}

// The upload of an update goes once the delete has been answered, even a
// slow one, and reads as an update.
TEST_F(ClubLogClientTest, UpdateUploadsAgainOnlyAfterTheDeleteIsAnswered)
{
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(13, 45), QTimeZone::utc()));
    const QSORecord qso = logContact(QStringLiteral("K1AB"));
    qso->setBand_rx(QStringLiteral("20M"));
    // The delay keeps the delete open long enough that an upload which did not wait would reach
    // the server first.
    server->answer(QStringLiteral("/delete.php"), {{"delay", 2.5}, {"body", "QSO Deleted"}});
    server->answerBody(QStringLiteral("/realtime.php"), QStringLiteral("OK"));

    client->updateQSOOnClubLog(QSOList{qso});
    ASSERT_TRUE(TestWait::until([&] { return fake.clubLogStatus.contains(QStringLiteral("K1AB Updated in Club Log")); }));
    const QList<QJsonObject> requests = server->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0).value("path").toString(), QStringLiteral("/delete.php"));
    EXPECT_EQ(requests.at(1).value("path").toString(), QStringLiteral("/realtime.php"));
    // Both times are noted by the server: the upload was received no earlier than the delete was
    // answered.
    EXPECT_GE(requests.at(1).value("received").toDouble(), requests.at(0).value("answered").toDouble());
    drainAll();
    // An update has its own wording, and with no earlier comment the stamp stands alone, without a
    // comma.
    EXPECT_EQ(qso->comments(), QStringLiteral("Updated in Club Log 2024-05-01 13:45"));
    EXPECT_EQ(fake.notifications.last().first(), QStringLiteral("K1AB Updated in Club Log"));

    // A failed delete still lets the upload go.
    server->answer(QStringLiteral("/delete.php"), {{"status", 500}});
    server->answerBody(QStringLiteral("/realtime.php"), QStringLiteral("OK"));
    // With true the upload follows the delete; the delete test passes false and sees no upload.
    client->postDeleteClubLogQSOs(QSOList{qso}, true);
    // The server keeps its earlier requests, so two from the update and two from this call make
    // four, and the new upload is at index 3.
    ASSERT_TRUE(TestWait::until([&] { return server->requests().size() == 4; }));
    EXPECT_EQ(server->requests().at(3).value("path").toString(), QStringLiteral("/realtime.php"));
}

// ---- Menu commands ----

TEST_F(ClubLogClientTest, MenuCommandsTakeOneContactRealTimeAndAskAboveAHundred)
{
    const QSORecord qso = logContact(QStringLiteral("K1AB"));
    server->answerBody(QStringLiteral("/realtime.php"), QStringLiteral("OK"));
    // A single contact goes to the real-time page, not through a file.
    client->uploadSelectedQSOsToClubLog(QSOList{qso});
    ASSERT_TRUE(waitForStatus(QStringLiteral("K1AB Uploaded to Club Log")));
    EXPECT_EQ(server->requests().first().value("path").toString(), QStringLiteral("/realtime.php"));
    EXPECT_TRUE(FakeClubLog::fields(server->requests().first()).contains(QStringLiteral("adif")));

    for (const auto &command : {&ClubLogClient::uploadSelectedQSOsToClubLog, &ClubLogClient::updateQSOOnClubLog,
                                &ClubLogClient::deleteQSOOnClubLog})
        (client.get()->*command)(QSOList{});
    drainAll();
    // One alert for each of the three commands, which also shows that the upload before them
    // raised none.
    EXPECT_EQ(alerts.size(), 3);
    for (const UserAlert &alert : alerts)
        EXPECT_EQ(alert.message, QStringLiteral("Nothing Selected"));

    QSOList many;
    // The same contact 101 times is enough, since it is the length of the list that counts: 101 is
    // the first number above the limit of 100.
    for (int i = 0; i < 101; ++i)
        many.append(qso);
    alerts.clear();
    // Uploading has no way to go on above the limit, whereas update and delete ask first.
    client->uploadSelectedQSOsToClubLog(many);
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Too Many Selected"));
    EXPECT_EQ(alerts.first().informativeText,
              QStringLiteral("Please select 100 or fewer QSOs to upload in the Log Panel or export to ADIF and upload"));

    // "Stop" ends; "Update" and "Delete" go on to the credential check,
    // which tells by notification in a batch.
    fake.clubPassword.clear();
    alerts.clear();
    // The answer is the index of the button: 0 is Stop, 1 is Update or Delete. With the password
    // cleared, a command that goes on ends at the credential check, so nothing is sent.
    alertAnswer = 0;
    client->updateQSOOnClubLog(many);
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message,
              QStringLiteral("It is recommended that you update 100 or fewer Log Entries in Club Log at a time"));
    EXPECT_EQ(alerts.first().informativeText, QStringLiteral("(You have selected 101)"));
    EXPECT_EQ(alerts.first().buttons, (QStringList{QStringLiteral("Stop"), QStringLiteral("Update")}));
    // The empty case is tested first because last() must not be called on an empty list.
    EXPECT_TRUE(fake.notifications.isEmpty() || fake.notifications.last().first() != QStringLiteral("Club Log Password Missing"));
    alertAnswer = 1;
    for (const auto &command : {&ClubLogClient::updateQSOOnClubLog, &ClubLogClient::deleteQSOOnClubLog}) {
        // Cleared for each command, so the notification found below belongs to this one.
        fake.notifications.clear();
        (client.get()->*command)(many);
        drainAll();
        ASSERT_FALSE(fake.notifications.isEmpty());
        EXPECT_EQ(fake.notifications.last().first(), QStringLiteral("Club Log Password Missing"));
    }
    EXPECT_EQ(alerts.last().buttons, (QStringList{QStringLiteral("Stop"), QStringLiteral("Delete")}));
    // Still just the single upload from the start: no list of 101 contacts led to a request.
    EXPECT_EQ(server->requests().size(), 1);
}

} // namespace
