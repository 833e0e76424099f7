/*
 * Shows the weather at a spot's position in the local-time field, from a recent cache file or from
 * one online service picked among those with a key. A request starts on the lookup queue and its
 * reply returns to the main queue, where it is parsed and shown before it is written to the cache.
 * Replies that fail to parse are counted by service, and a service that reaches the limit is no
 * longer picked. The times of the last requests are shared between the two queues under a mutex.
 */
#include "lookup/WeatherLookups.h"

#include "core/CacheFiles.h"
#include "core/SecretRedaction.h"
#include "core/XMLReaderSAX.h"
#include "log/entry/LookupCounters.h"
#include "lookup/LookupService.h"
#include "lookup/OpenWeather.h"
#include "lookup/StationLocalTime.h"
#include "lookup/StationTimeHost.h"
#include "lookup/WorldWeather.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/URLSession.h"
#include "records/DXSpotObject.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrlQuery>

namespace {

const QString degreeSign = QStringLiteral("°");

// Dark Sky stopped answering at the end of March 2023.
QDateTime darkSkyCutOff()
{
    return QDateTime(QDate(2023, 3, 31), QTime(0, 0), QTimeZone::utc());
}

QString coordinate(double value)
{
    // Six decimals, a point whatever the locale, and no exponent, as a web address needs: 51.5
    // gives "51.500000" and 0.00001 gives "0.000010".
    return QString::asprintf("%f", value);
}

// The reply as it may go to the debug log: short, and readable.
QString shownData(const QByteArray &data)
{
    return QString::fromUtf8(data.left(512));
}

std::optional<double> numberOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<QByteArray> readCacheFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // One byte more than allowed is read, so the caller can tell an oversized file by its size
    // without loading all of it. A read that fails gives an empty array, which the parse entries
    // refuse.
    return file.read(WeatherLookups::maxReplyBytes + 1);
}

} // namespace

WeatherLookups::WeatherLookups(StationTimeHost &host, StationTimeServices &services)
    : m_host(host)
    , m_services(services)
{
    // The parse entries name both classes in their readers' dictionaries, so they have to be
    // registered before a reply is parsed.
    XMLModelObject::registerClass(OpenWeather::xmlClass());
    XMLModelObject::registerClass(WorldWeather::xmlClass());
}

WeatherLookups::~WeatherLookups() = default;

// A service without a counter reads as 0 errors, so the limit never rules it out.
qint64 WeatherLookups::parseErrors(qint64 service) const
{
    switch (service) {
    case LookupService::DarkSky: return m_darkSkyParseErrors;
    case LookupService::OpenWeather: return m_openWeatherParseErrors;
    case LookupService::WeatherAPI: return m_weatherAPIParseErrors;
    default: return 0;
    }
}

// The result may be empty, when no service has both a key and a count below the limit; callers
// have to check before they pick.
QList<qint64> WeatherLookups::candidates() const
{
    QList<qint64> services;
    const auto offer = [this, &services](qint64 service) {
        // A service without a key cannot answer; the operator gives keys in the settings.
        if (parseErrors(service) < parseErrorLimit && !m_host.serviceKey(service).isEmpty())
            services.append(service);
    };
    // From midnight UTC at the start of that day Dark Sky is not offered for new requests. Its
    // cache files are still read by cacheOnlyWeather().
    if (Clock::nowUtc() < darkSkyCutOff())
        offer(LookupService::DarkSky);
    offer(LookupService::OpenWeather);
    offer(LookupService::WeatherAPI);
    return services;
}

// Each service's path is added to the path of the configured address, so a prefix survives:
// "/proxy" becomes "/proxy/v1/current.json". The query, by contrast, replaces one the address may
// have. Dark Sky takes the key in the path, the others in the query. An unknown service gives an
// empty address, which lookupWeather() tests for.
QUrl WeatherLookups::requestUrl(qint64 service, double latitude, double longitude) const
{
    QUrl url(m_host.serviceAddress(service));
    const QString key = m_host.serviceKey(service);
    const QString position = coordinate(latitude) + QLatin1Char(',') + coordinate(longitude);
    QUrlQuery query;
    switch (service) {
    case LookupService::DarkSky:
        url.setPath(url.path() + QStringLiteral("/forecast/") + key + QLatin1Char('/') + position);
        query.addQueryItem(QStringLiteral("exclude"), QStringLiteral("minutely,hourly,daily,alerts,flags"));
        break;
    case LookupService::WorldWeatherOnline:
        url.setPath(url.path() + QStringLiteral("/free/v1/weather.ashx"));
        query.addQueryItem(QStringLiteral("key"), key);
        query.addQueryItem(QStringLiteral("q"), position);
        query.addQueryItem(QStringLiteral("fx"), QStringLiteral("no"));
        query.addQueryItem(QStringLiteral("format"), QStringLiteral("xml"));
        break;
    case LookupService::OpenWeather:
        url.setPath(url.path() + QStringLiteral("/data/2.5/weather"));
        query.addQueryItem(QStringLiteral("lat"), coordinate(latitude));
        query.addQueryItem(QStringLiteral("lon"), coordinate(longitude));
        query.addQueryItem(QStringLiteral("mode"), QStringLiteral("xml"));
        query.addQueryItem(QStringLiteral("APPID"), key);
        break;
    case LookupService::WeatherAPI:
        url.setPath(url.path() + QStringLiteral("/v1/current.json"));
        query.addQueryItem(QStringLiteral("key"), key);
        query.addQueryItem(QStringLiteral("q"), position);
        break;
    default: return QUrl();
    }
    url.setQuery(query);
    return url;
}

// ---- Requests ----

void WeatherLookups::lookupWeather(const SpotRecord &spot, bool allowCache)
{
    // Zero for both coordinates counts as no position. A station on the equator or the prime
    // meridian still passes, as only one of its values is zero.
    if (!spot || (spot->latitude == 0.0 && spot->longitude == 0.0))
        return;
    if (allowCache && cacheOnlyWeather(*spot)) {
        if (m_services.counters)
            ++m_services.counters->cachedWeatherLookups;
        return;
    }
    const QList<qint64> services = candidates();
    if (services.isEmpty()) {
        debugLog(QStringLiteral("lookupWeather:no working weather servers"));
        return;
    }
    // bounded() gives 0 up to the size less one. A picker's answer outside the list falls back to
    // the first service; first() needs the list to be non-empty, which was checked above.
    const int pick = m_picker ? m_picker(int(services.size()))
                              : int(QRandomGenerator::global()->bounded(int(services.size())));
    const qint64 service = services.value(pick, services.first());
    // Set as soon as the service is picked, so it changes even when the throttle then holds the
    // request back.
    m_host.setLastWeatherService(int(service));
    const QString cachePath = m_host.cacheFilePath(service, spot->combinedCallsign);
    const QUrl url = requestUrl(service, spot->latitude, spot->longitude);
    if (url.isEmpty()) {
        debugLog(QStringLiteral("lookupWeather:Unknown Weather Service: [%1]").arg(service));
        return;
    }
    // Only the picked service is tested. When it was asked too recently the field shows dots, and
    // neither another service nor a later retry follows.
    if (throttled(service)) {
        m_host.showLocalTime(QStringLiteral("..."));
        return;
    }
    sendRequest(spot, service, url, cachePath);
}

// The interval is kept for each service separately. One that was never asked is free, and so is
// one asked exactly throttleMSecs ago, as the comparison is strict. The lock is needed because
// sendRequest() writes the times on the lookup queue.
bool WeatherLookups::throttled(qint64 service) const
{
    std::lock_guard lock(m_throttleMutex);
    const auto last = m_lastWeatherLookup.constFind(service);
    return last != m_lastWeatherLookup.cend() && Clock::nowMSecsSinceEpoch() - *last < throttleMSecs;
}

void WeatherLookups::sendRequest(const SpotRecord &spot, qint64 service, const QUrl &url, const QString &cachePath)
{
    if (!m_services.session || !m_services.lookupQueue)
        return;
    // Counted when the request is queued, so requests that fail later are included.
    if (m_services.counters)
        ++m_services.counters->internetWeatherLookups;
    // The weak pointer does not keep anything alive; it lets the queued blocks find out that
    // m_alive has been released.
    std::weak_ptr<int> alive = m_alive;
    URLSession *session = m_services.session;
    m_services.lookupQueue->async([this, alive, spot, service, url, cachePath, session] {
        if (alive.expired())
            return;
        {
            // The time is noted before the request goes out, so a failing request is throttled
            // like a good one. The inner scope releases the mutex before the session is called.
            std::lock_guard lock(m_throttleMutex);
            m_lastWeatherLookup.insert(service, Clock::nowMSecsSinceEpoch());
        }
        session->dataTask(QNetworkRequest(url), [this, alive, spot, service, url, cachePath](
                                                    const URLSession::Reply &reply) {
            // Finishing calls the host's main-thread methods, so the reply is carried to the main
            // queue. The test is repeated there because the object may have gone while the request
            // was running.
            DispatchQueue::main()->async([this, alive, spot, service, url, cachePath, reply] {
                if (!alive.expired())
                    finishRequest(spot, service, url, cachePath, reply.data, reply.error);
            });
        });
    });
}

void WeatherLookups::finishRequest(const SpotRecord &spot, qint64 service, const QUrl &url, const QString &cachePath,
                                   const QByteArray &data, const QString &error)
{
    const QString call = spot->combinedCallsign;
    // A network error ends here: it does not count as a parse error, so being offline cannot use
    // up a service's limit, and the cache file stays as it was.
    if (!error.isEmpty()) {
        // The address holds the service's key, in its path or its query.
        QString address = url.toString();
        const QString key = m_host.serviceKey(service);
        // Replacing an empty string would insert the marker between all the characters of the
        // address.
        if (!key.isEmpty())
            address.replace(key, QStringLiteral("<removed>"));
        debugLog(QStringLiteral("lookupWeather:[%1] requested URL:[%2]\nerror:[%3]")
                     .arg(call, SecretRedaction::withoutSecrets(address), SecretRedaction::withoutSecrets(error)));
        return;
    }
    // Parsing also shows the weather, so the text is on the panel before the cache is touched.
    // Only a reply that parsed is written, which keeps a bad one from replacing a usable file.
    if (!parseOnline(service, data, call)) {
        countParseError(service);
        return;
    }
    QFile file(cachePath);
    // An empty path is caught before open() is tried, and a short write counts as a failure.
    // Either is only logged, since the weather has already been shown.
    if (cachePath.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        static const QHash<qint64, QString> names = {{LookupService::DarkSky, QStringLiteral("Dark Sky")},
                                                     {LookupService::OpenWeather, QStringLiteral("Open Weather")},
                                                     {LookupService::WeatherAPI, QStringLiteral("WeatherAPI")},
                                                     {LookupService::WorldWeatherOnline,
                                                      QStringLiteral("World Weather")}};
        debugLog(QStringLiteral("lookupWeather:[%1] %2 cache write error:[%3]")
                     .arg(call, names.value(service), file.errorString()));
    }
}

bool WeatherLookups::parseOnline(qint64 service, const QByteArray &data, const QString &callSign)
{
    // Checked before a parser sees the data. The false result makes finishRequest() count an
    // oversized reply as a parse error.
    if (data.size() > maxReplyBytes) {
        debugLog(QStringLiteral("lookupWeather:[%1] reply of %2 bytes refused").arg(callSign).arg(data.size()));
        return false;
    }
    switch (service) {
    // The false marks the data as fresh, which adds the station's local time to the text.
    case LookupService::DarkSky: return parseAndDisplayDarkSkyWeatherData(data, callSign, false);
    case LookupService::OpenWeather: return parseAndDisplayOpenWeatherDataXML(data, callSign);
    case LookupService::WeatherAPI: return parseAndDisplayWeatherAPIData(data, callSign);
    case LookupService::WorldWeatherOnline: return parseAndDisplayWorldWeatherData(data, callSign);
    default: debugLog(QStringLiteral("lookupWeather: request unknown service: %1").arg(service)); return false;
    }
}

// Once a count reaches parseErrorLimit, candidates() leaves the service out. WorldWeatherOnline
// has no counter and falls to the default.
void WeatherLookups::countParseError(qint64 service)
{
    switch (service) {
    case LookupService::DarkSky:
        debugLog(QStringLiteral("lookupWeather: %1 Dark Sky parse errors").arg(++m_darkSkyParseErrors));
        break;
    case LookupService::OpenWeather:
        debugLog(QStringLiteral("lookupWeather: %1 OpenWeather:parse errors").arg(++m_openWeatherParseErrors));
        break;
    case LookupService::WeatherAPI:
        debugLog(QStringLiteral("lookupWeather: %1 WeatherAPI:parse errors").arg(++m_weatherAPIParseErrors));
        break;
    default: break;
    }
}

// Tries the services in a fixed order and stops at the first file that can be shown, even if a
// later one is newer. A file that is absent, old, unreadable, too large or does not parse only
// moves the search on, and is not counted as a parse error. True means the text is already on the
// panel and no request is needed.
bool WeatherLookups::cacheOnlyWeather(const DXSpotObject &spot)
{
    struct CachedService
    {
        qint64 service;
        const char *name;
    };
    static const CachedService order[] = {{LookupService::DarkSky, "Dark Sky"},
                                          {LookupService::OpenWeather, "Open Weather"},
                                          {LookupService::WeatherAPI, "WeatherAPI"}};
    for (const CachedService &cached : order) {
        const QString path = m_host.cacheFilePath(cached.service, spot.combinedCallsign);
        if (path.isEmpty() || CacheFiles::cacheFileMissingOrOld(path, cacheDays))
            continue;
        QString error;
        const std::optional<QByteArray> data = readCacheFile(path, &error);
        if (!data) {
            debugLog(QStringLiteral("lookupWeather:[%1] %2 cache read error: [%3]")
                         .arg(spot.combinedCallsign, QLatin1String(cached.name), error));
            continue;
        }
        if (data->size() > maxReplyBytes)
            continue;
        // The last branch takes whatever is neither of the first two, so a service added to the
        // list above needs a branch of its own here.
        const bool shown = cached.service == LookupService::DarkSky
                               ? parseAndDisplayDarkSkyWeatherData(*data, spot.combinedCallsign, true)
                           : cached.service == LookupService::OpenWeather
                               ? parseAndDisplayOpenWeatherDataXML(*data, spot.combinedCallsign)
                               : parseAndDisplayWeatherAPIData(*data, spot.combinedCallsign);
        if (shown)
            return true;
    }
    return false;
}

// ---- Texts ----

QString WeatherLookups::degrees(double celsius, const QString &description) const
{
    // The input is Celsius whatever the display, and the result is rounded to whole degrees: 21.6
    // gives "22°C", or 21.6 * 1.8 + 32 = 70.88 and so "71°F".
    if (m_host.metricTemperatures())
        return QString::asprintf("%0.0f", celsius) + degreeSign + QStringLiteral("C ") + description;
    return QString::asprintf("%0.0f", celsius * 1.8 + 32.0) + degreeSign + QStringLiteral("F ") + description;
}

QString WeatherLookups::kelvinText(double kelvin, const QString &description) const
{
    // 293.15 kelvin becomes 20, shown as "20°C" or "68°F".
    return degrees(kelvin - 273.15, description);
}

// ---- Parse entries ----

bool WeatherLookups::parseAndDisplayDarkSkyWeatherData(const QByteArray &data, const QString &callSign,
                                                       bool allowCache)
{
    Q_UNUSED(callSign);
    if (data.isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        debugLog(QStringLiteral("parseAndDisplayDarkSkyWeatherData:Jason Error:[%1]\nData: [%2]")
                     .arg(error.errorString(), shownData(data)));
        return false;
    }
    if (!document.isObject()) {
        debugLog(QStringLiteral("parseAndDisplayDarkSkyWeatherData: object not found"));
        return false;
    }
    const QJsonObject reply = document.object();
    // Everything the text needs is checked before anything is shown, so a refused reply leaves the
    // field as it was.
    if (!reply.value(QStringLiteral("timezone")).isString() || !reply.value(QStringLiteral("currently")).isObject()) {
        debugLog(QStringLiteral("parseAndDisplayDarkSkyWeatherData: currently or time_zone object not found: [%1]")
                     .arg(shownData(data)));
        return false;
    }
    const QJsonObject currently = reply.value(QStringLiteral("currently")).toObject();
    if (!currently.value(QStringLiteral("summary")).isString()) {
        debugLog(QStringLiteral("parseAndDisplayDarkSkyWeatherData: current_weather_string not found"));
        return false;
    }
    const QTimeZone zone = StationLocalTime::zoneNamed(reply.value(QStringLiteral("timezone")).toString());
    const std::optional<double> fahrenheit = numberOf(currently.value(QStringLiteral("temperature")));
    // An unknown zone refuses the reply even for cached data, whose text does not use the zone.
    if (!zone.isValid() || !fahrenheit)
        return false;
    // The reply's temperature is taken as Fahrenheit and degrees() expects Celsius: 68 becomes 20,
    // which is shown as "20°C" or turned back into "68°F".
    QString text = degrees((*fahrenheit - 32.0) * 5.0 / 9.0, currently.value(QStringLiteral("summary")).toString());
    // Here allowCache says that the data came from a cache file. Only a fresh reply gets the
    // present time in the station's zone, as in "68°F Clear, 3:05 PM -0500."
    if (!allowCache)
        text += QStringLiteral(", %1.").arg(StationLocalTime::localTimeText(Clock::nowUtc(), zone));
    m_host.showLocalTime(text);
    return true;
}

bool WeatherLookups::parseAndDisplayOpenWeatherDataXML(const QByteArray &data, const QString &callSign)
{
    Q_UNUSED(callSign);
    if (data.isEmpty())
        return false;
    XMLReaderSAX::Limits limits;
    limits.maxBytes = maxReplyBytes;
    XMLReaderSAX reader(limits);
    reader.setModelObjectDictionary({{QStringLiteral("current"), QStringLiteral("OpenWeather")}});
    if (!reader.parseXMLData(data))
        return false;
    bool shown = false;
    for (const XMLModelObjectPtr &object : reader.parsedModelObjects()) {
        auto *record = dynamic_cast<OpenWeather *>(object.get());
        if (!record || !record->rawAttributes())
            continue;
        // The values are attributes of child elements, so they are looked up by element and
        // attribute name joined with a dot.
        record->temperature = record->rawAttributes()->value(QStringLiteral("temperature.value"));
        record->weather = record->rawAttributes()->value(QStringLiteral("weather.value"));
        bool isNumber = false;
        const double kelvin = record->temperature.toDouble(&isNumber);
        // A missing or empty temperature fails the conversion too, so such a record is passed over
        // instead of being shown as 0 kelvin.
        if (!isNumber)
            continue;
        // The request names no units, and OpenWeather then answers in kelvin.
        m_host.showLocalTime(kelvinText(kelvin, record->weather));
        shown = true;
    }
    return shown;
}

bool WeatherLookups::parseAndDisplayWeatherAPIData(const QByteArray &data, const QString &callSign)
{
    Q_UNUSED(callSign);
    if (data.isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        debugLog(QStringLiteral("parseAndDisplayWeatherAPIData:Error:[%1]\nData: [%2]")
                     .arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                                  : QStringLiteral("not an object"),
                          shownData(data)));
        return false;
    }
    const QJsonValue current = document.object().value(QStringLiteral("current"));
    if (!current.isObject()) {
        debugLog(QStringLiteral("parseAndDisplayWeatherAPIData: current object not found"));
        return false;
    }
    const QJsonObject now = current.toObject();
    const std::optional<double> celsius = numberOf(now.value(QStringLiteral("temp_c")));
    const std::optional<double> fahrenheit = numberOf(now.value(QStringLiteral("temp_f")));
    // The reply carries both units, so nothing is converted. Both must be numbers although only
    // one is shown, so whether a reply is accepted does not depend on the operator's units.
    if (!celsius || !fahrenheit)
        return false;
    // Missing objects read as empty ones along this chain, so a reply without a condition still
    // shows its temperature, with no description.
    const QString description =
        now.value(QStringLiteral("condition")).toObject().value(QStringLiteral("text")).toString();
    if (m_host.metricTemperatures())
        m_host.showLocalTime(QString::asprintf("%0.0f", *celsius) + degreeSign + QStringLiteral("C ") + description);
    else
        m_host.showLocalTime(QString::asprintf("%0.0f", *fahrenheit) + degreeSign + QStringLiteral("F ")
                             + description);
    return true;
}

bool WeatherLookups::parseAndDisplayWorldWeatherData(const QByteArray &data, const QString &callSign)
{
    Q_UNUSED(callSign);
    if (data.isEmpty())
        return false;
    XMLReaderSAX::Limits limits;
    limits.maxBytes = maxReplyBytes;
    XMLReaderSAX reader(limits);
    reader.setModelObjectDictionary({{QStringLiteral("current_condition"), QStringLiteral("WorldWeather")}});
    XMLReaderSAX::ParseError error;
    if (!reader.parseXMLData(data, &error)) {
        debugLog(QStringLiteral("parseAndDisplayWorldWeatherData:XMLParser: Error:[%1]\nData: [%2]")
                     .arg(error.description, shownData(data)));
        return false;
    }
    bool shown = false;
    for (const XMLModelObjectPtr &object : reader.parsedModelObjects()) {
        const auto *record = dynamic_cast<const WorldWeather *>(object.get());
        if (!record)
            continue;
        // The distance preference chooses the unit here, not metricTemperatures(). The
        // temperatures are text and go to the field as they came, neither checked as numbers nor
        // rounded.
        if (m_host.kmDistance())
            m_host.showLocalTime(record->temp_C + degreeSign + QStringLiteral("C ") + record->weatherDesc.trimmed());
        else
            m_host.showLocalTime(record->temp_F + degreeSign + QStringLiteral("F ") + record->weatherDesc.trimmed());
        shown = true;
    }
    return shown;
}

bool WeatherLookups::parseAndDisplayOpenWeatherDataJSON(const QByteArray &data, const QString &callSign)
{
    Q_UNUSED(callSign);
    // Data that is not valid JSON gives an empty object, so it ends at the temperature test below
    // without an error check of its own.
    const QJsonObject reply = QJsonDocument::fromJson(data).object();
    const std::optional<double> kelvin =
        numberOf(reply.value(QStringLiteral("main")).toObject().value(QStringLiteral("temp")));
    if (!kelvin)
        return false;
    // first() of an empty array is an undefined value, which ends as an empty description; the
    // temperature is still shown.
    const QString description = reply.value(QStringLiteral("weather"))
                                    .toArray()
                                    .first()
                                    .toObject()
                                    .value(QStringLiteral("description"))
                                    .toString();
    m_host.showLocalTime(kelvinText(*kelvin, description));
    return true;
}
