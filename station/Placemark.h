#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QSet>
#include <QString>
#include <optional>

// One answer of a reverse geocoder: where a position is (place, region,
// county, postal code, country) and the time zone that holds it (an IANA name, empty when the
// service gave none). Stored per call in the placemark cache as a keyed
// archive, so a later display of the call needs no request.
class Placemark
{
public:
    QString name;
    QString locality;
    QString administrativeArea;
    // The county (or the country's second level) and the postal code;
    // empty when the service named none.
    QString subAdministrativeArea;
    QString postalCode;
    QString country;
    QString isoCountryCode;
    QString timeZone;
    double latitude = 0.0;
    double longitude = 0.0;

    static constexpr auto archiveClassName = "CLPlacemark";
    QCborMap encodeWithCoder() const;
    // The placemark archived in the value; nothing for another value or a
    // field of the wrong kind.
    static std::optional<Placemark> initWithCoder(const QCborValue &archived);

    // The placemark of a cache file: the archived placemark, or the first of
    // an archived list of them; nothing for a missing, empty, corrupt or
    // foreign file.
    static std::optional<Placemark> readFile(const QString &path);
    // Replaces the file whole; false when it cannot be written.
    bool writeFile(const QString &path) const;
};
