/*
 * Polls one web service and passes its answer on as single spots. tick() starts a request once the
 * period has run out, answered() parses the reply into m_waiting, and sendNext() empties that list
 * one signal at a time, paced by m_pause. m_reply is set from the request to its answer and so
 * marks the poller as busy.
 */
#include "spotrelay/WebSpotPoller.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

WebSpotPoller::WebSpotPoller(Service service, QNetworkAccessManager &network, Parser parser, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_network(network)
    , m_parser(std::move(parser))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseBetweenSpotsMsecs);
    connect(&m_pause, &QTimer::timeout, this, &WebSpotPoller::sendNext);
}

void WebSpotPoller::tick(bool enabled, const QString &host, bool flag)
{
    if (!enabled)
        return;
    // One request at a time: a slow service is not asked again while its
    // answer is still on the way.
    if (m_reply)
        return;
    const qint64 now = Clock::nowMSecsSinceEpoch();
    // The period must be exceeded: at 30 s a tick after exactly 30000 ms still waits for the next
    // one.
    if (double(now - m_lastPollTime) / 1000.0 <= m_service.periodSeconds)
        return;
    QUrl url(host.trimmed());
    url.setPath(m_service.path);
    if (!url.isValid() || url.host().isEmpty()) {
        debugLog(QStringLiteral("%1Timer:error:[invalid address %2]").arg(m_service.name, host));
        // A bad address also uses up a period, so it is logged once a period and not at each tick.
        m_lastPollTime = now;
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(30000);
    if (m_service.renewOnRequest)
        m_lastPollTime = now;
    m_reply = m_network.get(request);
    QNetworkReply *reply = m_reply;
    // The flag is captured by value, so the answer is parsed with the choice that held when it was
    // asked for.
    connect(reply, &QNetworkReply::finished, this, [this, reply, flag] { answered(reply, flag); });
}

void WebSpotPoller::answered(QNetworkReply *reply, bool flag)
{
    reply->deleteLater();
    m_reply = nullptr;
    const QByteArray data = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        debugLog(QStringLiteral("%1Timer:error:[%2]").arg(m_service.name, reply->errorString()));
    else if (data.isEmpty())
        debugLog(QStringLiteral("%1Timer:error:no data").arg(m_service.name));
    else
        m_waiting.append(m_parser(data, flag));
    if (!m_service.renewOnRequest)
        m_lastPollTime = Clock::nowMSecsSinceEpoch();
    // While the pause runs, its timeout sends the next spot; sending here as well would break the
    // spacing.
    if (!m_pause.isActive())
        sendNext();
}

void WebSpotPoller::sendNext()
{
    if (m_waiting.isEmpty())
        return;
    emit spotFound(m_waiting.takeFirst());
    m_pause.start();
}
