/*
 * Three switches turn a lookup service's number into fixed strings: the preference that holds its
 * address, the address that applies by default, and the keychain key of its API key. They are
 * static and share no state. A number without a case gives a null string, which callers can test
 * with isEmpty().
 */
#include "lookup/StationTimeHost.h"

#include "lookup/LookupService.h"

QString StationTimeHost::addressPreferenceKey(qint64 service)
{
    switch (service) {
    case LookupService::GeoNames: return QStringLiteral("geonames_timezone_host");
    case LookupService::DarkSky: return QStringLiteral("weather_darksky_host");
    case LookupService::WorldWeatherOnline: return QStringLiteral("weather_worldweather_host");
    case LookupService::OpenWeather: return QStringLiteral("weather_openweather_host");
    case LookupService::WeatherAPI: return QStringLiteral("weather_weatherapi_host");
    default: return QString();
    }
}

QString StationTimeHost::defaultAddress(qint64 service)
{
    switch (service) {
    case LookupService::GeoNames: return QStringLiteral("https://secure.geonames.org");
    case LookupService::DarkSky: return QStringLiteral("https://api.darksky.net");
    case LookupService::WorldWeatherOnline: return QStringLiteral("https://api.worldweatheronline.com");
    case LookupService::OpenWeather: return QStringLiteral("https://api.openweathermap.org");
    case LookupService::WeatherAPI: return QStringLiteral("https://api.weatherapi.com");
    default: return QString();
    }
}

// GeoNames has addresses above but no case here, so it gives an empty string: what serviceKey()
// answers for it is an account name, not an API key.
QString StationTimeHost::apiKeySecretKey(qint64 service)
{
    switch (service) {
    case LookupService::DarkSky: return QStringLiteral("weather_darksky_key");
    case LookupService::WorldWeatherOnline: return QStringLiteral("weather_worldweather_key");
    case LookupService::OpenWeather: return QStringLiteral("weather_openweather_key");
    case LookupService::WeatherAPI: return QStringLiteral("weather_weatherapi_key");
    default: return QString();
    }
}
