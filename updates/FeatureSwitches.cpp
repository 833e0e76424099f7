/*
 * Fetches a short text of digits without blocking and hands the caller either that text or the
 * all-on default. The fetch returns at once; when the reply finishes, its handler passes status,
 * body and error state through switchesFromReply and gives the result to the completion. Callers
 * then test single positions with stringVarAtIndexEnabled.
 */
#include "updates/FeatureSwitches.h"

#include "platform/DebugLog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

QString FeatureSwitches::switchesFromReply(int httpStatus, const QByteArray &body, bool transportError)
{
    if (transportError || httpStatus < 200 || httpStatus > 299)
        return defaultSwitches();
    // The file is edited by hand on the server: a line end after the digits is usual.
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty())
        return defaultSwitches();
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return defaultSwitches();
    }
    return text;
}

// Positions beyond the text are off: "10" enables index 0 but neither 1 nor 2. Digits from 2 to 9
// pass the parser, yet count as off here.
bool FeatureSwitches::stringVarAtIndexEnabled(const QString &switches, int index)
{
    return index >= 0 && switches.size() > index && switches.at(index) == QLatin1Char('1');
}

FeatureSwitchFetch::FeatureSwitchFetch(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

FeatureSwitchFetch::~FeatureSwitchFetch() = default;

void FeatureSwitchFetch::fetch(const QUrl &url, Completion completion, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // The transfer time-out may leave a slow name look-up out of its count:
    // start-up never waits for the switches longer than the time-out.
    QTimer::singleShot(timeoutMs, reply, [reply] {
        // Aborting emits finished, so a late request goes through the same handler below and ends
        // with the default switches.
        if (reply->isRunning())
            reply->abort();
    });
    auto done = std::make_shared<Completion>(std::move(completion));
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        reply->deleteLater();
        // Error codes below ContentAccessDenied are connection and proxy failures; the later ones
        // are judged by their HTTP status.
        const bool transportError = reply->error() != QNetworkReply::NoError
                                    && reply->error() < QNetworkReply::ContentAccessDenied;
        if (reply->error() != QNetworkReply::NoError)
            debugLog(QStringLiteral("checkServerSwitches:NSURLSession Error:[%1]").arg(reply->errorString()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString switches = FeatureSwitches::switchesFromReply(status, reply->readAll(), transportError);
        if (*done) {
            // Moved out and cleared before the call, so a repeated signal finds nothing left to
            // run.
            const Completion call = std::move(*done);
            *done = nullptr;
            call(switches);
        }
    });
}
