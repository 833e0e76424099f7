#pragma once

#include <QString>

#include <memory>
#include <optional>

// One station of the geolocation table: where a call sign is, its local time
// offset and, for some, the operator's first name. Shared read-only between
// the table and every caller that got it from a lookup.
class call_geoloc
{
public:
    QString base_call;
    qint16 minutesFromGMT = 0;
    double longitude = 0;
    double latitude = 0;
    std::optional<QString> first_name;
    // Great-circle distance from latitude 0, longitude 0: equal distances
    // stand for the same position when candidates are voted on.
    double km_from_zero = 0;
    // The call is a full-call DXCC exception, so its prefix says nothing
    // about where other calls with the same start are.
    bool exception = false;
};

using CallGeolocPtr = std::shared_ptr<const call_geoloc>;
