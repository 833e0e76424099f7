#include "log/entry/PictureDownload.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

bool PictureDownload::fetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

PictureDownload::Reply PictureDownload::get(const QUrl &url, const Limits &limits)
{
    Reply result;
    if (!fetchable(url)) {
        result.error = QStringLiteral("only http and https addresses are fetched");
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect may not leave http and https, nor go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    QEventLoop loop;
    QTimer idle, whole;
    idle.setSingleShot(true);
    whole.setSingleShot(true);
    bool timedOut = false, tooLarge = false;
    auto giveUp = [&] {
        timedOut = true;
        reply->abort();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, giveUp);
    QObject::connect(&whole, &QTimer::timeout, &loop, giveUp);
    auto drain = [&] {
        idle.start(limits.requestTimeout);
        result.data += reply->readAll();
        if (result.data.size() > limits.maxBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] { idle.start(limits.requestTimeout); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        idle.start(limits.requestTimeout);
        whole.start(limits.resourceTimeout);
        loop.exec();
    }
    if (!tooLarge && !timedOut && reply->bytesAvailable() > 0)
        drain();
    if (timedOut)
        result.error = QStringLiteral("The request timed out.");
    else if (tooLarge)
        result.error = QStringLiteral("The answer is larger than %1 bytes.").arg(limits.maxBodyBytes);
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    if (!result.error.isEmpty())
        result.data.clear();
    return result;
}

PictureDownload::Fetch PictureDownload::fetcher()
{
    return fetcher(Limits());
}

PictureDownload::Fetch PictureDownload::fetcher(const Limits &limits)
{
    return [limits](const QUrl &url) { return get(url, limits); };
}
