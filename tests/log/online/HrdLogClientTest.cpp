/*
 * Drives an HrdLogClient against a local HTTPS service that records the posted forms and hands out
 * queued answers, and checks what is sent, how replies are judged and what the operator sees. The
 * base fixture supplies a real log and gathers alerts, while the host fake gathers status lines,
 * notifications, sounds and opened tabs. A test queues the answer first, then issues the command,
 * waits for a visible result, drains the queued work and compares. The server is created anew in
 * SetUp, so request numbers start at 0 in each test.
 */
#include "log/online/HrdLogClient.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "platform/Clock.h"
#include "platform/URLSession.h"
#include "tests/updates/FakeUpdateServer.h"
#include "tests/log/exchange/AdifJobFixture.h"
#include "tests/log/online/FakeOnlineLogbookHost.h"
#include "tests/log/online/ScriptedServiceFake.h"
#include "tests/support/LogCapture.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// The & and = separate fields in a form body, so this value comes back whole only if the client
// percent-encodes it. Sent raw, Code would arrive as "s3cr" beside a stray field t with "c0de".
const QString kCode = QStringLiteral("s3cr&t=c0de");

// The python stand-in of the HRDLOG entry and on-air pages over TLS.
class FakeHrdLog : public ScriptedServiceFake
{
public:
    // The two paths are the ones the client posts to: insert, update and delete go to the entry
    // page, the on-air report to the other.
    explicit FakeHrdLog(const TestCertificates &tls)
        : ScriptedServiceFake(tls, QStringLiteral("fake_scripted_service.py"), QStringLiteral("hrdlog-server"),
                              {QStringLiteral("/NewEntry.aspx"), QStringLiteral("/OnAir.aspx")})
    {
    }
    // The port is known once the script runs, so the address can't be put into the settings before
    // the server has started.
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }
    void answer(const QJsonObject &one) const { appendAnswer(one); }
    void answerBody(const QString &body) const { appendAnswer(QJsonObject{{"body", body}}); }
    // value() gives an empty object for a request that was never received, so a wrong index ends
    // as a failed comparison and not as an access past the list.
    QJsonObject fields(int request) const { return requests().value(request).value(QStringLiteral("fields")).toObject(); }
    QString field(int request, const char *name) const { return fields(request).value(QLatin1String(name)).toString(); }
    QString value(int request, const char *key) const { return requests().value(request).value(QLatin1String(key)).toString(); }
};

// Certificates are shared by the whole suite; the server, session, logbooks and client are built
// again for each test, so status lines, answers and request counts don't carry over.
class HrdLogClientTest : public AdifJobFixture
{
protected:
    static void SetUpTestSuite() { tls = std::make_unique<TestCertificates>(TestCertificates::make()); }
    static void TearDownTestSuite() { tls.reset(); }

    // Builds from the bottom up: the base fixture's log, the server, the settings that hold its
    // address, the session, the logbooks, and last the client that is given all of them. A failed
    // ASSERT here makes gtest skip the test body but still run TearDown, which copes because
    // resetting an empty unique_ptr does nothing.
    void SetUp() override
    {
        AdifJobFixture::SetUp();
        ASSERT_TRUE(tls->ok);
        server = std::make_unique<FakeHrdLog>(*tls);
        ASSERT_TRUE(server->isRunning());
        // The configured address ends in a slash. The first upload test expects the path
        // /NewEntry.aspx, so the client must not join the page name with a second slash.
        settings.hrdLogServerUrl.set(server->url() + QStringLiteral("/"));
        fake.hrdLogCode = kCode;
        fake.adif = &adifHost;
        // The generous limits keep a slow machine from turning a late answer into a failed
        // command. The trailing underscore is there because long is a keyword.
        URLSession::Configuration long_;
        long_.requestTimeout = std::chrono::seconds(60);
        long_.resourceTimeout = std::chrono::seconds(90);
        session = std::make_unique<URLSession>(QStringLiteral("test.hrdlog"), long_);
        logbooks = std::make_unique<OnlineLogbooks>(fake, *source);
        transport.session = session.get();
        transport.queue = DispatchQueue::createSerial(QStringLiteral("test.hrdlog.queue"));
        // The fake's certificate comes from an authority made for the tests, which the system's
        // store does not know, so it is handed over as an extra one for the TLS handshake to
        // succeed.
        transport.extraCaCertificates = QSslCertificate::fromPath(tls->caFile, QSsl::Pem);
        HrdLogClient::Waits waits;
        // One millisecond keeps the tests that send several contacts short. The spacing test
        // builds its own client with a measurable wait.
        waits.batchSpacing = std::chrono::milliseconds(1);
        client = std::make_unique<HrdLogClient>(*logbooks, settings, transport, waits);
    }

    // The client was built on the session, the logbooks and the settings, so it goes before them.
    // The logbooks were built on the base fixture's source, so the base is torn down last.
    void TearDown() override
    {
        client.reset();
        session.reset();
        logbooks.reset();
        server.reset();
        AdifJobFixture::TearDown();
    }

    // Imports a one-record ADIF file and then looks the contact up by its call, so the result is
    // the record held by the log and a test can read the stamps the client puts on it. The call is
    // part of the file name, which keeps two seeds in one test apart. Null means the import added
    // no such contact.
    QSORecord logContact(const QString &call = QStringLiteral("K1AB"))
    {
        // The number in an ADIF tag is the length of its value: W1AW has four characters, hence
        // the 4.
        importFile(writeAdif(QStringLiteral("seed-%1.adi").arg(call),
                             {record(call, "20240101 120000", "14.074", "FT8", QStringLiteral("<STATION_CALLSIGN:4>W1AW"))}),
                   false);
        for (const QSORecord &qso : source->getFullLogArrayPointer())
            if (qso->call() == call)
                return qso;
        return nullptr;
    }

    // Sends one command and waits for its answer to be shown.
    void send(const QSORecord &qso, int command, const QString &shownStart, int qsosInBatch = 1)
    {
        client->postToHRDLOG(qso, command, true, qsosInBatch);
        // Just the start is compared, as the id from the reply follows it. The last line is what
        // counts, so successive commands need different starts, or a line left by the command
        // before would end the wait at once.
        ASSERT_TRUE(TestWait::until([&] { return fake.hrdLogStatus.last().startsWith(shownStart); }))
            << fake.hrdLogStatus.join(QLatin1Char('|')).toStdString();
        // The status line can show up while other work of the same command, such as saving the
        // stamp, is still queued. Draining lets that finish before the test compares.
        drainAll();
    }

    static inline std::unique_ptr<TestCertificates> tls;
    std::unique_ptr<FakeHrdLog> server;
    OnlineLogbookSettings settings;
    FakeOnlineLogbookHost fake;
    std::unique_ptr<URLSession> session;
    std::unique_ptr<OnlineLogbooks> logbooks;
    // Kept as a member so that a test can build a second client with other waits on the same
    // session and queue.
    HrdLogClient::Transport transport;
    std::unique_ptr<HrdLogClient> client;
};

// The argument of HRDLOGPrefsHaveBeenSet is the batch size: 1 reports a gap with an alert, 3 with
// a notification. With the station call missing the upload code isn't mentioned, so the gaps come
// up one at a time.
TEST_F(HrdLogClientTest, CredentialCheckAsksForTheStationCallThenTheUploadCode)
{
    fake.station.clear();
    // hrdLogInUse just answers. After both rounds there are one alert, one notification and two
    // status lines, which leaves nothing for these calls to have shown.
    EXPECT_FALSE(logbooks->hrdLogInUse());
    EXPECT_FALSE(logbooks->HRDLOGPrefsHaveBeenSet(1));
    fake.station = QStringLiteral("W1AW");
    fake.hrdLogCode.clear();
    EXPECT_FALSE(logbooks->hrdLogInUse());
    EXPECT_FALSE(logbooks->HRDLOGPrefsHaveBeenSet(3)); // a batch: a notification
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Call Sign Missing"));
    EXPECT_EQ(alerts.first().informativeText, QStringLiteral("Please enter your Call sign in the Station Preferences"));
    // One entry in each list: the missing station opens a tab of the main window, the missing code
    // one of the preferences, and neither gap opens both.
    EXPECT_EQ(fake.mainTabs, QList<int>{0});
    ASSERT_EQ(fake.notifications.size(), 1);
    EXPECT_EQ(fake.notifications.first().first(), QStringLiteral("HRDLOG Upload Code Missing"));
    EXPECT_EQ(fake.notifications.first().at(1), QStringLiteral("Please enter your Upload Code in the Lookup Preferences/HRDLOG"));
    EXPECT_EQ(fake.prefsTabs, QList<int>{4});
    EXPECT_EQ(fake.hrdLogStatus, (QStringList{QStringLiteral("Missing Call Sign"), QStringLiteral("Missing Upload Code")}));
    fake.hrdLogCode = kCode;
    EXPECT_TRUE(logbooks->hrdLogInUse());
    EXPECT_TRUE(logbooks->HRDLOGPrefsHaveBeenSet(1));
}

// Insert, update and delete post the station, the code and the record; the
// insert and update stamp the contact, the delete does not.
TEST_F(HrdLogClientTest, InsertUpdateAndDeletePostTheFormAndOnlyUploadsStamp)
{
    // Holding the clock makes the stamp comparable as text. Stamps are cut to the minute, so
    // 05:06:30 is written as 05:06.
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 30), QTimeZone::utc()));
    const QSORecord qso = logContact();
    ASSERT_TRUE(qso);
    LogCapture log;
    // The XML declaration in front shows that the insert tag is searched for in the reply and need
    // not come first.
    server->answerBody(QStringLiteral("<?xml version=\"1.0\"?><insert>123</insert>"));
    send(qso, HrdLogClient::insert, QStringLiteral("W1AW Uploaded"));
    EXPECT_TRUE(fake.hrdLogStatus.contains(QStringLiteral("Uploading W1AW to HRDLOG")));
    EXPECT_EQ(fake.hrdLogStatus.last(), QStringLiteral("W1AW Uploaded to HRDLOG: id=123"));
    const QJsonObject insert = server->requests().first();
    EXPECT_EQ(insert.value("method").toString(), QStringLiteral("POST"));
    EXPECT_EQ(insert.value("path").toString(), QStringLiteral("/NewEntry.aspx"));
    EXPECT_EQ(insert.value("content_type").toString(), QStringLiteral("application/x-www-form-urlencoded"));
    // The length header counts bytes, not characters, so the raw body is turned back into UTF-8
    // before it is measured.
    EXPECT_EQ(insert.value("length").toString().toInt(), insert.value("raw").toString().toUtf8().size());
    EXPECT_EQ(server->field(0, "Callsign"), QStringLiteral("W1AW"));
    EXPECT_EQ(server->field(0, "Code"), kCode);
    EXPECT_EQ(server->field(0, "App"), QStringLiteral("Vellumar"));
    EXPECT_TRUE(server->field(0, "ADIFData").contains(QStringLiteral("<CALL:4>K1AB")));
    EXPECT_TRUE(server->field(0, "ADIFData").endsWith(QStringLiteral("<EOR>\n")));
    // An insert is the command without a Cmd field. Update and delete name theirs, so a Cmd here
    // would change the meaning of the request.
    EXPECT_FALSE(server->fields(0).contains(QStringLiteral("Cmd")));
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Uploaded to HRDLOG 2026-03-04 05:06"));
    EXPECT_EQ(fake.notifications.last(), (QStringList{QStringLiteral("K1AB in HRDLOG"),
                                                      QStringLiteral("W1AW Uploaded to HRDLOG"),
                                                      QStringLiteral("/thumbs/K1AB")}));

    server->answerBody(QStringLiteral("<update>1</update>"));
    // The closing line of an update names the contact, while those of an upload and a delete name
    // the station, so the start to wait for differs.
    send(qso, HrdLogClient::update, QStringLiteral("K1AB Updated"));
    EXPECT_TRUE(fake.hrdLogStatus.contains(QStringLiteral("Updating W1AW in HRDLOG")));
    EXPECT_EQ(fake.hrdLogStatus.last(), QStringLiteral("K1AB Updated in HRDLOG: id=1"));
    EXPECT_EQ(server->field(1, "Cmd"), QStringLiteral("UPDATE"));
    // The key says which entry to replace and the data what to put there. The same record serves
    // as both.
    EXPECT_EQ(server->field(1, "ADIFKey"), server->field(1, "ADIFData"));
    EXPECT_TRUE(server->field(1, "ADIFKey").contains(QStringLiteral("<CALL:4>K1AB")));
    // A new stamp is appended after a comma and doesn't replace the old one, even when both carry
    // the same minute.
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Uploaded to HRDLOG 2026-03-04 05:06, Uploaded to HRDLOG 2026-03-04 05:06"));

    const QString beforeDelete = qso->qsl_sent();
    server->answerBody(QStringLiteral("<delete>1</delete>"));
    send(qso, HrdLogClient::remove, QStringLiteral("W1AW Deleted"));
    EXPECT_TRUE(fake.hrdLogStatus.contains(QStringLiteral("Deleting W1AW from HRDLOG")));
    EXPECT_EQ(fake.hrdLogStatus.last(), QStringLiteral("W1AW Deleted from HRDLOG: id=1"));
    EXPECT_EQ(server->field(2, "Cmd"), QStringLiteral("DELETE"));
    EXPECT_TRUE(server->field(2, "ADIFKey").contains(QStringLiteral("<CALL:4>K1AB")));
    EXPECT_FALSE(server->fields(2).contains(QStringLiteral("ADIFData")));
    EXPECT_EQ(qso->qsl_sent(), beforeDelete);
    // The row is read as well as the object, which shows that the two upload stamps were saved and
    // that the delete left them alone. The sql helper returns text values in quotes, so the
    // expected text is quoted too.
    EXPECT_EQ(sql(QStringLiteral("SELECT qsl_sent FROM %1 WHERE call = 'K1AB';").arg(table())),
              QLatin1Char('\'') + beforeDelete + QLatin1Char('\''));
    EXPECT_EQ(fake.soundsPlayed, (QStringList{QStringLiteral("ok"), QStringLiteral("ok"), QStringLiteral("ok")}));
    EXPECT_TRUE(alerts.isEmpty());
    // The code was posted three times while the capture ran, and its plain text must not turn up
    // in a log line.
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(kCode));
}

// Works on the parser alone, without the server. The tag looked for depends on the command, so an
// insert reply to an update counts as a refusal. Without a usable tag the text of the error tag is
// the result, or failing that the whole reply; closing and opening tags in the wrong order count
// as no tag.
TEST_F(HrdLogClientTest, RepliesAreJudgedByTheirCommandsTag)
{
    struct Case
    {
        // Bytes rather than a string, so that a reply which is not valid text can be a case as
        // well.
        QByteArray reply;
        int command;
        bool ok;
        QString result;
    };
    // An entry command succeeds when the number in its tag is above zero. Leading blanks and signs
    // are accepted and trailing text is ignored, so "+1x" reads as 1, while "abc" reads as 0. For
    // an insert 0 means a duplicate, but an update shows it as id=0, and -3 is shown as it stands.
    // The on-air reply isn't read as a number: its text is passed on. Empty, undecodable and
    // unknown-command input each has a message of its own.
    const QList<Case> cases{
        {"<insert>42</insert>", HrdLogClient::insert, true, QStringLiteral("id=42")},
        {"<insert> 0</insert>", HrdLogClient::insert, false, QStringLiteral("Duplicate QSO")},
        {"<insert>-3</insert>", HrdLogClient::insert, false, QStringLiteral("id=-3")},
        {"<insert>abc</insert>", HrdLogClient::insert, false, QStringLiteral("Duplicate QSO")},
        {"<insert></insert><error>Invalid code</error>", HrdLogClient::insert, false, QStringLiteral("Invalid code")},
        {"Server is down", HrdLogClient::insert, false, QStringLiteral("Server is down")},
        {"</insert>7<insert>", HrdLogClient::insert, false, QStringLiteral("</insert>7<insert>")},
        {"<update>2</update>", HrdLogClient::update, true, QStringLiteral("id=2")},
        {"<update>0</update>", HrdLogClient::update, false, QStringLiteral("id=0")},
        {"<insert>2</insert>", HrdLogClient::update, false, QStringLiteral("<insert>2</insert>")},
        {"<delete>+1x</delete>", HrdLogClient::remove, true, QStringLiteral("id=1")},
        {"<insert>OK</insert>", HrdLogClient::onAir, true, QStringLiteral("OK")},
        {"<error>No radio</error>", HrdLogClient::onAir, false, QStringLiteral("No radio")},
        {QByteArray(), HrdLogClient::insert, false, QStringLiteral("No Data From Server")},
        {QByteArray("\xff\xfe\xfd", 3), HrdLogClient::insert, false, QStringLiteral("Data From Server did not decode")},
        {"<insert>1</insert>", 4, false, QStringLiteral("Unrecognized command:4")},
    };
    for (const Case &c : cases) {
        QString result;
        EXPECT_EQ(HrdLogClient::parseHRDLOGResult(c.reply, c.command, &result), c.ok) << c.reply.toStdString();
        EXPECT_EQ(result, c.result) << c.reply.toStdString();
    }
}

TEST_F(HrdLogClientTest, RefusedCommandsShowTheResultAfterTheErrorTextAndStampNothing)
{
    const QSORecord qso = logContact();
    struct Case
    {
        QJsonObject answer;
        int command;
        QString shown;
    };
    // The HTTP 500 case carries a body that would count as a success, so the status must be judged
    // before the body. Its text then has no colon, because no result was parsed.
    const QList<Case> cases{
        {QJsonObject{{"body", "<insert>0</insert>"}}, HrdLogClient::insert,
         QStringLiteral("Error Uploading K1AB and W1AW to HRDLOG: Duplicate QSO")},
        {QJsonObject{{"body", "unknown station"}}, HrdLogClient::update,
         QStringLiteral("Error Updating K1AB and W1AW in HRDLOG: unknown station")},
        {QJsonObject{{"body", "<delete>0</delete>"}}, HrdLogClient::remove,
         QStringLiteral("Error Deleting K1AB and W1AW from HRDLOG: id=0")},
        {QJsonObject{{"status", 500}, {"body", "<insert>5</insert>"}}, HrdLogClient::insert,
         QStringLiteral("Error Uploading K1AB and W1AW to HRDLOG HTTP 500")},
        // Last: the network layer may ask again.
        {QJsonObject{{"close", true}}, HrdLogClient::insert, QStringLiteral("Error Uploading K1AB and W1AW to HRDLOG ")},
    };
    for (const Case &c : cases) {
        // Emptied in each round so that the first alert and the single sound belong to the case at
        // hand.
        alerts.clear();
        fake.soundsPlayed.clear();
        server->answer(c.answer);
        client->postToHRDLOG(qso, c.command, true, 1);
        ASSERT_TRUE(TestWait::until([&] { return !alerts.isEmpty(); })) << c.shown.toStdString();
        EXPECT_EQ(alerts.first().message, QStringLiteral("HRDLOG Error"));
        // A closed connection shows what the network layer said after the text.
        EXPECT_TRUE(alerts.first().informativeText.startsWith(c.shown)) << alerts.first().informativeText.toStdString();
        // The text expected for a closed connection ends in a blank, so startsWith would pass even
        // with nothing after it. The trimmed text must therefore be longer than the bare sentence.
        EXPECT_GT(alerts.first().informativeText.trimmed().size(), QStringLiteral("Error Uploading K1AB and W1AW to HRDLOG").size());
        EXPECT_EQ(fake.hrdLogStatus.last(), alerts.first().informativeText);
        EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("error")});
    }
    // One contact went through all the refusals, so a stamp from any of them would show here.
    // Notifications stay empty because a batch of one reports by alert.
    EXPECT_EQ(qso->qsl_sent(), QString());
    EXPECT_TRUE(fake.notifications.isEmpty());

    // A command outside 0 to 3 sends nothing.
    const qsizetype sent = server->requests().size();
    client->postToHRDLOG(qso, 7, true, 1);
    drainAll();
    // Compared with the count taken just before and not with a fixed number, as a repeated request
    // after the closed connection may have added to it.
    EXPECT_EQ(server->requests().size(), sent);
}

TEST_F(HrdLogClientTest, OnAirReportSendsWholeHertzCutInSixtyFourBits)
{
    // The fraction of a hertz is cut, not rounded: 14.0745006 MHz is 14074500.6 Hz and gives
    // 14074500. 14.074 has no exact binary form and must still give 14074000. 2147.483648 MHz is
    // 2147483648 Hz, one more than a signed 32-bit integer holds. Negative values and NaN give 0.
    const QList<QPair<double, qint64>> frequencies{
        {14.0745006, 14074500}, {14.074, 14074000}, {0.0, 0}, {-1.0, 0}, {2147.483648, 2147483648LL},
        {10368.1, 10368100000LL}, {qQNaN(), 0}};
    for (const auto &[megahertz, hertz] : frequencies)
        EXPECT_EQ(HrdLogClient::onAirHertz(megahertz), hertz) << megahertz;

    fake.onAir = OnAirStation{14.0745006, QStringLiteral("USB"), QStringLiteral("Hamlib NET rigctl"), 41.5, -72.25};
    server->answerBody(QStringLiteral("<insert>1</insert>"));
    client->reportOnAirHRDLOG();
    // Read without waiting, since this line is shown before the call returns.
    EXPECT_EQ(fake.hrdLogStatus.first(), QStringLiteral("Sending HRDLOG OnAir message"));
    ASSERT_TRUE(TestWait::until([&] { return fake.hrdLogStatus.last() == QStringLiteral("HRDLOG Station On Air: 1"); }));
    drainAll();
    EXPECT_EQ(server->value(0, "path"), QStringLiteral("/OnAir.aspx"));
    const QJsonObject expected{{"Callsign", "W1AW"}, {"Code", kCode},       {"App", "Vellumar"},
                               {"Frequency", "14074500"}, {"Mode", "USB"}, {"Radio", "Hamlib NET rigctl"},
                               {"Lat", "41.5"},        {"Long", "-72.25"}};
    // Comparing the whole object also rules out extra fields, such as a Cmd.
    EXPECT_EQ(server->fields(0), expected);
    // Unlike the entry commands, a successful on-air report plays no sound.
    EXPECT_TRUE(fake.soundsPlayed.isEmpty());
    ASSERT_EQ(fake.notifications.size(), 1);
    EXPECT_EQ(fake.notifications.first(), (QStringList{QStringLiteral("HRDLOG On Air"),
                                                       QStringLiteral("HRDLOG notified that we are On Air"), QString()}));

    // No radio open: 0.
    fake.onAir = OnAirStation{};
    server->answerBody(QStringLiteral("<insert>1</insert>"));
    client->reportOnAirHRDLOG();
    // Waits for the request and not for a status line, because its Frequency field is all that is
    // checked.
    ASSERT_TRUE(TestWait::until([&] { return server->requests().size() == 2; }));
    EXPECT_EQ(server->field(1, "Frequency"), QStringLiteral("0"));
}

// Each selected contact is sent, the contacts taken when the command
// started; a batch's failures are notifications.
TEST_F(HrdLogClientTest, SelectionCommandsActOnEverySelectedContact)
{
    const QSORecord first = logContact(QStringLiteral("K1AB"));
    const QSORecord second = logContact(QStringLiteral("K2CD"));
    // 101 is the smallest number refused. Repeating one contact is enough, as the size is judged
    // before anything is sent.
    QSOList tooMany;
    for (int i = 0; i < 101; ++i)
        tooMany.append(first);
    client->updateSelectedQSOInHRDLOG({});
    client->deleteSelectedQSOInHRDLOG({});
    client->deleteSelectedQSOInHRDLOG(tooMany);
    client->uploadSelectedQSOToHRDLOG(tooMany);
    drainAll();
    ASSERT_EQ(alerts.size(), 4);
    EXPECT_EQ(alerts.at(0).informativeText, QStringLiteral("Please select the QSOs you want to update in the Log Panel"));
    EXPECT_EQ(alerts.at(1).informativeText,
              QStringLiteral("Please select the QSOs you want to delete from HRDLog in the Log Panel"));
    EXPECT_EQ(alerts.at(2).message, QStringLiteral("Too Many Selected"));
    EXPECT_EQ(alerts.at(2).informativeText, QStringLiteral("Please select 100 or fewer QSOs to delete"));
    EXPECT_EQ(alerts.at(3).informativeText,
              QStringLiteral("Please select 100 or fewer QSOs to upload in the Log Panel or export to ADIF and upload"));
    EXPECT_TRUE(server->requests().isEmpty());

    alerts.clear();
    // One refusal for each of the two contacts. With two in the batch they become notifications,
    // so the alerts must stay empty.
    server->answerBody(QStringLiteral("<delete>0</delete>"));
    server->answerBody(QStringLiteral("<delete>0</delete>"));
    QSOList selection{first, second};
    client->deleteSelectedQSOInHRDLOG(selection);
    selection.clear(); // the table's list changes: the batch keeps its contacts
    ASSERT_TRUE(TestWait::until([&] { return fake.notifications.size() == 2; }));
    drainAll();
    ASSERT_EQ(server->requests().size(), 2);
    // The keys are joined so that the check holds whichever contact was sent first.
    const QString keys = server->field(0, "ADIFKey") + server->field(1, "ADIFKey");
    EXPECT_TRUE(keys.contains(QStringLiteral("<CALL:4>K1AB")) && keys.contains(QStringLiteral("<CALL:4>K2CD")));
    EXPECT_EQ(server->field(1, "Cmd"), QStringLiteral("DELETE"));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(fake.notifications.first().first(), QStringLiteral("HRDLOG Error"));

    server->answerBody(QStringLiteral("<update>1</update>"));
    client->updateSelectedQSOInHRDLOG({second});
    ASSERT_TRUE(TestWait::until([&] { return fake.hrdLogStatus.last() == QStringLiteral("K2CD Updated in HRDLOG: id=1"); }));
    // Index 2 is the third request of this test, after the two deletes; the refused selections
    // sent none.
    EXPECT_EQ(server->field(2, "Cmd"), QStringLiteral("UPDATE"));
}

// A batch is handed to the main thread one contact at a time, in order, the
// injected spacing apart.
TEST_F(HrdLogClientTest, BatchIsHandedOverInOrderTheSpacingApart)
{
    const QSORecord first = logContact(QStringLiteral("K1AB"));
    const QSORecord second = logContact(QStringLiteral("K2CD"));
    HrdLogClient::Waits waits;
    // Long enough to be measured, unlike the fixture's one millisecond, so this test needs a
    // client of its own.
    waits.batchSpacing = std::chrono::milliseconds(300);
    HrdLogClient spaced(*logbooks, settings, transport, waits);
    QElapsedTimer timer;
    QList<qint64> handedAt;
    // The "Uploading" line is shown when a contact is handed over, so noting the time there
    // measures the spacing and not how long the server takes to answer.
    fake.onStatus = [&](const QString &text) {
        if (text == QStringLiteral("Uploading W1AW to HRDLOG"))
            handedAt.append(timer.elapsed());
    };
    server->answerBody(QStringLiteral("<insert>1</insert>"));
    server->answerBody(QStringLiteral("<insert>2</insert>"));
    timer.start();
    spaced.uploadSelectedQSOToHRDLOG({first, second});
    EXPECT_TRUE(handedAt.isEmpty()); // a batch goes through the main queue
    ASSERT_TRUE(TestWait::until([&] { return server->requests().size() == 2 && handedAt.size() == 2; }));
    // The time runs from the start of the batch, so the second contact can't come before 300 ms
    // whenever the first one came. There is no upper bound, as that would depend on the machine.
    EXPECT_GE(handedAt.at(1), 300);
    EXPECT_TRUE(TestWait::until([&] { return fake.notifications.size() == 2; }));
    EXPECT_TRUE(alerts.isEmpty());
}

} // namespace
