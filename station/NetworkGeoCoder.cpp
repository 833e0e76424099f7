/*
 * Turns a position into a placemark with up to two chained web requests. reverseGeocodeLocation
 * checks the position, the account and the address, sends the place request and hands the body to
 * answerFromReply. When that yields a place, askPostalCode sends a second request, and
 * addPostalCode merges its reply into the first placemark before the completion runs. The network
 * manager and the reply handlers are tied to this object, so destroying it drops the completions
 * of requests still running.
 */
#include "station/NetworkGeoCoder.h"

#include "platform/DispatchQueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <cmath>

namespace {

// A place answer is small; a larger body is not one.
constexpr qint64 largestAnswer = 256 * 1024;
// Applies to each of the two requests separately. Qt aborts a transfer that stalls this long, and
// the abort reaches the finished handler as an ordinary error.
constexpr int requestTimeoutMs = 15000;

// Reports an outcome that needs no request, through the main queue, so the completion has the same
// timing as after a network reply. An empty error stands for "no place found", not for a failure.
void answerLater(GeoCoder::Completion completion, const QString &error)
{
    DispatchQueue::main()->async([completion = std::move(completion), error] {
        GeoCoderAnswer answer;
        answer.error = error;
        completion(answer);
    });
}

} // namespace

NetworkGeoCoder::NetworkGeoCoder(ServiceSource service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_network(new QNetworkAccessManager(this))
{
}

NetworkGeoCoder::~NetworkGeoCoder() = default;

void NetworkGeoCoder::reverseGeocodeLocation(double latitude, double longitude, Completion completion)
{
    // The finite test is needed because NaN compares false with both limits and would pass them.
    // The limits themselves are valid: latitude 90.0 passes, 90.5 does not.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0
        || std::fabs(longitude) > 180.0) {
        answerLater(std::move(completion), QStringLiteral("Position out of range"));
        return;
    }
    // Read once and carried into the reply handler, so both requests use the same server and
    // account even if the settings change in between.
    const Service service = m_service();
    // Without an account nothing is asked: the answer holds no place, so the
    // callers estimate the time from the longitude.
    if (service.username.isEmpty()) {
        answerLater(std::move(completion), QString());
        return;
    }
    QUrl url(service.server);
    // The network manager also opens other schemes, such as local files, so the scheme is limited
    // to the web ones before a request is made.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        answerLater(std::move(completion), QStringLiteral("The geocoder address is not a web address"));
        return;
    }
    // Built from the address's own query, so parameters already in the configured address are
    // kept.
    QUrlQuery query(url);
    // Fixed notation avoids exponents: 0.00001 is sent as 0.000010, not as 1e-05.
    query.addQueryItem(QStringLiteral("lat"), QString::number(latitude, 'f', 6));
    query.addQueryItem(QStringLiteral("lng"), QString::number(longitude, 'f', 6));
    query.addQueryItem(QStringLiteral("style"), QStringLiteral("FULL"));
    query.addQueryItem(QStringLiteral("username"), service.username);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    const QUrl placeServer(service.server);
    // With this object as the context, Qt disconnects the handler when the geocoder is destroyed,
    // so it cannot run on a dead object.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, placeServer, latitude, longitude, username = service.username,
             completion = std::move(completion)] {
                // The reply is still emitting its signal here, so deletion waits for the event
                // loop; the body stays readable below.
                reply->deleteLater();
                if (reply->error() != QNetworkReply::NoError) {
                    GeoCoderAnswer answer;
                    answer.error = reply->errorString();
                    completion(answer);
                    return;
                }
                // Reading one byte past the limit lets answerFromReply recognise an oversized body
                // without loading all of it: 262144 bytes are accepted, 262145 are refused.
                GeoCoderAnswer answer = answerFromReply(reply->read(largestAnswer + 1));
                // Without a placemark there is nothing to complete, so the second request is
                // skipped.
                if (!answer.error.isEmpty() || answer.placemarks.isEmpty()) {
                    completion(answer);
                    return;
                }
                askPostalCode(placeServer, latitude, longitude, username, std::move(answer), completion);
            });
}

// A failed postal code request leaves the place as it was: the postal code
// is a completion, not the answer.
void NetworkGeoCoder::askPostalCode(const QUrl &placeServer, double latitude, double longitude,
                                    const QString &username, GeoCoderAnswer answer, Completion completion)
{
    QUrl url = postalCodeServer(placeServer);
    // postalCodeServer has removed the place request's query, so none of its parameters are
    // repeated here.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("lat"), QString::number(latitude, 'f', 6));
    query.addQueryItem(QStringLiteral("lng"), QString::number(longitude, 'f', 6));
    query.addQueryItem(QStringLiteral("maxRows"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("username"), username);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this,
            [reply, answer = std::move(answer), completion = std::move(completion)]() mutable {
                reply->deleteLater();
                // first() needs a non-empty list, which the caller ensures by coming here just
                // with placemarks. The completion below runs whether or not this request
                // succeeded.
                if (reply->error() == QNetworkReply::NoError)
                    addPostalCode(answer.placemarks.first(), reply->read(largestAnswer + 1));
                completion(answer);
            });
}

QUrl NetworkGeoCoder::postalCodeServer(const QUrl &placeServer)
{
    QUrl url = placeServer.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    const QString path = url.path();
    // Swaps the last path segment and keeps the folder: /geo/places becomes
    // /geo/findNearbyPostalCodesJSON.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    url.setPath(path.left(slash + 1) + QStringLiteral("findNearbyPostalCodesJSON"));
    return url;
}

void NetworkGeoCoder::addPostalCode(Placemark &placemark, const QByteArray &body)
{
    if (body.size() > largestAnswer)
        return;
    // No parse error check is needed: a broken body gives a null document, its object is empty,
    // and the empty list returns below.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonArray codes = document.object().value(QLatin1String("postalCodes")).toArray();
    if (codes.isEmpty() || !codes.first().isObject())
        return;
    const QJsonObject code = codes.first().toObject();
    placemark.postalCode = code.value(QLatin1String("postalCode")).toString();
    // The county of the place answer takes precedence; this one just fills a gap.
    if (placemark.subAdministrativeArea.isEmpty())
        placemark.subAdministrativeArea = code.value(QLatin1String("adminName2")).toString();
}

GeoCoderAnswer NetworkGeoCoder::answerFromReply(const QByteArray &body)
{
    GeoCoderAnswer answer;
    if (body.size() > largestAnswer) {
        answer.error = QStringLiteral("The geocoder's answer is too large");
        return answer;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        answer.error = QStringLiteral("The geocoder's answer is not a JSON object");
        return answer;
    }
    const QJsonObject root = document.object();
    // GeoNames can report a refusal, such as a used-up quota, as a status object in a normal JSON
    // body, so the network error check alone would miss it.
    if (root.value(QLatin1String("status")).isObject()) {
        const QString message = root.value(QLatin1String("status")).toObject().value(QLatin1String("message")).toString();
        // Callers recognise a failure by a non-empty error, so a refusal without a message needs a
        // text of its own.
        answer.error = message.isEmpty() ? QStringLiteral("The geocoder refused the request") : message;
        return answer;
    }
    // A missing or differently typed list reads as an empty array, which leaves an answer with
    // neither error nor placemarks.
    for (const QJsonValue &value : root.value(QLatin1String("geonames")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject place = value.toObject();
        Placemark placemark;
        placemark.name = place.value(QLatin1String("name")).toString();
        placemark.locality = placemark.name;
        placemark.administrativeArea = place.value(QLatin1String("adminName1")).toString();
        placemark.subAdministrativeArea = place.value(QLatin1String("adminName2")).toString();
        placemark.country = place.value(QLatin1String("countryName")).toString();
        placemark.isoCountryCode = place.value(QLatin1String("countryCode")).toString();
        placemark.timeZone = place.value(QLatin1String("timezone")).toObject().value(QLatin1String("timeZoneId")).toString();
        // Going through QVariant accepts a coordinate sent as text, "47.5", as well as a number;
        // an unreadable one becomes 0.0.
        placemark.latitude = place.value(QLatin1String("lat")).toVariant().toDouble();
        placemark.longitude = place.value(QLatin1String("lng")).toVariant().toDouble();
        answer.placemarks.append(placemark);
    }
    return answer;
}
