/*
 * Asks a web service which places lie near a position and hands the completion an answer holding
 * placemarks, an error or neither. A request passes the range, account and address checks in turn
 * before it goes out, and a failed check answers through the main queue. A reply that arrives is
 * parsed by answerFromReply, which keeps no state.
 */
#include "app/NetworkGeoCoder.h"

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
constexpr int requestTimeoutMs = 15000;

// Posts the answer instead of calling the completion on the spot, so a failed check, like a
// network reply, reports through the event loop.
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
    // The finite test is needed for NaN: each comparison with it is false, so the range tests
    // alone would let it through. Exactly 90 and 180 pass.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0
        || std::fabs(longitude) > 180.0) {
        answerLater(std::move(completion), QStringLiteral("Position out of range"));
        return;
    }
    const Service service = m_service();
    // Without an account nothing is asked: the answer holds no place, so the
    // callers estimate the time from the longitude.
    if (service.username.isEmpty()) {
        answerLater(std::move(completion), QString());
        return;
    }
    QUrl url(service.server);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        answerLater(std::move(completion), QStringLiteral("The geocoder address is not a web address"));
        return;
    }
    // Starts from the query the configured address already has, so setQuery below extends those
    // parameters instead of dropping them.
    QUrlQuery query(url);
    // Fixed notation keeps small values out of exponent form: 0.00001 is sent as 0.000010, not
    // 1e-05.
    query.addQueryItem(QStringLiteral("lat"), QString::number(latitude, 'f', 6));
    query.addQueryItem(QStringLiteral("lng"), QString::number(longitude, 'f', 6));
    query.addQueryItem(QStringLiteral("style"), QStringLiteral("FULL"));
    query.addQueryItem(QStringLiteral("username"), service.username);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    // With this object as context, the completion is not called once the geocoder is destroyed.
    connect(reply, &QNetworkReply::finished, this, [reply, completion = std::move(completion)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            GeoCoderAnswer answer;
            answer.error = reply->errorString();
            completion(answer);
            return;
        }
        // Reads one byte past the limit so that answerFromReply can tell a body of exactly 262144
        // bytes, which is accepted, from a longer one cut short.
        completion(answerFromReply(reply->read(largestAnswer + 1)));
    });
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
    // A refusal can arrive as a well-formed reply with a status object, so it is looked for before
    // the places.
    if (root.value(QLatin1String("status")).isObject()) {
        const QString message = root.value(QLatin1String("status")).toObject().value(QLatin1String("message")).toString();
        answer.error = message.isEmpty() ? QStringLiteral("The geocoder refused the request") : message;
        return answer;
    }
    // A missing list reads as an empty array: the answer then has neither placemarks nor an error.
    for (const QJsonValue &value : root.value(QLatin1String("geonames")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject place = value.toObject();
        Placemark placemark;
        placemark.name = place.value(QLatin1String("name")).toString();
        placemark.locality = placemark.name;
        placemark.administrativeArea = place.value(QLatin1String("adminName1")).toString();
        placemark.country = place.value(QLatin1String("countryName")).toString();
        placemark.isoCountryCode = place.value(QLatin1String("countryCode")).toString();
        placemark.timeZone = place.value(QLatin1String("timezone")).toObject().value(QLatin1String("timeZoneId")).toString();
        placemark.latitude = place.value(QLatin1String("lat")).toVariant().toDouble();
        placemark.longitude = place.value(QLatin1String("lng")).toVariant().toDouble();
        answer.placemarks.append(placemark);
    }
    return answer;
}
