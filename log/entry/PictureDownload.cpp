/*
 * Wraps the asynchronous session in a blocking call: the returned function starts the request,
 * waits on a future and hands back either the data or an error text. Addresses that fetchable
 * refuses never reach the session.
 */
#include "log/entry/PictureDownload.h"

#include "platform/URLSession.h"

#include <QNetworkRequest>
#include <future>
#include <memory>

namespace {
// Beyond the session's own time-outs, in case its completion never comes.
constexpr std::chrono::seconds kPictureWaitMargin{15};
}

bool PictureDownload::fetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

PictureDownload::Fetch PictureDownload::sessionFetch(URLSession &session)
{
    // The session is captured by reference, so it must outlive each copy of the returned function.
    return [&session](const QUrl &url) {
        if (!fetchable(url))
            return Reply{{}, QStringLiteral("not an http or https address")};
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // The promise is shared with the completion because that may still run after the wait
        // below has given up; a promise local to this call would be gone by then.
        auto answer = std::make_shared<std::promise<Reply>>();
        std::future<Reply> reply = answer->get_future();
        session.dataTask(session.preparedRequest(request), [answer](const URLSession::Reply &done) {
            answer->set_value(Reply{done.ok() ? done.data : QByteArray(), done.error});
        });
        // With a resource time-out of 60 seconds the calling thread is blocked for at most 75.
        const auto limit = session.configuration().resourceTimeout + kPictureWaitMargin;
        if (reply.wait_for(limit) != std::future_status::ready)
            return Reply{{}, QStringLiteral("no answer from the session")};
        return reply.get();
    };
}
