/*
 * Turns logged contacts into form POSTs for QRZ and feeds confirmed contacts back into the log.
 * Uploads are independent of each other: the record text is posted, and judgeUpload reads the
 * outcome from the reply. A download is a loop run on the main thread: requestPage asks, judgePage
 * checks the reply and hands its file to the host, and pollBeforeNextPage waits before requestPage
 * runs again. The loop's state lives in m_chain, which is null when no download runs, and in
 * m_lastQRZLogIDRead, the position the next page starts after. Every way out of a download goes
 * through endChain, so code that may have called it must not touch m_chain afterwards.
 */
#include "log/online/QrzLogbookClient.h"

#include "core/FileHelpers.h"
#include "core/FormEncoding.h"
#include "core/TextEncodings.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordReader.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "log/online/OnlineLogbookHost.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/URLSession.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <QLocale>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimeZone>
#include <algorithm>

namespace {

const QString qrzService = QStringLiteral("QRZ Logbook");
const QString confirmationsTitle = QStringLiteral("QRZ Confirmations Error");
const QString noNewConfirmations = QStringLiteral("No new QRZ confirmed QSOs since last report");

// The day is taken in UTC, so it can differ from the local one: 01:30 on the 10th at UTC+2 gives
// the 9th. The C locale keeps the digits and layout the same whatever language the user runs.
QString qrzUtcDay(const QDateTime &moment)
{
    return QLocale::c().toString(moment.toTimeZone(QTimeZone::utc()), QStringLiteral("yyyy-MM-dd"));
}

// The part "<name>..." of a reply up to, not including, the next "&".
QString qrzReplyPart(const QString &reply, const QString &name)
{
    const qsizetype start = reply.indexOf(name);
    if (start < 0)
        return QString();
    const qsizetype end = reply.indexOf(QLatin1Char('&'), start);
    // A length of -1 takes everything to the end, for a part that is the last one in the reply.
    return reply.mid(start, end < 0 ? -1 : end - start);
}

UserAlert qrzAlert(const QString &message, const QString &text)
{
    return UserAlert::warning(message, text, QStringLiteral("QrzLogbookClient"));
}

} // namespace

// One download: from its first request to the end of its last page's pass.
struct QrzLogbookClient::Chain
{
    // Lets a pass that ends late be matched to the chain that started it; see passFinished.
    quint64 id = 0;
    QString modSince;     // the date every page asks from
    QDateTime firstAsked; // when the first page was asked for (UTC)
    // Cleared by a failed pass or by a refused page that held records, and never set again within
    // the chain, so one such page is enough to keep the old report date.
    bool allApplied = true;
    // Files the host has taken whose callback has not come yet.
    int pendingPasses = 0;
    // Set once a page that is not full has been dealt with. Without it, a moment with no pending
    // pass between two pages would look like the end of the download.
    bool lastPageHandedOver = false;
};

QrzLogbookClient::QrzLogbookClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport,
                                   Waits waits)
    : m_logbooks(logbooks)
    , m_settings(settings)
    , m_transport(std::move(transport))
    , m_waits(waits)
{
}

QrzLogbookClient::QrzLogbookClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport)
    : QrzLogbookClient(logbooks, settings, std::move(transport), Waits())
{
}

// Defined here because the header only declares Chain, and the unique_ptr needs the complete type
// to delete it.
QrzLogbookClient::~QrzLogbookClient() = default;

// Sends the body from the given queue and brings the answer back to the main thread for judge. The
// session is held as a plain pointer, so it has to outlive the queued work.
void QrzLogbookClient::startRequest(URLSession *session, const DispatchQueuePtr &queue, const QByteArray &body,
                                    std::function<void(const QByteArray &, const QString &)> judge)
{
    // The address is read from the settings for each request, so a changed setting takes effect
    // with the next one.
    QNetworkRequest request{QUrl(m_settings.qrzLogbookApiUrl.value())};
    // Written as the service has always been sent it: a blank, no semicolon.
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded charset=utf-8");
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    if (!m_transport.extraCaCertificates.isEmpty()) {
        // Certificates stay checked; only the set of trusted authorities grows.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_transport.extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    // The weak pointer expires together with the client. The judge functions capture this, so an
    // answer that arrives after the client is gone has to be dropped instead of being judged.
    queue->async([session, request, body, judge = std::move(judge), alive = std::weak_ptr<int>(m_alive)] {
        session->dataTask(
            request,
            [judge, alive](const URLSession::Reply &reply) {
                // The data and error are copied into the block because reply is only a reference
                // belonging to the session's callback. The alive check is made here, on the main
                // thread, right before judge runs.
                DispatchQueue::main()->async([judge, alive, data = reply.data, error = reply.error] {
                    if (alive.lock())
                        judge(data, error);
                });
            },
            body);
    });
}

// ---- Insert and replace ----

void QrzLogbookClient::postToQrzRealTime(const QSORecord &qso, bool update, bool notification, int qsosInBatch)
{
    if (!qso) {
        debugLog(QStringLiteral("postToQrzRealTime:qso is nil"));
        return;
    }
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    // The batch size decides whether errors raise an alert; judgeUpload asks the same question
    // again with the same number.
    const bool showAlert = OnlineLogbooks::alertFor(qsosInBatch);
    if (m_logbooks.missingMyCall(QStringLiteral("Uploading to QRZ Logbook"), *qso, showAlert))
        return;
    const QString progress = QStringLiteral("Uploading %1 to QRZ Logbook").arg(qso->call());
    host.setServiceStatus(OnlineLogbookField::qrzUploadErrorTextField, progress);
    log.showStatusText(progress);

    // The record goes through a temporary file, as every upload's does.
    QString record, path, openError, readError;
    if (!m_logbooks.uploadRecordText(*qso, QStringLiteral("qrz"), &record, &path, &openError, &readError)) {
        // An open error and a read error come back in separate strings; an empty openError means
        // that the file was opened and the failure came afterwards.
        if (!openError.isEmpty()) {
            const QString text = QStringLiteral("Error opening: %1 - %2").arg(path, openError);
            host.setServiceStatus(OnlineLogbookField::qrzUploadErrorTextField, text);
            log.showStatusText(text);
            m_logbooks.logBookUploadError(QStringLiteral("QRZ Logbook Upload Error %1").arg(path), openError,
                                          showAlert);
            return;
        }
        const QString text = QStringLiteral("File Error: %1").arg(readError);
        host.setServiceStatus(OnlineLogbookField::qrzUploadErrorTextField, text);
        log.showStatusText(text);
        // Raised whatever the batch size and unattended logging say.
        UserAlertPresenter::present(qrzAlert(QStringLiteral("QRZ Logbook Upload Error"), readError));
        return;
    }

    // A replacement is also sent as ACTION=INSERT. What makes it a replacement is the extra
    // OPTION=REPLACE pair added below.
    QList<QPair<QString, QString>> pairs{{QStringLiteral("KEY"), m_logbooks.qrzUploadAPIKey()},
                                         {QStringLiteral("ACTION"), QStringLiteral("INSERT")}};
    if (update)
        pairs.append({QStringLiteral("OPTION"), QStringLiteral("REPLACE")});
    pairs.append({QStringLiteral("ADIF"), record});
    startRequest(m_transport.uploadSession, m_transport.uploadQueue, encodePostDictionary(pairs),
                 [this, qso, update, notification, qsosInBatch, record](const QByteArray &data, const QString &error) {
                     judgeUpload(qso, update, notification, qsosInBatch, record, data, error);
                 });
}

// Decides by the reply text alone: the transport error does not affect the outcome and only serves
// as the message when a failed upload has no reply text.
void QrzLogbookClient::judgeUpload(const QSORecord &qso, bool update, bool notification, int qsosInBatch,
                                   const QString &record, const QByteArray &data, const QString &transportError)
{
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    const QString reply = QString::fromUtf8(data);
    const QString call = qso->call();
    // A replacement may be answered with either word, so both count as success whichever kind of
    // request was sent. The match is case-sensitive.
    if (reply.contains(QLatin1String("RESULT=OK")) || reply.contains(QLatin1String("RESULT=REPLACE"))) {
        const QString success =
            (update ? QStringLiteral("%1 Updated in QRZ Logbook") : QStringLiteral("%1 Uploaded to QRZ Logbook")).arg(call);
        debugLog(QStringLiteral("postToQrzRealTime:%1, %2").arg(success, reply));
        if (host.qrzUploadComments())
            m_logbooks.stampQslSent(qso, m_logbooks.qrzUploadCommentsTimeStamp(update),
                                    QStringLiteral("postToQrzRealTime"));
        if (host.soundsOn())
            host.playUploadSound(true);
        log.showStatusText(success);
        host.setServiceStatus(OnlineLogbookField::qrzUploadErrorTextField, success);
        if (notification)
            host.showNotification(
                (update ? QStringLiteral("%1 Updated in QRZ") : QStringLiteral("%1 Uploaded to QRZ")).arg(call),
                (update ? QStringLiteral("QSO with %1 updated in QRZ Logbook")
                        : QStringLiteral("QSO with %1 uploaded to QRZ Logbook"))
                    .arg(call),
                host.thumbnailImageForQSO(*qso));
        return;
    }
    debugLog(QStringLiteral("postToQrzRealTime:Did Not upload QSO with %1 successfully.\nADIF sent:[%2]").arg(call, record));
    if (host.soundsOn())
        host.playUploadSound(false);
    // The short text goes to the service's field, while the status line and the error report get
    // it with the server's answer appended.
    const QString errorText = (update ? QStringLiteral("Error Updating %1 and %2 in QRZ Logbook:")
                                      : QStringLiteral("Error Uploading %1 and %2 to QRZ Logbook:"))
                                  .arg(call, qso->my_call());
    // Without an answer, what the connection reported stands in for it.
    const QString shown =
        !reply.isEmpty() ? reply : (!transportError.isEmpty() ? transportError : QStringLiteral("empty reply"));
    const QString full = QStringLiteral("%1 %2").arg(errorText, shown);
    log.showStatusText(full);
    host.setServiceStatus(OnlineLogbookField::qrzUploadErrorTextField, errorText);
    m_logbooks.logBookUploadError(QStringLiteral("QRZ Logbook Upload Error"), full,
                                  OnlineLogbooks::alertFor(qsosInBatch));
}

// ---- Confirmations ----

void QrzLogbookClient::downloadQRZReport()
{
    // Only one chain may exist, since it owns m_chain and moves m_lastQRZLogIDRead forward. This
    // return leaves the running chain and its running mark as they are.
    if (m_chain) {
        debugLog(QStringLiteral("downloadQRZReport:a download is already running"));
        return;
    }
    m_chain = std::make_unique<Chain>();
    // Counting up first makes the ids start at 1, so the default 0 never names a real chain.
    m_chain->id = ++m_chainCount;
    // Copied once, so a report date changed during the download does not give later pages a
    // different range.
    m_chain->modSince = m_logbooks.host().qrzLastReport();
    // Taken before the first request. Contacts confirmed while the pages are being read then fall
    // on or after the new report date, so the next download asks for them again instead of
    // skipping them.
    m_chain->firstAsked = Clock::nowUtc();
    requestPage();
}

void QrzLogbookClient::requestPage()
{
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    // Checked before every page, not just the first: the log can be closed or become busy between
    // pages. Ending the chain here leaves the report date unchanged.
    if (!log.dataBaseOpen() || log.dataBaseBusy()) {
        debugLog(QStringLiteral("downloadQRZReport:downloadQRZReport:Log is busy or closed"));
        host.setServiceStatus(OnlineLogbookField::qrzErrorTextField, QStringLiteral("Log is busy or closed"));
        endChain();
        return;
    }
    host.setServiceStatus(OnlineLogbookField::qrzUploadErrorTextField, QStringLiteral("None"));
    host.setServiceStatus(OnlineLogbookField::qrzErrorTextField, QStringLiteral("Request QSL Confirmations"));
    log.showStatusText(QStringLiteral("Requesting QSL report from QRZ Logbook"));
    debugLog(QStringLiteral("downloadQRZReport:Request QSL Confirmations since %1 starting at logid:%2")
                 .arg(m_chain->modSince)
                 .arg(m_lastQRZLogIDRead));
    // With no record read yet, the option reads
    // "STATUS:CONFIRMED,MODSINCE:(date),MAX:250,AFTERLOGID:0". On later pages only the last number
    // changes, to the largest record number read so far.
    const QList<QPair<QString, QString>> pairs{
        {QStringLiteral("KEY"), m_logbooks.qrzUploadAPIKey()},
        {QStringLiteral("ACTION"), QStringLiteral("FETCH")},
        {QStringLiteral("TYPE"), QStringLiteral("ADIF")},
        {QStringLiteral("OPTION"), QStringLiteral("STATUS:CONFIRMED,MODSINCE:%1,MAX:%2,AFTERLOGID:%3")
                                       .arg(m_chain->modSince)
                                       .arg(pageSize)
                                       .arg(m_lastQRZLogIDRead)}};
    const qint64 started = Clock::nowMSecsSinceEpoch();
    startRequest(m_transport.downloadSession, m_transport.downloadQueue, encodePostDictionary(pairs),
                 [this, started](const QByteArray &data, const QString &error) {
                     if (!error.isEmpty())
                         debugLog(QStringLiteral("downloadQRZReport:dispatch error:[%1]").arg(error));
                     // judgePage uses m_chain without checking it, so the check has to be made
                     // here.
                     if (m_chain)
                         judgePage(data, error, started);
                 });
}

// The common exit for a failed page: field, status line and error report each get their own
// wording. It ends the chain without moving the report date, so callers must return straight after
// it.
void QrzLogbookClient::confirmationError(const QString &fieldText, const QString &statusText, const QString &report)
{
    m_logbooks.host().setServiceStatus(OnlineLogbookField::qrzErrorTextField, fieldText);
    m_logbooks.dataSource().showStatusText(statusText);
    m_logbooks.logBookConfirmationError(confirmationsTitle, report, true);
    endChain();
}

// Rules out failures in order (transport, decoding, the service's own RESULT, an empty text,
// writing the file) before the host is given anything. Each of these ends the chain. Only a page
// that passes them all can lead to another request.
void QrzLogbookClient::judgePage(const QByteArray &data, const QString &transportError, qint64 startedMs)
{
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    // A refused, timed-out, cut-off or non-2xx answer: nothing of it is used,
    // so a page is never applied in part.
    if (!transportError.isEmpty()) {
        const QString text = QStringLiteral("QRZ Logbook did not answer: %1").arg(transportError);
        confirmationError(text, text, text);
        return;
    }
    const QString decoded = decodeStringData(data);
    if (decoded.isEmpty()) {
        const QString text = QStringLiteral("QRZ API decoding error, %1 bytes").arg(data.size());
        confirmationError(text, text, text);
        return;
    }
    // These stay as they are when the reply lacks the part. "COUNT=?" then fails to parse as a
    // number, counts as 0 records, and so makes this page the last.
    QString count = QStringLiteral("COUNT=?");
    QString result = QStringLiteral("RESULT=???");
    // Also moves m_lastQRZLogIDRead past this page's records, before the page is written or
    // applied. The next request depends on that number.
    const QString text = processQRZADIFString(decoded, &count, &result, &m_lastQRZLogIDRead, host.adifHost());
    debugLog(QStringLiteral("downloadQRZReport:resultString:[%1] recordCount:[%2] %3 ms.")
                 .arg(result, count)
                 .arg(double(Clock::nowMSecsSinceEpoch() - startedMs), 0, 'f', 6));
    if (result.contains(QLatin1String("RESULT=FAIL"), Qt::CaseInsensitive)) {
        // A failure with a count of zero is how an answer without new confirmations is recognised,
        // so it is shown as a status and not reported as an error. The chain ends directly, and
        // the report date stays as it was.
        if (count.contains(QLatin1String("COUNT=0"), Qt::CaseInsensitive)) {
            debugLog(QStringLiteral("downloadQRZReport:%1").arg(noNewConfirmations));
            host.setServiceStatus(OnlineLogbookField::qrzErrorTextField, count);
            log.showStatusText(noNewConfirmations);
            endChain();
            return;
        }
        debugLog(QStringLiteral("downloadQRZReport:resultString:[%1], responseString:%2").arg(result, decoded));
        confirmationError(QStringLiteral("QRZ Server error"), QStringLiteral("QRZ Server error"),
                          QStringLiteral("QRZ Server error"));
        return;
    }
    if (result.contains(QLatin1String("RESULT=AUTH"), Qt::CaseInsensitive)) {
        debugLog(QStringLiteral("downloadQRZReport:resultString:[%1], responseString:%2").arg(result, decoded));
        confirmationError(QStringLiteral("QRZ API error"), QStringLiteral("QRZ Invalid API Key error"),
                          QStringLiteral("QRZ Invalid API Key error"));
        return;
    }
    // The decoded reply was not empty, so this is reached only when nothing is left after "ADIF="
    // has been taken out.
    if (text.isEmpty()) {
        confirmationError(QStringLiteral("QRZ process error"), QStringLiteral("QRZ process error"),
                          QStringLiteral("QRZ process error"));
        return;
    }
    bool numeric = false;
    qint64 records = QString(count).remove(QStringLiteral("COUNT=")).toLongLong(&numeric);
    if (!numeric)
        records = 0;
    // A full page means that more may follow: 250 records lead to another request, 249 end the
    // download.
    const bool moreToCome = records == pageSize;
    debugLog(QStringLiteral("downloadQRZReport:recordsRead:[%1] lastlogid:%2 moreToCome:%3")
                 .arg(records)
                 .arg(m_lastQRZLogIDRead)
                 .arg(moreToCome ? QStringLiteral("YES") : QStringLiteral("NO")));
    QString writeError;
    const QString path = m_logbooks.writeConfirmationReport(QStringLiteral("QRZ"), text, &writeError);
    if (path.isEmpty()) {
        debugLog(QStringLiteral("downloadQRZReport: error writing[%1] to [%2] error:[%3]")
                     .arg(QStringLiteral("QRZ report"), host.adifReportsPath(), writeError));
        confirmationError(QStringLiteral("Error writing file"), QStringLiteral("Error writing file"),
                          QStringLiteral("Error writing ADIF file"));
        return;
    }
    debugLog(QStringLiteral("downloadQRZReport:downloaded to: %1").arg(path));
    // The host answers twice: at once, whether it takes the file, and later through the callback,
    // whether the file was applied. The chain's id goes along because this chain may have ended by
    // then.
    const bool taken = host.confirmAdif(
        path, [this, alive = std::weak_ptr<int>(m_alive), chainId = m_chain->id](bool applied) {
            if (alive.lock())
                passFinished(chainId, applied);
        });
    if (taken) {
        // Counting after the call also holds if the callback runs inside confirmAdif: the count
        // goes to -1 and back to 0, and the chain cannot end in between because lastPageHandedOver
        // is not set yet.
        ++m_chain->pendingPasses;
    } else {
        debugLog(QStringLiteral("downloadQRZReport:[%1]").arg(text));
        // A page without records has nothing to apply; one the log refused does.
        const std::optional<QStringList> records = AdifRecordSplitter::adifRecordsInString(text);
        if (records && !records->isEmpty())
            m_chain->allApplied = false;
    }
    host.setServiceStatus(OnlineLogbookField::qrzErrorTextField, count);
    log.showStatusText(count);
    if (!moreToCome) {
        // Has to come after the pass has been counted. If no pass is pending, the next call ends
        // the chain at once; otherwise the last passFinished does. m_chain may be null after it.
        m_chain->lastPageHandedOver = true;
        finishChainWhenDone();
        return;
    }
    // The polling time starts when this timer fires, so pollLimit does not include this first
    // wait.
    DispatchQueue::main()->after(m_waits.beforePoll, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock() && m_chain)
            pollBeforeNextPage(std::chrono::steady_clock::now());
    });
}

// A page's pass has ended. The chain ends once its last page is in and no
// pass is left; the date moves only when every page's file was applied.
void QrzLogbookClient::passFinished(quint64 chainId, bool applied)
{
    // A chain can end on an error with a pass still pending. Without the id check, that pass would
    // lower the count of a newer chain and could end it too early.
    if (!m_chain || m_chain->id != chainId)
        return;
    --m_chain->pendingPasses;
    if (!applied)
        m_chain->allApplied = false;
    finishChainWhenDone();
}

// Called from both sides, when the last page is handed over and when a pass ends, because either
// can come last. It acts only once both conditions hold, and needs a non-null m_chain.
void QrzLogbookClient::finishChainWhenDone()
{
    if (!m_chain->lastPageHandedOver || m_chain->pendingPasses > 0)
        return;
    if (m_chain->allApplied) {
        // The day of the first request, not of the last page, so a download that runs past
        // midnight UTC leaves no gap.
        const QString today = qrzUtcDay(m_chain->firstAsked);
        debugLog(QStringLiteral("downloadQRZReport:report time:%1").arg(today));
        m_logbooks.host().setQrzLastReport(today, true);
    } else {
        debugLog(QStringLiteral("downloadQRZReport:a page was not applied, the report time stays %1")
                     .arg(m_chain->modSince));
    }
    endChain();
}

// Dropping the chain allows the next download to start and makes late callbacks from this one do
// nothing. The running mark is cleared with it, so the two do not drift apart.
void QrzLogbookClient::endChain()
{
    m_chain.reset();
    m_logbooks.qrzlConfirmationsRunning() = false;
}

bool QrzLogbookClient::readyForNextPage() const
{
    // The running mark is this chain's own (set by the all-confirmations
    // command until the chain ends): the chain's pending passes say when a
    // page is worked in.
    return !m_logbooks.host().confirmWithAdifRunning()
        && !m_logbooks.dataSource().dataBaseBusy() && !m_logbooks.host().bandMapCalculationRunning()
        && (!m_chain || m_chain->pendingPasses == 0);
}

// Looks again every pollStep until the log is ready or pollLimit has passed, by default every 200
// ms for up to 30 s. The start time is handed from call to call, so the limit covers the whole
// wait and not a single step.
void QrzLogbookClient::pollBeforeNextPage(std::chrono::steady_clock::time_point began)
{
    // A steady clock is used so that a change of the system time neither shortens nor prolongs the
    // wait.
    const bool waitedEnough = std::chrono::steady_clock::now() - began > m_waits.pollLimit;
    // Past the limit the next page is requested although the log is not ready. requestPage still
    // refuses if the database is busy then, which ends the chain; passes still pending remain
    // counted.
    if (readyForNextPage() || waitedEnough) {
        DispatchQueue::main()->after(m_waits.beforeNextPage, [this, alive = std::weak_ptr<int>(m_alive)] {
            if (!alive.lock() || !m_chain)
                return;
            debugLog(QStringLiteral("downloadQRZReport:next page..."));
            requestPage();
        });
        return;
    }
    DispatchQueue::main()->after(m_waits.pollStep, [this, began, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock() && m_chain)
            pollBeforeNextPage(began);
    });
}

// Works only on its arguments, so it can be used without a client. It does not check the three
// output pointers for null, and adifHost may be null, in which case the text is still decoded but
// no record numbers are read.
QString QrzLogbookClient::processQRZADIFString(const QString &reply, QString *recordCount, QString *resultString,
                                               qint64 *lastlogid, RecordCompletionHost *adifHost)
{
    if (reply.isEmpty()) {
        debugLog(QStringLiteral("processQRZADIFString:empty inString"));
        return QString();
    }
    QString text = reply;
    if (text.contains(QLatin1String("COUNT=")))
        *recordCount = qrzReplyPart(text, QStringLiteral("COUNT="));
    if (text.contains(QLatin1String("RESULT=")))
        *resultString = qrzReplyPart(text, QStringLiteral("RESULT="));
    // Without an ADIF part, such as in an error reply, the text goes back unchanged and *lastlogid
    // is not touched.
    if (!text.contains(QLatin1String("ADIF="), Qt::CaseInsensitive))
        return text;
    // Only the marker is taken out, so the RESULT and COUNT parts remain in the returned text,
    // which judgePage writes to the report file.
    text.remove(QStringLiteral("ADIF="), Qt::CaseInsensitive);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
    const std::optional<QStringList> records = AdifRecordSplitter::adifRecordsInString(text);
    if (records && !records->isEmpty() && adifHost) {
        // This reply's own pass: record numbers read by other imports or
        // earlier downloads never move this chain on.
        AdifReadPass pass;
        const AdifRecordReader reader(adifHost);
        for (const QString &record : *records) {
            // The records are read here only for their numbers and the scratch contact is thrown
            // away. Applying them to the log is left to the pass over the written file.
            QSOObject scratch;
            reader.importAdifRecord(record, &scratch, false, pass);
        }
        *lastlogid = std::max(*lastlogid, pass.adifLastLogid());
    }
    return text;
}

// ---- Menu commands ----

void QrzLogbookClient::qrzConfirmations()
{
    m_logbooks.host().prepareConfirmationDownload();
    // sendSelected passes the number of selected contacts here; a download has none and passes 1.
    if (!m_logbooks.qrzPrefsHaveBeenSet(1))
        return;
    if (m_chain) {
        m_logbooks.dataSource().showStatusText(QStringLiteral("A QRZ Logbook download is already running"));
        return;
    }
    // Restarts from the first record since the report date. It must come after the check above,
    // because a running chain takes its next page's position from this same field.
    m_lastQRZLogIDRead = 0;
    downloadQRZReport();
}

void QrzLogbookClient::uploadSelectedQSOToQRZ(const QSOList &selected)
{
    sendSelected(selected, false);
}

void QrzLogbookClient::updateSelectedQSOInQRZ(const QSOList &selected)
{
    sendSelected(selected, true);
}

// Both menu commands share this path and differ only in wording and in the update flag. The
// selection is checked before the settings, and nothing is sent unless both pass.
void QrzLogbookClient::sendSelected(const QSOList &selected, bool update)
{
    if (!OnlineLogbooks::selectionAccepted(
            selected,
            update ? QStringLiteral("Please select the QSOs you want to update in the Log Panel")
                   : QStringLiteral("Please select the QSOs you want to upload in the Log Panel"),
            update ? QStringLiteral("Please select %1 or fewer QSOs to update in the Log Panel")
                   : QStringLiteral("Please select %1 or fewer QSOs to upload in the Log Panel or export to ADIF and "
                                    "upload"),
            QStringLiteral("QrzLogbookClient")))
        return;
    if (!m_logbooks.qrzPrefsHaveBeenSet(int(selected.size())))
        return;
    // Contacts go out with batchSpacing between them, 500 ms by default. Each upload is told the
    // batch size, which postToQrzRealTime uses to decide about alerts.
    OnlineLogbooks::sendEach(selected, m_waits.batchSpacing, m_alive,
                             [this, update](const QSORecord &qso, int qsosInBatch) {
                                 postToQrzRealTime(qso, update, true, qsosInBatch);
                             });
}

void QrzLogbookClient::qrzResetLastReport()
{
    m_lastQRZLogIDRead = 0;
    // With the option key held, the date goes back to the oldest contact in the log, so the next
    // report covers all of it; otherwise it goes back 30 days.
    const QDateTime proposed = m_logbooks.host().optionKeyDown() ? m_logbooks.dataSource().oldestQSOInLog()
                                                                 : Clock::nowUtc().addDays(-30);
    const QString text = proposed.isValid() ? qrzUtcDay(proposed) : QString();
    UserAlert alert = qrzAlert(QStringLiteral("Are you sure you want to reset your last report time ?"),
                               QStringLiteral("Your next report will only contain your QSO confirmations since %1")
                                   .arg(text));
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    // The text is captured, so the date stored is exactly the one the question showed. Button 0 is
    // OK, the first in the list above. An invalid proposed date leaves the text empty, and then
    // even OK changes no date.
    alert.onDismiss = [this, alive = std::weak_ptr<int>(m_alive), text](int button) {
        if (!alive.lock() || button != 0 || text.isEmpty())
            return;
        debugLog(QStringLiteral("qrzResetLastReport:[%1]").arg(text));
        m_logbooks.host().setQrzLastReport(text, false);
    };
    UserAlertPresenter::present(alert);
}
