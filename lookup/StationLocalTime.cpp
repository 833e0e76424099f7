/*
 * Finds the text shown as a station's local time, by the source the user chose: a time zone, the
 * sun's times or the weather. Zone lookups try the offset held in the spot, then a cached file,
 * then the network, and end in showTimeInZone, which both shows the time and stores the offset for
 * the next lookup. A GeoNames request that fails falls back to the reverse geocoder, and a
 * geocoder answer without a usable zone falls back to a guess from the longitude. Network answers
 * come back through the main queue, where a weak pointer tells whether this object still exists
 * before it is touched.
 */
#include "lookup/StationLocalTime.h"

#include "core/CacheFiles.h"
#include "core/CacheFolderIndex.h"
#include "core/SecretRedaction.h"
#include "core/SunriseAndSunset.h"
#include "lookup/LookupService.h"
#include "lookup/StationTimeHost.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/URLSession.h"
#include "records/DXSpotObject.h"
#include "station/GeoCoder.h"
#include "station/StationGeolocation.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrlQuery>
#include <cmath>

namespace {

constexpr auto noLocalTime = "No Local Time";
constexpr auto localTimeZone = "Local Time Zone";
constexpr auto geoNames = "GeoNames";
constexpr auto sunriseSunset = "Sunrise/Sunset";
constexpr auto localWeather = "Local Weather";
constexpr auto placeholder = "...";
// A time-zone reply is a few hundred bytes; anything far larger is not one.
constexpr qsizetype maxGeonamesReplyBytes = 64 * 1024;

// Zero for both coordinates stands for no position, so a spot at exactly 0, 0 is not geocoded
// either. One zero alone is a valid place on the equator or the prime meridian.
bool unknownPosition(const DXSpotObject &spot)
{
    return spot.latitude == 0.0 && spot.longitude == 0.0;
}

// A missing or non-date value converts to an invalid QDateTime and gives "?", so the sun line
// keeps its shape when an event has no time.
QString utcHoursAndMinutes(const QVariant &moment)
{
    const QDateTime when = moment.toDateTime();
    return when.isValid() ? QLocale::c().toString(when.toUTC(), QStringLiteral("HH:mm")) : QStringLiteral("?");
}

QString textOrUnknown(const QVariant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("?") : text;
}

} // namespace

// m_weather is given the member, not the parameter, which has been moved from by then. Members are
// initialized in the order the class declares them, so m_services has to be declared before
// m_weather.
StationLocalTime::StationLocalTime(StationTimeHost &host, StationTimeServices services)
    : m_host(host)
    , m_services(std::move(services))
    , m_weather(host, m_services)
{
}

StationLocalTime::~StationLocalTime() = default;

// Gives the time in the zone followed by its offset, such as "2:05 PM -0330", or an empty text for
// an invalid moment or zone. The C locale keeps digits and AM/PM the same under any user setting.
QString StationLocalTime::localTimeText(const QDateTime &moment, const QTimeZone &zone)
{
    if (!moment.isValid() || !zone.isValid())
        return QString();
    const int offsetMinutes = zone.offsetFromUtc(moment) / 60;
    // The sign is written apart from the digits, since dividing a negative offset would put a
    // minus in both parts. For -210 minutes the magnitude 210 gives 03 and 30, hence "-0330".
    const int magnitude = std::abs(offsetMinutes);
    const QString offset = QStringLiteral("%1%2%3")
                               .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return QLocale::c().toString(moment.toTimeZone(zone).time(), QStringLiteral("h:mm AP")) + QLatin1Char(' ')
           + offset;
}

QTimeZone StationLocalTime::zoneNamed(const QString &name)
{
    // Qt takes an empty name for UTC; a reply without a zone names none.
    if (name.trimmed().isEmpty())
        return QTimeZone();
    // A name Qt does not know gives an invalid zone, not an error, so callers test isValid before
    // using the result.
    return QTimeZone(name.toUtf8());
}

void StationLocalTime::lookupLocalTimeOrWeather(const SpotRecord &spot, bool allowCache)
{
    if (!spot)
        return;
    // Shown before any source is asked, so the previous station's time does not linger while an
    // answer is awaited. It stays when no branch below produces a text.
    m_host.showLocalTime(QLatin1String(placeholder));
    const QString choice = m_host.timeZoneChoice();
    if (choice == QLatin1String(localTimeZone) || choice == QLatin1String(geoNames)) {
        // An offset stored by an earlier lookup answers at once, without file or network. It is
        // held in minutes and QTimeZone takes seconds, hence the factor 60. With allowCache false
        // the source is asked again.
        if (allowCache && spot->minutesFromGMT != DXSpotObject::unknownTimeOffset) {
            showTimeInZone(spot, QTimeZone(spot->minutesFromGMT * 60));
            return;
        }
        if (choice == QLatin1String(localTimeZone))
            appleReverseGeocodeTimeZone(spot, allowCache);
        else
            geonameLookup(spot, allowCache);
    } else if (choice == QLatin1String(sunriseSunset)) {
        // The last argument is inverted: a lookup that bypasses the cache also appends the next
        // sun event to the text.
        sunriseAndSetForLatitude(spot->latitude, spot->longitude, !allowCache);
    } else if (choice == QLatin1String(localWeather)) {
        if (m_host.allowLocalWeather())
            m_weather.lookupWeather(spot, allowCache);
    } else if (choice != QLatin1String(noLocalTime)) {
        debugLog(QStringLiteral("lookupLocalTimeOrWeather: unknown choice [%1]").arg(choice));
    }
}

// The clock is read once, so the stored offset and the shown time belong to the same instant. The
// offset is the one in force now, daylight time included: 20700 seconds is stored as 345 minutes.
void StationLocalTime::showTimeInZone(const SpotRecord &spot, const QTimeZone &zone)
{
    const QDateTime now = Clock::nowUtc();
    spot->minutesFromGMT = qint16(zone.offsetFromUtc(now) / 60);
    m_host.showLocalTime(localTimeText(now, zone));
}

// ---- Reverse geocoder ----

void StationLocalTime::appleReverseGeocodeTimeZone(const SpotRecord &spot, bool allowCache)
{
    const QString path = m_host.placemarkPath(spot->combinedCallsign);
    if (allowCache && !path.isEmpty() && !CacheFiles::cacheFileMissingOrOld(path, placemarkCacheDays)) {
        const std::optional<Placemark> cached = Placemark::readFile(path);
        // A cached placemark may carry no zone, or one Qt does not know; it then counts as a miss
        // and the geocoder is asked.
        const QTimeZone zone = cached ? zoneNamed(cached->timeZone) : QTimeZone();
        if (zone.isValid()) {
            showTimeInZone(spot, zone);
            return;
        }
    }
    if (unknownPosition(*spot) || !m_services.geoCoder)
        return;
    // The callback captures this but may run after the object is gone. The weak pointer is
    // therefore tested inside the main queue block, right before the call, not when the answer
    // arrives.
    std::weak_ptr<int> alive = m_alive;
    m_services.geoCoder->reverseGeocodeLocation(spot->latitude, spot->longitude,
                                                [this, alive, spot](const GeoCoderAnswer &answer) {
        // The geocoder may answer on any thread; the text is the main thread's.
        DispatchQueue::main()->async([this, alive, spot, answer] {
            if (!alive.expired())
                finishReverseGeocode(spot, answer);
        });
    });
}

void StationLocalTime::finishReverseGeocode(const SpotRecord &spot, const GeoCoderAnswer &answer)
{
    if (!answer.error.isEmpty())
        debugLog(QStringLiteral("appleReverseGeocode:call:[%1] error:[%2]")
                     .arg(spot->combinedCallsign, SecretRedaction::withoutSecrets(answer.error)));
    if (answer.error.isEmpty() && !answer.placemarks.isEmpty()) {
        const Placemark &placemark = answer.placemarks.first();
        const QString path = m_host.placemarkPath(spot->combinedCallsign);
        // The placemark is written before its zone is examined, so even one without a usable zone
        // is kept. A failed write is only logged and does not hold back the time.
        if (!path.isEmpty() && !placemark.writeFile(path))
            debugLog(QStringLiteral("appleReverseGeocode:call:[%1] placemark not cached:[%2]")
                         .arg(spot->combinedCallsign, path));
        const QTimeZone zone = zoneNamed(placemark.timeZone);
        if (zone.isValid()) {
            showTimeInZone(spot, zone);
            return;
        }
    }
    // Reached on an error, on an empty answer and on a zone that is not valid, so each of these
    // still gives the user a text.
    displayLocalTimeFromLongitude(Clock::nowUtc(), spot->longitude);
}

// ---- GeoNames ----

QUrl StationLocalTime::geonamesRequestUrl(double latitude, double longitude) const
{
    QUrl url(m_host.serviceAddress(LookupService::GeoNames));
    url.setPath(url.path() + QStringLiteral("/timezoneJSON"));
    QUrlQuery query;
    // asprintf ignores the user's locale, so the decimal mark is always a point, and %f never
    // yields an exponent: 48.5 is sent as 48.500000.
    query.addQueryItem(QStringLiteral("lat"), QString::asprintf("%f", latitude));
    query.addQueryItem(QStringLiteral("lng"), QString::asprintf("%f", longitude));
    query.addQueryItem(QStringLiteral("username"), m_host.serviceKey(LookupService::GeoNames));
    url.setQuery(query);
    return url;
}

// Every failure gives unknownTimeOffset, which sends geonameLookup on to the network. The file
// holds the service's reply as received, so the zone name is read from it and its offset worked
// out anew on each call.
qint16 StationLocalTime::cachedGeonamesOffset(const QString &call) const
{
    const QString path = m_host.cacheFilePath(LookupService::GeoNames, call);
    if (path.isEmpty() || CacheFiles::cacheFileMissingOrOld(path, geonamesCacheDays))
        return DXSpotObject::unknownTimeOffset;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DXSpotObject::unknownTimeOffset;
    // The read stops at the size limit. Bytes that do not parse give an empty object and so an
    // empty zone name, with no separate error path.
    const QJsonObject reply = QJsonDocument::fromJson(file.read(maxGeonamesReplyBytes)).object();
    return StationGeolocation::offsetOfZoneName(reply.value(QStringLiteral("timezoneId")).toString());
}

void StationLocalTime::geonameLookup(const SpotRecord &spot, bool allowCache)
{
    if (allowCache) {
        const qint16 offset = cachedGeonamesOffset(spot->combinedCallsign);
        if (offset != DXSpotObject::unknownTimeOffset) {
            showTimeInZone(spot, QTimeZone(offset * 60));
            return;
        }
    }
    if (!m_services.session || !m_services.lookupQueue)
        return;
    const QUrl url = geonamesRequestUrl(spot->latitude, spot->longitude);
    std::weak_ptr<int> alive = m_alive;
    // The session pointer is copied out so that the queue block does not reach through this, which
    // may be gone by the time it runs. Only the innermost block, on the main queue, uses the
    // object, after the weak pointer check.
    URLSession *session = m_services.session;
    m_services.lookupQueue->async([this, alive, spot, url, session] {
        session->dataTask(QNetworkRequest(url), [this, alive, spot, url](const URLSession::Reply &reply) {
            DispatchQueue::main()->async([this, alive, spot, url, reply] {
                if (!alive.expired())
                    finishGeonames(spot, url, reply.data, reply.error);
            });
        });
    });
}

void StationLocalTime::finishGeonames(const SpotRecord &spot, const QUrl &url, const QByteArray &data,
                                      const QString &error)
{
    if (!error.isEmpty()) {
        // The address carries the account name: never logged as sent.
        debugLog(QStringLiteral("geonameLookup:didFailWithError:Call:[%1] Requested URL:[%2]\nerror:[%3]")
                     .arg(spot->combinedCallsign, SecretRedaction::withoutSecrets(url.toString()),
                          SecretRedaction::withoutSecrets(error)));
        // A transport failure says nothing about the station, so the geocoder is tried, with its
        // cached placemark allowed.
        appleReverseGeocodeTimeZone(spot, true);
        return;
    }
    if (!parseAndDisplayGeonamesTimeZoneData(data, spot)) {
        displayLocalTimeFromLongitude(Clock::nowUtc(), spot->longitude);
        return;
    }
    // Only a reply the parser accepted gets here, so a refused one does not replace the cached
    // file.
    const QString path = m_host.cacheFilePath(LookupService::GeoNames, spot->combinedCallsign);
    QFile file(path);
    // The empty path is tested first, so open is not tried without a name, and a short write
    // counts as a failure. The folder index learns of the file only when all bytes were written.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        debugLog(QStringLiteral("geonameLookup:writeToFile:path:[%1] error:[%2]").arg(path, file.errorString()));
    else
        CacheFolderIndex::shared().noteWritten(path);
}

// True means the reply is worth caching and the caller needs no guess from the longitude. It does
// not mean a time is already on display, since the geocoder may still be at work.
bool StationLocalTime::parseAndDisplayGeonamesTimeZoneData(const QByteArray &data, const SpotRecord &spot)
{
    if (data.isEmpty())
        return false;
    // Only the first 512 bytes go to the log, whatever the size of the reply.
    const QString shownData = QString::fromUtf8(data.left(512));
    if (data.size() > maxGeonamesReplyBytes) {
        debugLog(QStringLiteral("parseAndDisplayGeonamesTimeZoneData:Call:[%1] Error:[reply of %2 bytes]\nData: [%3]")
                     .arg(spot->combinedCallsign).arg(data.size()).arg(shownData));
        appleReverseGeocodeTimeZone(spot, true);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        const QString reason = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                            : QStringLiteral("not an object");
        debugLog(QStringLiteral("parseAndDisplayGeonamesTimeZoneData:Call:[%1] Error:[%2]\nData: [%3]")
                     .arg(spot->combinedCallsign, reason, shownData));
        appleReverseGeocodeTimeZone(spot, true);
        return false;
    }
    const QJsonObject reply = document.object();
    const QTimeZone zone = zoneNamed(reply.value(QStringLiteral("timezoneId")).toString());
    if (zone.isValid() && !localTimeText(Clock::nowUtc(), zone).isEmpty()) {
        showTimeInZone(spot, zone);
        return true;
    }
    // The service knew the place but its zone name is not usable here. The geocoder is asked for a
    // name instead, and true keeps the caller from showing the longitude guess. The value of
    // rawOffset itself is not read.
    if (reply.contains(QStringLiteral("rawOffset"))) {
        appleReverseGeocodeTimeZone(spot, true);
        return true;
    }
    debugLog(QStringLiteral("parseAndDisplayGeonamesTimeZoneData:call:[%1] Error:[%2]\nData: [%3]")
                 .arg(spot->combinedCallsign, QStringLiteral("no known time zone"), shownData));
    return false;
}

// A longitude of -74 gives -4.93, cut to -4, and a text ending in "-0400.". The guess is not
// stored in the spot, so a later lookup does not take it for a known offset.
void StationLocalTime::displayLocalTimeFromLongitude(const QDateTime &date, double longitude)
{
    // Whole hours east of UTC, cut toward zero: a guess, marked by the period.
    const int hours = int(std::trunc(longitude / 15.0));
    m_host.showLocalTime(localTimeText(date, QTimeZone(hours * 3600)) + QLatin1Char('.'));
}

// ---- Sun ----

void StationLocalTime::sunriseAndSetForLatitude(double latitude, double longitude, bool showTimetoEvent)
{
    const QVariantMap sun = SunriseAndSunset::sunriseAndSetForDate(Clock::nowUtc(), latitude, longitude);
    const QString sunrise = utcHoursAndMinutes(sun.value(QStringLiteral("sunrise")));
    const QString sunset = utcHoursAndMinutes(sun.value(QStringLiteral("sunset")));
    const QString daylight = textOrUnknown(sun.value(QStringLiteral("daylight")));
    // Both times are in UTC, which the "z" marks, not in the station's own time. A value the
    // calculation leaves out appears as "?".
    QString text = QStringLiteral("↑%1 ↓%2 z %3").arg(sunrise, sunset, daylight);
    if (showTimetoEvent)
        text += QStringLiteral(", %1.").arg(textOrUnknown(sun.value(QStringLiteral("next_event"))));
    m_host.showLocalTime(text);
}

// Returns the next event alone for the spot's position, computed afresh for the current moment.
// When there is none the result is empty, not the "?" used in the displayed text.
QString StationLocalTime::diurnalEventStringForSpot(const DXSpotObject &spot)
{
    return SunriseAndSunset::sunriseAndSetForDate(Clock::nowUtc(), spot.latitude, spot.longitude)
        .value(QStringLiteral("next_event"))
        .toString();
}
