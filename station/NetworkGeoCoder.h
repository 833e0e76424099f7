#pragma once

#include "station/GeoCoder.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Reverse geocoding through the GeoNames nearby-place service: the first
// place near the position gives the placemark (name, administrative area and
// county, country, ISO code, time zone); the service's nearby-postal-code
// request beside it (same server folder) adds the postal code, and the
// county when the place had none. The server and the account are settings,
// read at each request; without an account the answer holds no place, so
// the callers estimate from the longitude. Answers arrive on the main thread.
class NetworkGeoCoder : public QObject, public GeoCoder
{
    Q_OBJECT

public:
    struct Service
    {
        QString server;
        QString username;
    };
    using ServiceSource = std::function<Service()>;

    explicit NetworkGeoCoder(ServiceSource service, QObject *parent = nullptr);
    ~NetworkGeoCoder() override;

    void reverseGeocodeLocation(double latitude, double longitude, Completion completion) override;

    // The answer of the service's JSON reply.
    static GeoCoderAnswer answerFromReply(const QByteArray &body);
    // The postal code service's address beside the nearby-place one.
    static QUrl postalCodeServer(const QUrl &placeServer);
    // Postal code and county of the postal code service's reply into the
    // placemark; nothing changes for an answer without one.
    static void addPostalCode(Placemark &placemark, const QByteArray &body);

private:
    void askPostalCode(const QUrl &placeServer, double latitude, double longitude, const QString &username,
                       GeoCoderAnswer answer, Completion completion);

    ServiceSource m_service;
    QNetworkAccessManager *m_network;
};
