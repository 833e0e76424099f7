/*
 * Compares the server's Last-Modified date with the local file's modification time and, when the
 * server's is later, streams the new body into a temporary file that replaces the local one and
 * takes over the server's date. The date check and the download both pass through waitFor, which
 * turns an asynchronous reply into a blocking call by running an event loop on the calling thread.
 * Failures are logged where they happen and travel upwards as an invalid date, a Fetch error or a
 * result code. The object itself holds only its settings.
 */
#include "updates/DataFileUpdater.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QStringList>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// The HTTP date form; the English names are what servers send.
const QString kHttpDateFormat = QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'");

// Records why a transfer ended. An aborted reply reports the same cancel error whether time or
// size stopped it, so the flags keep the two apart.
struct FinishedReply
{
    std::unique_ptr<QNetworkReply> reply;
    bool timedOut = false;
    bool tooLarge = false;
    qint64 bytes = 0;
    bool sinkFailed = false;
};

// Runs one request to its end on a private event loop, streaming the body
// into sink when one is given. The request time-out is the longest silence
// allowed (restarted by every arriving byte), the resource time-out bounds the
// whole transfer; either aborts the reply, as does a body above maxBytes.
FinishedReply waitFor(QNetworkReply *rawReply, const DataFileUpdater::Settings &settings, QIODevice *sink)
{
    FinishedReply done;
    done.reply.reset(rawReply);
    QEventLoop loop;
    QTimer requestTimer;
    QTimer resourceTimer;
    requestTimer.setSingleShot(true);
    resourceTimer.setSingleShot(true);
    auto abortOnTimeOut = [&] {
        done.timedOut = true;
        rawReply->abort();
    };
    QObject::connect(&requestTimer, &QTimer::timeout, &loop, abortOnTimeOut);
    QObject::connect(&resourceTimer, &QTimer::timeout, &loop, abortOnTimeOut);
    auto stillAlive = [&] { requestTimer.start(settings.requestMSecs); };
    // The loop is the context object of these connections: the reply outlives this function, but
    // the lambdas refer to its locals, so the connections must end with the loop.
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, &loop, stillAlive);
    auto drainBody = [&] {
        stillAlive();
        const QByteArray chunk = rawReply->readAll();
        done.bytes += chunk.size();
        // The test comes before the write, so the chunk that crosses the limit never reaches the
        // sink. A body of exactly maxBodyBytes still passes; one byte more aborts.
        if (done.bytes > settings.maxBodyBytes) {
            done.tooLarge = true;
            rawReply->abort();
            return;
        }
        // A short write counts as a failure. Later chunks are then read and counted but no longer
        // written.
        if (sink && !done.sinkFailed && sink->write(chunk) != chunk.size())
            done.sinkFailed = true;
    };
    QObject::connect(rawReply, &QNetworkReply::readyRead, &loop, drainBody);
    QObject::connect(rawReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished skips the loop, which could otherwise wait for a signal
    // that never comes again.
    if (!rawReply->isFinished()) {
        requestTimer.start(settings.requestMSecs);
        if (settings.resourceMSecs > 0)
            resourceTimer.start(settings.resourceMSecs);
        loop.exec();
    }
    // Picks up bytes that arrived without a readyRead of their own before the end, so the count
    // and the sink are complete.
    if (!done.tooLarge && rawReply->bytesAvailable() > 0)
        drainBody();
    return done;
}

// Caching is off so that dates and bodies come from the server itself, and a redirect may not lead
// from https down to http.
QNetworkRequest requestFor(const QString &remoteURL, const DataFileUpdater::Settings &settings)
{
    QNetworkRequest request{QUrl(remoteURL)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!settings.extraCaCertificates.isEmpty() && request.url().scheme() == QLatin1String("https")) {
        // Certificates stay checked; only the set of trusted authorities grows.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings.extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    return request;
}

// Without an HTTP answer the attribute is missing and converts to 0, which callers read as "no
// answer".
int httpStatus(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

DataFileUpdater::DataFileUpdater()
    : m_settings()
{
}

DataFileUpdater::DataFileUpdater(Settings settings)
    : m_settings(std::move(settings))
{
}

QList<QSslCertificate> DataFileUpdater::certificatesFromFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        debugLog(QStringLiteral("DataFileUpdater:no certificates read from [%1]").arg(path));
    return certificates;
}

QDateTime DataFileUpdater::remoteFileModDate(const QString &remoteURL) const
{
    // Declared before the reply so that it is destroyed after it: the manager is the reply's
    // parent, and the reply must be deleted first by its own pointer.
    QNetworkAccessManager manager;
    FinishedReply done = waitFor(manager.head(requestFor(remoteURL, m_settings)), m_settings, nullptr);
    QNetworkReply &reply = *done.reply;
    const int status = httpStatus(reply);
    if (status == 0 || done.timedOut) {
        debugLog(QStringLiteral("remoteFileModDate:Error checking file %1 on server. response:[%2]")
                     .arg(remoteURL, done.timedOut ? QStringLiteral("timed out") : reply.errorString()));
        return {};
    }
    // An error page's headers say nothing about the file.
    if (!isSuccess(status)) {
        debugLog(QStringLiteral("remoteFileModDate:Error checking file %1 on server. response:[HTTP %2]")
                     .arg(remoteURL)
                     .arg(status));
        return {};
    }
    const QString header = QString::fromLatin1(reply.rawHeader("Last-Modified"));
    if (header.isEmpty()) {
        QStringList fields;
        for (const QNetworkReply::RawHeaderPair &field : reply.rawHeaderPairs())
            fields << QString::fromLatin1(field.first + ": " + field.second);
        debugLog(QStringLiteral("remoteFileModDate:Last modified date missing:[%1]").arg(fields.join(QStringLiteral(", "))));
        return {};
    }
    QDateTime date = QLocale::c().toDateTime(header, kHttpDateFormat);
    if (!date.isValid()) {
        debugLog(QStringLiteral("remoteFileModDate:Error parsing last modified date:[%1] Exception:[%2]")
                     .arg(header, QStringLiteral("unparseable date")));
        return {};
    }
    // GMT is only literal text in the format, so the parsed value still counts as local time.
    // Setting the zone keeps the clock reading: "Sun, 06 Nov 1994 08:49:37 GMT" becomes 08:49:37
    // UTC, where a conversion on a UTC+2 machine would give 06:49:37.
    date.setTimeZone(QTimeZone::utc());
    return date;
}

DataFileUpdater::Fetch DataFileUpdater::get(const QString &remoteURL, QIODevice &sink, const QString &caller) const
{
    QNetworkAccessManager manager;
    FinishedReply done = waitFor(manager.get(requestFor(remoteURL, m_settings)), m_settings, &sink);
    QNetworkReply &reply = *done.reply;
    Fetch fetch;
    fetch.status = httpStatus(reply);
    fetch.bytes = done.bytes;
    fetch.timedOut = done.timedOut;
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // The first match names the cause, so our own aborts come before the reply's general cancel
    // error. The length test needs a Content-Length header: 800 bytes received of 1000 announced
    // gives "truncated: 800 of 1000 bytes".
    if (done.timedOut)
        fetch.error = QStringLiteral("timed out");
    else if (done.tooLarge)
        fetch.error = QStringLiteral("larger than %1 bytes").arg(m_settings.maxBodyBytes);
    else if (reply.error() != QNetworkReply::NoError)
        fetch.error = reply.errorString();
    else if (!isSuccess(fetch.status))
        fetch.error = QStringLiteral("HTTP %1").arg(fetch.status);
    else if (length.isValid() && length.toLongLong() != done.bytes)
        fetch.error = QStringLiteral("truncated: %1 of %2 bytes").arg(done.bytes).arg(length.toLongLong());
    else if (done.sinkFailed)
        fetch.error = QStringLiteral("write failed: %1").arg(sink.errorString());
    // An error page or a cut-off body must never pass for the file.
    fetch.ok = fetch.error.isEmpty();
    if (!fetch.ok)
        debugLog(QStringLiteral("%1:Error downloading %2 status:%3 error:[%4]")
                     .arg(caller, remoteURL)
                     .arg(fetch.status)
                     .arg(fetch.error));
    return fetch;
}

int DataFileUpdater::checkForDBUpdates(const QString &remoteURL, const QString &localPath,
                                       const StatusCallback &statusCallback, qint64 leastSize) const
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        debugLog(QStringLiteral("checkForDBUpdates:warning: called on the main thread"));

    const QString fileName = QFileInfo(localPath).fileName();
    const QDateTime serverDate = remoteFileModDate(remoteURL);
    if (!serverDate.isValid()) {
        debugLog(QStringLiteral("checkForDBUpdates:Error checking remoteFileModDate of %1 on server %2")
                     .arg(fileName, QUrl(remoteURL).host()));
        return ServerFailed;
    }

    // A missing file always leads to a download. Equal dates count as current: a copy stamped
    // 12:00:00 matches a server date of 12:00:00, while one stamped 11:59:59 is fetched again.
    const QFileInfo local(localPath);
    if (local.exists() && local.lastModified().toUTC() >= serverDate)
        return Unchanged;

    if (statusCallback)
        statusCallback(QStringLiteral("Downloading Newer %1").arg(fileName));

    // The body lands in a temporary file beside the local copy and replaces
    // it in one rename, only once it is whole and big enough.
    QSaveFile file(localPath);
    // A local write problem is reported as Unchanged, apart from ServerFailed, because the server
    // did answer.
    if (!file.open(QIODevice::WriteOnly)) {
        debugLog(QStringLiteral("checkForDBUpdates:Error writing %1 - %2").arg(localPath, file.errorString()));
        return Unchanged;
    }
    const Fetch fetch = get(remoteURL, file, QStringLiteral("checkForDBUpdates"));
    if (!fetch.ok) {
        file.cancelWriting();
        return Unchanged;
    }
    // With a leastSize of 1000, a successful answer of 200 bytes is refused as ServerFailed. The
    // default of 0 turns this test off.
    if (fetch.bytes < leastSize) {
        file.cancelWriting();
        debugLog(QStringLiteral("checkForDBUpdates:%1 from %2 is too small (%3 bytes), keeping the old file")
                     .arg(fileName, QUrl(remoteURL).host())
                     .arg(fetch.bytes));
        return ServerFailed;
    }
    if (!file.commit()) {
        debugLog(QStringLiteral("checkForDBUpdates:Error writing %1 - %2").arg(localPath, file.errorString()));
        return Unchanged;
    }
    debugLog(QStringLiteral("checkForDBUpdates:Downloaded Newer %1 File from Server %2")
                 .arg(fileName, QUrl(remoteURL).host()));

    // Must follow the commit, since the new file carries the time it was written. Left at a
    // download time of 12:00, it would hide a later server version dated 11:00. ReadWrite opens
    // the file without emptying it. If stamping fails the result is still Updated, because the
    // content has been replaced.
    QFile written(localPath);
    if (!written.open(QIODevice::ReadWrite)
        || !written.setFileTime(serverDate, QFileDevice::FileModificationTime))
        debugLog(QStringLiteral("checkForDBUpdates:Error setting file attributes for: %1 - %2")
                     .arg(localPath, written.errorString()));
    return Updated;
}
