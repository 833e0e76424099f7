#pragma once

#include "core/Setting.h"

// The station as the preferences describe it; other queues read copies.
struct PreferencesStation
{
    QString callSign;
    QString gridSquare;
    QString sota;
    QString pota;
    QString wwff;
    QString name;
    QString city;
    QString county;
    QString state;
    QString country;
    double latitude = 0.0;
    double longitude = 0.0;
};

// The station as the operator describes it. Texts as entered; the park and
// WWFF references are kept in capitals.
class StationSettings : public SettingsGroup
{
    Q_OBJECT

public:
    using SettingsGroup::SettingsGroup;

    Setting<QString> callSign{*this, "appcontroller_station_call", QString()};
    Setting<QString> gridSquare{*this, "appcontroller_station_gridsquare", QString()};
    Setting<QString> sota{*this, "appcontroller_station_sota", QString()};
    Setting<QString> pota{*this, "appcontroller_station_pota", QString()};
    Setting<QString> wwff{*this, "appcontroller_station_wwff", QString()};
    Setting<QString> name{*this, "appcontroller_station_name", QString()};
    Setting<QString> street{*this, "appcontroller_station_street", QString()};
    Setting<QString> latitude{*this, "appcontroller_station_latitude", QString()};
    Setting<QString> longitude{*this, "appcontroller_station_longitude", QString()};
    Setting<QString> city{*this, "appcontroller_station_city", QString()};
    Setting<QString> county{*this, "appcontroller_station_county", QString()};
    Setting<QString> state{*this, "appcontroller_station_state", QString()};
    Setting<QString> country{*this, "appcontroller_station_country", QString()};
    Setting<QString> zip{*this, "appcontroller_station_zip", QString()};
    // The reverse geocoder: the GeoNames nearby-place service (answers the
    // administrative area and the time zone of a position) and the account
    // it is asked with; without an account no request is made.
    Setting<QString> geonamesServer{*this, "geonames_server",
                                    QStringLiteral("http://api.geonames.org/findNearbyPlaceNameJSON")};
    Setting<QString> geonamesUsername{*this, "geonames_username", QString()};
    // Added to the radio's frequency when a contact is logged, in MHz.
    Setting<double> vfoLoggingOffset{*this, "vfo_logging_offset", 0.0};

    // The station block as it stands (any queue); park and WWFF in capitals.
    PreferencesStation snapshot() const;
    // The position as numbers: the number each text starts with ("51.5N" is
    // 51.5). With neither text given, the centre of the station's grid
    // square, so bearings and distances never start from 0°, 0°.
    double latitudeDegrees() const;
    double longitudeDegrees() const;
    // The operator gave a latitude or a longitude.
    bool positionGiven() const;
    // The number a text starts with, 0 when it starts with none.
    static double leadingNumber(const QString &text);
};
