#pragma once

#include "lookup/StationTimeServices.h"
#include "lookup/WeatherLookups.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <memory>

class DXSpotObject;
class StationTimeHost;
struct GeoCoderAnswer;

// The line of the entry panel that tells about a shown station's place, as
// the time-zone pop-up chooses it: its local time (reverse geocoder or
// GeoNames), its sunrise and sunset, or its weather. Main thread; requests
// start on the lookup queue and finish on the main queue.
class StationLocalTime
{
public:
    using SpotRecord = std::shared_ptr<DXSpotObject>;
    static constexpr double placemarkCacheDays = 60.0;
    static constexpr double geonamesCacheDays = 7.0;

    StationLocalTime(StationTimeHost &host, StationTimeServices services);
    ~StationLocalTime();
    StationLocalTime(const StationLocalTime &) = delete;
    StationLocalTime &operator=(const StationLocalTime &) = delete;

    WeatherLookups &weather() { return m_weather; }

    void lookupLocalTimeOrWeather(const SpotRecord &spot, bool allowCache);
    void appleReverseGeocodeTimeZone(const SpotRecord &spot, bool allowCache);
    void geonameLookup(const SpotRecord &spot, bool allowCache);
    bool parseAndDisplayGeonamesTimeZoneData(const QByteArray &data, const SpotRecord &spot);
    void displayLocalTimeFromLongitude(const QDateTime &date, double longitude);
    void sunriseAndSetForLatitude(double latitude, double longitude, bool showTimetoEvent);
    // The time to the station's next sunrise or sunset, or "".
    static QString diurnalEventStringForSpot(const DXSpotObject &spot);

    // "h:mm a Z": 12-hour time and the zone's offset ("+0530"), in English
    // whatever the desktop's language.
    static QString localTimeText(const QDateTime &moment, const QTimeZone &zone);
    // The zone of an IANA name; invalid for an unknown or empty name.
    static QTimeZone zoneNamed(const QString &name);
    // The GeoNames time-zone request of a position.
    QUrl geonamesRequestUrl(double latitude, double longitude) const;

private:
    void showTimeInZone(const SpotRecord &spot, const QTimeZone &zone);
    void finishReverseGeocode(const SpotRecord &spot, const GeoCoderAnswer &answer);
    void finishGeonames(const SpotRecord &spot, const QUrl &url, const QByteArray &data, const QString &error);
    qint16 cachedGeonamesOffset(const QString &call) const;

    StationTimeHost &m_host;
    StationTimeServices m_services;
    WeatherLookups m_weather;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
