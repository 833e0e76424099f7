#pragma once

#include <QString>
#include <QtGlobal>

// The numbers that name every lookup-type service (callbooks 1 to 6, key
// requests 7 to 9, picture, time-zone and weather services 10 to 17), and the
// follow-up codes that tell a lookup what to do with its answer.
namespace LookupService {

enum Index : qint64 {
    None = 0,
    Tarnlic = 1,
    QrzXml = 2,
    HamCall = 3,
    HamQTH = 4,
    QRZCQ = 5,
    QrzCd = 6,
    GeoNames = 11,
    DarkSky = 14,
    WorldWeatherOnline = 15,
    OpenWeather = 16,
    WeatherAPI = 17,
};

// The services whose replies are kept in a reply cache, in the fixed order
// the cache-only lookup asks them after the primary and the secondary.
inline constexpr qint64 cacheSearchOrder[] = {QrzXml, HamCall, HamQTH, QRZCQ, Tarnlic};

// "None" ... "WeatherAPI"; "Unknown" for any other number.
QString callBookIndexToName(qint64 index);
// Tarnlic, QRZ XML, HamCall, HamQTH or QRZCQ: an online callbook with a reply cache.
bool isOnlineCallbook(qint64 index);

} // namespace LookupService

// What a lookup does with its result.
enum class FollowUp : quint32 {
    interactive = 0,         // a parse failure starts the secondary lookup
    qsoUpdate = 1,           // the answer completes the logged contact given
    reporter = 2,            // nothing more
    portableInteractive = 4, // as interactive, without a secondary lookup
    portableQsoUpdate = 5,   // as qsoUpdate
    secondary = 6,           // never falls back again
};

inline bool isQsoUpdate(FollowUp followUp)
{
    return followUp == FollowUp::qsoUpdate || followUp == FollowUp::portableQsoUpdate;
}
