/*
 * Answers the questions that StationLocalTime asks while it looks up a station's time and weather,
 * and builds that object with the services it needs. The constructor takes the lookup queue,
 * database session and counters from the controller's resources and the geocoder from the app,
 * then passes itself in as host. After that, control comes back through the overrides, which read
 * the entry panel's preferences, the app's settings and cache paths, or the stored preferences.
 * Both references are kept, not owned, so the app and the controller must outlive this object.
 */
#include "app/AppStationTime.h"

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/AppStationLocation.h"
#include "log/entry/EntryPanelPreferences.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerResources.h"
#include "lookup/LookupService.h"
#include "platform/Preferences.h"
#include "station/StationSettings.h"

#include <QLocale>

AppStationTime::AppStationTime(AppController &app, LookupController &controller)
    : m_app(app)
    , m_controller(controller)
{
    LookupControllerResources &resources = controller.resources();
    m_localTime = std::make_unique<StationLocalTime>(
        *this, StationTimeServices{resources.queue(LookupQueue::lookup_lookup), &resources.qb_session(),
                                   &resources.lookupCounters(), &app.stationLocation().geoCoder()});
}

AppStationTime::~AppStationTime() = default;

QString AppStationTime::timeZoneChoice() const
{
    const EntryPanelPreferences &prefs = m_controller.prefs();
    // value() yields an empty string when the stored index has no title, where operator[] would be
    // out of range.
    return prefs.weatherTitles().value(prefs.weatherServiceIndex());
}

bool AppStationTime::allowLocalWeather() const { return m_controller.allowLocalWeather(); }
void AppStationTime::showLocalTime(const QString &text) { m_controller.showLocalTime(text); }

bool AppStationTime::metricTemperatures() const
{
    // Follows the default locale, apart from the distance setting below; both the US and UK
    // imperial systems count as not metric.
    return QLocale().measurementSystem() == QLocale::MetricSystem;
}

bool AppStationTime::kmDistance() const { return m_app.kmDistance(); }
void AppStationTime::setLastWeatherService(int service) { m_controller.prefs().setLastWeatherService(service); }

QString AppStationTime::cacheFilePath(qint64 service, const QString &call) const
{
    switch (service) {
    case LookupService::GeoNames: return m_app.fullGeonamesTimeZonePath(call);
    case LookupService::DarkSky: return m_app.fullDarkSkyWeatherPath(call);
    case LookupService::WorldWeatherOnline: return m_app.fullWeatherOnlinePath(call);
    case LookupService::OpenWeather: return m_app.fullOpenWeatherPath(call);
    case LookupService::WeatherAPI: return m_app.fullWeatherAPIPath(call);
    default: return QString();
    }
}

QString AppStationTime::placemarkPath(const QString &call) const { return m_app.fullApplePlaceMarkPath(call); }

QString AppStationTime::serviceAddress(qint64 service) const
{
    // Trimmed before the scheme test, so a pasted leading blank can't end up between the added
    // scheme and the host.
    const QString address =
        Preferences().stringValue(addressPreferenceKey(service), defaultAddress(service)).trimmed();
    // A host alone is the service's secure address.
    return address.contains(QLatin1String("://")) ? address : QStringLiteral("https://") + address;
}

QString AppStationTime::serviceKey(qint64 service) const
{
    // GeoNames is identified by a user name from the station settings; the other services use a
    // key from the panel's secrets.
    if (service == LookupService::GeoNames)
        return m_app.settings().station.geonamesUsername.value();
    return m_controller.prefs().secret(apiKeySecretKey(service));
}
