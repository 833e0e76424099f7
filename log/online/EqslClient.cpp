/*
 * Sends logged contacts to eQSL one request each and fetches the confirmations it has prepared, as
 * two separate chains of callbacks. An upload runs from postNewQSOToeQSLRealTime through
 * serviceUrl and startRequest to judgeUpload. A download runs from downloadeQSLReport through
 * judgeInbox, a pause, judgeFile and the log's confirmation pass to passFinished. m_download holds
 * the one running download, and its id tells a late callback that its own download has ended. A
 * started download finishes through endDownload, which also clears the running flag kept by the
 * logbooks object. Callbacks that could outlive the client hold a weak reference to m_alive and do
 * nothing once it is gone.
 */
#include "log/online/EqslClient.h"

#include "core/SecretRedaction.h"
#include "core/DateStamps.h"
#include "core/DateTimeHelpers.h"
#include "core/StringToolkit.h"
#include "core/TextEncodings.h"
#include "core/TextEscaping.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifRecordSplitter.h"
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
#include <QSaveFile>
#include <QSslConfiguration>
#include <QStringList>

namespace {

// The paths start with a slash because serviceUrl strips the trailing slashes of the configured
// address before joining them.
const QString importPath = QStringLiteral("/qslcard/importADIF.cfm");
const QString inboxPath = QStringLiteral("/qslcard/DownloadInBox.cfm");
const QString filesFolderPath = QStringLiteral("/downloadedfiles");
const QString uploadErrorTitle = QStringLiteral("eQSL Upload Error");
// Shown for an inbox without entries, for a file without records and for a file the confirmation
// pass did not take, so the operator sees one message for all three.
const QString noNewConfirmations = QStringLiteral("No new eQSL confirmed QSOs since last report");
// A reply quoted in the debug log is cut to this many characters.
constexpr qsizetype loggedReplyLimit = 2000;

// A reply of exactly 2000 characters is quoted whole; one of 2001 loses its last character and
// gains "...", which tells the reader that the quote is incomplete.
QString loggedReply(const QString &reply)
{
    return reply.size() > loggedReplyLimit ? reply.left(loggedReplyLimit) + QStringLiteral("...") : reply;
}

// A transfer's error text without the address's query, which carries the
// user name and password.
QString withoutCredentials(QString text, const QUrl &url)
{
    // The error text may quote the address fully encoded or in Qt's readable form, so both
    // spellings are replaced. An empty error stays empty, which judgeUpload relies on to recognise
    // a transfer without error.
    const QString bare = url.adjusted(QUrl::RemoveQuery).toString();
    text.replace(url.toString(QUrl::FullyEncoded), bare);
    text.replace(url.toString(), bare);
    // Catches a text that quotes the query without the rest of the address. The test for an empty
    // query is needed because QString::replace with an empty search string would insert the dots
    // between all characters.
    if (!url.query().isEmpty())
        text.replace(url.query(QUrl::FullyEncoded), QStringLiteral("..."));
    return text;
}

// The prepared file as text, on the session's thread: a reply that decodes to
// nothing is kept in the debug folder for the operator to look at.
std::function<QString(const QByteArray &)> decodePreparedFile(const QString &debugFolder)
{
    // The folder is captured by value and the client is not captured at all, because this runs
    // later on the session's thread, where the client's members must not be touched.
    return [debugFolder](const QByteArray &data) {
        const QString decoded = decodeStringData(data);
        // An empty reply also decodes to nothing, but that is not an encoding error and leaves no
        // dump.
        if (!data.isEmpty() && decoded.isEmpty()) {
            // Latin-1 maps each byte to one character, so bytes that could not be decoded can
            // still be quoted.
            debugLog(QStringLiteral("downloadeQSLReport:string encoding error:[%1]")
                         .arg(loggedReply(QString::fromLatin1(data))));
            // QSaveFile puts the file in place only on commit, so a failed or short write leaves
            // no partial dump under the final name.
            QSaveFile dump(QStringLiteral("%1/%2.decode.txt").arg(debugFolder, debugTimeStamp()));
            if (dump.open(QIODevice::WriteOnly) && dump.write(data) == data.size())
                dump.commit();
        }
        return decoded;
    };
}

UserAlert eqslAlert(const QString &message, const QString &text)
{
    return UserAlert::warning(message, text, QStringLiteral("EqslClient"));
}

} // namespace

// One download: from the inbox request to the end of the confirmation pass.
struct EqslClient::Download
{
    // Taken from m_downloadCount, so the first download is 1. Callbacks carry a copy and compare
    // it, since by the time they run m_download may be empty or hold a later download.
    quint64 id = 0;
    QDateTime requested; // when the inbox was asked (UTC): the next report's start
    // The base address for the HTML error window; it is also named in the debug log when the inbox
    // returns nothing.
    QUrl inboxPage;      // without its query
};

// The logbooks and settings are held by reference and must outlive the client.
EqslClient::EqslClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport, Waits waits)
    : m_logbooks(logbooks)
    , m_settings(settings)
    , m_transport(std::move(transport))
    , m_waits(waits)
{
}

EqslClient::EqslClient(OnlineLogbooks &logbooks, OnlineLogbookSettings &settings, Transport transport)
    : EqslClient(logbooks, settings, std::move(transport), Waits())
{
}

// Defined here, where Download is a complete type, because the unique_ptr in the header cannot
// delete an incomplete one.
EqslClient::~EqslClient() = default;

// Reads the host's fields anew on each call. The two requests of one download therefore each carry
// what the fields hold at that moment.
EqslClient::Credentials EqslClient::credentials() const
{
    const OnlineLogbookHost &host = m_logbooks.host();
    Credentials account{host.eQSLUsernameField(), host.eQSLPasswordField(), host.eQSLNickNameField()};
    // A nickname of blanks is no nickname; a real one goes as typed.
    if (account.nickname.trimmed().isEmpty())
        account.nickname.clear();
    return account;
}

// The service's address with the query, each value percent-encoded ("/" and
// "?" stay); empty, with the reason, unless the server is reached over https.
QUrl EqslClient::serviceUrl(const QString &path, const QList<QPair<QString, QString>> &query,
                            QString *refusal) const
{
    QUrl url(m_settings.eqslServerUrl.value().trimmed());
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        *refusal = QStringLiteral("The eQSL address must be an https address");
        return QUrl();
    }
    // A path in the configured address is kept as a prefix: "/a//" becomes "/a", and with
    // importPath the result is "/a/qslcard/importADIF.cfm". A bare "/" becomes empty, which avoids
    // a double slash.
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    // Only the values are encoded, as the keys are plain literals from the callers. An unencoded
    // "&" in a password would end its value and start a new pair.
    QStringList pairs;
    for (const auto &[key, value] : query)
        pairs.append(key + QLatin1Char('=') + TextEscaping::stringByUrlEncoding(value));
    // The pairs are already encoded. StrictMode treats a malformed percent sequence as an error
    // instead of repairing it, and the validity check below then refuses the address.
    url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    if (!url.isValid()) {
        *refusal = QStringLiteral("The eQSL address cannot be built");
        return QUrl();
    }
    return url;
}

// Control hops from the given queue to the session, then to the session's thread for decode, and
// last to the main thread for judge. Judge is not called at all if the client is gone by then, so
// nothing may depend on it always running.
void EqslClient::startRequest(const DispatchQueuePtr &queue, const QUrl &url, Decode decode, Judge judge)
{
    QNetworkRequest request(url);
    if (!m_transport.extraCaCertificates.isEmpty()) {
        // Certificates stay checked; only the set of trusted authorities grows.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_transport.extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    // The pointer is copied so that the queued block does not reach through the client, which may
    // be destroyed before the block runs. The session itself must outlive the queued requests.
    URLSession *session = m_transport.session;
    queue->async([session, request, url, decode = std::move(decode), judge = std::move(judge),
                  alive = std::weak_ptr<int>(m_alive)] {
        session->dataTask(request, [decode, judge, alive, url](const URLSession::Reply &reply) {
            // Uploads pass no decode and get an empty text; their judge reads the raw bytes
            // instead.
            const QString text = decode ? decode(reply.data) : QString();
            DispatchQueue::main()->async(
                [judge, alive, data = reply.data, text, error = withoutCredentials(reply.error, url)] {
                    // Tested immediately before the call because the judges capture the client as
                    // a plain pointer, which would dangle after its destruction.
                    if (alive.lock())
                        judge(data, text, error);
                });
        });
    });
}

// ---- Upload ----

void EqslClient::postNewQSOToeQSLRealTime(const QSORecord &qso, bool, bool notification, int qsosInBatch)
{
    if (!qso) {
        debugLog(QStringLiteral("postNewQSOToeQSLRealTime:qso is nil"));
        return;
    }
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    const bool showAlert = OnlineLogbooks::alertFor(qsosInBatch);
    const QString progress = QStringLiteral("Uploading %1 to eQSL").arg(qso->call());
    host.setServiceStatus(OnlineLogbookField::eQSLErrorTextField, progress);
    log.showStatusText(progress);

    const Credentials account = credentials();
    // ADIF states the length before the value: the nickname "Home" gives
    // "<APP_EQSL_QTH_NICKNAME:4>Home". Blanks around a real nickname are sent and counted too.
    const QString extra = account.nickname.isEmpty()
                              ? QString()
                              : QStringLiteral("<APP_EQSL_QTH_NICKNAME:%1>%2").arg(account.nickname.size()).arg(account.nickname);
    QString record, path, openError, readError;
    if (!m_logbooks.uploadRecordText(*qso, QStringLiteral("eqsl"), &record, &path, &openError, &readError, extra)) {
        // A file that could not be opened is reported with its path in the title, so this case
        // does not go through uploadFailed, whose title is fixed.
        if (!openError.isEmpty()) {
            const QString text = QStringLiteral("Error opening: %1 - %2").arg(path, openError);
            host.setServiceStatus(OnlineLogbookField::eQSLErrorTextField, text);
            log.showStatusText(text);
            m_logbooks.logBookUploadError(QStringLiteral("eQSL Upload Error %1").arg(path), openError, showAlert);
            return;
        }
        uploadFailed(QStringLiteral("File Error: %1").arg(readError), readError, qsosInBatch);
        return;
    }
    QString refusal;
    const QUrl url = serviceUrl(importPath,
                                {{QStringLiteral("ADIFData"), record},
                                 {QStringLiteral("EQSL_USER"), account.username},
                                 {QStringLiteral("EQSL_PSWD"), account.password}},
                                &refusal);
    // serviceUrl fills the refusal whenever it returns an empty address, so the failure has a text
    // to show. Nothing has been sent at this point.
    if (url.isEmpty()) {
        uploadFailed(refusal, refusal, qsosInBatch);
        return;
    }
    // The nickname is captured with the request, so the outcome names the one that was sent even
    // if the field changes meanwhile. The record is kept to be quoted in the debug log if eQSL
    // does not accept it.
    startRequest(m_transport.uploadQueue, url, nullptr,
                 [this, qso, nickname = account.nickname, notification, qsosInBatch,
                  record](const QByteArray &data, const QString &, const QString &error) {
                     judgeUpload(qso, nickname, notification, qsosInBatch, record, data, error);
                 });
}

// The text goes to the status displays and the report to the upload error. They differ only for
// file errors, where the text has "File Error:" in front.
void EqslClient::uploadFailed(const QString &text, const QString &report, int qsosInBatch)
{
    m_logbooks.host().setServiceStatus(OnlineLogbookField::eQSLErrorTextField, text);
    m_logbooks.dataSource().showStatusText(text);
    m_logbooks.logBookUploadError(uploadErrorTitle, report, OnlineLogbooks::alertFor(qsosInBatch));
}

// Decides in a fixed order: a transport error fails the upload without looking at the data, then a
// status line with "Result:" means success, and everything else is a failure.
void EqslClient::judgeUpload(const QSORecord &qso, const QString &nickname, bool notification, int qsosInBatch,
                             const QString &record, const QByteArray &data, const QString &transportError)
{
    OnlineLogbookHost &host = m_logbooks.host();
    const QString call = qso->call();
    const QString success = QStringLiteral("%1 Uploaded to eQSL(%2)").arg(call, nickname);
    const QString errorText = QStringLiteral("Error Uploading %1 and %2 to eQSL(%3)").arg(call, qso->my_call(), nickname);
    if (!transportError.isEmpty()) {
        if (host.soundsOn())
            host.playUploadSound(false);
        const QString text = QStringLiteral("%1 %2").arg(errorText, transportError);
        uploadFailed(text, text, qsosInBatch);
        return;
    }
    const QString status = parseeQSLReturn(data);
    // parseeQSLReturn stops at the first line it recognises, so a "Warning:" line ahead of a
    // separate "Result:" line makes the upload a failure and the contact is not stamped.
    if (status.contains(QLatin1String("Result:"))) {
        debugLog(QStringLiteral("postNewQSOToeQSLRealTime:[%1] [%2]").arg(success, status));
        // The contact is stamped as sent on success alone, and only if the host has eQSL comments
        // turned on.
        if (host.eQSLComments())
            m_logbooks.stampQslSent(qso, m_logbooks.eQSLCommentsTimeStamp(), QStringLiteral("postNewQSOToeQSLRealTime"));
        if (host.soundsOn())
            host.playUploadSound(true);
        const QString text = QStringLiteral("%1 %2").arg(success, status);
        host.setServiceStatus(OnlineLogbookField::eQSLErrorTextField, text);
        m_logbooks.dataSource().showStatusText(text);
        if (notification)
            host.showNotification(QStringLiteral("%1 Uploaded to eQSL").arg(call),
                                  QStringLiteral("QSO with %1 uploaded to eQSL").arg(call),
                                  host.thumbnailImageForQSO(*qso));
        return;
    }
    debugLog(QStringLiteral("postNewQSOToeQSLRealTime:Did Not upload QSO with %1 successfully.\nADIF sent:[%2]")
                 .arg(call, record));
    if (host.soundsOn())
        host.playUploadSound(false);
    // The status is empty when the reply held no recognised line; parseeQSLReturn has then already
    // put the start of the reply in the debug log.
    const QString text = QStringLiteral("%1 %2").arg(errorText, status);
    uploadFailed(text, text, qsosInBatch);
}

// Works line by line on the decoded reply. For "\r\n  Result: 1\r\n" the first line is a lone
// carriage return and matches nothing; the second is trimmed to "Result: 1" and returned.
QString EqslClient::parseeQSLReturn(const QByteArray &data)
{
    if (data.isEmpty()) {
        debugLog(QStringLiteral("parseeQSLReturn:return data is null"));
        return QString();
    }
    const QString reply = QString::fromUtf8(data);
    for (const QString &line : reply.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        if (line.contains(QLatin1String("Result:")) || line.contains(QLatin1String("Error:"))
            || line.contains(QLatin1String("Warning:")))
            return StringToolkit::removeLineControls(StringToolkit::removeBracketedText(line.trimmed()));
    }
    debugLog(QStringLiteral("parseeQSLReturn:Unknown:[%1]").arg(loggedReply(reply)));
    return QString();
}

// ---- Download ----

void EqslClient::showDownloadText(const QString &text, bool statusLineToo)
{
    // Uploads and downloads share this status field. The log's own status line is left alone for
    // missing settings, a busy or closed log and a finished pass.
    m_logbooks.host().setServiceStatus(OnlineLogbookField::eQSLErrorTextField, text);
    if (statusLineToo)
        m_logbooks.dataSource().showStatusText(text);
}

// Destroys the download record, so a caller that still needs its id or inbox address must copy it
// first.
void EqslClient::endDownload()
{
    m_download.reset();
    m_logbooks.eqslConfirmationsRunning() = false;
}

// Starts a download only if the account, the last report time and the log allow it. Refusals for
// these reasons clear the running flag themselves, since no download exists whose end would do it.
void EqslClient::downloadeQSLReport()
{
    OnlineLogbookHost &host = m_logbooks.host();
    QSODataSource &log = m_logbooks.dataSource();
    const Credentials account = credentials();
    const QString lastReport = host.eqslLastReport();
    if (account.username.isEmpty() || account.password.isEmpty() || lastReport.isEmpty()) {
        debugLog(QStringLiteral("downloadeQSLReport:missing username, password or lastReport"));
        showDownloadText(QStringLiteral("Missing Prefs"), false);
        m_logbooks.eqslConfirmationsRunning() = false;
        return;
    }
    if (!log.dataBaseOpen() || log.dataBaseBusy()) {
        debugLog(QStringLiteral("downloadeQSLReport:Log is busy or closed"));
        showDownloadText(QStringLiteral("Log is busy or closed"), false);
        m_logbooks.eqslConfirmationsRunning() = false;
        return;
    }
    // The running flag stays as it is here, because it belongs to the download under way, which
    // clears it when it ends.
    if (m_download) {
        debugLog(QStringLiteral("downloadeQSLReport:a download is already running"));
        return;
    }
    QList<QPair<QString, QString>> query{{QStringLiteral("UserName"), account.username},
                                         {QStringLiteral("Password"), account.password}};
    // The parameter is left out altogether when there is no nickname, rather than sent empty.
    if (!account.nickname.isEmpty())
        query.append({QStringLiteral("QTHNickname"), account.nickname});
    query.append({QStringLiteral("ConfirmedOnly"), QStringLiteral("1")});
    // Sent as stored; passFinished and eqslResetLastReport store it in the form getUTCeQSLDate
    // produces.
    query.append({QStringLiteral("RcvdSince"), lastReport});
    QString refusal;
    const QUrl url = serviceUrl(inboxPath, query, &refusal);
    if (url.isEmpty()) {
        debugLog(QStringLiteral("downloadeQSLReport:%1").arg(refusal));
        showDownloadText(refusal, true);
        m_logbooks.eqslConfirmationsRunning() = false;
        return;
    }
    // Created only after the last possible refusal, so a non-null m_download means that a request
    // was handed over and a callback will finish the job.
    m_download = std::make_unique<Download>();
    m_download->id = ++m_downloadCount;
    m_download->requested = Clock::nowUtc();
    m_download->inboxPage = url.adjusted(QUrl::RemoveQuery);
    debugLog(QStringLiteral("downloadeQSLReport:Requesting QSL report from eQSL since %1").arg(lastReport));
    showDownloadText(QStringLiteral("Requesting QSL report from eQSL"), true);
    startRequest(m_transport.downloadQueue, url, [](const QByteArray &data) { return QString::fromUtf8(data); },
                 [this, id = m_download->id](const QByteArray &, const QString &text, const QString &error) {
                     // A transfer error is only logged. judgeInbox decides by the text, and an
                     // empty one ends the download as "No data received".
                     if (!error.isEmpty())
                         debugLog(QStringLiteral("downloadeQSLReport:error0:[%1]").arg(error));
                     // judgeInbox dereferences m_download, so it may be called only while this
                     // request's own download is still current.
                     if (m_download && m_download->id == id)
                         judgeInbox(text);
                 });
}

// In a reply that is just "downloadedfiles/AB12.adi" with its double quotes, the folder is at 1,
// the name starts at 1 + 15 = 16 and the extension is at 21, giving the five characters "/AB12".
// The leading slash is kept, and judgeInbox needs it to join the name to the folder path.
QString EqslClient::downloadFileName(const QString &reply)
{
    const QString folder = QStringLiteral("downloadedfiles");
    const qsizetype folderAt = reply.indexOf(folder);
    const qsizetype extensionAt = reply.indexOf(QStringLiteral(".adi\""));
    if (folderAt < 0 || extensionAt < 0)
        return QString();
    const qsizetype start = folderAt + folder.size();
    // Equal positions pass this test and give an empty name, which the caller treats like a
    // missing one.
    if (extensionAt < start)
        return QString();
    return reply.mid(start, extensionAt - start);
}

// "/AB12" passes, "/../x" fails on the dots, and "/a%2e" fails on the percent sign. The ranges
// compare character codes, so accented letters are refused as well.
bool EqslClient::safeDownloadFileName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'.' || c == u'-' || c == u'/';
        if (!allowed)
            return false;
    }
    return true;
}

// Sorts the page by phrases it contains, since the reply carries no other sign of success here.
// The caller must have checked that m_download is set.
void EqslClient::judgeInbox(const QString &text)
{
    if (text.isEmpty()) {
        debugLog(QStringLiteral("downloadeQSLReport:nothing returned by urlString:[%1]")
                     .arg(SecretRedaction::withoutSecrets(m_download->inboxPage.toString())));
        showDownloadText(QStringLiteral("Error:No data received"), true);
        endDownload();
        return;
    }
    // Ends without moving the last report time, so the next download asks for this period again.
    if (text.contains(QLatin1String("You have no log entries"))) {
        debugLog(QStringLiteral("downloadeQSLReport:You have no confirmed log entries for this period"));
        showDownloadText(noNewConfirmations, true);
        endDownload();
        return;
    }
    if (text.contains(QLatin1String("Your ADIF log file has been built"))) {
        const QString name = downloadFileName(text);
        if (name.isEmpty()) {
            debugLog(QStringLiteral("downloadeQSLReport:Could not parse download file name:rawString:[%1]")
                         .arg(loggedReply(text)));
            showDownloadText(QStringLiteral("Could not parse download file name"), true);
            endDownload();
            return;
        }
        // The name becomes part of the next address: only a plain file name
        // inside the folder of prepared files is followed.
        if (!safeDownloadFileName(name)) {
            debugLog(QStringLiteral("downloadeQSLReport:refused download file name:[%1]").arg(loggedReply(name)));
            showDownloadText(QStringLiteral("Refused download file name"), true);
            endDownload();
            return;
        }
        const Credentials account = credentials();
        QString refusal;
        // downloadFileName cuts the extension off, so it is added back here. The file request
        // needs the user name and password again.
        const QUrl url = serviceUrl(filesFolderPath + name + QStringLiteral(".adi"),
                                    {{QStringLiteral("UserName"), account.username},
                                     {QStringLiteral("Password"), account.password}},
                                    &refusal);
        if (url.isEmpty()) {
            debugLog(QStringLiteral("downloadeQSLReport:%1").arg(refusal));
            showDownloadText(refusal, true);
            endDownload();
            return;
        }
        debugLog(QStringLiteral("downloadeQSLReport:requesting file:downloadedfiles%1.adi").arg(name));
        showDownloadText(QStringLiteral("Requesting eQSL file:downloadedfiles%1.adi").arg(name), true);
        // Copied before the wait, because m_download may be gone or replaced when the timer fires.
        const quint64 id = m_download->id;
        DispatchQueue::main()->after(m_waits.beforeFile, [this, url, id, alive = std::weak_ptr<int>(m_alive)] {
            // The alive test must come first: m_download is a member and cannot be read once the
            // client is destroyed.
            if (!alive.lock() || !m_download || m_download->id != id)
                return;
            // The debug folder is looked up here on the main thread and passed on as a string,
            // because the decoding runs on the session's thread.
            startRequest(m_transport.downloadQueue, url, decodePreparedFile(m_logbooks.host().debugPath()),
                         [this, id](const QByteArray &, const QString &text, const QString &error) {
                             if (!error.isEmpty())
                                 debugLog(QStringLiteral("downloadeQSLReport:error1:[%1]").arg(error));
                             if (m_download && m_download->id == id)
                                 judgeFile(text);
                         });
        });
        return;
    }
    debugLog(QStringLiteral("downloadeQSLReport:No Status Report returned:(Check Username and Password)"));
    // Copied before endDownload destroys the record that holds it.
    const QString base = m_download->inboxPage.toString();
    endDownload();
    showDownloadText(QStringLiteral("Error:No Status Report received"), true);
    m_logbooks.host().showHtmlErrorWindow(text, base, QStringLiteral("eQSL Download Confirmation Report Error"));
}

void EqslClient::judgeFile(const QString &text)
{
    OnlineLogbookHost &host = m_logbooks.host();
    // This phrase tells a real report from an error page. An empty text, left by a failed transfer
    // or a failed decoding, lacks it too and ends here.
    if (!text.contains(QLatin1String("Received eQSLs"))) {
        debugLog(QStringLiteral("downloadeQSLReport:No ADIF file received:[%1]").arg(loggedReply(text)));
        showDownloadText(QStringLiteral("Error:No ADIF file received"), true);
        endDownload();
        return;
    }
    QString writeError;
    // Written before the records are looked at, because the confirmation pass takes a path and not
    // the text. A report without records therefore stays on disk as well.
    const QString path = m_logbooks.writeConfirmationReport(QStringLiteral("eQSL"), text, &writeError);
    if (path.isEmpty()) {
        debugLog(QStringLiteral("downloadeQSLReport: error writing[%1] to [%2] error:[%3]")
                     .arg(QStringLiteral("eQSL report"), host.adifReportsPath(), writeError));
        showDownloadText(QStringLiteral("Error writing file"), true);
        endDownload();
        return;
    }
    debugLog(QStringLiteral("downloadeQSLReport:downloaded to: %1").arg(path));
    // The records serve only to see whether there are any; no result and an empty list are treated
    // alike.
    const std::optional<QStringList> records = AdifRecordSplitter::adifRecordsInString(text);
    if (!records || records->isEmpty()) {
        debugLog(QStringLiteral("downloadeQSLReport:No ADIF records"));
        showDownloadText(noNewConfirmations, true);
        endDownload();
        return;
    }
    const quint64 id = m_download->id;
    // The download stays open after a true answer until the callback reaches passFinished, so a
    // second one cannot start while the file is being applied.
    const bool taken = host.confirmAdif(path, [this, id, alive = std::weak_ptr<int>(m_alive)](bool applied) {
        if (alive.lock())
            passFinished(id, applied);
    });
    // Ending the download here also disarms the callback: should it still come, passFinished finds
    // no matching download and returns.
    if (!taken) {
        debugLog(QStringLiteral("downloadeQSLReport:ADIF:[%1]").arg(loggedReply(text)));
        showDownloadText(noNewConfirmations, true);
        endDownload();
    }
}

// The last report moves only when the pass has applied the file, and to the
// time the inbox was asked, so a confirmation that arrived meanwhile comes
// again next time.
void EqslClient::passFinished(quint64 downloadId, bool applied)
{
    if (!m_download || m_download->id != downloadId)
        return;
    if (applied) {
        const QString text = getUTCeQSLDate(m_download->requested);
        // If the request time cannot be turned into text, the old report time is kept rather than
        // overwritten with nothing.
        if (!text.isEmpty())
            m_logbooks.host().setEqslLastReport(text, true);
        showDownloadText(QStringLiteral("Confirmations Done"), false);
    } else {
        // With the report time unchanged, the next download asks for the same confirmations again.
        debugLog(QStringLiteral("downloadeQSLReport:the confirmations were not applied, the report time stays %1")
                     .arg(m_logbooks.host().eqslLastReport()));
        showDownloadText(QStringLiteral("eQSL confirmations were not applied"), true);
    }
    endDownload();
}

// ---- Menu commands ----

void EqslClient::eqslConfirmations()
{
    m_logbooks.host().prepareConfirmationDownload();
    if (!m_logbooks.eQSLPrefsHaveBeenSet(1))
        return;
    // downloadeQSLReport has the same test but only logs it; this one tells the operator who chose
    // the command.
    if (m_download) {
        m_logbooks.dataSource().showStatusText(QStringLiteral("An eQSL download is already running"));
        return;
    }
    downloadeQSLReport();
}

void EqslClient::uploadSelectedQSOToeQSL(const QSOList &selected)
{
    if (!OnlineLogbooks::selectionAccepted(
            selected, QStringLiteral("Please select the QSOs you want to upload in the Log Panel"),
            QStringLiteral("Please select %1 or fewer QSOs to upload in the Log Panel or export to ADIF and upload"),
            QStringLiteral("EqslClient")))
        return;
    if (!m_logbooks.eQSLPrefsHaveBeenSet(int(selected.size())))
        return;
    // Each contact goes out as its own request, with 500 ms as the default spacing, and each
    // success shows its own notification. The batch size travels along because it decides whether
    // a failure raises an alert.
    OnlineLogbooks::sendEach(selected, m_waits.batchSpacing, m_alive, [this](const QSORecord &qso, int qsosInBatch) {
        postNewQSOToeQSLRealTime(qso, false, true, qsosInBatch);
    });
}

// Proposes the time of the oldest contact in the log with the option key held, otherwise 30 days
// ago: on 31 March that is 1 March. Nothing changes until the operator confirms.
void EqslClient::eqslResetLastReport()
{
    const QDateTime proposed = m_logbooks.host().optionKeyDown() ? m_logbooks.dataSource().oldestQSOInLog()
                                                                 : Clock::nowUtc().addDays(-30);
    // An invalid date gives an empty text, and pressing OK then changes nothing.
    const QString text = proposed.isValid() ? getUTCeQSLDate(proposed) : QString();
    UserAlert alert = eqslAlert(QStringLiteral("Are you sure you want to reset your last report time ?"),
                                QStringLiteral("Your next report will only contain your QSO confirmations since %1")
                                    .arg(text));
    // The order matters, as the handler below takes button 0 for OK.
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    // The text is captured, so the time stored is exactly the one the operator was shown, however
    // long the alert stays open.
    alert.onDismiss = [this, alive = std::weak_ptr<int>(m_alive), text](int button) {
        if (!alive.lock() || button != 0 || text.isEmpty())
            return;
        debugLog(QStringLiteral("eqslResetLastReport:[%1]").arg(text));
        m_logbooks.host().setEqslLastReport(text, true);
    };
    UserAlertPresenter::present(alert);
}
