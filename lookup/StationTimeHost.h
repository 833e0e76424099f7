#pragma once

#include <QString>
#include <QtGlobal>

// What the station's local time, sun times and weather need of the program:
// the panel's choice and its local-time field, the units, the cache files,
// the services' addresses and keys. The program answers it in app/; tests
// answer it with a fake.
class StationTimeHost
{
public:
    virtual ~StationTimeHost() = default;

    // ---- Main thread ----
    // The time-zone pop-up's shown title ("No Local Time" ... "Local Weather").
    virtual QString timeZoneChoice() const = 0;
    virtual bool allowLocalWeather() const = 0;
    virtual void showLocalTime(const QString &text) = 0;
    // Celsius when the operator's locale measures in metric units.
    virtual bool metricTemperatures() const = 0;
    // The delegate's kilometre-distance preference (WorldWeatherOnline's units).
    virtual bool kmDistance() const = 0;
    // The weather service chosen last (its credits page).
    virtual void setLastWeatherService(int service) = 0;

    // ---- Any thread ----
    // The cache file of the call for a time-zone (11) or weather (14 to 17)
    // service; empty when there is none.
    virtual QString cacheFilePath(qint64 service, const QString &call) const = 0;
    // The call's placemark cache file.
    virtual QString placemarkPath(const QString &call) const = 0;
    // Where the service's requests go: scheme and host, or a whole address
    // such as a local stand-in's.
    virtual QString serviceAddress(qint64 service) const = 0;
    // The service's API key, or the GeoNames account name; empty when the
    // operator has given none.
    virtual QString serviceKey(qint64 service) const = 0;

    // The preference that holds a service's address, and its value when the
    // operator set none; the keys of the keychain items that hold the API keys.
    static QString addressPreferenceKey(qint64 service);
    static QString defaultAddress(qint64 service);
    static QString apiKeySecretKey(qint64 service);
};
