#pragma once

#include "station/StationGeolocationHost.h"
#include "station/StationLocationHost.h"
#include "station/StationProfilesHost.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AppController;
class GeoCoder;
class LocationsWindow;
class NetworkGeoCoder;
class ProfileSecrets;
class StationGeolocation;
class StationLocation;
class StationPositionFinder;
class StationProfiles;

// The station's place in the running program: the station profiles and
// their locations window (Window menu), the station panel's edits of call,
// grid, position and activity references, the location button, the reverse
// geocoder shared with the entry panel and the station spot shown at start.
// It answers the hosts' questions from the delegate.
class AppStationLocation : public QObject,
                           public StationLocationHost,
                           public StationProfilesHost,
                           public StationGeolocationHost
{
    Q_OBJECT

public:
    explicit AppStationLocation(AppController &app, QObject *parent = nullptr);
    ~AppStationLocation() override;

    StationProfiles &profiles() const { return *m_profiles; }
    StationLocation &location() const { return *m_location; }
    StationGeolocation &geolocation() const { return *m_geolocation; }
    StationPositionFinder &positionFinder() const { return *m_positionFinder; }
    GeoCoder &geoCoder() const;
    // The locations window, made on first use.
    LocationsWindow &locationsWindow();
    // Connects the station panel's fields and the location button.
    void connectStationPanel();

    // StationLocationHost
    void showNotification(const QString &title, const QString &informativeText) override;
    void beep() override;
    void savePrefs() override;
    void unitsChanged() override;
    void updateStationDXCC() override;
    void showOwnCall(const QString &call) override;
    void showPositionFields(const QString &latitude, const QString &longitude) override;
    void setStationPosition(double latitude, double longitude) override;
    void moveStationSpot(double latitude, double longitude) override;
    void redrawMapsOnScreen() override;
    void setUploadIdentities(const UploadIdentities &identities) override;
    QString summitName(const QString &reference) override;
    void setSotaToolTip(const QString &toolTip) override;
    void stationToolTips() override;

    // StationProfilesHost
    user_location currentStationProfile() override;
    bool changeLocation(const user_location &profile) override;
    void tellUser(const QString &message) override;

    // StationGeolocationHost
    QString fullApplePlaceMarkPath(const QString &call) const override;
    QString fullGeonamesTimeZonePath(const QString &call) const override;
    std::optional<qint16> exactGeolocOffset(const QString &baseCall) override;
    std::optional<qint16> bestMatchGeolocOffset(const QString &baseCall) override;
    QString stationCallSign() const override;
    QString stationName() const override;
    QString stationGridSquare() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    QDateTime startupTime() const override;
    void splitCallAndGetDXCC(DXSpotObject &spot, const QString &call) override;
    bool resolveStationEntity(DXSpotObject &spot) override;
    void fillFrequencyAndMode(DXSpotObject &spot) override;
    quint32 fastContinentStatus(const DXSpotObject &spot) const override;
    void storeStationSpot(const std::shared_ptr<DXSpotObject> &spot) override;

private:
    AppController &m_app;
    std::unique_ptr<ProfileSecrets> m_secrets;
    std::unique_ptr<NetworkGeoCoder> m_geoCoder;
    std::unique_ptr<StationLocation> m_location;
    std::unique_ptr<StationProfiles> m_profiles;
    std::unique_ptr<StationGeolocation> m_geolocation;
    std::unique_ptr<StationPositionFinder> m_positionFinder;
    std::unique_ptr<LocationsWindow> m_locationsWindow;
};
