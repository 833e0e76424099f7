/*
 * Sends contacts to Club Log and deletes them there; an update is a round of deletes followed by
 * an upload. The menu commands check the selection and the settings, then a single contact goes up
 * as a form post and several go up as one multipart ADIF file. Requests leave through
 * startRequest, which works on the transport's queue and brings the answer back to the main queue,
 * where a judge method reads the reply text, reports the result and stamps accepted uploads. The
 * callbacks given to startRequest hold a bare this, so it checks m_alive before calling them.
 */
#include "log/online/ClubLogClient.h"

#include "core/DateTimeHelpers.h"
#include "core/FormEncoding.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifFieldWriter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "log/online/OnlineLogbookHost.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/URLSession.h"

#include <QDir>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryFile>

namespace {

const QString service = QStringLiteral("Club Log");
const QString realTimePath = QStringLiteral("/realtime.php");
const QString putLogsPath = QStringLiteral("/putlogs.php");
const QString deletePath = QStringLiteral("/delete.php");
// A reply shown in a status line or an alert is cut to this many characters.
constexpr qsizetype shownReplyLimit = 1000;

// The result is never empty, so a message built from it always says something. A reply of 1000
// characters is shown whole; one of 1001 becomes its first 1000 and "...".
QString shownReply(const QString &reply)
{
    if (reply.isEmpty())
        return QStringLiteral("empty reply");
    return reply.size() > shownReplyLimit ? reply.left(shownReplyLimit) + QStringLiteral("...") : reply;
}

UserAlert clubLogAlert(const QString &message, const QString &text)
{
    return UserAlert::warning(message, text, QStringLiteral("ClubLogClient"));
}

} // namespace

// What a judge method gets to see of a reply. The judges test error first and look at data only
// when it is empty; a status of 0 beside an error means there was no HTTP status to report.
struct ClubLogClient::Answer
{
    int status = 0;
    QByteArray data;
    QString error; // empty when a 2xx answer came whole
    QString text() const { return QString::fromUtf8(data); }
};

// One delete job: its contacts and how many answers are still out.
struct ClubLogClient::DeleteRun
{
    QSOList qsos;
    bool thenUpload = false;
    int outstanding = 0;
};

ClubLogClient::ClubLogClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport)
    : m_logbooks(logbooks)
    , m_settings(settings)
    , m_transport(std::move(transport))
{
}

ClubLogClient::~ClubLogClient() = default;

QString ClubLogClient::clubLogCommentsTimeStamp(bool updating)
{
    // The time is read at the call, and stamp calls this after the answer has come, so a contact
    // carries the time its upload was accepted rather than the time it was sent.
    return OnlineLogbooks::timeStamp(service, updating, Clock::nowUtc());
}

// ---- Requests ----

QNetworkRequest ClubLogClient::formRequest(const QByteArray &body) const
{
    QNetworkRequest request;
    // Written as the service has always been sent it: a blank, no semicolon.
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded charset=utf-8");
    // The length is fixed here from this body, so the same bytes must be handed to startRequest
    // with the request.
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    return request;
}

QByteArray ClubLogClient::realTimeBody(const QString &adif) const
{
    const OnlineLogbooks::ClubLogCredentials &account = m_logbooks.clubLogCredentials();
    return encodePostDictionary(QList<QPair<QString, QString>>{
        {QStringLiteral("email"), account.email},
        {QStringLiteral("password"), account.password},
        {QStringLiteral("callsign"), account.stationCallSign},
        {QStringLiteral("api"), m_settings.clubLogApiKey.value()},
        {QStringLiteral("adif"), adif},
        {QStringLiteral("submit"), QStringLiteral("Submit")}});
}

// Strips letters from both ends and keeps what lies between: "20m" gives "20", "70cm" gives "70"
// and "1.25m" gives "1.25". Text made of letters alone gives an empty string, because the second
// loop stops where the first one ended.
QString ClubLogClient::bandId(const QString &band)
{
    qsizetype first = 0;
    qsizetype last = band.size();
    while (first < last && band.at(first).isLetter())
        ++first;
    while (last > first && band.at(last - 1).isLetter())
        --last;
    return band.mid(first, last - first);
}

QByteArray ClubLogClient::deleteBody(const QSOObject &qso) const
{
    // An empty body is the signal for "no usable band"; postDeleteClubLogQSOs tests for it and
    // sends no request. The blanks are trimmed first because bandId stops at the first character
    // that is not a letter.
    const QString band = bandId(qso.band_rx().trimmed());
    if (band.isEmpty())
        return QByteArray();
    const OnlineLogbooks::ClubLogCredentials &account = m_logbooks.clubLogCredentials();
    return encodePostDictionary(QList<QPair<QString, QString>>{
        {QStringLiteral("email"), account.email},
        {QStringLiteral("password"), account.password},
        {QStringLiteral("callsign"), account.stationCallSign},
        {QStringLiteral("dxcall"), qso.call()},
        {QStringLiteral("datetime"), DateTimeHelpers::adifDateSeconds(qso.qso_start())},
        {QStringLiteral("bandid"), band},
        {QStringLiteral("api"), m_settings.clubLogApiKey.value()},
        {QStringLiteral("submit"), QStringLiteral("Delete QSO")}});
}

// Appends the plain form fields in front of the file part. The delimiter goes in once before the
// first field and again after each one, so a field added here must go through the lambda to keep
// the parts separated.
void ClubLogClient::addMultipartVarsToBody(QByteArray &body, const QByteArray &boundary, const QString &fileName,
                                           bool merge, const FormFields &fields)
{
    const QByteArray delimiter = "\r\n--" + boundary + "\r\n";
    body += delimiter;
    const auto field = [&](const char *name, const QString &value) {
        body += "content-disposition: form-data; name=\"" + QByteArray(name) + "\"\r\n\r\n" + value.toUtf8();
        body += delimiter;
    };
    field("email", fields.email);
    field("password", fields.password);
    field("callsign", fields.callsign);
    field("api", fields.api);
    field("file", fileName);
    // The form's flag is the inverse of merge: merge true sends "0", false sends "1".
    // postQSOsToClubLog passes true.
    field("clear", merge ? QStringLiteral("0") : QStringLiteral("1"));
}

// Appends the file part and closes the body, so it must come after addMultipartVarsToBody and
// nothing may be added behind it. The data goes in as raw bytes with no encoding, which is why the
// boundary must not occur in it.
void ClubLogClient::addMultipartDataToBody(QByteArray &body, QNetworkRequest &request, const QByteArray &data,
                                           const QString &fieldName, const QString &fileName,
                                           const QString &contentType, const QByteArray &boundary)
{
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + fieldName.toLatin1() + "\"; filename=\"" + fileName.toLatin1()
        + "\"\r\n";
    body += "Content-Length: " + QByteArray::number(data.size()) + "\r\n";
    body += "Content-Type: " + contentType.toLatin1() + "\r\n";
    body += "Content-Transfer-Encoding: binary\r\n";
    body += "\r\n";
    body += data;
    body += "\r\n";
    // The two dashes after the boundary mark the end of the whole multipart body.
    body += "--" + boundary + "--\r\n\r\n";
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    // The total length is known only now that the closing boundary is in place. It counts the
    // fields added earlier too, since body is the same buffer.
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
}

// The common way out for real-time, delete and file requests. It completes the URL, starts the
// transfer on the transport's queue and runs judge on the main queue, so judge may use the host
// and the log directly. The session is carried as a bare pointer and must outlive the queued work.
void ClubLogClient::startRequest(URLSession *session, const QString &path, QNetworkRequest request,
                                 const QByteArray &body, std::function<void(const Answer &)> judge)
{
    // The path constants begin with a slash, so slashes at the end of the setting are cut: a value
    // ending in "//" still yields a single slash before "delete.php".
    QString server = m_settings.clubLogServerUrl.value();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    request.setUrl(QUrl(server + path));
    if (!m_transport.extraCaCertificates.isEmpty()) {
        // Certificates stay checked; only the set of trusted authorities grows.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_transport.extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    // Request, body and judge are captured by value because this method returns before the
    // transfer starts. The weak pointer is carried along but tested only on the main queue, right
    // before judge runs; an answer that comes after the client is gone is dropped.
    m_transport.queue->async([session, request, body, judge = std::move(judge), alive = std::weak_ptr<int>(m_alive)] {
        session->dataTask(
            request,
            [judge, alive](const URLSession::Reply &reply) {
                // The parts of the reply are copied into a value of our own, which then travels to
                // the main queue.
                Answer answer{reply.status, reply.data, reply.error};
                DispatchQueue::main()->async([judge, alive, answer] {
                    if (alive.lock())
                        judge(answer);
                });
            },
            body);
    });
}

void ClubLogClient::stamp(const QSOList &qsos, bool updating, const QString &caller)
{
    OnlineLogbookHost &host = m_logbooks.host();
    // Each option adds its own bit, so comments and the QSL mark can be written together, one
    // alone, or not at all. With both off, fields is 0 and the contacts are left untouched.
    const int fields = (host.clubLogComments() ? OnlineLogbooks::commentsField : 0)
        | (host.clubLogMarkQSL() ? OnlineLogbooks::qslSentField : 0);
    if (fields == 0 || qsos.isEmpty())
        return;
    // A failed save is logged there; the upload still counts as done.
    m_logbooks.stampContacts(qsos, clubLogCommentsTimeStamp(updating), fields, caller);
}

// ---- Real-time upload ----

void ClubLogClient::postOneQSOToClubLog(const QSORecord &qso, bool updating, bool notification, int qsosInBatch)
{
    if (!qso) {
        debugLog(QStringLiteral("postOneQSOToClubLog:qso is nil"));
        return;
    }
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    const bool showAlert = OnlineLogbooks::alertFor(qsosInBatch);
    debugLog(QStringLiteral("postOneQSOToClubLog:%1 updating:%2").arg(qso->call()).arg(int(updating)));
    QString record, path, openError, readError;
    // A false return has two cases, told apart by openError: when it has text the file could not
    // be opened and path names it, otherwise readError holds the reason. Both end here without a
    // request, and the contact is not stamped.
    if (!m_logbooks.uploadRecordText(*qso, QStringLiteral("clublog"), &record, &path, &openError, &readError)) {
        if (!openError.isEmpty()) {
            const QString text = QStringLiteral("Error opening: %1 - %2").arg(path, openError);
            host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, text);
            log.showStatusText(text);
            m_logbooks.logBookUploadError(QStringLiteral("Club Log Upload Error %1").arg(path), openError, showAlert);
            return;
        }
        host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, QStringLiteral("File Error: %1").arg(readError));
        m_logbooks.logBookUploadError(QStringLiteral("Club Log Upload Error"), readError, showAlert);
        return;
    }
    const QByteArray body = realTimeBody(record);
    // The contact is captured with its flags because judgeRealTime needs it for the stamp and the
    // messages once the answer is in.
    startRequest(m_transport.realTimeSession, realTimePath, formRequest(body), body,
                 [this, qso, updating, notification, qsosInBatch](const Answer &answer) {
                     judgeRealTime(qso, updating, notification, qsosInBatch, answer);
                 });
}

// Decides in two stages: first whether the transfer itself failed, then whether the reply text
// accepts the contact. The stamp is reached only when both pass, so a refused contact keeps its
// fields as they were.
void ClubLogClient::judgeRealTime(const QSORecord &qso, bool updating, bool notification, int qsosInBatch,
                                  const Answer &answer)
{
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    const QString call = qso->call();
    if (!answer.error.isEmpty()) {
        // A refused, timed-out or non-2xx transfer is reported as a refused
        // reply is, whatever text came with it.
        if (answer.status != 0) {
            // This text goes to the alert and status line as it is, while the error field gets it
            // with the call in front, because the field text has no heading that names the
            // contact.
            const QString text = QStringLiteral("HTTP Error: %1 %2").arg(answer.status).arg(answer.error);
            debugLog(text);
            realTimeRefused(qso, updating, qsosInBatch, text, QStringLiteral("%1 %2").arg(call, text));
        } else {
            debugLog(QStringLiteral("postOneQSOToClubLog:%1 Error %2").arg(call, answer.error));
            realTimeRefused(qso, updating, qsosInBatch, answer.error, answer.error);
        }
        return;
    }
    const QString reply = answer.text();
    // A 2xx answer alone is not success: the text must contain "OK", in capitals and at any
    // position. Anything else, an empty reply included, is treated as refused.
    if (!reply.contains(QLatin1String("OK"))) {
        realTimeRefused(qso, updating, qsosInBatch, shownReply(reply), shownReply(reply));
        return;
    }
    stamp(QSOList{qso}, updating, QStringLiteral("postOneQSOToClubLog"));
    if (host.soundsOn())
        host.playUploadSound(true);
    const QString result =
        (updating ? QStringLiteral("%1 Updated in Club Log") : QStringLiteral("%1 Uploaded to Club Log")).arg(call);
    log.showStatusText(result);
    host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, result);
    if (notification)
        host.showNotification(result, QStringLiteral("QSO with %1").arg(result), host.thumbnailImageForQSO(*qso));
}

// Reports one refused contact in the status line, the error field and the upload error. reply
// completes the long message that names both calls; fieldText stands alone in the error field, so
// a caller can word it differently.
void ClubLogClient::realTimeRefused(const QSORecord &qso, bool updating, int qsosInBatch, const QString &reply,
                                    const QString &fieldText)
{
    OnlineLogbookHost &host = m_logbooks.host();
    if (host.soundsOn())
        host.playUploadSound(false);
    const QString head = (updating ? QStringLiteral("Error Updating %1 and %2 in Club Log:")
                                   : QStringLiteral("Error Uploading %1 and %2 to Club Log:"))
                             .arg(qso->call(), qso->my_call());
    const QString full = QStringLiteral("%1 %2").arg(head, reply);
    m_logbooks.dataSource().showStatusText(full);
    host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, fieldText);
    m_logbooks.logBookUploadError(QStringLiteral("Club Log Error"), full, OnlineLogbooks::alertFor(qsosInBatch));
}

// ---- File upload ----

void ClubLogClient::fileUploadFailed(const QString &text, const QString &report, int given)
{
    m_logbooks.host().setServiceStatus(OnlineLogbookField::clubLogErrorTextField, text);
    m_logbooks.dataSource().showStatusText(text);
    // An empty report means status texts only, with no upload error raised. judgeFileUpload uses
    // this for transfer errors, whereas failures with the temporary file pass their reason.
    if (!report.isEmpty())
        m_logbooks.logBookUploadError(QStringLiteral("Club Log Upload Error"), report,
                                      OnlineLogbooks::alertFor(given));
    m_logbooks.dataSource().showLogBusyIndicator(false);
}

// Writes the contacts to a temporary ADIF file, reads it back and posts it as one upload. The busy
// indicator goes on first; each way out after that goes through fileUploadFailed or
// judgeFileUpload, and both turn it off again. A new early return must do the same.
void ClubLogClient::postQSOsToClubLog(const QSOList &qsos, bool notification, bool updating)
{
    QSODataSource &log = m_logbooks.dataSource();
    // The number asked for, kept apart from the number written. Alerts are decided by this one,
    // while messages and stamps follow sent.
    const int given = int(qsos.size());
    log.showLogBusyIndicator(true);
    // A file of its own, readable by the owner only, removed once answered.
    const QString folder =
        m_transport.temporaryFolder.isEmpty() ? QDir::tempPath() : m_transport.temporaryFolder;
    // Qt replaces the XXXXXX with characters that make the name unique, so two uploads do not
    // share a file. The shared pointer lets the answer's callback keep the object, and with it the
    // file, until the reply has been judged.
    auto file = std::make_shared<QTemporaryFile>(folder + QStringLiteral("/vlmr_clublog_XXXXXX.adi"));
    if (!file->open()) {
        debugLog(QStringLiteral("postExportSelectedQSOsToClubLogInADIFmerge:Failed to Open %1").arg(file->fileTemplate()));
        fileUploadFailed(QStringLiteral("Error opening: %1 - %2").arg(file->fileTemplate(), file->errorString()),
                         file->errorString(), given);
        return;
    }
    AdifFieldWriter::addADIFHeader(file.get());
    // exportQSOsToADIFFile: one record per contact, in list order.
    const AdifRecordWriter writer(m_logbooks.host().adifHost());
    QSOList sent;
    for (const QSORecord &qso : qsos) {
        QByteArray record;
        // Null contacts and those the writer turns down are left out of both file and sent. With 5
        // given and 1 skipped, 4 are uploaded, counted and stamped, so no contact is marked that
        // was not in the file.
        if (!qso || !writer.appendAdifQSO(record, *qso, false))
            continue;
        file->write(record);
        sent.append(qso);
        log.showStatusText(QStringLiteral("%1 QSOs Prepared for Upload to Club Log").arg(sent.size()));
    }
    debugLog(QStringLiteral("exportQSOsToADIFFile:%1 QSOs written to tmp file").arg(sent.size()));
    QByteArray data;
    // The same handle is used for writing and reading: flush pushes out what is buffered, and
    // seek(0) is needed because the position is at the end after the last write. If any step
    // fails, data stays empty and the check below ends the upload.
    if (file->flush() && file->error() == QFileDevice::NoError && file->seek(0))
        data = file->readAll();
    if (data.isEmpty() || file->error() != QFileDevice::NoError) {
        fileUploadFailed(QStringLiteral("File Error: %1").arg(file->errorString()), file->errorString(), given);
        return;
    }
    const int count = int(sent.size());
    log.showStatusText((count == 1 ? QStringLiteral("%1 %2 QSO to Club Log") : QStringLiteral("%1 %2 QSOs to Club Log"))
                           .arg(updating ? QStringLiteral("Updating") : QStringLiteral("Uploading"))
                           .arg(count));
    const OnlineLogbooks::ClubLogCredentials &account = m_logbooks.clubLogCredentials();
    QByteArray body;
    // The 1024 bytes are room for the form fields and part headers, to spare the buffer from
    // growing again; they are not a limit.
    body.reserve(1024 + data.size());
    addMultipartVarsToBody(body, boundary, QLatin1String(uploadFileName), true,
                           {account.email, account.password, account.stationCallSign,
                            m_settings.clubLogApiKey.value()});
    QNetworkRequest request;
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + QByteArray(boundary));
    // The body already holds the fields at this point. This call completes it and writes the final
    // length into the request, so it must be the last change before sending.
    addMultipartDataToBody(body, request, data, QStringLiteral("file"), QLatin1String(uploadFileName),
                           QStringLiteral("text/plain"), boundary);
    startRequest(m_transport.fileSession, putLogsPath, request, body,
                 [this, sent, given, notification, updating, file](const Answer &answer) {
                     judgeFileUpload(sent, given, notification, updating, answer);
                     file->remove();
                 });
}

// Judges the file as a whole: it is accepted or refused in one reply, so either all of sent is
// stamped or none of it.
void ClubLogClient::judgeFileUpload(const QSOList &sent, int given, bool notification, bool updating,
                                    const Answer &answer)
{
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    if (!answer.error.isEmpty()) {
        fileUploadFailed(answer.status != 0 ? QStringLiteral("HTTP Error: %1 %2").arg(answer.status).arg(answer.error)
                                            : answer.error,
                         QString(), given);
        return;
    }
    const QString reply = answer.text();
    // The accepting phrase differs from the "OK" of the real-time path. A reply without it is
    // shown to the operator, cut by shownReply.
    if (!reply.contains(QLatin1String("Upload accepted"))) {
        m_logbooks.logBookUploadError(QStringLiteral("Club Log Error"), shownReply(reply),
                                      OnlineLogbooks::alertFor(given));
        host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, shownReply(reply));
        log.showLogBusyIndicator(false);
        return;
    }
    // sent and not the original selection, since skipped contacts never reached the service.
    stamp(sent, updating, QStringLiteral("postQSOsToClubLog"));
    const int count = int(sent.size());
    log.showStatusText(QStringLiteral("%1 QSOs %2 Club Log")
                           .arg(count)
                           .arg(updating ? QStringLiteral("Updated in") : QStringLiteral("Uploaded to")));
    if (notification)
        host.showNotification(
            QStringLiteral("%1 QSOs %2").arg(count).arg(updating ? QStringLiteral("Updated") : QStringLiteral("Uploaded")),
            QStringLiteral("%1 QSOs were %2 Club Log")
                .arg(count)
                .arg(updating ? QStringLiteral("Updated in") : QStringLiteral("Uploaded to")),
            QString());
    if (host.soundsOn())
        host.playDingSound();
    log.showLogBusyIndicator(false);
}

// ---- Delete and update ----

void ClubLogClient::postDeleteClubLogQSOs(const QSOList &qsos, bool thenUpload)
{
    if (qsos.isEmpty()) {
        debugLog(QStringLiteral("postDeleteClubLogQSOs:No QSOs"));
        return;
    }
    auto run = std::make_shared<DeleteRun>();
    run->qsos = qsos;
    run->thenUpload = thenUpload;
    // The full count is set before the first request goes out, so an early answer cannot bring it
    // to 0 while others are still to be sent.
    run->outstanding = int(qsos.size());
    for (int index = 0; index < int(qsos.size()); ++index) {
        const QSORecord &qso = qsos.at(index);
        // A null contact gets an empty body too, and so takes the same path as one without a band;
        // it still counts as one answer.
        const QByteArray body = qso ? deleteBody(*qso) : QByteArray();
        if (body.isEmpty()) {
            // Club Log names the contact by its band: without one there is
            // nothing to ask for.
            Answer missing;
            missing.error = QStringLiteral("the contact has no band");
            // The result goes through the main queue like a network answer, so judgeDelete is
            // never run from inside this loop. This path bypasses startRequest and therefore needs
            // its own m_alive check.
            DispatchQueue::main()->async([this, qso, index, run, missing, alive = std::weak_ptr<int>(m_alive)] {
                if (alive.lock())
                    judgeDelete(qso, index, run, missing);
            });
            continue;
        }
        startRequest(m_transport.realTimeSession, deletePath, formRequest(body), body,
                     [this, qso, index, run](const Answer &answer) { judgeDelete(qso, index, run, answer); });
    }
}

// Reports one delete and then counts it off in run, which all callbacks of the job share. It runs
// on the main queue, so the counter needs no lock. qso may be null here, in which case the call is
// shown as empty text.
void ClubLogClient::judgeDelete(const QSORecord &qso, int index, const std::shared_ptr<DeleteRun> &run,
                                const Answer &answer)
{
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    const QString call = qso ? qso->call() : QString();
    const int count = int(run->qsos.size());
    if (!answer.error.isEmpty()) {
        const QString text = answer.status != 0
            ? QStringLiteral("%1 HTTP Error: %2 %3").arg(call).arg(answer.status).arg(answer.error)
            : QStringLiteral("Club Log Delete %1 Error: %2").arg(call, answer.error);
        if (answer.status != 0)
            debugLog(QStringLiteral("HTTP Error: %1 %2").arg(answer.status).arg(answer.error));
        if (host.soundsOn())
            host.playUploadSound(false);
        log.showStatusText(text);
        host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, text);
        debugLog(QStringLiteral("postDeleteClubLogQSOs:Error %1").arg(answer.error));
    } else if (const QString reply = answer.text(); reply == QLatin1String("QSO Deleted")) {
        // The reply must equal "QSO Deleted" exactly; a longer text that merely contains it falls
        // to the error branch.
        debugLog(QStringLiteral("postDeleteClubLogQSOs:%1 Deleted from Club Log").arg(call));
        // When an upload follows, a successful delete is only logged, and the upload reports the
        // outcome to the operator.
        if (!run->thenUpload) {
            // One success sound per job: with 3 contacts it goes with index 2, the last in list
            // order, whichever answer arrives last.
            if (host.soundsOn() && index + 1 == count)
                host.playUploadSound(true);
            const QString text = QStringLiteral("%1 Deleted from Club Log").arg(call);
            log.showStatusText(text);
            host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, text);
        }
    } else {
        if (host.soundsOn())
            host.playUploadSound(false);
        const QString text = QStringLiteral("Club Log Delete %1 Error: %2").arg(call, shownReply(reply));
        host.setServiceStatus(OnlineLogbookField::clubLogErrorTextField, text);
        log.showStatusText(text);
        m_logbooks.logBookUploadError(QStringLiteral("Club Log Delete Error"), shownReply(reply),
                                      OnlineLogbooks::alertFor(count));
    }
    // Success, refusal and transfer error all meet here, once per contact. Returning earlier from
    // a branch would leave the count above 0, and the upload of an update would never start.
    deleteAnswered(run);
}

// The update's upload goes once every delete has been answered, so no late
// delete can remove it; a failed delete does not stop it.
void ClubLogClient::deleteAnswered(const std::shared_ptr<DeleteRun> &run)
{
    // The decrement stands first so that it happens for plain deletes as well. With 3 contacts the
    // count goes 2, 1, 0, and only the third answer gets past this line.
    if (--run->outstanding > 0 || !run->thenUpload)
        return;
    debugLog(QStringLiteral("postDeleteClubLogQSOs:Upload %1 QSOs").arg(run->qsos.size()));
    if (run->qsos.size() == 1)
        postOneQSOToClubLog(run->qsos.constFirst(), true, true, 1);
    else
        postQSOsToClubLog(run->qsos, true, true);
}

// ---- Menu commands ----

bool ClubLogClient::askBeforeMany(const QSOList &selected, const QString &verb, std::function<void()> goOn)
{
    // The return value says who carries on. False means the number is within the limit and the
    // caller must run goOn itself; true means an alert now holds goOn, and the caller must not run
    // it as well.
    if (selected.size() <= maxSelected)
        return false;
    UserAlert alert = clubLogAlert(
        QStringLiteral("It is recommended that you %1 %2 or fewer Log Entries in Club Log at a time")
            .arg(verb.toLower())
            .arg(maxSelected),
        QStringLiteral("(You have selected %1)").arg(selected.size()));
    alert.buttons = {QStringLiteral("Stop"), verb};
    // Buttons are numbered in the order of the list above: 0 is "Stop" and 1 is the verb. goOn was
    // built with a bare this, hence the m_alive check before it runs.
    alert.onDismiss = [alive = std::weak_ptr<int>(m_alive), goOn = std::move(goOn)](int button) {
        if (alive.lock() && button == 1)
            goOn();
    };
    UserAlertPresenter::present(alert);
    return true;
}

void ClubLogClient::uploadSelectedQSOsToClubLog(const QSOList &selected)
{
    if (!m_logbooks.dataSource().dbAvailableWithAlert())
        return;
    const int count = int(selected.size());
    debugLog(QStringLiteral("uploadSelectedQSOsToClubLog:selected:%1").arg(count));
    if (count == 0) {
        UserAlertPresenter::present(clubLogAlert(
            QStringLiteral("Nothing Selected"), QStringLiteral("Please select the QSOs you want to upload in the Log panel")));
        return;
    }
    // Uploading has a hard limit, while update and delete only ask through askBeforeMany and may
    // go on with more.
    if (count > maxSelected) {
        UserAlertPresenter::present(
            clubLogAlert(QStringLiteral("Too Many Selected"),
                         QStringLiteral("Please select %1 or fewer QSOs to upload in the Log Panel or export to ADIF and "
                                        "upload")
                             .arg(maxSelected)));
        return;
    }
    // The settings check comes last, once the selection is known to be usable, and is given the
    // number of contacts.
    if (!m_logbooks.clubLogPrefsHaveBeenSet(count))
        return;
    if (count == 1)
        postOneQSOToClubLog(selected.constFirst(), false, true, 1);
    else
        postQSOsToClubLog(selected, true, false);
}

void ClubLogClient::updateQSOOnClubLog(const QSOList &selected)
{
    if (!m_logbooks.dataSource().dbAvailableWithAlert())
        return;
    debugLog(QStringLiteral("updateQSOOnClubLog:selected:%1").arg(selected.size()));
    if (selected.isEmpty()) {
        UserAlertPresenter::present(clubLogAlert(
            QStringLiteral("Nothing Selected"), QStringLiteral("Please select the QSOs you want to update in the Log Panel")));
        return;
    }
    // The selection is captured by value, so the contacts chosen now are the ones updated even if
    // the alert is answered much later. The settings are checked inside, at the moment the work
    // really starts.
    const auto goOn = [this, selected] {
        if (m_logbooks.clubLogPrefsHaveBeenSet(int(selected.size())))
            postDeleteClubLogQSOs(selected, true);
    };
    if (!askBeforeMany(selected, QStringLiteral("Update"), goOn))
        goOn();
}

void ClubLogClient::deleteQSOOnClubLog(const QSOList &selected)
{
    if (!m_logbooks.dataSource().dbAvailableWithAlert())
        return;
    debugLog(QStringLiteral("deleteQSOOnClubLog:selected:%1").arg(selected.size()));
    if (selected.isEmpty()) {
        UserAlertPresenter::present(
            clubLogAlert(QStringLiteral("Nothing Selected"),
                         QStringLiteral("Please select the QSOs you want to delete from Club Log in the Log Panel")));
        return;
    }
    const auto goOn = [this, selected] {
        // The false leaves out the upload that an update would send afterwards; otherwise both
        // commands share the same delete path.
        if (m_logbooks.clubLogPrefsHaveBeenSet(int(selected.size())))
            postDeleteClubLogQSOs(selected, false);
    };
    if (!askBeforeMany(selected, QStringLiteral("Delete"), goOn))
        goOn();
}
