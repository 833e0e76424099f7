/*
 * Works out a spot's state and its offset from UTC from cached files, and fills the placemark
 * files from geocoder answers. A state look-up that misses the cache starts a request, whose
 * answer lands in the file a later look-up reads. cacheOnlyTimeLookup starts no request and falls
 * back from source to source. showMyStation and finishStationSpot are two halves of one job,
 * joined by the geocoder's completion. The completions hold a plain pointer to this object, so it
 * must outlive pending requests.
 */
#include "station/StationGeolocation.h"

#include "core/CacheFiles.h"
#include "core/CacheFolderIndex.h"
#include "station/StationGeolocationHost.h"
#include "station/GeoCoder.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTimeZone>
#include <cmath>

namespace {

// A GeoNames answer is a small object; anything larger is not one.
constexpr qint64 largestGeonamesFile = 64 * 1024;

// Accepts just ASCII 0 to 9, unlike QChar::isDigit. An empty text counts as all digits, so callers
// test for emptiness themselves.
bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

StationGeolocation::StationGeolocation(StationGeolocationHost &host, GeoCoder &geoCoder)
    : m_host(host)
    , m_geoCoder(geoCoder)
{
}

// Uses the present moment, so daylight saving time is included when it is in force. A zone 19800
// seconds ahead gives 330.
qint16 StationGeolocation::currentOffsetMinutes(const QTimeZone &zone)
{
    return qint16(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) / 60);
}

qint16 StationGeolocation::offsetOfZoneName(const QString &zoneName)
{
    if (zoneName.isEmpty())
        return unknownOffset;
    const QTimeZone zone(zoneName.toUtf8());
    return zone.isValid() ? currentOffsetMinutes(zone) : unknownOffset;
}

bool StationGeolocation::usablePosition(const DXSpotObject &spot)
{
    const double latitude = spot.latitude;
    const double longitude = spot.longitude;
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    if (std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0)
        return false;
    // Exactly 0, 0 is taken as a position that was not set. A point with a single zero coordinate
    // still counts as usable here.
    return !(latitude == 0.0 && longitude == 0.0);
}

void StationGeolocation::requestNewPlacemark(const QString &call, double latitude, double longitude)
{
    const QString path = m_host.fullApplePlaceMarkPath(call);
    if (path.isEmpty() || !std::isfinite(latitude) || !std::isfinite(longitude))
        return;
    // The path is captured with the call, so the answer goes to the file chosen when the request
    // was made.
    m_geoCoder.reverseGeocodeLocation(latitude, longitude, [this, call, path](const GeoCoderAnswer &answer) {
        if (!answer.error.isEmpty()) {
            debugLog(QStringLiteral("requestNewPlacemark:call:[%1] error:[%2]").arg(call, answer.error));
            return;
        }
        if (answer.placemarks.isEmpty())
            return;
        writeAppleGeoCache(answer.placemarks.first(), path);
    });
}

void StationGeolocation::reverseGeolocateStateSynchronous(DXSpotObject &spot)
{
    // Stricter than usablePosition: one zero coordinate is enough to skip the spot.
    if (spot.latitude == 0.0 || spot.longitude == 0.0 || !usablePosition(spot))
        return;
    if (spot.locator == 0 || spot.locator == 2 || spot.locator == 4)
        return;
    const QString path = m_host.fullApplePlaceMarkPath(spot.combinedCallsign);
    if (path.isEmpty())
        return;
    const std::optional<Placemark> placemark = readAppleGeoCache(path, placemarkCacheDays);
    if (!placemark) {
        // The spot stays without a state this time; the answer goes to the cache file, where a
        // later look-up for the same call can find it.
        requestNewPlacemark(spot.combinedCallsign, spot.latitude, spot.longitude);
        return;
    }
    const QString area = placemark->administrativeArea;
    // An area made of digits is a code rather than a state's name: "07" is skipped, "CA" goes into
    // both fields.
    if (!area.isEmpty() && !allDigits(area)) {
        spot.state = area;
        spot.postal_state = area;
    }
}

std::optional<Placemark> StationGeolocation::readAppleGeoCache(const QString &path, double) const
{
    // Most spots' calls have nothing cached: the folder index says so without a file check.
    if (!CacheFolderIndex::shared().mayHold(path) || CacheFiles::cacheFileMissingOrOld(path, placemarkCacheDays))
        return std::nullopt;
    return Placemark::readFile(path);
}

void StationGeolocation::writeAppleGeoCache(const std::optional<Placemark> &placemark, const QString &path) const
{
    if (!placemark || path.isEmpty())
        return;
    if (!placemark->writeFile(path))
        debugLog(QStringLiteral("writeAppleGeoCache: could not write [%1]").arg(path));
}

qint16 StationGeolocation::readGeonamesCacheForCall(const QString &call, double days) const
{
    const QString path = m_host.fullGeonamesTimeZonePath(call);
    if (!CacheFolderIndex::shared().mayHold(path) || CacheFiles::cacheFileMissingOrOld(path, days))
        return unknownOffset;
    QFile file(path);
    // The size is checked before readAll, so an oversized file is not loaded.
    if (file.size() > largestGeonamesFile || !file.open(QIODevice::ReadOnly))
        return unknownOffset;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        debugLog(QStringLiteral("readGeonamesCache:[%1] is no JSON object").arg(path));
        return unknownOffset;
    }
    const QString zoneName = document.object().value(QLatin1String("timezoneId")).toString();
    const qint16 offset = offsetOfZoneName(zoneName);
    if (offset == unknownOffset)
        debugLog(QStringLiteral("readGeonamesCache:[%1] names no known time zone:[%2]").arg(path, zoneName));
    return offset;
}

qint16 StationGeolocation::readGeonamesCache(const DXSpotObject &spot, double days) const
{
    if (!usablePosition(spot))
        return unknownOffset;
    return readGeonamesCacheForCall(spot.combinedCallsign, days);
}

// Tries the sources in turn and returns the first that answers: the exact call record, the
// placemark's time zone, the GeoNames file, the best prefix match, and last an estimate from the
// longitude. The two cache files are looked up by call, so they can answer even when the spot's
// position is unusable.
qint16 StationGeolocation::cacheOnlyTimeLookup(const DXSpotObject &spot)
{
    const bool usable = usablePosition(spot);
    if (spot.locator != 0 && !spot.portable && usable) {
        // The record belongs to the base call, so portable spots pass it by. A record holding
        // unknownOffset does not end the search.
        if (const std::optional<qint16> offset = m_host.exactGeolocOffset(spot.baseCall);
            offset && *offset != unknownOffset)
            return *offset;
    }
    if (const std::optional<Placemark> placemark =
            readAppleGeoCache(m_host.fullApplePlaceMarkPath(spot.combinedCallsign), placemarkCacheDays)) {
        // A placemark without a known time zone falls through to the next source.
        if (const qint16 offset = offsetOfZoneName(placemark->timeZone); offset != unknownOffset)
            return offset;
    }
    if (const qint16 offset = readGeonamesCacheForCall(spot.combinedCallsign, geonamesCacheOnlyDays);
        offset != unknownOffset)
        return offset;
    if (usable) {
        if (const std::optional<qint16> offset = m_host.bestMatchGeolocOffset(spot.baseCall))
            return *offset;
    }
    // Converting NaN or infinity to an integer is undefined, so such a longitude ends the search
    // here.
    if (!std::isfinite(spot.longitude))
        return unknownOffset;
    // One hour per 15 degrees, cut toward zero to whole hours: -100 degrees gives -6.67, then -6,
    // then -360 minutes.
    return qint16(std::trunc(spot.longitude / 15.0) * 60);
}

void StationGeolocation::showMyStation()
{
    // Shared ownership keeps the spot alive after this method returns, until the geocoder's
    // completion has used it.
    auto spot = std::make_shared<DXSpotObject>();
    const double latitude = m_host.stationLatitude();
    const double longitude = m_host.stationLongitude();
    const QString call = m_host.stationCallSign();
    // Without a call sign the entity fields stay unset, but the spot is still built and its
    // position still looked up.
    if (!call.isEmpty()) {
        m_host.splitCallAndGetDXCC(*spot, call);
        spot->dxde = call;
        spot->dxde_vlmr_customer = true;
        spot->reportingCountry = spot->dxcc_country;
        spot->reportingDistance = 0.0;
        spot->reportersDistanceFromMe = 0.0;
    }
    spot->first_name = m_host.stationName();
    // Set after the call is resolved, so the station's own position stands whatever the resolution
    // put into the spot.
    spot->latitude = latitude;
    spot->longitude = longitude;
    m_geoCoder.reverseGeocodeLocation(latitude, longitude, [this, spot, latitude, longitude](const GeoCoderAnswer &answer) {
        finishStationSpot(spot, latitude, longitude, answer);
    });
}

void StationGeolocation::finishStationSpot(const std::shared_ptr<DXSpotObject> &spot, double latitude,
                                           double longitude, const GeoCoderAnswer &answer)
{
    // An error is just logged; the spot is finished and stored without a time zone from the
    // geocoder.
    if (!answer.error.isEmpty())
        debugLog(QStringLiteral("showMyStation:reverseGeocodeDate:error:[%1]").arg(answer.error));
    if (!answer.placemarks.isEmpty()) {
        const Placemark &placemark = answer.placemarks.first();
        // The placemark is cached just when its time zone is known. Otherwise the existing cache
        // file and the spot's offset stay as they are.
        if (const qint16 offset = offsetOfZoneName(placemark.timeZone); offset != unknownOffset) {
            writeAppleGeoCache(placemark, m_host.fullApplePlaceMarkPath(spot->combinedCallsign));
            spot->minutesFromGMT = offset;
        }
    }
    // The station is its own reporter, so the reporting position equals the spot's position.
    spot->reportingLatitude = latitude;
    spot->reportingLongitude = longitude;
    spot->grid = m_host.stationGridSquare();
    // This second resolution may change the entity, so the reporting country set in showMyStation
    // is brought into line with it.
    if (!spot->combinedCallsign.isEmpty() && m_host.resolveStationEntity(*spot))
        spot->reportingCountry = spot->dxcc_country;
    m_host.fillFrequencyAndMode(*spot);
    spot->locator = 1;
    spot->bandsLabelVisible = false;
    spot->origin = DXSpotObject::OriginOwnStation;
    spot->comments = QStringLiteral("QTH");
    spot->source = QStringLiteral("Station");
    spot->timestamp = m_host.startupTime();
    // Computed after the entity, frequency and mode are filled in, since the host receives the
    // whole spot.
    spot->continentStatus = m_host.fastContinentStatus(*spot);
    // Comes last because it hands the spot over for storage and display; fields set after this
    // could be missed there.
    m_host.storeStationSpot(spot);
}
