#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class DXSpotObject;

// What the station's geolocation needs of the delegate: the cache paths, the
// call-sign geolocation, and the station spot's entity, radio and status.
class StationGeolocationHost
{
public:
    virtual ~StationGeolocationHost() = default;

    // Any thread.
    virtual QString fullApplePlaceMarkPath(const QString &call) const = 0;
    virtual QString fullGeonamesTimeZonePath(const QString &call) const = 0;
    // The local-time offset of the call's record in the call-sign
    // geolocation: the exact record, or the best prefix match; nothing when
    // no record matches.
    virtual std::optional<qint16> exactGeolocOffset(const QString &baseCall) = 0;
    virtual std::optional<qint16> bestMatchGeolocOffset(const QString &baseCall) = 0;

    // ---- The station spot, main thread ----
    virtual QString stationCallSign() const = 0;
    virtual QString stationName() const = 0;
    virtual QString stationGridSquare() const = 0;
    // The position as the station panel holds it now.
    virtual double stationLatitude() const = 0;
    virtual double stationLongitude() const = 0;
    virtual QDateTime startupTime() const = 0;
    // Loads the call into the spot with its entity, continent and zones.
    virtual void splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) = 0;
    // The call resolved again (prefix, no suffix, exceptions searched):
    // entity name and code into the spot; false when it resolves to nothing.
    virtual bool resolveStationEntity(DXSpotObject &spot) = 0;
    // Frequency, band, mode and their numbers from the radio.
    virtual void fillFrequencyAndMode(DXSpotObject &spot) = 0;
    virtual quint32 fastContinentStatus(const DXSpotObject &spot) const = 0;
    // Stores the finished station spot (status on the spot-store queue, the
    // master spot list) and shows it on the maps, the spot table and the
    // spot history.
    virtual void storeStationSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
};
