// The station's place: its profiles, its position and the geolocation of
// the calls, kept by the station location part.

#include "app/AppController.h"

#include "app/AppEntryPanel.h"
#include "app/AppStationLocation.h"
#include "log/entry/LookupController.h"
#include "records/DXSpotObject.h"
#include "station/LocationsWindow.h"
#include "station/StationGeolocation.h"
#include "station/StationLocation.h"
#include "station/StationPositionFinder.h"

// Like the calls below, this reaches one of the four members of the station part: location,
// locations window, position finder or geolocation. The rules live there, and results come back
// unchanged.
void AppController::stationPrefsChanged()
{
    m_stationLocation->location().stationPrefsChanged();
}

// Dereferences without a test, as the forwards around it do, so the station part must be made
// before any of them is called.
AppStationLocation &AppController::stationLocation() const { return *m_stationLocation; }

bool AppController::changeLocation(const user_location &profile)
{
    return m_stationLocation->location().changeLocation(profile);
}

void AppController::locationsWindow() { m_stationLocation->locationsWindow().locationsWindow(); }
void AppController::findMyMac() { m_stationLocation->positionFinder().findMyMac(); }
void AppController::showMyStation() { m_stationLocation->geolocation().showMyStation(); }

qint16 AppController::cacheOnlyTimeLookup(const DXSpotObject &spot)
{
    return m_stationLocation->geolocation().cacheOnlyTimeLookup(spot);
}

void AppController::reverseGeolocateStateSynchronous(DXSpotObject &spot)
{
    m_stationLocation->geolocation().reverseGeolocateStateSynchronous(spot);
}

void AppController::requestNewPlacemark(const QString &call, double latitude, double longitude)
{
    m_stationLocation->geolocation().requestNewPlacemark(call, latitude, longitude);
}

// An empty result means that no placemark was obtained; the caller has to test it before use.
std::optional<Placemark> AppController::readAppleGeoCache(const QString &path, double days) const
{
    return m_stationLocation->geolocation().readAppleGeoCache(path, days);
}

void AppController::writeAppleGeoCache(const std::optional<Placemark> &placemark, const QString &path) const
{
    m_stationLocation->geolocation().writeAppleGeoCache(placemark, path);
}

qint16 AppController::readGeonamesCache(const DXSpotObject &spot, double days) const
{
    return m_stationLocation->geolocation().readGeonamesCache(spot, days);
}

qint16 AppController::readGeonamesCacheForCall(const QString &call, double days) const
{
    return m_stationLocation->geolocation().readGeonamesCacheForCall(call, days);
}

// Answers false while there is no entry panel, so callers may ask at any stage of the start. Once
// the panel exists its lookup controller is used untested and must be there.
bool AppController::suggestCqZone() const
{
    return m_entryPanel && m_entryPanel->lookupController()->suggestCqZone();
}

// Follows the same rule as suggestCqZone: no panel, no suggestion.
bool AppController::suggestItuZone() const
{
    return m_entryPanel && m_entryPanel->lookupController()->suggestItuZone();
}
