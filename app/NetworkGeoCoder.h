#pragma once

#include "log/entry/GeoCoder.h"

#include <QObject>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Reverse geocoding through the GeoNames nearby-place service: the first
// place near the position gives the placemark (name, administrative area,
// country, ISO code, time zone). The server and the account are settings,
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

private:
    ServiceSource m_service;
    QNetworkAccessManager *m_network;
};
