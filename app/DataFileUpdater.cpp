/*
 * Compares the server's modification date of a file with the local one and replaces the local file
 * when the server's is newer. checkForDBUpdates leads: a HEAD request for the date, a GET for the
 * body, checks on length and size, an all-or-nothing write, and last the server's date stamped on
 * the new file. The stamp must follow the write, as the next check compares against it. Each
 * request uses its own network manager and a private event loop, so the calls are synchronous and
 * keep no state between them.
 */
#include "app/DataFileUpdater.h"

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
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// The HTTP date form; the English names are what servers send.
const QString kHttpDateFormat = QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'");

// Owns the reply. In the callers it is declared after the network manager, so it is destroyed
// first; otherwise the manager, as the reply's parent, would already have deleted it.
struct FinishedReply
{
    std::unique_ptr<QNetworkReply> reply;
    // Kept apart from the reply's error, because an abort by the timers would otherwise look like
    // any cancelled request.
    bool timedOut = false;
};

// Runs one request to its end on a private event loop. The request time-out
// runs until the first bytes arrive, the resource time-out over the whole
// transfer; either aborts the reply.
FinishedReply waitFor(QNetworkReply *rawReply, int requestMSecs, int resourceMSecs)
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
        // Aborting makes the reply emit finished, which ends the loop; no separate quit is needed.
        rawReply->abort();
    };
    QObject::connect(&requestTimer, &QTimer::timeout, &loop, abortOnTimeOut);
    QObject::connect(&resourceTimer, &QTimer::timeout, &loop, abortOnTimeOut);
    // Stops only the first timer once the headers are in. A server that answers and then stalls is
    // still cut off by the resource timer.
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, &requestTimer, &QTimer::stop);
    QObject::connect(rawReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that is already finished may have sent its signal, and the loop would then wait for
    // one that does not come again.
    if (!rawReply->isFinished()) {
        requestTimer.start(requestMSecs);
        resourceTimer.start(resourceMSecs);
        loop.exec();
    }
    return done;
}

// Bypasses any cache in both directions, so the date and body are the server's present ones.
// Redirects are followed, but not from https to http.
QNetworkRequest requestFor(const QString &remoteURL)
{
    QNetworkRequest request{QUrl(remoteURL)};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// Gives 0 when no HTTP answer arrived, for example after a failed host lookup, since the attribute
// is then missing.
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
    : m_timeouts()
{
}

DataFileUpdater::DataFileUpdater(Timeouts timeouts)
    : m_timeouts(timeouts)
{
}

QDateTime DataFileUpdater::remoteFileModDate(const QString &remoteURL) const
{
    QNetworkAccessManager manager;
    FinishedReply done = waitFor(manager.head(requestFor(remoteURL)), m_timeouts.requestMSecs,
                                 m_timeouts.resourceMSecs);
    QNetworkReply &reply = *done.reply;
    const int status = httpStatus(reply);
    // Status 0 means there was no HTTP answer to judge, so the log takes the network error text
    // instead of a status number.
    if (status == 0 || done.timedOut) {
        debugLog(QStringLiteral("remoteFileModDate:Error checking file %1 on server. response:[%2]")
                     .arg(remoteURL, done.timedOut ? QStringLiteral("timed out") : reply.errorString()));
        return {};
    }
    if (!isSuccess(status)) {
        debugLog(QStringLiteral("remoteFileModDate:Error checking file %1 on server. response:[HTTP %2]")
                     .arg(remoteURL)
                     .arg(status));
        return {};
    }
    const QString header = QString::fromLatin1(reply.rawHeader("Last-Modified"));
    if (header.isEmpty()) {
        debugLog(QStringLiteral("remoteFileModDate:Last modified date missing:[%1]").arg(remoteURL));
        return {};
    }
    // The C locale reads the English day and month names whatever language the system uses.
    QDateTime date = QLocale::c().toDateTime(header, kHttpDateFormat);
    if (!date.isValid()) {
        debugLog(QStringLiteral("remoteFileModDate:Error parsing last modified date:[%1] Exception:[%2]")
                     .arg(header, QStringLiteral("unparseable date")));
        return {};
    }
    // The format treats "GMT" as plain text, so the parsed time is taken as local. This changes
    // the zone and keeps the clock reading: 12:00:00 becomes 12:00:00 UTC, not a converted time.
    date.setTimeZone(QTimeZone::utc());
    return date;
}

// Fills body only for the caller to use on true; after a length mismatch it already holds the
// cut-off data.
bool DataFileUpdater::download(const QString &remoteURL, QByteArray &body) const
{
    QNetworkAccessManager manager;
    FinishedReply done = waitFor(manager.get(requestFor(remoteURL)), m_timeouts.requestMSecs,
                                 m_timeouts.resourceMSecs);
    QNetworkReply &reply = *done.reply;
    const int status = httpStatus(reply);
    // An error page or a cut-off body must never pass for the data file.
    if (done.timedOut || reply.error() != QNetworkReply::NoError || !isSuccess(status)) {
        debugLog(QStringLiteral("checkForDBUpdates:Error downloading %1 status:%2 error:[%3]")
                     .arg(remoteURL)
                     .arg(status)
                     .arg(done.timedOut ? QStringLiteral("timed out") : reply.errorString()));
        return false;
    }
    body = reply.readAll();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // Checked only when the server sent a length; a reply without that header passes on the checks
    // above alone.
    if (length.isValid() && length.toLongLong() != body.size()) {
        debugLog(QStringLiteral("checkForDBUpdates:Error downloading %1 truncated:%2 of %3 bytes")
                     .arg(remoteURL)
                     .arg(body.size())
                     .arg(length.toLongLong()));
        return false;
    }
    return true;
}

// Writes to a temporary file that takes the place of the old one at commit. If opening, writing or
// committing fails, the old file is left as it was.
bool DataFileUpdater::replaceFile(const QString &localPath, const QByteArray &body)
{
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        debugLog(QStringLiteral("checkForDBUpdates:Error writing %1 - %2").arg(localPath, file.errorString()));
        return false;
    }
    return true;
}

int DataFileUpdater::checkForDBUpdates(const QString &remoteURL, const QString &localPath,
                                       const StatusCallback &statusCallback, qint64 leastSize) const
{
    // Only logs; the call still goes on and blocks the main thread.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        debugLog(QStringLiteral("checkForDBUpdates:warning: called on the main thread"));

    const QString fileName = QFileInfo(localPath).fileName();
    const QDateTime serverDate = remoteFileModDate(remoteURL);
    if (!serverDate.isValid()) {
        debugLog(QStringLiteral("checkForDBUpdates:Error checking remoteFileModDate of %1 on server %2")
                     .arg(fileName, QUrl(remoteURL).host()));
        // Without a date there is nothing to compare, so no download is tried. Callers take this
        // value as a reason to stop or to use another source.
        return ServerFailed;
    }

    const QFileInfo local(localPath);
    // Both sides are compared in UTC. Equal dates count as current, which is the normal case after
    // an earlier update was stamped; a missing file always goes on to the download.
    if (local.exists() && local.lastModified().toUTC() >= serverDate)
        return Unchanged;

    if (statusCallback)
        statusCallback(QStringLiteral("Downloading Newer %1").arg(fileName));

    QByteArray body;
    if (!download(remoteURL, body))
        return Unchanged;
    // With the default of 0 even an empty body passes. With 500000, a body of 499999 bytes is
    // refused and reported as a server failure, so that the caller can turn to its fallback.
    if (body.size() < leastSize) {
        debugLog(QStringLiteral("checkForDBUpdates:%1 from %2 is too small (%3 bytes), keeping the old file")
                     .arg(fileName, QUrl(remoteURL).host())
                     .arg(body.size()));
        return ServerFailed;
    }
    if (!replaceFile(localPath, body))
        return Unchanged;
    debugLog(QStringLiteral("checkForDBUpdates:Downloaded Newer %1 File from Server %2")
                 .arg(fileName, QUrl(remoteURL).host()));

    QFile written(localPath);
    // ReadWrite is needed because opening with WriteOnly alone would empty the file just written.
    if (!written.open(QIODevice::ReadWrite)
        || !written.setFileTime(serverDate, QFileDevice::FileModificationTime))
        debugLog(QStringLiteral("checkForDBUpdates:Error setting file attributes for: %1 - %2")
                     .arg(localPath, written.errorString()));
    // Returned even when the date could not be set, because the new content is in place; the file
    // then keeps the time of its writing.
    return Updated;
}
