#pragma once

#include "station/Placemark.h"

#include <QString>
#include <memory>
#include <optional>

class DXSpotObject;
class GeoCoder;
class QTimeZone;
class StationGeolocationHost;

// Positions on the globe: a spot's state and local-time offset from the
// per-call placemark and GeoNames caches, new placemarks from the reverse
// geocoder, and the station's own spot. The cache readers run on any queue
// and keep no state; the station spot is made on the main thread.
class StationGeolocation
{
public:
    // Placemark files older than this are not read.
    static constexpr double placemarkCacheDays = 60.0;
    // GeoNames files older than this do not answer the cache-only look-up.
    static constexpr double geonamesCacheOnlyDays = 7.0;
    static constexpr qint16 unknownOffset = 32767;

    StationGeolocation(StationGeolocationHost &host, GeoCoder &geoCoder);

    // A zone's offset from UTC now, in minutes (truncated toward zero).
    static qint16 currentOffsetMinutes(const QTimeZone &zone);
    // The offset of a time-zone name; unknownOffset for an unknown name.
    static qint16 offsetOfZoneName(const QString &zoneName);

    // Asks the geocoder for the position and caches the first placemark of
    // the answer under the call; nobody waits for it.
    void requestNewPlacemark(const QString &call, double latitude, double longitude);
    // Sets the spot's state from the call's cached placemark, or asks for one.
    void reverseGeolocateStateSynchronous(DXSpotObject &spot);
    // The cached placemark; nothing when the file is missing, empty, corrupt
    // or older than 60 days (whatever age is asked).
    std::optional<Placemark> readAppleGeoCache(const QString &path, double days) const;
    void writeAppleGeoCache(const std::optional<Placemark> &placemark, const QString &path) const;
    // The local-time offset of the GeoNames file of the call (of the spot's
    // call), when it is younger than the days and names a known zone.
    qint16 readGeonamesCacheForCall(const QString &call, double days) const;
    qint16 readGeonamesCache(const DXSpotObject &spot, double days) const;
    // Minutes east of UTC from the caches and the reference data only.
    qint16 cacheOnlyTimeLookup(const DXSpotObject &spot);

    // Builds the station spot, asks the geocoder for the station's time
    // zone, then stores and shows the spot whatever the answer.
    void showMyStation();

private:
    static bool usablePosition(const DXSpotObject &spot);
    void finishStationSpot(const std::shared_ptr<DXSpotObject> &spot, double latitude, double longitude,
                           const struct GeoCoderAnswer &answer);

    StationGeolocationHost &m_host;
    GeoCoder &m_geoCoder;
};
