// LotwClient's confirmation download: fetching the LoTW report and handing it
// to the log.
#include "log/online/LotwClient.h"

#include "core/DateStamps.h"
#include "core/DateTimeHelpers.h"
#include "core/TextEncodings.h"
#include "core/TextEscaping.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/online/OnlineLogbookHost.h"
#include "log/online/OnlineLogbookSettings.h"
#include "log/online/OnlineLogbooks.h"
#include "log/store/QSODataSource.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/URLSession.h"

#include <QFile>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>

namespace {

const QString lotw_reportPath = QStringLiteral("/lotwuser/lotwreport.adi");
// A reply counts as a report only when this text occurs in it; judgeReport shows anything else as
// an error page.
const QString lotw_reportMarker = QStringLiteral("ARRL Logbook of the World Status Report");
const QString lotw_countTag = QStringLiteral("APP_LoTW_NUMREC:");
const QString lotw_noNewConfirmations = QStringLiteral("No new LoTW confirmed QSOs since last report");

// Counted in QString's UTF-16 units: a reply of 2000 is logged whole, one of 2001 is cut to 2000
// and gets the three dots.
constexpr qsizetype lotw_loggedReplyLimit = 2000;

QString lotw_loggedReply(const QString &reply)
{
    return reply.size() > lotw_loggedReplyLimit ? reply.left(lotw_loggedReplyLimit) + QStringLiteral("...") : reply;
}

// Takes the query, which carries the web user name and password, out of a text meant for the log.
// The address is looked for in its encoded and its readable form, since an error text may quote
// either.
QString lotw_withoutQuery(QString text, const QUrl &url)
{
    const QString bare = url.adjusted(QUrl::RemoveQuery).toString();
    text.replace(url.toString(QUrl::FullyEncoded), bare);
    text.replace(url.toString(), bare);
    // Catches a query quoted without its address. It runs last because the whole address would no
    // longer match once its query had been replaced. The test is needed because replacing an empty
    // string would put dots between all the characters.
    if (!url.query().isEmpty())
        text.replace(url.query(QUrl::FullyEncoded), QStringLiteral("..."));
    return text;
}

} // namespace

// ---- Confirmation download ----

QString LotwClient::reportBase() const
{
    QString base = m_settings.lotwServerUrl.value().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + lotw_reportPath;
}

// Returns an empty QUrl on failure and puts the reason in refusal, which the caller shows to the
// operator. On success refusal is left untouched.
QUrl LotwClient::reportUrl(QString *refusal) const
{
    QUrl url(reportBase());
    // The query holds the password, so any scheme other than https is refused before the
    // credentials are read.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        *refusal = QStringLiteral("The LoTW address must be an https address");
        return QUrl();
    }
    const OnlineLogbookHost &host = m_logbooks.host();
    // The three values go in through one arg call, which fills all the places in a single pass.
    // With chained calls the "%20" of an encoded space in the user name could be taken for a place
    // marker by the next call.
    const QString query =
        QStringLiteral("login=%1&password=%2&qso_query=1&qso_qslsince=%3&qso_qsldetail=yes")
            .arg(TextEscaping::stringByUrlEncoding(host.lotwWebUsernameField()),
                 TextEscaping::stringByUrlEncoding(host.lotwWebPasswordField()),
                 TextEscaping::stringByUrlEncoding(host.lotwLastReport()));
    // The values are already percent-encoded. StrictMode takes them as they are and makes the URL
    // invalid on a malformed query, which the next test picks up.
    url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid()) {
        *refusal = QStringLiteral("The LoTW address cannot be built");
        return QUrl();
    }
    return url;
}

void LotwClient::showDownloadText(const QString &text)
{
    m_logbooks.host().setServiceStatus(OnlineLogbookField::lotwErrorTextField, text);
    m_logbooks.dataSource().showStatusText(text);
}

// Each path that ends a started download has to come through here. While m_download is set,
// further downloads are turned away; once it is reset, a late reply or pass result no longer finds
// its id and is dropped.
void LotwClient::endDownload()
{
    m_download.reset();
    m_logbooks.lotwConfirmationsRunning() = false;
}

// Checks the preconditions, records the request and fetches the report off the main thread;
// judgeReport takes over on the main thread when the reply is in. The early exits before
// m_download exists clear the running flag themselves, as endDownload is not reached.
void LotwClient::downloadLoTWReport()
{
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    if (host.lotwWebUsernameField().isEmpty() || host.lotwWebPasswordField().isEmpty()
        || host.lotwLastReport().isEmpty()) {
        debugLog(QStringLiteral("downloadLoTWReport:missing web username, password or lastReport"));
        showDownloadText(QStringLiteral("Missing Prefs"));
        m_logbooks.lotwConfirmationsRunning() = false;
        return;
    }
    if (!log.dataBaseOpen() || log.dataBaseBusy()) {
        debugLog(QStringLiteral("downloadLoTWReport:Log is busy or closed"));
        host.setServiceStatus(OnlineLogbookField::lotwErrorTextField, QStringLiteral("Log is busy or closed"));
        m_logbooks.lotwConfirmationsRunning() = false;
        return;
    }
    // The running flag is left alone here: it belongs to the download in progress, whose
    // endDownload clears it.
    if (m_download) {
        debugLog(QStringLiteral("downloadLoTWReport:a download is already running"));
        return;
    }
    QString refusal;
    const QUrl url = reportUrl(&refusal);
    if (url.isEmpty()) {
        debugLog(QStringLiteral("downloadLoTWReport:%1").arg(refusal));
        showDownloadText(refusal);
        m_logbooks.lotwConfirmationsRunning() = false;
        return;
    }
    m_download = std::make_unique<Download>();
    // Ids start at 1 and are not reused, so a callback can tell its own download from a later one.
    m_download->id = ++m_downloadCount;
    // Taken before the request is sent. It becomes the start of the next report, so a later time
    // could skip confirmations that reach the service while this one is under way.
    m_download->requested = Clock::nowUtc();
    debugLog(QStringLiteral("downloadLoTWReport:Requesting QSL report from LoTW since %1").arg(host.lotwLastReport()));
    showDownloadText(QStringLiteral("Requesting QSL report from LoTW"));

    QNetworkRequest request(url);
    if (!m_transport.extraCaCertificates.isEmpty()) {
        // Certificates stay checked; only the set of trusted authorities grows.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_transport.extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    URLSession *session = m_transport.session;
    // Read here, on the main thread, so that the work on the download queue uses copies and does
    // not call the host.
    const QString debugFolder = host.debugPath();
    m_transport.downloadQueue->async([this, session, request, url, debugFolder, id = m_download->id,
                                      alive = std::weak_ptr<int>(m_alive)] {
        session->dataTask(request, [this, url, debugFolder, id, alive](const URLSession::Reply &reply) {
            // Decoded here, off the main thread; bytes that decode to nothing
            // are kept for the operator.
            const QString text = decodeStringData(reply.data);
            // Bytes that give no text are told apart from an empty reply: both end as "No data
            // received", but only the former is worth keeping in a file.
            const bool undecodable = !reply.data.isEmpty() && text.isEmpty();
            if (undecodable) {
                // QSaveFile puts the file in place only on commit, so a short write leaves no
                // partial dump behind.
                QSaveFile dump(QStringLiteral("%1/%2.decode.txt").arg(debugFolder, debugTimeStamp()));
                if (dump.open(QIODevice::WriteOnly) && dump.write(reply.data) == reply.data.size())
                    dump.commit();
            }
            // Members are touched only after this return to the main thread. The weak pointer
            // fails once the client is destroyed, and the id rejects a reply whose download has
            // already ended. The error is stripped of the query here because judgeReport logs it.
            DispatchQueue::main()->async([this, text, undecodable, id, alive,
                                          error = lotw_withoutQuery(reply.error, url)] {
                if (alive.lock() && m_download && m_download->id == id)
                    judgeReport(text, error, undecodable);
            });
        });
    });
}

// For "<APP_LoTW_NUMREC:1>5" followed by a carriage return and a line feed, the tag is at 1 and
// the line feed at 21. The end moves back to 20 and the 19 characters "APP_LoTW_NUMREC:1>5" are
// returned. The tag name stays in the shown text.
QString LotwClient::recordCountText(const QString &report)
{
    const qsizetype tagAt = report.indexOf(lotw_countTag);
    if (tagAt < 0)
        return QStringLiteral("APP_LoTW_NUMREC tag not found");
    const qsizetype lineEnd = report.indexOf(QLatin1Char('\n'), tagAt);
    if (lineEnd < 0)
        return report.mid(tagAt);
    // The one character before the line feed is a carriage return in the
    // service's reports; a bare line feed keeps the whole value.
    qsizetype end = lineEnd;
    if (end > tagAt && report.at(end - 1) == QLatin1Char('\r'))
        --end;
    return report.mid(tagAt, end - tagAt);
}

// Runs the reply through its checks in order: text present, report marker, file written, records
// found, pass started. Each failed check shows its own text and ends the download. When the pass
// takes the report, the download stays open until passFinished.
void LotwClient::judgeReport(const QString &text, const QString &error, bool undecodable)
{
    OnlineLogbookHost &host = m_logbooks.host();
    if (!error.isEmpty())
        debugLog(QStringLiteral("downloadLoTWReport:error:[%1]").arg(error));
    if (undecodable)
        debugLog(QStringLiteral("downloadLoTWReport:string encoding error:[the reply was kept in the debug folder]"));
    if (text.isEmpty()) {
        debugLog(QStringLiteral("downloadLoTWReport:Error:No data received"));
        showDownloadText(QStringLiteral("Error:No data received"));
        endDownload();
        return;
    }
    if (!text.contains(lotw_reportMarker)) {
        debugLog(QStringLiteral(
            "downloadLoTWReport:No Status Report (Confirmations) received:(Check Web Username and Web Password)"));
        showDownloadText(QStringLiteral("Error:No Status Report received"));
        endDownload();
        // The window gets reportBase rather than the requested address, which would show the user
        // name and password.
        host.showHtmlErrorWindow(text, reportBase(), QStringLiteral("LoTW Error: No Status Report received"));
        return;
    }
    QString writeError;
    // The confirmation pass reads the report from this file, so it has to be written first. An
    // empty path means that writing failed.
    const QString path = m_logbooks.writeConfirmationReport(QStringLiteral("LoTW"), text, &writeError);
    if (path.isEmpty()) {
        debugLog(QStringLiteral("downloadLoTWReport: error writing[%1] to [%2] error:[%3]")
                     .arg(QStringLiteral("LoTW report"), host.adifReportsPath(), writeError));
        showDownloadText(QStringLiteral("Error writing file"));
        endDownload();
        return;
    }
    debugLog(QStringLiteral("downloadLoTWReport:downloaded to: %1").arg(path));
    const QString count = recordCountText(text);
    const std::optional<QStringList> records = AdifRecordSplitter::adifRecordsInString(text);
    // A report without records ends here and the last report time stays, since only passFinished
    // moves it after a download.
    if (!records || records->isEmpty()) {
        debugLog(QStringLiteral("downloadLoTWReport:No ADIF records"));
        showDownloadText(lotw_noNewConfirmations);
        endDownload();
        return;
    }
    // Copied because m_download may be gone, or belong to another download, when the pass calls
    // back.
    const quint64 id = m_download->id;
    const bool taken = host.confirmAdif(path, [this, id, count, alive = std::weak_ptr<int>(m_alive)](bool applied) {
        if (alive.lock())
            passFinished(id, applied, count);
    });
    // No pass was started, so the download is ended here and the last report time stays as it was.
    if (!taken) {
        debugLog(QStringLiteral("downloadLoTWReport:[%1]").arg(lotw_loggedReply(text)));
        showDownloadText(count);
        endDownload();
    }
}

// The last report moves only once the pass has applied the report, and to the
// time it was asked for, so a confirmation that arrived meanwhile comes again.
void LotwClient::passFinished(quint64 downloadId, bool applied, const QString &count)
{
    // A result for a download that has ended or been replaced must neither move the last report
    // nor end the newer download.
    if (!m_download || m_download->id != downloadId)
        return;
    if (applied) {
        const QString text = DateTimeHelpers::adifDateSeconds(m_download->requested);
        // If the time cannot be written as text, the old last report is kept rather than
        // overwritten with nothing.
        if (!text.isEmpty())
            m_logbooks.host().setLotwLastReport(text, true);
        debugLog(QStringLiteral("downloadLoTWReport:%1").arg(count));
        showDownloadText(count);
    } else {
        debugLog(QStringLiteral("downloadLoTWReport:the confirmations were not applied, the report time stays %1")
                     .arg(m_logbooks.host().lotwLastReport()));
        showDownloadText(count);
    }
    endDownload();
}

void LotwClient::lotwConfirmations()
{
    m_logbooks.host().prepareConfirmationDownload();
    // A count of 1 is below the limit of 2 for alerts, so missing settings are reported to the
    // operator.
    if (!lotwPrefsHaveBeenSet(1))
        return;
    // Tested here as well as in downloadLoTWReport because that one only logs the refusal, while a
    // menu command should get a visible answer.
    if (m_download) {
        m_logbooks.dataSource().showStatusText(QStringLiteral("A LoTW download is already running"));
        return;
    }
    downloadLoTWReport();
}

void LotwClient::lotwResetLastReport()
{
    // The option key proposes the time of the oldest contact, so the next report covers the whole
    // log. Without it the proposal is 30 days back: on 31 March, 1 March.
    const QDateTime proposed = m_logbooks.host().optionKeyDown() ? m_logbooks.dataSource().oldestQSOInLog()
                                                                 : Clock::nowUtc().addDays(-30);
    const QString text = proposed.isValid() ? DateTimeHelpers::adifDateSeconds(proposed.toUTC()) : QString();
    UserAlert alert;
    alert.message = QStringLiteral("Are you sure you want to reset your last report time ?");
    alert.informativeText = QStringLiteral("Your next report will only contain your QSO confirmations since %1").arg(text);
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    alert.origin = QStringLiteral("LotwClient");
    // Button 0 is OK, by its place in the list above. The text is captured when the alert is
    // built, so the time set is the one the operator was shown, however long the alert stays open.
    // An invalid proposal gives an empty text and changes nothing.
    alert.onDismiss = [this, alive = std::weak_ptr<int>(m_alive), text](int button) {
        if (!alive.lock() || button != 0 || text.isEmpty())
            return;
        debugLog(QStringLiteral("lotwResetLastReport:[%1]").arg(text));
        m_logbooks.host().setLotwLastReport(text, true);
    };
    UserAlertPresenter::present(alert);
}
