/*
 * Runs QrzLogbookClient end to end against a local python TLS server whose replies each test
 * scripts beforehand. The fixture wires the client to a fake application host, real URL sessions,
 * serial queues and a log filled by importing ADIF files. Uploads are checked from both sides: the
 * form fields the server recorded, and the status lines, alerts, notifications and stamps on the
 * contact. Downloads go on through the fixture's confirmation job, so a test can see whether a
 * page was applied before the report date moved. Work finishes asynchronously, so tests wait for a
 * visible effect and then drain the queues before checking the rest.
 */
#include "log/online/OnlineLogbookHost.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "log/online/QrzLogbookClient.h"
#include "platform/Clock.h"
#include "platform/URLSession.h"
#include "tests/updates/FakeUpdateServer.h"
#include "tests/log/exchange/AdifJobFixture.h"
#include "tests/log/online/FakeOnlineLogbookHost.h"
#include "tests/log/online/ScriptedServiceFake.h"
#include "tests/support/LogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

const QString kKey = QStringLiteral("ABCD-1234-EFGH-5678"); // 19 characters

// The python QRZ Logbook stand-in over TLS with a test authority's
// certificate: answers from its script file, records every request.
class FakeQrzLogbook : public ScriptedServiceFake
{
public:
    explicit FakeQrzLogbook(const TestCertificates &tls)
        : ScriptedServiceFake(tls, QStringLiteral("fake_qrz_logbook.py"), QStringLiteral("qrz-server"))
    {
    }
    // The port is known once the python process has reported it, so ask for the address after
    // isRunning() has held.
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/api").arg(port()); }

    // Appends answers to the script: {"body": ...}, {"status": n}, {"close": true}.
    void answer(const QList<QJsonObject> &answers) const
    {
        for (const QJsonObject &one : answers)
            appendAnswer(one);
    }
    // Queues a reply that has a body and no status key. Replies are scripted before the call that
    // will fetch them.
    void answerBody(const QString &body) const { answer({QJsonObject{{"body", body}}}); }

    // A request that was not made and a field that was not sent both read as an empty string here.
    // To prove that a field is absent, look into the "fields" object itself, as the insert test
    // does for OPTION.
    QString field(int request, const char *name) const
    {
        return requests().value(request).value(QStringLiteral("fields")).toObject().value(QLatin1String(name)).toString();
    }
};

// The fixture holds everything the client is built on. Log, folder and confirmation job come from
// AdifJobFixture; server, sessions, logbooks and client are new for each test.
class QrzLogbookClientTest : public AdifJobFixture
{
protected:
    // The certificates are made once for the whole suite and shared, while each test starts its
    // own server with them.
    static void SetUpTestSuite() { tls = std::make_unique<TestCertificates>(TestCertificates::make()); }
    static void TearDownTestSuite() { tls.reset(); }

    void SetUp() override
    {
        // The base comes first, because folder, source and confirmation are used further down.
        AdifJobFixture::SetUp();
        // A failed assertion here leaves SetUp early and googletest skips the test body but still
        // calls TearDown, which therefore has to cope with members that are still null.
        ASSERT_TRUE(tls->ok);
        server = std::make_unique<FakeQrzLogbook>(*tls);
        ASSERT_TRUE(server->isRunning());
        // The port differs from run to run, so the address can be set only after the server is up
        // and before the client makes a request.
        settings.qrzLogbookApiUrl.set(server->url());
        fake.reportsPath = folder + QStringLiteral("/reports");
        fake.adif = &adifHost;
        // Passes the downloaded file on to the fixture's own confirmation job, so a page is really
        // applied to the log and the finished callback comes from that job.
        fake.confirm = [this](const QString &path, std::function<void(bool)> finished) {
            return confirmation->confirmAdif(path, std::move(finished));
        };
        fake.adifRunning = [this] { return confirmation->confirmWithAdifRunning(); };
        URLSession::Configuration medium;
        medium.requestTimeout = std::chrono::seconds(30);
        medium.resourceTimeout = std::chrono::seconds(45);
        uploadSession = std::make_unique<URLSession>(QStringLiteral("test.qrz.upload"), medium);
        downloadSession = std::make_unique<URLSession>(QStringLiteral("test.qrz.download"), medium);
        logbooks = std::make_unique<OnlineLogbooks>(fake, *source);
        // Plain pointers: the fixture keeps ownership of both sessions, so they have to outlive
        // the client.
        transport.uploadSession = uploadSession.get();
        transport.downloadSession = downloadSession.get();
        transport.uploadQueue = DispatchQueue::createSerial(QStringLiteral("test.qrz.upload.queue"));
        transport.downloadQueue = DispatchQueue::createSerial(QStringLiteral("test.qrz.download.queue"));
        // The server's certificate comes from the test authority, which the system does not know;
        // the sessions need it as an extra authority to accept the connection.
        transport.extraCaCertificates = testAuthorityCertificates();
        // One millisecond each, so that polling, paging and batches do not slow the tests.
        // pollLimit keeps its default unless a test sets it.
        waits.beforePoll = waits.pollStep = waits.beforeNextPage = waits.batchSpacing = std::chrono::milliseconds(1);
        makeClient();
    }

    // Builds the client from the current transport and waits. A test that changes the waits calls
    // this again afterwards.
    void makeClient()
    {
        // The old client goes before the new one is constructed, so two clients never work on the
        // same logbooks at once.
        client.reset();
        client = std::make_unique<QrzLogbookClient>(*logbooks, settings, transport, waits);
    }

    void TearDown() override
    {
        // The client goes first because it was built on the sessions and logbooks released after
        // it. The base comes last, since the logbooks refer to its source.
        client.reset();
        uploadSession.reset();
        downloadSession.reset();
        logbooks.reset();
        server.reset();
        AdifJobFixture::TearDown();
    }

    static QList<QSslCertificate> testAuthorityCertificates()
    {
        return QSslCertificate::fromPath(tls->caFile, QSsl::Pem);
    }

    // A logged contact of the station W1AW with K1AB on 20 m FT8.
    QSORecord logContact(const QString &call = QStringLiteral("K1AB"), const QString &myCall = QStringLiteral("W1AW"))
    {
        // The contact enters through a real ADIF import, with the length in the tag computed from
        // the call: W1AW gives <STATION_CALLSIGN:4>W1AW. The file is named after the call, so a
        // second contact gets its own file. QSL_SENT is Y from the start, which is why the later
        // checks expect a text that begins with Y.
        importFile(writeAdif(QStringLiteral("seed-%1.adi").arg(call),
                             {record(call, "20240101 120000", "14.074", "FT8",
                                     QStringLiteral("<STATION_CALLSIGN:%1>%2<QSL_SENT:1>Y").arg(myCall.size()).arg(myCall))}),
                   false);
        // Returns the first contact with this call, or null if the import did not store it; tests
        // that depend on it assert the result.
        for (const QSORecord &qso : source->getFullLogArrayPointer())
            if (qso->call() == call)
                return qso;
        return nullptr;
    }

    // Reads the column from the database, where the text comes back in single quotes. Together
    // with qso->qsl_sent() it shows that the object in memory and the stored row agree.
    QString qslSent(const QString &call) const
    {
        return sql(QStringLiteral("SELECT qsl_sent FROM %1 WHERE call = '%2';").arg(table(), call));
    }

    // True once the server has recorded the requests. The client may not have handled the reply
    // yet, so wait for a status, notification or stamp as well before checking its effects.
    bool waitForRequests(int count) const
    {
        return TestWait::until([&] { return server->requests().size() >= count; });
    }

    // Builds a FETCH reply with the angle brackets escaped, so <CALL:4>K1AB travels as
    // &lt;CALL:4&gt;K1AB. The count is given separately from the records, which lets three records
    // pose as a full page of 250. The ADIF text is filled in last, so a percent sign in it cannot
    // be taken for a placeholder.
    static QString qrzPage(int count, const QStringList &records, const QString &result = QStringLiteral("OK"))
    {
        QString adif = records.join(QString());
        adif.replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;"));
        return QStringLiteral("RESULT=%1&COUNT=%2&ADIF=%3").arg(result).arg(count).arg(adif);
    }

    // Uses the same time, frequency and mode as logContact(), so a record with the same call fits
    // the logged contact. The length tag follows the digits: 8589934592 becomes
    // <APP_QRZLOG_LOGID:10>8589934592.
    static QString confirmedRecord(const QString &call, qint64 logid)
    {
        const QString id = QString::number(logid);
        return record(call, "20240101 120000", "14.074", "FT8",
                      QStringLiteral("<QSL_RCVD:1>Y<APP_QRZLOG_LOGID:%1>%2").arg(id.size()).arg(id));
    }

    // Gives an empty list while the folder does not exist yet, so it can be counted before the
    // first download.
    QStringList reportFiles() const
    {
        return QDir(fake.reportsPath).entryList({QStringLiteral("QRZ_*.adi")}, QDir::Files);
    }

    static inline std::unique_ptr<TestCertificates> tls;
    std::unique_ptr<FakeQrzLogbook> server;
    OnlineLogbookSettings settings;
    FakeOnlineLogbookHost fake;
    std::unique_ptr<URLSession> uploadSession;
    std::unique_ptr<URLSession> downloadSession;
    std::unique_ptr<OnlineLogbooks> logbooks;
    QrzLogbookClient::Transport transport;
    QrzLogbookClient::Waits waits;
    std::unique_ptr<QrzLogbookClient> client;
};

// ---- Credentials and own call ----

TEST_F(QrzLogbookClientTest, KeyOfNineteenCharactersPassesAndOnlyItsLengthIsEverShown)
{
    // One character short (18) and one too many (20), to pin the length from both sides.
    for (const QString &key : {QStringLiteral("ABCD-1234-EFGH-567"), QStringLiteral("ABCD-1234-EFGH-56789")}) {
        // Alerts and opened tabs pile up in the fixture, so they are cleared to count just this
        // key's.
        alerts.clear();
        fake.prefsTabs.clear();
        fake.key = key;
        // Lives for one round of the loop, so the lines searched below belong to this key.
        LogCapture log;
        // The argument is the number of contacts to upload: with 1 the failed check shows an
        // alert, with 12 further down it becomes a notification.
        EXPECT_FALSE(logbooks->qrzPrefsHaveBeenSet(1)) << key.toStdString();
        drainAll();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first().message, QStringLiteral("QRZ Logbook API Key Missing or wrong length"));
        EXPECT_TRUE(alerts.first().informativeText.endsWith(
            QStringLiteral(" You entered a key of %1 characters").arg(key.size())));
        // The key is a secret of the user: neither the alert nor the log may contain it, and its
        // length is all that is told.
        EXPECT_FALSE(alerts.first().informativeText.contains(key));
        EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(key));
        EXPECT_TRUE(log.contains(QStringLiteral("API Key wrong length:%1 (should be 19)").arg(key.size())));
        EXPECT_EQ(fake.prefsTabs, QList<int>{0});
        EXPECT_EQ(fake.uploadStatus.last(), QStringLiteral("Missing QRZ Logbook API Key"));
    }
    // A batch's failing check is a notification.
    alerts.clear();
    // An empty key means the logbook is not in use at all, which qrzLogInUse() reports without any
    // alert.
    fake.key.clear();
    EXPECT_FALSE(logbooks->qrzLogInUse());
    EXPECT_FALSE(logbooks->qrzPrefsHaveBeenSet(12));
    drainAll();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(fake.notifications.last().first(), QStringLiteral("QRZ Logbook API Key Missing or wrong length"));

    fake.key = kKey;
    EXPECT_TRUE(logbooks->qrzLogInUse());
    EXPECT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    EXPECT_EQ(logbooks->qrzUploadAPIKey(), kKey);
}

TEST_F(QrzLogbookClientTest, InsertAndReplacePostTheRecordWithTheKeyAndStampTheContact)
{
    // A fixed time makes the stamps predictable: 05:06:30 is written as 05:06, without the
    // seconds.
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 30), QTimeZone::utc()));
    const QSORecord qso = logContact();
    ASSERT_TRUE(qso);
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    // The first request is a plain insert, yet the service may answer it with REPLACE; that has to
    // count as success just as OK does.
    server->answerBody(QStringLiteral("RESULT=REPLACE&LOGID=77"));
    server->answerBody(QStringLiteral("RESULT=OK&LOGID=77"));

    // The second argument selects replacing, the third asks for the notification of success, and
    // the last is the number of contacts in the batch.
    client->postToQrzRealTime(qso, false, true, 1);
    ASSERT_TRUE(TestWait::until([&] { return fake.uploadStatus.contains(QStringLiteral("K1AB Uploaded to QRZ Logbook")); }));
    ASSERT_EQ(server->requests().size(), 1);
    const QJsonObject insert = server->requests().first();
    EXPECT_EQ(insert.value("path").toString(), QStringLiteral("/api"));
    EXPECT_EQ(insert.value("content_type").toString(), QStringLiteral("application/x-www-form-urlencoded charset=utf-8"));
    // The length header counts UTF-8 bytes, not characters, so the recorded body is converted
    // before it is measured.
    EXPECT_EQ(insert.value("length").toString().toInt(), insert.value("raw").toString().toUtf8().size());
    EXPECT_EQ(server->field(0, "KEY"), kKey);
    EXPECT_EQ(server->field(0, "ACTION"), QStringLiteral("INSERT"));
    // Looks at the object itself, because field() would give the same empty string for a missing
    // and an empty option.
    EXPECT_FALSE(insert.value("fields").toObject().contains(QStringLiteral("OPTION")));
    EXPECT_TRUE(server->field(0, "ADIF").contains(QStringLiteral("<CALL:4>K1AB")));
    EXPECT_TRUE(server->field(0, "ADIF").endsWith(QStringLiteral("<EOR>\n")));
    // The wait above ends with the status text; draining lets the remaining queued work finish
    // before the stamp, sound and notification are read.
    drainAll();
    // The stamp is added after the Y that the contact already had, separated by a comma, and does
    // not replace it.
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Y, Uploaded to QRZ Logbook 2026-03-04 05:06"));
    EXPECT_EQ(qslSent(QStringLiteral("K1AB")), QStringLiteral("'Y, Uploaded to QRZ Logbook 2026-03-04 05:06'"));
    EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("ok")});
    ASSERT_EQ(fake.notifications.size(), 1);
    EXPECT_EQ(fake.notifications.first(), (QStringList{QStringLiteral("K1AB Uploaded to QRZ"),
                                                       QStringLiteral("QSO with K1AB uploaded to QRZ Logbook"),
                                                       QStringLiteral("/thumbs/K1AB")}));

    // A replace is still sent as ACTION=INSERT; OPTION=REPLACE is what tells it apart.
    client->postToQrzRealTime(qso, true, false, 1);
    ASSERT_TRUE(TestWait::until([&] { return fake.uploadStatus.contains(QStringLiteral("K1AB Updated in QRZ Logbook")); }));
    EXPECT_EQ(server->field(1, "KEY"), kKey);
    EXPECT_EQ(server->field(1, "ACTION"), QStringLiteral("INSERT"));
    EXPECT_EQ(server->field(1, "OPTION"), QStringLiteral("REPLACE"));
    drainAll();
    EXPECT_EQ(qso->qsl_sent(),
              QStringLiteral("Y, Uploaded to QRZ Logbook 2026-03-04 05:06, Updated in QRZ Logbook 2026-03-04 05:06"));
    // Still the one from the insert, since this call did not ask for a notification.
    EXPECT_EQ(fake.notifications.size(), 1);
    EXPECT_TRUE(alerts.isEmpty());
}

// Each case is one way for an upload to fail: a refusal by the service, an empty body, an HTTP
// error and a dropped connection.
TEST_F(QrzLogbookClientTest, FailedInsertShowsTheReplyAfterTheErrorTextAndStampsNothing)
{
    const QSORecord qso = logContact();
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    struct Case
    {
        QJsonObject answer;
        QString shown; // what follows the error text
    };
    // In the third case the body says OK but the status is 500, which shows that the HTTP status
    // decides before the body is looked at. The dropped connection has no fixed text, so its
    // expected part is empty.
    const QList<Case> cases{
        {QJsonObject{{"body", "RESULT=FAIL&REASON=duplicate"}}, QStringLiteral("RESULT=FAIL&REASON=duplicate")},
        {QJsonObject{{"body", ""}}, QStringLiteral("empty reply")},
        {QJsonObject{{"status", 500}, {"body", "RESULT=OK"}}, QStringLiteral("HTTP 500")},
        {QJsonObject{{"close", true}}, QString()}, // last: the network layer may ask again
    };
    for (const Case &c : cases) {
        alerts.clear();
        fake.soundsPlayed.clear();
        const int before = int(server->requests().size());
        server->answer({c.answer});
        client->postToQrzRealTime(qso, false, false, 1);
        ASSERT_TRUE(TestWait::until([&] { return !alerts.isEmpty(); })) << c.answer.value("body").toString().toStdString();
        // At least one more request, not exactly one, because a dropped connection may be tried
        // again.
        EXPECT_GE(server->requests().size(), before + 1);
        EXPECT_EQ(alerts.first().message, QStringLiteral("QRZ Logbook Upload Error"));
        EXPECT_TRUE(alerts.first().informativeText.startsWith(
            QStringLiteral("Error Uploading K1AB and W1AW to QRZ Logbook: ") + c.shown))
            << alerts.first().informativeText.toStdString();
        // For the dropped connection the check above covers just the fixed text; this one makes
        // sure that some reason follows it.
        EXPECT_GT(alerts.first().informativeText.size(), QStringLiteral("Error Uploading K1AB and W1AW to QRZ Logbook: ").size());
        // The status line ends at the colon: the service's reply belongs in the alert alone.
        EXPECT_EQ(fake.uploadStatus.last(), QStringLiteral("Error Uploading K1AB and W1AW to QRZ Logbook:"));
        EXPECT_EQ(fake.soundsPlayed, QStringList{QStringLiteral("error")});
    }
    // Still the plain Y of the import, in memory and in the database, after all the failures.
    EXPECT_EQ(qso->qsl_sent(), QStringLiteral("Y"));
    EXPECT_EQ(qslSent(QStringLiteral("K1AB")), QStringLiteral("'Y'"));
}

TEST_F(QrzLogbookClientTest, UnattendedLoggingAndBatchesTurnUploadFailuresIntoNotifications)
{
    const QSORecord qso = logContact();
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    server->answerBody(QStringLiteral("RESULT=FAIL"));
    server->answerBody(QStringLiteral("RESULT=FAIL"));
    // Two separate reasons for a notification in place of an alert are tried in turn: first a
    // single upload while alerts are suppressed, then a batch of two with suppression off again.
    fake.suppress = true;
    client->postToQrzRealTime(qso, false, false, 1);
    ASSERT_TRUE(TestWait::until([&] { return fake.notifications.size() == 1; }));
    fake.suppress = false;
    client->postToQrzRealTime(qso, false, false, 2);
    ASSERT_TRUE(TestWait::until([&] { return fake.notifications.size() == 2; }));
    drainAll();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(fake.notifications.last().first(), QStringLiteral("QRZ Logbook Upload Error"));
    // A confirmation failure still alerts while unattended logging is on.
    fake.suppress = true;
    // Suppression applies to uploads and not to this error, so an alert appears. The line break in
    // the text is turned into a comma and a space.
    logbooks->logBookConfirmationError(QStringLiteral("QRZ Confirmations Error"), QStringLiteral("x\ny"), true);
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().informativeText, QStringLiteral("x, y"));
}

TEST_F(QrzLogbookClientTest, OwnCallMustBeTheStationCallLetterCaseAside)
{
    const QSORecord lower = logContact(QStringLiteral("K1AB"), QStringLiteral("w1aw"));
    // An empty call is imported as a field of length zero, and the contact's own call is then
    // cleared explicitly, so the test does not depend on what the import filled in.
    const QSORecord empty = logContact(QStringLiteral("K2CD"), QString());
    ASSERT_TRUE(lower && empty);
    empty->setMy_call(QString());
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    // One answer is enough: the contact without an own call must be turned away before a request
    // is made, which leaves this reply for the second contact.
    server->answerBody(QStringLiteral("RESULT=OK"));

    client->postToQrzRealTime(empty, false, false, 1);
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, QStringLiteral("Uploading to QRZ Logbook Error"));
    // Nothing stands between "my_call:" and "does" because the contact's own call is empty.
    EXPECT_EQ(alerts.first().informativeText,
              QStringLiteral("Uploading to QRZ Logbook:QSO my_call: does not match station call:W1AW for QSO with K2CD"));
    EXPECT_TRUE(server->requests().isEmpty());

    // Here w1aw is compared with the station's W1AW and accepted.
    client->postToQrzRealTime(lower, false, false, 1);
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(TestWait::until([&] { return fake.uploadStatus.contains(QStringLiteral("K1AB Uploaded to QRZ Logbook")); }));
}

// ---- Confirmations ----

TEST_F(QrzLogbookClientTest, SplitsTheReplyAndRaisesTheRecordNumberToTheLargestOfItsRecords)
{
    // The three values are passed by pointer and carry over from call to call. An empty reply
    // leaves the placeholder as it was.
    QString count = QStringLiteral("COUNT=?");
    QString result = QStringLiteral("RESULT=???");
    qint64 logid = 10;
    EXPECT_TRUE(QrzLogbookClient::processQRZADIFString(QString(), &count, &result, &logid, &adifHost).isEmpty());
    EXPECT_EQ(count, QStringLiteral("COUNT=?"));

    // 8589934592 is 2 to the power of 33, so a record number squeezed into 32 bits would be
    // noticed. The larger number comes first, so taking the last record's would give 12 and fail.
    const QString reply = qrzPage(2, {confirmedRecord("K1AB", 8589934592LL), confirmedRecord("K2CD", 12)});
    const QString decoded = QrzLogbookClient::processQRZADIFString(reply, &count, &result, &logid, &adifHost);
    EXPECT_EQ(count, QStringLiteral("COUNT=2"));
    EXPECT_EQ(result, QStringLiteral("RESULT=OK"));
    EXPECT_EQ(logid, 8589934592LL);
    // The decoded text has its brackets back and no longer has the ADIF= in front of the first
    // record.
    EXPECT_TRUE(decoded.startsWith(QStringLiteral("RESULT=OK&COUNT=2&<CALL:4>K1AB")));
    EXPECT_FALSE(decoded.contains(QStringLiteral("&lt;")));

    // Never lowered by a reply of smaller numbers, nor by one without ADIF.
    QrzLogbookClient::processQRZADIFString(qrzPage(1, {confirmedRecord("K1AB", 3)}), &count, &result, &logid, &adifHost);
    EXPECT_EQ(logid, 8589934592LL);
    // A reply without ADIF comes back unchanged, but its result is still picked out, so the caller
    // can tell a rejected key from a page.
    EXPECT_EQ(QrzLogbookClient::processQRZADIFString(QStringLiteral("RESULT=AUTH"), &count, &result, &logid, &adifHost),
              QStringLiteral("RESULT=AUTH"));
    EXPECT_EQ(result, QStringLiteral("RESULT=AUTH"));
}

// A full page asks for the next one after the largest record number of this
// chain, with the same date; an earlier import of records with larger
// numbers changes nothing. The date moves once the last page is applied, to
// the day of the first request.
TEST_F(QrzLogbookClientTest, PageChainAsksAfterTheLargestRecordNumberAndMovesTheDateWhenApplied)
{
    // One second before midnight, so that the chain can be made to end on a later day than it
    // began.
    ManualClock clock(QDateTime(QDate(2026, 5, 6), QTime(23, 59, 59), QTimeZone::utc()));
    logContact();
    // This number is larger than any in the pages below; were it taken from the log, the second
    // request would ask after 99999999999.
    importFile(writeAdif(QStringLiteral("other.adi"), {confirmedRecord("G4XYZ", 99999999999LL)}), false);
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    // A count equal to the MAX of 250 marks the page as full and leads to another request. The
    // largest number stands in the middle, so neither the first nor the last record gives the
    // right answer.
    server->answerBody(qrzPage(250, {confirmedRecord("DL1XX", 5), confirmedRecord("JA1ZZ", 9000000000LL),
                                     confirmedRecord("VK2AA", 7)}));
    server->answerBody(qrzPage(1, {confirmedRecord("K1AB", 9000000001LL)}));
    QString receivedWhenStored;
    // Runs at the moment the date is stored, and so pins the order: a confirmation has been
    // received and no ADIF job is running before the date moves. Moving it earlier could skip
    // confirmations that were never applied.
    fake.onStore = [&] {
        receivedWhenStored = source->getFullLogArrayPointer().first()->qsl_received();
        EXPECT_FALSE(confirmation->confirmWithAdifRunning());
    };

    client->qrzConfirmations();
    EXPECT_EQ(fake.prepared, 1);
    // The day changes while the chain is under way; the stored date must still be 2026-05-06, when
    // the first request went out.
    clock.set(QDateTime(QDate(2026, 5, 7), QTime(0, 0, 30), QTimeZone::utc()));
    ASSERT_TRUE(TestWait::until([&] { return !fake.storedReports.isEmpty(); }));
    ASSERT_EQ(server->requests().size(), 2);
    EXPECT_EQ(server->field(0, "ACTION"), QStringLiteral("FETCH"));
    EXPECT_EQ(server->field(0, "TYPE"), QStringLiteral("ADIF"));
    EXPECT_EQ(server->field(0, "KEY"), kKey);
    EXPECT_EQ(server->field(0, "OPTION"), QStringLiteral("STATUS:CONFIRMED,MODSINCE:2026-01-01,MAX:250,AFTERLOGID:0"));
    // Same MODSINCE as in the first request; just AFTERLOGID moves on, to the largest number of
    // page one.
    EXPECT_EQ(server->field(1, "OPTION"),
              QStringLiteral("STATUS:CONFIRMED,MODSINCE:2026-01-01,MAX:250,AFTERLOGID:9000000000"));
    EXPECT_EQ(fake.storedReports, QStringList{QStringLiteral("2026-05-06")});
    EXPECT_FALSE(receivedWhenStored.isEmpty());
    // The pages are written and handed over one by one, which gives two files for two pages.
    EXPECT_EQ(fake.handedOver.size(), 2);
    EXPECT_EQ(reportFiles().size(), 2);
    EXPECT_EQ(client->lastQRZLogIDRead(), 9000000001LL);
    EXPECT_EQ(fake.confirmStatus.last(), QStringLiteral("COUNT=1"));
    EXPECT_FALSE(client->downloadRunning());
    EXPECT_FALSE(logbooks->qrzlConfirmationsRunning());
}

TEST_F(QrzLogbookClientTest, CancelledPassLeavesTheDate)
{
    logContact();
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    server->answerBody(qrzPage(1, {confirmedRecord("K1AB", 3)}));
    // Cancels at the first check of the confirmation pass, after the page has been downloaded and
    // handed over.
    jobHost.pressEscapeAtCheck(0);
    client->qrzConfirmations();
    ASSERT_TRUE(TestWait::until([&] { return !client->downloadRunning(); }));
    drainJobs();
    EXPECT_EQ(fake.handedOver.size(), 1);
    // The pass did not finish, so the date stays and the next download asks for the same
    // confirmations again.
    EXPECT_TRUE(fake.storedReports.isEmpty());
    EXPECT_EQ(fake.lastReport, QStringLiteral("2026-01-01"));
}

// None of these replies leads to a further page. They differ in what the user is told and in
// whether the report file is written and the date moved.
TEST_F(QrzLogbookClientTest, RepliesThatEndTheChain)
{
    logContact();
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    struct Case
    {
        QJsonObject answer;
        QString status;   // the last status line
        QString alert;    // the alert's text, empty for none
        bool fileWritten; // and the date moved
    };
    // A FAIL with COUNT=0 is the service's way of saying that nothing is new, so it raises no
    // alert, while any other FAIL is an error. An OK without a count still counts as a finished
    // page: the file is written, the date moves and the status keeps its COUNT=? placeholder.
    const QList<Case> cases{
        {QJsonObject{{"body", "RESULT=FAIL&COUNT=0"}}, QStringLiteral("No new QRZ confirmed QSOs since last report"),
         QString(), false},
        {QJsonObject{{"body", "RESULT=FAIL&REASON=x"}}, QStringLiteral("QRZ Server error"),
         QStringLiteral("QRZ Server error"), false},
        {QJsonObject{{"body", "RESULT=AUTH"}}, QStringLiteral("QRZ Invalid API Key error"),
         QStringLiteral("QRZ Invalid API Key error"), false},
        {QJsonObject{{"status", 503}, {"body", "busy"}}, QStringLiteral("QRZ Logbook did not answer: HTTP 503"),
         QStringLiteral("QRZ Logbook did not answer: HTTP 503"), false},
        {QJsonObject{{"body", "RESULT=OK"}}, QStringLiteral("COUNT=?"), QString(), true},
        {QJsonObject{{"close", true}}, QString(), QStringLiteral("QRZ Logbook did not answer: "), false},
    };
    for (const Case &c : cases) {
        alerts.clear();
        fake.storedReports.clear();
        // Report files stay in the folder from case to case, so the number is compared with the
        // one before this download.
        const qsizetype filesBefore = reportFiles().size();
        server->answer({c.answer});
        client->qrzConfirmations();
        ASSERT_TRUE(TestWait::until([&] { return !client->downloadRunning(); }));
        drainJobs();
        const QString label = QJsonDocument(c.answer).toJson(QJsonDocument::Compact);
        // Left empty for the dropped connection, whose full text depends on the network layer; the
        // alert's beginning is checked instead.
        if (!c.status.isEmpty()) {
            // Status lines from earlier cases are still in the list, but each case expects a
            // different text, so finding it proves this one.
            EXPECT_TRUE(TestWait::until([&] { return host.statusTexts().contains(c.status); })) << label.toStdString();
        }
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(alerts.isEmpty()) << label.toStdString();
        } else {
            ASSERT_EQ(alerts.size(), 1) << label.toStdString();
            EXPECT_EQ(alerts.first().message, QStringLiteral("QRZ Confirmations Error"));
            EXPECT_TRUE(alerts.first().informativeText.startsWith(c.alert)) << label.toStdString();
        }
        EXPECT_EQ(reportFiles().size(), filesBefore + (c.fileWritten ? 1 : 0)) << label.toStdString();
        EXPECT_EQ(fake.storedReports.size(), c.fileWritten ? 1 : 0) << label.toStdString();
    }
    // Of all the cases, one reply carried COUNT=0, and it was shown once.
    EXPECT_EQ(fake.confirmStatus.filter(QStringLiteral("COUNT=0")).size(), 1);
}

TEST_F(QrzLogbookClientTest, UnwritableReportsFolderIsToldAndKeepsTheDate)
{
    logContact();
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(1));
    // An ordinary file stands where a parent folder is needed, so the reports folder below it
    // cannot be created, whatever rights the test runs with.
    QFile blocker(folder + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fake.reportsPath = blocker.fileName() + QStringLiteral("/reports");
    server->answerBody(qrzPage(1, {confirmedRecord("K1AB", 3)}));
    client->qrzConfirmations();
    ASSERT_TRUE(TestWait::until([&] { return !client->downloadRunning(); }));
    drainAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().informativeText, QStringLiteral("Error writing ADIF file"));
    EXPECT_EQ(fake.confirmStatus.last(), QStringLiteral("Error writing file"));
    // Without a written file there is nothing to apply, and the date stays so that the same
    // confirmations can be fetched again.
    EXPECT_TRUE(fake.handedOver.isEmpty());
    EXPECT_TRUE(fake.storedReports.isEmpty());
}

// While the all-confirmations command keeps the running mark set, the next
// page is asked for as soon as the full page's pass has ended, not after the
// poll's limit (here far beyond the test's own wait).
TEST_F(QrzLogbookClientTest, RunningMarkDoesNotHoldTheNextPage)
{
    waits.pollLimit = std::chrono::hours(1);
    // The client made in SetUp was built before pollLimit was changed, so a new one is needed.
    makeClient();
    logContact();
    ASSERT_TRUE(logbooks->qrzPrefsHaveBeenSet(12));
    server->answerBody(qrzPage(250, {confirmedRecord("DL1XX", 5)}));
    server->answerBody(QStringLiteral("RESULT=FAIL&COUNT=0"));
    // The accessor returns a reference, and the test sets the mark through it the way the command
    // for all confirmations does.
    logbooks->qrzlConfirmationsRunning() = true;
    client->downloadQRZReport();
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(TestWait::until([&] { return !fake.handedOver.isEmpty(); }));
    // The first page has been handed over and the mark is still set, so the second request cannot
    // have waited for it to clear.
    EXPECT_TRUE(logbooks->qrzlConfirmationsRunning());
    ASSERT_TRUE(TestWait::until([&] { return !client->downloadRunning(); }));
    EXPECT_EQ(server->requests().size(), 2);
    EXPECT_EQ(server->field(1, "OPTION"), QStringLiteral("STATUS:CONFIRMED,MODSINCE:2026-01-01,MAX:250,AFTERLOGID:5"));
    // The end of the chain clears the mark, although it was set from outside the client.
    EXPECT_FALSE(logbooks->qrzlConfirmationsRunning());
}

// ---- Menu commands ----

TEST_F(QrzLogbookClientTest, SelectionCommandsCheckTheCountThenUploadEachContact)
{
    const QSORecord first = logContact(QStringLiteral("K1AB"));
    const QSORecord second = logContact(QStringLiteral("K2CD"));
    client->uploadSelectedQSOToQRZ({});
    // The same contact 101 times is one more than the limit of 100; the number of entries is
    // checked before any contact is sent.
    QSOList tooMany;
    for (int i = 0; i < 101; ++i)
        tooMany.append(first);
    client->updateSelectedQSOInQRZ(tooMany);
    drainAll();
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.at(0).message, QStringLiteral("Nothing Selected"));
    EXPECT_EQ(alerts.at(0).informativeText, QStringLiteral("Please select the QSOs you want to upload in the Log Panel"));
    EXPECT_EQ(alerts.at(1).message, QStringLiteral("Too Many Selected"));
    EXPECT_EQ(alerts.at(1).informativeText, QStringLiteral("Please select 100 or fewer QSOs to update in the Log Panel"));
    EXPECT_TRUE(server->requests().isEmpty());

    alerts.clear();
    // Failures are scripted because each one leaves a notification, which gives the test something
    // to count per contact.
    server->answerBody(QStringLiteral("RESULT=FAIL"));
    server->answerBody(QStringLiteral("RESULT=FAIL"));
    client->updateSelectedQSOInQRZ({first, second});
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(TestWait::until([&] { return fake.notifications.size() == 2; }));
    drainAll();
    // Both bodies are searched together, so the order in which the two contacts are sent does not
    // matter.
    const QString sent = server->field(0, "ADIF") + server->field(1, "ADIF");
    EXPECT_TRUE(sent.contains(QStringLiteral("<CALL:4>K1AB")) && sent.contains(QStringLiteral("<CALL:4>K2CD")));
    EXPECT_EQ(server->field(1, "OPTION"), QStringLiteral("REPLACE"));
    EXPECT_TRUE(alerts.isEmpty()); // a batch's failure is a notification
    EXPECT_EQ(fake.notifications.first().first(), QStringLiteral("QRZ Logbook Upload Error"));
}

TEST_F(QrzLogbookClientTest, ResetProposesThirtyDaysBackOrTheOldestContact)
{
    // Thirty days before 2026-05-31 is 2026-05-01, the date proposed below.
    ManualClock clock(QDateTime(QDate(2026, 5, 31), QTime(12, 0), QTimeZone::utc()));
    logContact();
    // Any number other than zero will do: the reset has to clear it, even when the user cancels
    // the change of date.
    client->setLastQRZLogIDRead(42);
    alertAnswer = 1; // Cancel
    client->qrzResetLastReport();
    drainAll();
    EXPECT_EQ(client->lastQRZLogIDRead(), 0);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().informativeText,
              QStringLiteral("Your next report will only contain your QSO confirmations since 2026-05-01"));
    EXPECT_EQ(fake.lastReport, QStringLiteral("2026-01-01"));

    // The first button accepts the proposed date.
    alertAnswer = 0;
    client->qrzResetLastReport();
    drainAll();
    EXPECT_EQ(fake.lastReport, QStringLiteral("2026-05-01"));
    EXPECT_TRUE(fake.storedReports.isEmpty()); // stored at the end of the next download

    // The oldest contact is the one the open log knew; a log not opened by
    // the program knows none, and the reset then proposes nothing.
    fake.option = true;
    client->qrzResetLastReport();
    drainAll();
    // The proposed date is empty, so the text ends right after "since ". The answer is still to
    // accept, yet the earlier date is kept.
    EXPECT_TRUE(alerts.last().informativeText.endsWith(QStringLiteral("since ")));
    EXPECT_EQ(fake.lastReport, QStringLiteral("2026-05-01"));
}

} // namespace
