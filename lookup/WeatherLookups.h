#pragma once

#include "lookup/StationTimeServices.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>

class DXSpotObject;
class StationTimeHost;

// The current weather of a shown station from one of the weather services,
// with a reply cache per service and call. Services that keep failing to
// parse drop out for the run. Main thread; each request starts on the lookup
// queue and its reply is parsed, cached and shown on the main queue.
class WeatherLookups
{
public:
    using SpotRecord = std::shared_ptr<DXSpotObject>;
    static constexpr qint64 parseErrorLimit = 20;
    static constexpr double cacheDays = 0.5;
    static constexpr qint64 throttleMSecs = 250;
    // A current-weather reply is a few kilobytes; a larger one is refused.
    static constexpr qsizetype maxReplyBytes = 256 * 1024;

    WeatherLookups(StationTimeHost &host, StationTimeServices &services);
    ~WeatherLookups();
    WeatherLookups(const WeatherLookups &) = delete;
    WeatherLookups &operator=(const WeatherLookups &) = delete;

    void lookupWeather(const SpotRecord &spot, bool allowCache);
    bool cacheOnlyWeather(const DXSpotObject &spot);

    bool parseAndDisplayDarkSkyWeatherData(const QByteArray &data, const QString &callSign, bool allowCache);
    bool parseAndDisplayOpenWeatherDataXML(const QByteArray &data, const QString &callSign);
    bool parseAndDisplayWeatherAPIData(const QByteArray &data, const QString &callSign);
    bool parseAndDisplayWorldWeatherData(const QByteArray &data, const QString &callSign);
    // The JSON form of the OpenWeather reply; no request asks for it.
    bool parseAndDisplayOpenWeatherDataJSON(const QByteArray &data, const QString &callSign);

    // The services a request may go to now, in their fixed order.
    QList<qint64> candidates() const;
    QUrl requestUrl(qint64 service, double latitude, double longitude) const;
    qint64 parseErrors(qint64 service) const;
    // "27°C clear sky" or "80°F clear sky" from kelvin.
    QString kelvinText(double kelvin, const QString &description) const;
    // Tests choose the candidate; the program picks one at random.
    void setPicker(std::function<int(int count)> picker) { m_picker = std::move(picker); }

private:
    void sendRequest(const SpotRecord &spot, qint64 service, const QUrl &url, const QString &cachePath);
    void finishRequest(const SpotRecord &spot, qint64 service, const QUrl &url, const QString &cachePath,
                       const QByteArray &data, const QString &error);
    bool parseOnline(qint64 service, const QByteArray &data, const QString &callSign);
    bool throttled(qint64 service) const;
    void countParseError(qint64 service);
    QString degrees(double celsius, const QString &description) const;

    StationTimeHost &m_host;
    StationTimeServices &m_services;
    qint64 m_darkSkyParseErrors = 0;
    qint64 m_openWeatherParseErrors = 0;
    qint64 m_weatherAPIParseErrors = 0;
    // Written on the lookup queue, read on the main thread.
    mutable std::mutex m_throttleMutex;
    QHash<qint64, qint64> m_lastWeatherLookup;
    std::function<int(int count)> m_picker;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
